#include "Interrupt.h"

#include <csignal>

namespace vunohost
{

namespace
{
volatile std::sig_atomic_t sInterrupted = 0;

void OnInterrupt(int) { sInterrupted = 1; }
} // namespace

void InstallInterruptHandler()
{
  std::signal(SIGINT, OnInterrupt);
  std::signal(SIGTERM, OnInterrupt);
}

bool InterruptRequested() { return sInterrupted != 0; }

} // namespace vunohost
