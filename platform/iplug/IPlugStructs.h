// Records the framework passes around: the plug-in's configuration, the host's instance
// information, and the byte buffer that state is written to and read from.
#pragma once

#include <cstdint>
#include <cstring>

namespace iplug
{

// The host's information about a new instance. The AAX path passes it empty.
struct HostInstanceInfo
{
};

// The configuration a plug-in gives the framework constructor; copied from, then dropped.
struct PluginConfig
{
  int mParamCount = 0;
  int mPresetCount = 0;
  const char* mChannelIOSpec = ""; // e.g. "1-1 2-2": inputs-dash-outputs, blank-separated
  const char* mPluginName = "";
  const char* mProductName = "";
  const char* mMakerName = "";
  int mVendorVersion = 0; // major << 16 | minor << 8 | patch
  int mUniqueID = 0;      // four-character code; also the state chunk's ID
  int mMakerID = 0;       // four-character code
  int mLatency = 0;       // samples
  bool mMidiIn = false;
  bool mMidiOut = false;
  bool mMpe = false;
  bool mStateAsChunk = false;
  int mPluginType = 0; // 0: effect
  bool mHasEditor = false;
  int mEditorWidth = 0; // pixels at scale 1.0
  int mEditorHeight = 0;
  int mMinEditorWidth = 0;
  int mMaxEditorWidth = 0;
  int mMinEditorHeight = 0;
  int mMaxEditorHeight = 0;
  bool mHostCanResize = false;
  const char* mBundleID = "";
};

// A growable byte buffer. Owns its block; not thread-safe.
class StateBuffer
{
public:
  StateBuffer() = default;
  ~StateBuffer();
  StateBuffer(const StateBuffer&) = delete;
  StateBuffer& operator=(const StateBuffer&) = delete;

  // Appends n bytes; returns the new size, or 0 (nothing written) when the buffer cannot grow.
  int Append(const void* source, int n);
  // Copies n bytes at position into destination; returns position + n, or -1 (destination
  // untouched) when position is negative or the data runs short.
  int ReadAt(void* destination, int n, int position) const;
  // Sets the size (a negative size counts as 0), growing the block from the growth granule;
  // returns false and keeps the old block and size when the allocation fails.
  bool Resize(int newSize, bool allowShrinking = false);

  template <typename T> int Put(const T& value) { return Append(&value, sizeof(T)); }
  template <typename T> int Get(T& value, int position) const
  {
    return ReadAt(&value, sizeof(T), position);
  }

  const uint8_t* GetData() const { return mData; }
  uint8_t* GetData() { return mData; }
  int Size() const { return mSize; }
  int Capacity() const { return mCapacity; }

private:
  uint8_t* mData = nullptr;  // owned heap block; null until the first allocation
  int mCapacity = 0;         // bytes allocated
  int mSize = 0;             // bytes in use
  int mGrowthGranule = 4096; // spare room from which a growing block is sized
};

} // namespace iplug
