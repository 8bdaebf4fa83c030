// Where the path of an output leads: through its symbolic links, one hop at a time as the
// kernel follows them for a write, to a file that may not exist yet, or to one of this
// process's own open descriptors (/dev/stdout, /dev/fd/N, /proc/self/fd/N, ...), which is
// written through the descriptor and never reopened by its path. Main thread.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace vunohost
{

struct OutputPath
{
  std::string mPath;    // where the links end (the descriptor's entry for mDescriptor)
  int mDescriptor = -1; // one of this process's descriptors; -1 for a path
  // mPath is another process's descriptor whose link only the kernel follows (a deleted
  // file's reads "name (deleted)"): opened as it is, never followed as text.
  bool mKernelLink = false;
};

// Where `path` leads; nothing for a chain of links longer than the kernel follows.
std::optional<OutputPath> FollowLinks(const std::string& path);

// A path's folder ("." for none; "/" for the root's files) and its last name.
std::pair<std::string, std::string> SplitPath(const std::string& path);

} // namespace vunohost
