// Runs one oversampled block through the engine: exit code 0 when it links, runs and asks for
// the oversampled latency.
#include "VUNOEngine.h"

int main()
{
  static VUNOEngine engine;
  static double left[64], right[64];
  left[0] = right[0] = 1.0;
  double* const channels[2] = {left, right};
  engine.SetOversampling(1.0);
  engine.Process(channels, channels, 64, 48000.0);
  return engine.GetLatency() == 64 ? 0 : 1;
}
