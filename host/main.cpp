// vuno-host: the stand-in AAX host. Every command lives in its own file; a new command is one
// more line in this table (and its setup's declaration in Commands.h).
#include "Commands.h"

int main(int argc, char** argv)
{
  static const vunohost::CommandSetup kCommands[] = {
      vunohost::SetupInfoCommand,  vunohost::SetupRenderCommand, vunohost::SetupDemoCommand,
      vunohost::SetupStateCommand, vunohost::SetupEditorCommand,
  };
  return vunohost::RunHost(argc, argv, kCommands, sizeof(kCommands) / sizeof(kCommands[0]));
}
