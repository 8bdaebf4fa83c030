/*
 * Picks the temporary folder from TMPDIR, else /tmp, and opens a read-write file there with no
 * name, by O_TMPFILE or else by a named file unlinked at once.
 */
#include "TemporaryFolder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace vunohost
{

TemporaryFolder FindTemporaryFolder()
{
  const char* variable = std::getenv("TMPDIR");
  if (!variable || !*variable) return {"/tmp", false, ""};
  std::string folder = variable;
  // Trailing slashes go, so "/tmp//" becomes "/tmp"; a lone "/" stays.
  while (folder.size() > 1 && folder.back() == '/')
    folder.pop_back();
  return {folder, true, variable};
}

int UnnamedFileIn(const std::string& folder)
{
  const int descriptor = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  // These three errors mean O_TMPFILE is unsupported; others, such as ENOENT, are returned as they
  // are.
  if (descriptor >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL))
    return descriptor;
  std::string name = (folder == "/" ? "" : folder) + "/vuno-host-XXXXXX";
  const int named = mkostemp(name.data(), O_CLOEXEC);
  if (named >= 0) unlink(name.c_str());
  return named;
}

} // namespace vunohost
