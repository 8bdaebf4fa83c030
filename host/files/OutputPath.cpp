#include "OutputPath.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <vector>

namespace vunohost
{

namespace
{
constexpr int kMaxLinkHops = 40; // as the kernel's own limit for a path

bool IsDecimal(const std::string& text)
{
  if (text.empty() || text.size() > 9) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// The process whose descriptor folder `folder` is (/proc/PID/fd, or a thread's
// /proc/PID/task/TID/fd, where /proc/self/fd, /dev/fd and /proc/thread-self/fd lead); "" for
// any other folder.
std::string DescriptorFolderOwner(const std::string& folder)
{
  char resolved[PATH_MAX];
  if (!realpath(folder.c_str(), resolved)) return "";
  const std::string found = resolved;
  const std::string proc = "/proc/";
  if (found.rfind(proc, 0) != 0 || found.size() < proc.size() + 4 ||
      found.compare(found.size() - 3, 3, "/fd") != 0)
    return "";
  const std::string inner = found.substr(proc.size(), found.size() - 3 - proc.size());
  const size_t task = inner.find("/task/");
  const std::string process = inner.substr(0, task);
  if (!IsDecimal(process)) return "";
  if (task != std::string::npos && !IsDecimal(inner.substr(task + 6))) return "";
  return process;
}

// The descriptor `path` names in this process's own descriptor folder; -1 for any other
// path. The kernel takes no leading zeros there.
int OwnDescriptorNamed(const std::string& path)
{
  const auto [folder, name] = SplitPath(path);
  if (!IsDecimal(name) || (name.size() > 1 && name[0] == '0')) return -1;
  return DescriptorFolderOwner(folder) == std::to_string(getpid()) ? std::atoi(name.c_str()) : -1;
}

// True for another process's descriptor whose link, read as text, does not lead to its file
// (one already deleted, a pipe, a socket): only the kernel's link reaches it.
bool KernelOnlyLink(const std::string& path, const std::string& target)
{
  const auto [folder, name] = SplitPath(path);
  if (!IsDecimal(name) || DescriptorFolderOwner(folder).empty()) return false;
  struct stat file, named;
  return stat(path.c_str(), &file) == 0 &&
         (stat(target.c_str(), &named) != 0 || file.st_dev != named.st_dev ||
          file.st_ino != named.st_ino);
}
} // namespace

std::optional<OutputPath> FollowLinks(const std::string& path)
{
  std::string current = path;
  for (int hop = 0; hop < kMaxLinkHops; ++hop)
  {
    // Before the entry is read as a link: one of the process's descriptors is written
    // through itself, whatever it leads to (a pipe, a socket, a file already deleted).
    const int descriptor = OwnDescriptorNamed(current);
    if (descriptor >= 0) return OutputPath{current, descriptor};
    std::vector<char> target(PATH_MAX + 1);
    const ssize_t length = readlink(current.c_str(), target.data(), target.size() - 1);
    if (length <= 0) return OutputPath{current, -1}; // not a link, or nothing there yet
    // A relative target is read from the link's folder, so that `..` in it is the kernel's.
    std::string next(target.data(), size_t(length));
    if (KernelOnlyLink(current, next)) return OutputPath{current, -1, true};
    const size_t slash = current.rfind('/');
    if (next[0] != '/' && slash != std::string::npos) next = current.substr(0, slash + 1) + next;
    current = next;
  }
  return std::nullopt;
}

std::pair<std::string, std::string> SplitPath(const std::string& path)
{
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? std::string("/") : path.substr(0, slash), path.substr(slash + 1)};
}

} // namespace vunohost
