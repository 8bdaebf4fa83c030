// An input file opened once and read through one object, whatever it is: a regular file (its
// size known, read anywhere), or a stream (a pipe, a FIFO, a device) read in order, of which
// the first bytes are kept so that a reader may go back into its header. Every wait for a
// stream's bytes (a FIFO's writer, a pipe that stalls) looks at the interrupt flag. Main thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vunohost
{

class InputStream
{
public:
  // The bytes of a stream kept from its start.
  static constexpr size_t kKeptBytes = 1u << 20;

  // Opens the path, without waiting for a FIFO's writer; a path that names one of the
  // descriptors the host was given (/dev/stdin, /dev/fd/N) is read through that descriptor.
  // Throws HostError (missing, unreadable, a directory, a descriptor the host was not given).
  explicit InputStream(const std::string& path);
  // Reads a file the host holds open itself (a temporary file without a name) through a
  // descriptor of its own; `name` names it in messages. Throws HostError.
  InputStream(const std::string& name, int descriptor);
  ~InputStream();
  InputStream(const InputStream&) = delete;
  InputStream& operator=(const InputStream&) = delete;

  const std::string& Path() const { return mPath; } // as messages name it
  // Read anywhere: a regular file, or a stream turned into one (see Spool).
  bool IsSeekable() const { return mFileBytes.has_value(); }
  // The path names a regular file (not a stream, nor one turned into a file).
  bool NamesRegularFile() const { return mRegularFile; }
  // A regular file's size; nothing for a stream.
  std::optional<uint64_t> Size() const { return mFileBytes; }

  // Up to `size` bytes from `offset` into `bytes`; fewer only at the input's end. A stream
  // gives the bytes it kept and those after the last one taken, reading on as far as its
  // kept bytes go; elsewhere it gives none (it cannot go back, and skipping would lose what
  // it skips). Throws HostError (a read error, a signal).
  size_t ReadAt(uint64_t offset, uint8_t* bytes, size_t size);
  // The same, but a stream reads on to an offset past its kept bytes, and what it passed is
  // lost: for a header's chunks before the audio, read once in order.
  size_t ReadForwardAt(uint64_t offset, uint8_t* bytes, size_t size);
  // True once a read met the input's end (see ForgetEnd).
  bool ReachedEnd() const { return mReachedEnd; }
  // Starts looking anew for a read that meets the end.
  void ForgetEnd() { mReachedEnd = false; }

  // Copies a stream, from its start to its end, into a temporary file without a name (nothing
  // is left behind however the process ends) and reads that from then on, as a regular file.
  // Throws HostError (a full disk, a signal).
  void Spool();

private:
  void TakeOpened(); // what mDescriptor is; closes it and throws HostError for a directory
  size_t ReadStream(uint8_t* bytes, size_t size); // the stream's next bytes
  size_t Keep(uint64_t end);                      // reads on until mKept holds `end` bytes

  std::string mPath;
  int mDescriptor = -1;
  std::optional<uint64_t> mFileBytes;
  std::vector<uint8_t> mKept; // a stream's first bytes
  uint64_t mTaken = 0;        // a stream's bytes read so far
  bool mStreamEnded = false;
  bool mRegularFile = false;
  bool mFifo = false;     // a read of nothing is the end only once the writer has gone
  bool mBlocking = false; // a descriptor the host was given: waited on with poll before a read
  bool mSkipped = false;  // bytes of a stream were passed without being kept
  bool mReachedEnd = false;
};

// The whole file or stream, at most maxBytes of it (a longer one throws HostError, as does a
// missing or unreadable one, or a signal while it waits for a FIFO's writer).
std::vector<uint8_t> ReadWholeFile(const std::string& path, size_t maxBytes);

} // namespace vunohost
