#include "GivenDescriptors.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace vunohost
{

namespace
{
bool sRecorded = false;
std::vector<int> sGiven; // sorted

// Open, and not one of the process's own (those are close-on-exec).
bool OpenAcrossExec(int descriptor)
{
  const int flags = fcntl(descriptor, F_GETFD);
  return flags >= 0 && !(flags & FD_CLOEXEC);
}
} // namespace

void RecordGivenDescriptors()
{
  std::vector<int> given;
  for (int standard = 0; standard <= 2; ++standard)
    if (OpenAcrossExec(standard)) given.push_back(standard);
  // The lowest free number is taken first: each open fills the next closed standard one.
  for (int standard = 0; standard <= 2; ++standard)
    if (fcntl(standard, F_GETFD) < 0)
    {
      const int held = open("/dev/null", O_RDWR);
      if (held >= 0 && held != standard) close(held);
    }
  if (DIR* folder = opendir("/proc/self/fd"))
  {
    const int own = dirfd(folder);
    while (const dirent* entry = readdir(folder))
    {
      char* end = nullptr;
      const long number = std::strtol(entry->d_name, &end, 10);
      if (end == entry->d_name || *end != '\0' || number <= 2 || number == own) continue;
      if (OpenAcrossExec(int(number))) given.push_back(int(number));
    }
    closedir(folder);
  }
  std::sort(given.begin(), given.end());
  sGiven = given;
  sRecorded = true;
}

bool DescriptorGiven(int descriptor)
{
  if (!sRecorded) return OpenAcrossExec(descriptor);
  return std::binary_search(sGiven.begin(), sGiven.end(), descriptor) &&
         fcntl(descriptor, F_GETFD) >= 0;
}

} // namespace vunohost
