// The files the host writes: every output goes to a temporary file and reaches its
// destination only once it is complete, so that nothing half-written is ever left behind; and
// the check that no output is a file the command reads or another of its outputs. Main thread.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vunohost
{

// A file written first as a temporary file, which reaches its destination only at the commit;
// without a commit the destructor removes it.
// - A destination that is a regular file or not there yet: the temporary file is an unnamed
//   file (O_TMPFILE) in the folder where the destination's symbolic links end, which the
//   process holds by a descriptor; the commit links it in under a temporary name and puts it
//   in that file's place (the links stay), with the permission bits of the file it replaces
//   and, where the process may set them, its owner and group. The replaced file is a new
//   file: other hard links to the old one keep the old contents. Where the file system has
//   no unnamed files, the temporary file is named in that folder from the start. Either way
//   every name is taken relative to the folder's descriptor, so that a folder renamed
//   meanwhile keeps its files and no commit lands elsewhere.
// - A device or a FIFO is never replaced: the temporary file is an unnamed file in the
//   system's temporary folder, and the commit copies it into the destination. So is a file
//   reached only through another process's descriptor (one already deleted), which the
//   commit empties first.
// - One of the descriptors the process was given (/dev/stdout, /dev/fd/N, /proc/self/fd/N,
//   ...): the temporary file is as for a device, and the commit writes it into the
//   descriptor from its offset (at its end in append mode), as `cat` does.
class PendingFile
{
public:
  // Creates the temporary file. Throws HostError, naming the destination, for all that would
  // keep the commit from putting it in place: a folder that cannot take it, a name too long
  // for its folder, a directory in its place, a file this user may not open for writing or
  // may not replace (another user's file in a sticky folder), a descriptor that is not open
  // for writing.
  explicit PendingFile(const std::string& destination);
  ~PendingFile();
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  // A path that opens the temporary file for reading (/proc/self/fd/N while it has no name).
  const std::string& TemporaryPath() const { return mTemporaryPath; }
  const std::string& Destination() const { return mDestination; }
  // True when the commit replaces a regular file: only then need its bytes be on disk first.
  bool ReplacesFile() const { return mKind == Kind::kReplace; }
  // "cannot write DEST: REASON" for a failed write into the temporary file (errno `error`),
  // naming the temporary folder where the file is there.
  std::string WriteFailure(int error) const;
  // The temporary file's own descriptor, open for reading while the object lives: for a
  // reader of what was written, which takes a descriptor of its own.
  int ReadableDescriptor() const { return mDescriptor; }
  // A descriptor of the temporary file for a writer, which closes it.
  int WritingDescriptor();
  // Commits this file alone (see CommitAll). Throws HostError.
  void Commit();

  // Commits finished files all or nothing, as far as the system allows: each is checked
  // first; then what cannot be taken back is fed (a device, FIFO, pipe, socket or terminal,
  // waiting for its reader); then, unless a signal came, the rest is put in place (renames
  // that swap the old file out, writes at the end of a descriptor's regular file), and where
  // one of those fails the ones done before are undone, newest first. Only then are the old
  // files removed. Its message ends by saying exactly what was written ("nothing was
  // written", or what reached which destination). Throws HostError.
  static void CommitAll(const std::vector<PendingFile*>& files);
  friend std::string RemoveTemporaryNames(const std::vector<PendingFile*>& files);

private:
  enum class Kind
  {
    kReplace,        // a regular file, or none yet
    kIntoNode,       // a device or FIFO, opened by its path
    kIntoDescriptor, // one of the process's descriptors
  };
  // How the new contents were put in place, which says how to undo it.
  enum class Placed
  {
    kNot,
    kExchanged, // swapped with the old file, which has the temporary name now
    kCreated,   // where there was no file
    kReplaced,  // renamed over the old file (the file system swaps none): no way back
    kWritten,   // fed into a device, FIFO or descriptor
  };

  void CheckReplaceable(const std::string& folder);
  void CheckDescriptor() const;
  void CreateInFolder(const std::string& folder);
  void CreateInTemporaryFolder();
  void LinkIn();
  void Named(const std::string& name);
  void Forget();
  bool Discard(); // removes a temporary name that holds no old file; false where it cannot
  void Prepare();
  bool CanTakeBack() const; // its step can be undone
  void FeedDestination();
  void PutInPlace();
  void AppendToDescriptor();
  void RenameIntoPlace();
  int TryRename(unsigned flags, int passable);
  void MarkPlaced(Placed how);
  void FeedInto(int destination);
  bool TakeBack(); // false where the step could not be undone
  void RemoveReplacedFile();
  static std::string WrittenSummary(const std::vector<PendingFile*>& files);
  std::string WrittenText() const; // "" when nothing of it was written

  std::string mDestination;
  Kind mKind = Kind::kReplace;
  std::string mTarget;        // kReplace: where the links end, the file put in place
  int mFolder = -1;           // kReplace: the target's folder, held
  std::string mName;          // kReplace: the target's name in it
  std::string mTemporaryName; // kReplace: the temporary file's name in it, once it has one
  bool mHoldsOldFile = false; // its temporary name holds the replaced file, which must stay
  bool mIntoFifo = false;     // kIntoNode: waits for a reader
  bool mIntoFile = false;     // kIntoNode: a file only a kernel's link reaches, emptied first
  int mOutputDescriptor = -1; // kIntoDescriptor
  bool mGrowsOnly = false;    // kIntoDescriptor: a regular file written at its end
  off_t mSizeBefore = 0, mOffsetBefore = 0;
  std::string mTemporaryPath;  // a path that opens it
  bool mRegistered = false;    // mTemporaryPath is removed on an abrupt end
  std::string mTemporaryPlace; // "a temporary file in /tmp" where it is not beside the target
  int mDescriptor = -1;        // of the temporary file, open until the object ends
  Placed mPlaced = Placed::kNot;
  uint64_t mCopiedBytes = 0; // fed into a device, FIFO or descriptor
  uint64_t mBytes = 0;       // the finished file's size, known once the feeding starts
};

// Removes the temporary names the files still have (a file system without unnamed files gives
// them one from the start) and returns "" or, for those that cannot be removed, "; the
// temporary file PATH, ... could not be removed", to end a failure's message with. A name
// that holds a replaced file stays and is not listed (WrittenText names it).
std::string RemoveTemporaryNames(const std::vector<PendingFile*>& files);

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
