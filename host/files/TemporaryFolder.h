// The system's folder for temporary files, and files without a name made in it.
#pragma once

#include <string>

namespace vunohost
{

// TMPDIR, as every command-line tool takes it, else /tmp.
struct TemporaryFolder
{
  std::string mPath;     // without a slash at its end (but "/"), so that no message says "//"
  bool mGiven = false;   // named by TMPDIR
  std::string mVariable; // TMPDIR as it was set, for a message that quotes it
};
TemporaryFolder FindTemporaryFolder();

// A file without a name in `folder`, open for reading and writing, which nothing can leave
// behind: O_TMPFILE, or where the file system has none a name removed at once. -1 with errno
// set (ENOENT or ENOTDIR for a missing folder) where none can be made.
int UnnamedFileIn(const std::string& folder);

} // namespace vunohost
