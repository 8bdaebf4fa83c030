// The render's audio buffers: stretches of frames for every channel, with the pointer arrays
// the instance and the audio files take. Main thread.
#pragma once

#include <cstddef>
#include <vector>

namespace vunohost
{

// Frames read from IN and written to OUT at a time.
constexpr int kFileFrames = 65536;

// Buffers of one stretch for every channel, and the pointer arrays to them.
struct BlockBuffers
{
  BlockBuffers(int channels, int frames)
      : mData(size_t(channels), std::vector<float>(size_t(frames), 0.0f))
  {
    for (auto& channel : mData)
      mPointers.push_back(channel.data());
  }
  std::vector<std::vector<float>> mData;
  std::vector<float*> mPointers;
};

} // namespace vunohost
