#include "OutputFile.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <poll.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

#include "DescriptorWrite.h"
#include "GivenDescriptors.h"
#include "HostErrors.h"
#include "Interrupt.h"
#include "OutputPath.h"
#include "SystemError.h"
#include "TemporaryFolder.h"

namespace vunohost
{

namespace
{
// The process's file-creation mask, for giving a temporary file the mode a new file gets.
mode_t CurrentUmask()
{
  const mode_t mask = umask(0);
  umask(mask);
  return mask;
}

// Throws HostError when this user may not open the existing file (`name` in the folder held
// by `folder`) for writing, as a shell's redirection would refuse it.
void CheckWritable(int folder, const std::string& name, const std::string& destination)
{
  if (faccessat(folder, name.c_str(), W_OK, AT_EACCESS) != 0)
    throw HostError("cannot write " + destination + ": " + SystemError());
}

// True when the process may set aside a sticky folder's rule on whose files it may replace:
// the capability to act as any file's owner (root has it).
bool MayOverrideOwnership()
{
  __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  if (syscall(SYS_capget, &header, data) != 0) return geteuid() == 0;
  return (data[CAP_TO_INDEX(CAP_FOWNER)].effective & CAP_TO_MASK(CAP_FOWNER)) != 0;
}

// A device, FIFO or file reached by a kernel's link only, opened for writing (the file
// emptied first, as a shell's redirection does). A FIFO without a reader is waited for (as a
// shell's redirection does), looking at the interrupt flag meanwhile. Throws HostError.
int OpenForWritingInto(const std::string& path, bool fifo, bool file)
{
  for (;;)
  {
    // Non-blocking on this open of its own alone, which no other process shares.
    const int descriptor =
        open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (file ? O_TRUNC : 0));
    if (descriptor >= 0) return descriptor;
    if (errno == EINTR) continue;
    if (errno != ENXIO || !fifo) throw HostError("cannot write " + path + ": " + SystemError());
    if (InterruptRequested()) throw HostError(InterruptText());
    poll(nullptr, 0, kInterruptPollMilliseconds);
  }
}

// Where the file system has no renames that swap or keep the file in place.
bool RenameFlagsRefused(int error)
{
  return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

// A temporary file next to its destination is named "." + the destination's name + this
// suffix, its Xs random letters.
constexpr char kTemporarySuffix[] = ".vuno-XXXXXX";
constexpr long kTemporaryAffixBytes = 1 + long(sizeof(kTemporarySuffix) - 1);
// Tries of fresh names before a folder whose names are all taken is given up.
constexpr int kNameTries = 100;

// The longest file name the folder held by `folder` takes.
long MaxNameLength(int folder)
{
  const long length = fpathconf(folder, _PC_NAME_MAX);
  return length > 0 ? length : NAME_MAX;
}

// The name cut to at most `length` bytes, never inside a UTF-8 character.
std::string NameWithin(const std::string& name, long length)
{
  if (length < 1) length = 1;
  if (name.size() <= size_t(length)) return name;
  size_t end = size_t(length);
  while (end > 1 && (uint8_t(name[end]) & 0xC0) == 0x80)
    --end;
  return name.substr(0, end);
}

// A fresh name for a temporary file beside `name` in a folder that takes names of up to
// `maxLength` bytes.
std::string TemporaryName(const std::string& name, long maxLength)
{
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string suffix = kTemporarySuffix;
  uint8_t random[sizeof(kTemporarySuffix)] = {};
  if (getrandom(random, sizeof(random), GRND_NONBLOCK) != ssize_t(sizeof(random)))
    for (size_t i = 0; i < sizeof(random); ++i)
      random[i] = uint8_t(std::rand());
  for (size_t i = suffix.find('X'), r = 0; i < suffix.size(); ++i, ++r)
    suffix[i] = kLetters[random[r] % (sizeof(kLetters) - 1)];
  return "." + NameWithin(name, maxLength - kTemporaryAffixBytes) + suffix;
}

// The path that opens a file the process holds by a descriptor.
std::string DescriptorPath(int descriptor)
{
  return "/proc/self/fd/" + std::to_string(descriptor);
}

// The system's folder for temporary files (TMPDIR, else /tmp), without a slash at its end
// (but "/"), and how a message names it.
} // namespace

PendingFile::PendingFile(const std::string& destination)
    : mDestination(destination), mTarget(destination)
{
  const std::optional<OutputPath> end = FollowLinks(destination);
  if (!end) throw HostError("cannot write " + destination + ": too many levels of symbolic links");
  struct stat status;
  if (end->mDescriptor >= 0)
  {
    mKind = Kind::kIntoDescriptor;
    mOutputDescriptor = end->mDescriptor;
    CheckDescriptor();
  }
  else if (stat(destination.c_str(), &status) == 0 &&
           (!S_ISREG(status.st_mode) || end->mKernelLink))
  {
    if (S_ISDIR(status.st_mode))
      throw HostError("cannot write " + destination + ": it is a directory");
    // Another process's descriptor of a deleted file has no name to replace: written into.
    mKind = Kind::kIntoNode;
    mIntoFifo = S_ISFIFO(status.st_mode);
    mIntoFile = S_ISREG(status.st_mode);
    if (faccessat(AT_FDCWD, destination.c_str(), W_OK, AT_EACCESS) != 0)
      throw HostError("cannot write " + destination + ": " + SystemError());
  }
  if (mKind != Kind::kReplace)
  {
    CreateInTemporaryFolder();
    return;
  }
  // A regular file, or none yet: replaced where its links end, so that they stay links.
  mTarget = end->mPath;
  const auto [folder, name] = SplitPath(mTarget);
  if (name.empty()) throw HostError("cannot write " + destination + ": no file name");
  mName = name;
  mFolder = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (mFolder < 0)
    throw HostError("cannot write " + destination + ": cannot create a file in the folder " +
                    folder + " (" + SystemError() + ")");
  try
  {
    CheckReplaceable(folder);
    CreateInFolder(folder);
  }
  catch (...)
  {
    close(mFolder);
    throw;
  }
}

PendingFile::~PendingFile()
{
  if (mDescriptor >= 0) close(mDescriptor);
  Discard();
  Forget();
  if (mFolder >= 0) close(mFolder);
}

// An unnamed file, which nothing can leave behind; where the file system has none, a named
// one from the start.
void PendingFile::CreateInFolder(const std::string& folder)
{
  mDescriptor = openat(mFolder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (mDescriptor >= 0)
  {
    mTemporaryPath = DescriptorPath(mDescriptor);
    return;
  }
  for (int attempt = 0; attempt < kNameTries; ++attempt)
  {
    const std::string name = TemporaryName(mName, MaxNameLength(mFolder));
    mDescriptor = openat(mFolder, name.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0600);
    if (mDescriptor >= 0)
    {
      Named(name);
      return;
    }
    if (errno != EEXIST) break;
  }
  throw HostError("cannot write " + mDestination + ": cannot create a file in the folder " +
                  folder + " (" + SystemError() + ")");
}

// The commit copies the file into its destination: it never needs a name.
void PendingFile::CreateInTemporaryFolder()
{
  const TemporaryFolder folder = FindTemporaryFolder();
  mTemporaryPlace =
      "a temporary file in " + (folder.mGiven ? "TMPDIR (" + folder.mVariable + ")" : folder.mPath);
  mDescriptor = UnnamedFileIn(folder.mPath);
  if (mDescriptor < 0)
    throw HostError("cannot write " + mDestination + ": cannot create " + mTemporaryPlace + " (" +
                    SystemError() + ")");
  mTemporaryPath = DescriptorPath(mDescriptor);
}

// The temporary file has `name` in the target's folder now: an abrupt end removes it.
void PendingFile::Named(const std::string& name)
{
  mTemporaryName = name;
  const std::string folder = SplitPath(mTarget).first;
  mTemporaryPath = (folder == "/" ? "" : folder) + "/" + name;
  RegisterTemporaryFile(mTemporaryPath);
  mRegistered = true;
}

void PendingFile::Forget()
{
  if (mRegistered) ForgetTemporaryFile(mTemporaryPath);
  mRegistered = false;
}

// Gives the unnamed file a fresh name in the target's folder, for the rename.
void PendingFile::LinkIn()
{
  if (!mTemporaryName.empty()) return;
  const std::string self = DescriptorPath(mDescriptor);
  for (int attempt = 0; attempt < kNameTries; ++attempt)
  {
    const std::string name = TemporaryName(mName, MaxNameLength(mFolder));
    // Without /proc, a process with the capability to read any file may link the descriptor.
    if (linkat(AT_FDCWD, self.c_str(), mFolder, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
        (errno == ENOENT && linkat(mDescriptor, "", mFolder, name.c_str(), AT_EMPTY_PATH) == 0))
    {
      Named(name);
      return;
    }
    if (errno != EEXIST) break;
  }
  throw HostError("cannot write " + mDestination + ": " + SystemError());
}

bool PendingFile::Discard()
{
  // Put in place, the name is gone or is the destination's; holding the old file, it stays.
  if (mTemporaryName.empty() || mHoldsOldFile || mPlaced != Placed::kNot) return true;
  if (unlinkat(mFolder, mTemporaryName.c_str(), 0) != 0 && errno != ENOENT) return false;
  Forget();
  mTemporaryName.clear();
  mTemporaryPath = DescriptorPath(mDescriptor);
  return true;
}

std::string PendingFile::WriteFailure(int error) const
{
  if (mTemporaryPlace.empty()) return "cannot write " + mDestination + ": " + std::strerror(error);
  return "cannot write " + mDestination + ": cannot write " + mTemporaryPlace + " (" +
         std::strerror(error) + ")";
}

// What would make the rename into the folder fail, found before the work: the folder's
// other checks are those of creating the temporary file in it.
void PendingFile::CheckReplaceable(const std::string& folder)
{
  if (long(mName.size()) > MaxNameLength(mFolder) || mTarget.size() >= PATH_MAX)
    throw HostError("cannot write " + mDestination + ": " + std::strerror(ENAMETOOLONG));
  struct stat existing, place;
  if (fstatat(mFolder, mName.c_str(), &existing, 0) != 0) return; // a new file
  if (S_ISDIR(existing.st_mode))
    throw HostError("cannot write " + mDestination + ": it is a directory");
  CheckWritable(mFolder, mName, mDestination);
  // In a sticky folder (as /tmp) only the folder's owner or the file's may replace a file.
  if (fstat(mFolder, &place) != 0 || !(place.st_mode & S_ISVTX)) return;
  const uid_t user = geteuid();
  if (existing.st_uid == user || place.st_uid == user || MayOverrideOwnership()) return;
  throw HostError("cannot write " + mDestination + ": " + std::strerror(EPERM) +
                  " (another user's file in the sticky folder " + folder + ")");
}

void PendingFile::CheckDescriptor() const
{
  const std::string number = std::to_string(mOutputDescriptor);
  const int flags = fcntl(mOutputDescriptor, F_GETFL);
  if (flags < 0 || !DescriptorGiven(mOutputDescriptor))
    throw HostError("cannot write " + mDestination + ": vuno-host was given no descriptor " +
                    number);
  if ((flags & O_PATH) || (flags & O_ACCMODE) == O_RDONLY)
    throw HostError("cannot write " + mDestination + ": descriptor " + number +
                    " is not open for writing");
}

int PendingFile::WritingDescriptor()
{
  const int descriptor = fcntl(mDescriptor, F_DUPFD_CLOEXEC, 0);
  if (descriptor < 0) throw HostError("cannot write " + mDestination + ": " + SystemError());
  return descriptor;
}

void PendingFile::Commit()
{
  CommitAll({this});
}

void PendingFile::CommitAll(const std::vector<PendingFile*>& files)
{
  std::vector<PendingFile*> placed; // what can be undone, in the order it was done
  try
  {
    if (InterruptRequested()) throw HostError(InterruptText());
    for (PendingFile* file : files)
      file->Prepare();
    for (PendingFile* file : files)
      if (!file->CanTakeBack()) file->FeedDestination();
    if (InterruptRequested()) throw HostError(InterruptText());
    for (PendingFile* file : files)
      if (file->CanTakeBack())
      {
        file->PutInPlace();
        placed.push_back(file);
      }
  }
  catch (const HostError& error)
  {
    for (auto file = placed.rbegin(); file != placed.rend(); ++file)
      (*file)->TakeBack();
    const std::string written = WrittenSummary(files);
    throw HostError(std::string(error.what()) + written + RemoveTemporaryNames(files));
  }
  for (PendingFile* file : files)
    file->RemoveReplacedFile();
}

// "; nothing was written", or "; what was written: " and what reached which destination.
std::string PendingFile::WrittenSummary(const std::vector<PendingFile*>& files)
{
  std::string written;
  for (const PendingFile* file : files)
  {
    const std::string text = file->WrittenText();
    if (!text.empty()) written += (written.empty() ? "" : ", ") + text;
  }
  return written.empty() ? "; nothing was written" : "; what was written: " + written;
}

// What cannot be taken back, fed in full: a descriptor as it is, or a device or FIFO opened by
// its path (waiting for a FIFO's reader).
void PendingFile::FeedDestination()
{
  if (mKind == Kind::kIntoDescriptor)
  {
    FeedInto(mOutputDescriptor);
    return;
  }
  const int destination = OpenForWritingInto(mDestination, mIntoFifo, mIntoFile);
  try
  {
    FeedInto(destination);
  }
  catch (...)
  {
    close(destination);
    throw;
  }
  if (close(destination) != 0)
    throw HostError("cannot write " + mDestination + ": " + SystemError());
  mPlaced = Placed::kWritten;
}

void PendingFile::Prepare()
{
  struct stat temporary;
  if (fstat(mDescriptor, &temporary) != 0)
    throw HostError("cannot read back " + mTemporaryPath + ": " + SystemError());
  mBytes = uint64_t(temporary.st_size);
  if (mKind == Kind::kIntoDescriptor)
  {
    // A regular file that is only added to can be cut back to its size before.
    CheckDescriptor();
    struct stat status;
    if (fstat(mOutputDescriptor, &status) != 0)
      throw HostError("cannot write " + mDestination + ": " + SystemError());
    mGrowsOnly = false;
    if (S_ISREG(status.st_mode))
    {
      mSizeBefore = status.st_size;
      mOffsetBefore = lseek(mOutputDescriptor, 0, SEEK_CUR);
      const bool append = (fcntl(mOutputDescriptor, F_GETFL) & O_APPEND) != 0;
      mGrowsOnly = mOffsetBefore >= 0 && (append || mOffsetBefore >= mSizeBefore);
    }
    return;
  }
  if (mKind != Kind::kReplace) return;

  // The temporary file was made for this user alone; now it takes the mode of the file it
  // replaces (and its owner and group where the process may set them), or a new file's.
  struct stat existing;
  mode_t mode = 0666 & ~CurrentUmask();
  if (fstatat(mFolder, mName.c_str(), &existing, 0) == 0 && S_ISREG(existing.st_mode))
  {
    CheckWritable(mFolder, mName, mDestination);
    mode = existing.st_mode & 07777;
    if (existing.st_uid != temporary.st_uid || existing.st_gid != temporary.st_gid)
    {
      // Set-user and set-group bits stay only with the owner and group they were given for.
      if (fchown(mDescriptor, existing.st_uid, existing.st_gid) != 0)
      {
        if (existing.st_uid != temporary.st_uid) mode &= ~mode_t(S_ISUID);
        if (fchown(mDescriptor, uid_t(-1), existing.st_gid) != 0) mode &= ~mode_t(S_ISGID);
      }
    }
  }
  if (fchmod(mDescriptor, mode) != 0)
    throw HostError("cannot write " + mDestination + ": " + SystemError());
}

bool PendingFile::CanTakeBack() const
{
  return mKind == Kind::kReplace || (mKind == Kind::kIntoDescriptor && mGrowsOnly);
}

void PendingFile::PutInPlace()
{
  if (mKind == Kind::kIntoDescriptor)
    AppendToDescriptor();
  else
    RenameIntoPlace();
}

// Writes at the end of a descriptor's regular file, cut back to its size before where the
// write fails part way.
void PendingFile::AppendToDescriptor()
{
  try
  {
    FeedInto(mOutputDescriptor);
  }
  catch (...)
  {
    TakeBack();
    throw;
  }
}

// Swaps the old file out where there is one, so that it can come back; else renames where
// nothing may be replaced meanwhile; only where the file system has neither, a plain rename.
void PendingFile::RenameIntoPlace()
{
  // An exchange would put a directory where the temporary file was: never swap one.
  struct stat status;
  const bool exists = fstatat(mFolder, mName.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
  if (exists && S_ISDIR(status.st_mode))
    throw HostError("cannot write " + mDestination + ": it is a directory");
  LinkIn();
  int failure = ENOENT;
  if (exists)
  {
    failure = TryRename(RENAME_EXCHANGE, ENOENT);
    // The temporary name holds the old file now, which no abrupt end may remove.
    if (failure == 0)
    {
      MarkPlaced(Placed::kExchanged);
      return;
    }
  }
  if (failure == ENOENT)
  {
    failure = TryRename(RENAME_NOREPLACE, EEXIST);
    if (failure == 0)
    {
      MarkPlaced(Placed::kCreated);
      return;
    }
  }
  if (renameat(mFolder, mTemporaryName.c_str(), mFolder, mName.c_str()) != 0)
    throw HostError("cannot write " + mDestination + ": " + SystemError());
  MarkPlaced(exists || failure == EEXIST ? Placed::kReplaced : Placed::kCreated);
}

// Renames the temporary name to the target's with `flags`: 0 once done, else the error of a
// failure that a plainer rename may get round (flags the file system refuses, or `passable`,
// the target found other than expected). Throws HostError for any other.
int PendingFile::TryRename(unsigned flags, int passable)
{
  if (renameat2(mFolder, mTemporaryName.c_str(), mFolder, mName.c_str(), flags) == 0) return 0;
  const int failure = errno;
  if (!RenameFlagsRefused(failure) && failure != passable)
    throw HostError("cannot write " + mDestination + ": " + std::strerror(failure));
  return failure;
}

// Put in place, the temporary name is the destination's or the old file's: no abrupt end may
// remove it.
void PendingFile::MarkPlaced(Placed how)
{
  mPlaced = how;
  Forget();
}

bool PendingFile::TakeBack()
{
  if (mPlaced == Placed::kExchanged || mPlaced == Placed::kCreated)
  {
    // The new file back under its temporary name, and the old one (if any) where it was.
    const char* temporary = mTemporaryName.c_str();
    const char* target = mName.c_str();
    const bool back = mPlaced == Placed::kExchanged
                          ? renameat2(mFolder, temporary, mFolder, target, RENAME_EXCHANGE) == 0
                          : renameat2(mFolder, target, mFolder, temporary, RENAME_NOREPLACE) == 0 ||
                                renameat(mFolder, target, mFolder, temporary) == 0;
    if (!back)
    {
      // The old file stays under the temporary name: never removed, and named in the message.
      mHoldsOldFile = mPlaced == Placed::kExchanged;
      return false;
    }
    mPlaced = Placed::kNot;
    RegisterTemporaryFile(mTemporaryPath);
    mRegistered = true;
  }
  else if (mKind == Kind::kIntoDescriptor && mGrowsOnly)
  {
    if (ftruncate(mOutputDescriptor, mSizeBefore) != 0 ||
        lseek(mOutputDescriptor, mOffsetBefore, SEEK_SET) < 0)
      return false;
    mPlaced = Placed::kNot;
    mCopiedBytes = 0;
  }
  return true;
}

// The old file, swapped out to the temporary name, goes once every output is in place.
void PendingFile::RemoveReplacedFile()
{
  if (mPlaced == Placed::kExchanged) unlinkat(mFolder, mTemporaryName.c_str(), 0); // the old file
}

std::string PendingFile::WrittenText() const
{
  if (mHoldsOldFile)
    return mDestination + " in full (the file it replaced is kept as " + mTemporaryPath + ")";
  if (mPlaced != Placed::kNot && (mKind == Kind::kReplace || mCopiedBytes == mBytes))
    return mDestination + " in full";
  if (mCopiedBytes == 0) return "";
  return std::to_string(mCopiedBytes) + " of " + std::to_string(mBytes) + " bytes into " +
         mDestination;
}

// Copies the finished file into the destination's descriptor, from its offset.
void PendingFile::FeedInto(int destination)
{
  CopyInto(mDescriptor, mBytes, destination, mDestination, mCopiedBytes);
  if (mKind == Kind::kIntoDescriptor) mPlaced = Placed::kWritten;
}

std::string RemoveTemporaryNames(const std::vector<PendingFile*>& files)
{
  std::string left;
  for (PendingFile* file : files)
    if (!file->Discard()) left += (left.empty() ? "" : ", ") + file->mTemporaryPath;
  return left.empty() ? "" : "; the temporary file " + left + " could not be removed";
}

// ---- whole files

void WriteBytes(PendingFile& file, const std::vector<uint8_t>& bytes)
{
  const int descriptor = file.WritingDescriptor();
  for (size_t done = 0; done < bytes.size();)
  {
    const ssize_t written = write(descriptor, bytes.data() + done, bytes.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0)
    {
      const int error = written < 0 ? errno : EIO;
      close(descriptor);
      throw HostError(file.WriteFailure(error));
    }
    done += size_t(written);
  }
  if (close(descriptor) != 0) throw HostError(file.WriteFailure(errno));
}

bool SameFile(const std::string& first, const std::string& second)
{
  // What exists is found as the kernel finds it (the links of /proc too).
  struct stat a, b;
  const bool firstExists = stat(first.c_str(), &a) == 0;
  const bool secondExists = stat(second.c_str(), &b) == 0;
  if (firstExists || secondExists)
    return firstExists && secondExists && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
  // Neither is there yet: where their links end, the same name in the same folder is the same
  // file.
  const std::optional<OutputPath> firstTarget = FollowLinks(first);
  const std::optional<OutputPath> secondTarget = FollowLinks(second);
  if (!firstTarget || !secondTarget) return false; // a loop of links: no write reaches a file
  const auto [firstFolder, firstName] = SplitPath(firstTarget->mPath);
  const auto [secondFolder, secondName] = SplitPath(secondTarget->mPath);
  if (firstName != secondName || firstName.empty()) return false;
  return stat(firstFolder.c_str(), &a) == 0 && stat(secondFolder.c_str(), &b) == 0 &&
         a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

void CheckOutputIsNotAnother(const NamedFile& output, const std::vector<NamedFile>& others)
{
  if (output.mPath.empty()) return;
  // Before any comparison: a descriptor the host opened itself (IN's, say) is no output.
  const std::optional<OutputPath> end = FollowLinks(output.mPath);
  if (end && end->mDescriptor >= 0 && !DescriptorGiven(end->mDescriptor))
    throw HostError("cannot write " + output.mPath + ": vuno-host was given no descriptor " +
                    std::to_string(end->mDescriptor));
  for (const NamedFile& other : others)
    if (!other.mPath.empty() && SameFile(output.mPath, other.mPath))
      throw UsageError(output.mName + " " + output.mPath + " is the same file as " + other.mName +
                       "; choose another name");
}

} // namespace vunohost
