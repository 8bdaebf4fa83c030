#include "OutputFile.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

#include "HostErrors.h"
#include "Interrupt.h"

namespace vunohost
{

namespace
{
std::string SystemError()
{
  return std::strerror(errno);
}

// The process's file-creation mask, for giving a temporary file the mode a new file gets.
mode_t CurrentUmask()
{
  const mode_t mask = umask(0);
  umask(mask);
  return mask;
}

constexpr int kMaxLinkHops = 40; // as the kernel's own limit for a path

// The path a chain of symbolic links ends at, as the kernel would follow it for a write (a
// relative target is read from the link's folder, so that `..` in it is the kernel's); the
// last one may name nothing yet. Nothing for a chain longer than the kernel follows.
std::optional<std::string> FollowLinks(const std::string& path)
{
  std::string current = path;
  for (int hop = 0; hop < kMaxLinkHops; ++hop)
  {
    std::vector<char> target(PATH_MAX + 1);
    const ssize_t length = readlink(current.c_str(), target.data(), target.size() - 1);
    if (length <= 0) return current; // not a link, or nothing there: the chain ends here
    std::string next(target.data(), size_t(length));
    const size_t slash = current.rfind('/');
    if (next[0] != '/' && slash != std::string::npos) next = current.substr(0, slash + 1) + next;
    current = next;
  }
  return std::nullopt;
}

// A path's folder ("." for none; "/" for the root's files) and its last name.
std::pair<std::string, std::string> SplitPath(const std::string& path)
{
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? std::string("/") : path.substr(0, slash), path.substr(slash + 1)};
}

// Throws HostError when this user may not open the existing file for writing, as a shell's
// redirection would refuse it.
void CheckWritable(const std::string& path, const std::string& destination)
{
  if (faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
    throw HostError("cannot write " + destination + ": " + SystemError());
}

// Writes all of the bytes into a descriptor that may be non-blocking (a pipe whose reader is
// slow), looking at the interrupt flag while it waits; `done` counts the bytes taken. Throws
// HostError.
void WriteAll(int descriptor, const uint8_t* bytes, size_t size, const std::string& path,
              uint64_t& done)
{
  size_t written = 0;
  while (written < size)
  {
    const ssize_t count = write(descriptor, bytes + written, size - written);
    if (count > 0)
    {
      written += size_t(count);
      done += uint64_t(count);
      continue;
    }
    if (count < 0 && errno == EINTR) continue;
    if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
    {
      if (InterruptRequested()) throw HostError(InterruptText() + " while writing " + path);
      pollfd ready{descriptor, POLLOUT, 0};
      poll(&ready, 1, kInterruptPollMilliseconds);
      continue;
    }
    throw HostError("cannot write " + path + ": " +
                    (count < 0 ? SystemError() : "nothing was taken"));
  }
}

// A device or FIFO opened for writing. A FIFO without a reader is waited for (as a shell's
// redirection does), looking at the interrupt flag meanwhile. Throws HostError.
int OpenForWritingInto(const std::string& path, bool fifo)
{
  for (;;)
  {
    const int descriptor = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor >= 0) return descriptor;
    if (errno == EINTR) continue;
    if (errno != ENXIO || !fifo) throw HostError("cannot write " + path + ": " + SystemError());
    if (InterruptRequested()) throw HostError(InterruptText());
    poll(nullptr, 0, kInterruptPollMilliseconds);
  }
}

// A temporary file next to its destination is named "." + the destination's name + this suffix.
constexpr char kTemporarySuffix[] = ".vuno-XXXXXX";
constexpr long kTemporaryAffixBytes = 1 + long(sizeof(kTemporarySuffix) - 1);

// The longest file name the folder takes.
long MaxNameLength(const std::string& folder)
{
  const long length = pathconf(folder.c_str(), _PC_NAME_MAX);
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

// The system's folder for temporary files (TMPDIR, else /tmp), without a slash at its end
// (but "/"), and how a message names it.
std::pair<std::string, std::string> TemporaryFolder()
{
  const char* variable = std::getenv("TMPDIR");
  if (!variable || !*variable) return {"/tmp", "/tmp"};
  std::string folder = variable;
  while (folder.size() > 1 && folder.back() == '/')
    folder.pop_back();
  return {folder, "TMPDIR (" + std::string(variable) + ")"};
}
} // namespace

PendingFile::PendingFile(const std::string& destination)
    : mDestination(destination), mTarget(destination)
{
  struct stat status;
  if (stat(destination.c_str(), &status) == 0)
  {
    if (S_ISDIR(status.st_mode))
      throw HostError("cannot write " + destination + ": it is a directory");
    mWritesInto = !S_ISREG(status.st_mode);
    mIntoFifo = S_ISFIFO(status.st_mode);
    CheckWritable(destination, destination);
  }
  std::string pattern, place;
  if (mWritesInto)
  {
    const auto [folder, name] = TemporaryFolder();
    pattern = (folder == "/" ? "" : folder) + "/vuno-host-XXXXXX";
    place = "a temporary file in " + name;
  }
  else
  {
    // A regular file, or none yet: replaced where its links end, so that they stay links.
    const std::optional<std::string> target = FollowLinks(destination);
    if (!target)
      throw HostError("cannot write " + destination + ": too many levels of symbolic links");
    mTarget = *target;
    const auto [folder, name] = SplitPath(mTarget);
    if (name.empty()) throw HostError("cannot write " + destination + ": no file name");
    pattern = (folder == "/" ? "" : folder) + "/." +
              NameWithin(name, MaxNameLength(folder) - kTemporaryAffixBytes) + kTemporarySuffix;
    place = "a file in the folder " + folder;
  }
  mDescriptor = mkstemp(pattern.data());
  if (mDescriptor < 0)
    throw HostError("cannot write " + destination + ": cannot create " + place + " (" +
                    SystemError() + ")");
  mTemporaryPath = pattern;
  RegisterTemporaryFile(mTemporaryPath);
}

PendingFile::~PendingFile()
{
  if (mDescriptor >= 0) close(mDescriptor);
  if (!mRenamed) unlink(mTemporaryPath.c_str());
  ForgetTemporaryFile(mTemporaryPath);
}

int PendingFile::WritingDescriptor()
{
  const int descriptor = dup(mDescriptor);
  if (descriptor < 0) throw HostError("cannot write " + mDestination + ": " + SystemError());
  return descriptor;
}

void PendingFile::Commit()
{
  CommitAll({this});
}

void PendingFile::CommitAll(const std::vector<PendingFile*>& files)
{
  try
  {
    // Everything that can fail without writing, for every file; then what cannot be taken back
    // (a device or FIFO fed); the renames last, when nothing else is left to fail.
    if (InterruptRequested()) throw HostError(InterruptText());
    for (PendingFile* file : files)
      if (!file->mWritesInto) file->PrepareReplacement();
    for (PendingFile* file : files)
      if (file->mWritesInto) file->CopyIntoDestination();
    if (InterruptRequested()) throw HostError(InterruptText());
    for (PendingFile* file : files)
      if (!file->mWritesInto) file->Replace();
  }
  catch (const HostError& error)
  {
    std::string written;
    for (const PendingFile* file : files)
    {
      const std::string text = file->WrittenText();
      if (!text.empty()) written += (written.empty() ? "" : ", ") + text;
    }
    throw HostError(std::string(error.what()) +
                    (written.empty() ? "; nothing was written" : "; what was written: " + written));
  }
}

std::string PendingFile::WrittenText() const
{
  if (mRenamed || mCopied) return mDestination + " in full";
  if (mCopiedBytes == 0) return "";
  return std::to_string(mCopiedBytes) + " of " + std::to_string(mBytes) + " bytes into " +
         mDestination;
}

void PendingFile::PrepareReplacement()
{
  // The temporary file was made for this user alone; now it takes the mode of the file it
  // replaces (and its owner and group where the process may set them), or a new file's.
  struct stat existing, temporary;
  if (fstat(mDescriptor, &temporary) != 0)
    throw HostError("cannot write " + mDestination + ": " + SystemError());
  mode_t mode = 0666 & ~CurrentUmask();
  if (stat(mTarget.c_str(), &existing) == 0 && S_ISREG(existing.st_mode))
  {
    CheckWritable(mTarget, mDestination);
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

void PendingFile::Replace()
{
  if (rename(mTemporaryPath.c_str(), mTarget.c_str()) != 0)
    throw HostError("cannot write " + mDestination + ": " + SystemError());
  mRenamed = true;
  ForgetTemporaryFile(mTemporaryPath);
}

void PendingFile::CopyIntoDestination()
{
  struct stat status;
  if (fstat(mDescriptor, &status) != 0)
    throw HostError("cannot read back " + mTemporaryPath + ": " + SystemError());
  mBytes = uint64_t(status.st_size);
  const int destination = OpenForWritingInto(mDestination, mIntoFifo);
  try
  {
    std::vector<uint8_t> buffer(1u << 16);
    for (uint64_t offset = 0;;)
    {
      const ssize_t got = pread(mDescriptor, buffer.data(), buffer.size(), off_t(offset));
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) throw HostError("cannot read back " + mTemporaryPath + ": " + SystemError());
      if (got == 0) break;
      WriteAll(destination, buffer.data(), size_t(got), mDestination, mCopiedBytes);
      offset += uint64_t(got);
    }
  }
  catch (...)
  {
    close(destination);
    throw;
  }
  if (close(destination) != 0)
    throw HostError("cannot write " + mDestination + ": " + SystemError());
  mCopied = true;
}

// ---- whole files

void WriteBytes(PendingFile& file, const std::vector<uint8_t>& bytes)
{
  const int descriptor = file.WritingDescriptor();
  try
  {
    uint64_t done = 0;
    WriteAll(descriptor, bytes.data(), bytes.size(), file.Destination(), done);
  }
  catch (...)
  {
    close(descriptor);
    throw;
  }
  if (close(descriptor) != 0)
    throw HostError("cannot write " + file.Destination() + ": " + SystemError());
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
  const std::optional<std::string> firstTarget = FollowLinks(first);
  const std::optional<std::string> secondTarget = FollowLinks(second);
  if (!firstTarget || !secondTarget) return false; // a loop of links: no write reaches a file
  const auto [firstFolder, firstName] = SplitPath(*firstTarget);
  const auto [secondFolder, secondName] = SplitPath(*secondTarget);
  if (firstName != secondName || firstName.empty()) return false;
  return stat(firstFolder.c_str(), &a) == 0 && stat(secondFolder.c_str(), &b) == 0 &&
         a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

void CheckOutputIsNotAnother(const NamedFile& output, const std::vector<NamedFile>& others)
{
  if (output.mPath.empty()) return;
  for (const NamedFile& other : others)
    if (!other.mPath.empty() && SameFile(output.mPath, other.mPath))
      throw UsageError(output.mName + " " + output.mPath + " is the same file as " + other.mName +
                       "; choose another name");
}

} // namespace vunohost
