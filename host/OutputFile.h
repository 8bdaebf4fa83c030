// The files the host writes: every output goes to a temporary file and reaches its
// destination only once it is complete, so that nothing half-written is ever left behind; and
// the check that no output is a file the command reads or another of its outputs. Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vunohost
{

// A file written under a temporary name; without a commit the destructor removes it. For a
// destination that is a regular file or not there yet, the temporary file is in the folder
// where the destination's symbolic links end, and the commit renames it over that file (the
// links stay), with the permission bits of the file it replaces and, where the process may set
// them, its owner and group. A destination that is a device or a FIFO is never replaced: the
// temporary file is in the system's temporary folder, and the commit copies it into the
// destination.
class PendingFile
{
public:
  // Creates the temporary file. Throws HostError when the folder cannot take it, the
  // destination is a directory, or it is a file this user may not open for writing.
  explicit PendingFile(const std::string& destination);
  ~PendingFile();
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  const std::string& TemporaryPath() const { return mTemporaryPath; }
  const std::string& Destination() const { return mDestination; }
  // A descriptor of the temporary file for a writer, which closes it.
  int WritingDescriptor();
  // Commits this file alone (see CommitAll). Throws HostError.
  void Commit();

  // Commits finished files all or nothing, as far as the system allows: each is checked
  // first, then every device and FIFO is fed (waiting for a FIFO's reader), and only then is
  // any existing file replaced. A failure or a signal before the replacements leaves every
  // regular destination as it was; its message ends by saying exactly what was written
  // ("nothing was written", or what reached which device or FIFO). Throws HostError.
  static void CommitAll(const std::vector<PendingFile*>& files);

private:
  void PrepareReplacement();
  void CopyIntoDestination();
  void Replace();
  std::string WrittenText() const; // "" when nothing of it was written

  std::string mDestination;
  std::string mTarget;      // where the links end: the file the rename replaces
  bool mWritesInto = false; // a device or FIFO: copied into, never replaced
  bool mIntoFifo = false;
  std::string mTemporaryPath;
  int mDescriptor = -1;      // of the temporary file, open until the object ends
  bool mRenamed = false;     // the destination holds the temporary file
  uint64_t mCopiedBytes = 0; // fed into the device or FIFO
  uint64_t mBytes = 0;       // the finished file's size, known once the copy starts
  bool mCopied = false;      // all of it fed
};

// Writes bytes as they are into a pending file and closes it. Throws HostError.
void WriteBytes(PendingFile& file, const std::vector<uint8_t>& bytes);

// True when both paths name the same file, through links and other spellings too: each is
// followed through its symbolic links (chains, `..` in their targets) to the file a write
// would reach, which may not exist yet; then the same existing file (hard links too), or the
// same name in the same folder.
bool SameFile(const std::string& first, const std::string& second);

// A file a command reads or writes, with the name the command line gives it ("IN", "OUT",
// "--save-state").
struct NamedFile
{
  std::string mName;
  std::string mPath;
};

// Throws UsageError when `output` is the same file as one of `others` (see SameFile): writing
// it would destroy a file the command reads, or another of its outputs. Entries with an empty
// path are left out.
void CheckOutputIsNotAnother(const NamedFile& output, const std::vector<NamedFile>& others);

} // namespace vunohost
