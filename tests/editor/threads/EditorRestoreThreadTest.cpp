// A state restore on the host thread while the editor runs on the GUI thread: the restore
// resizes the open editor and updates its controls while the GUI thread handles the window's
// ticks and draws. Afterwards the window and the controls show the last restored state. Run
// under ThreadSanitizer, this checks that the two threads share the editor safely.
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "../EditorWindowHarness.h"

namespace
{
using vuno_test::EditorWindowTest;

std::vector<uint8_t> ChunkBytes(int32_t width, int32_t height, float scale, double attack)
{
  std::vector<uint8_t> bytes(52, 0);
  const double values[kParamCount] = {attack, -attack, 0.0, 1.0, 0.0};
  std::memcpy(&bytes[0], &width, 4);
  std::memcpy(&bytes[4], &height, 4);
  std::memcpy(&bytes[8], &scale, 4);
  std::memcpy(&bytes[12], values, sizeof(values));
  return bytes;
}

void SetChunk(VUNO& plugin, const std::vector<uint8_t>& bytes)
{
  std::vector<uint8_t> record(sizeof(AAX_SPlugInChunkHeader) + bytes.size());
  auto* chunk = reinterpret_cast<AAX_SPlugInChunk*>(record.data());
  chunk->fSize = static_cast<int32_t>(bytes.size());
  chunk->fChunkID = static_cast<AAX_CTypeID>(plugin.GetUniqueID());
  std::memcpy(chunk->fData, bytes.data(), bytes.size());
  plugin.SetChunk(chunk->fChunkID, chunk);
}

TEST_F(EditorWindowTest, RestoresOnTheHostThreadWhileTheEditorDraws)
{
  OpenView();
  Pump(50);
  constexpr int kRestores = 150;
  std::atomic<bool> done{false};
  std::thread host(
      [this, &done]
      {
        for (int i = 0; i < kRestores; ++i)
        {
          const bool odd = i % 2 == 1;
          SetChunk(*mPlugin,
                   odd ? ChunkBytes(250, 700, 1.25f, 7.5) : ChunkBytes(194, 527, 1.0f, -7.5));
          uint32_t size = 0;
          mPlugin->GetChunkSize(mPlugin->GetUniqueID(), &size); // a save reads the geometry too
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        SetChunk(*mPlugin, ChunkBytes(300, 600, 1.5f, 15.0));
        done = true;
      });
  PumpUntil([&done] { return done.load(); }, 20000);
  host.join();

  // The window follows on the GUI thread's next turns.
  ASSERT_TRUE(PumpUntil(
      [this]
      {
        XSync(mDisplay, False);
        return ChildSize() == std::make_pair(450, 900);
      }));
  iplug::igraphics::IGraphics* graphics = mPlugin->GetUI();
  EXPECT_EQ(graphics->Width(), 300);
  EXPECT_EQ(graphics->Height(), 600);
  EXPECT_EQ(graphics->GetDrawScale(), 1.5f);
  ASSERT_FALSE(mContainer.mViewSizes.empty());
  EXPECT_EQ(mContainer.mViewSizes.back().horz, 450.0f);
  EXPECT_EQ(mContainer.mViewSizes.back().vert, 900.0f);
  const double expected[kParamCount] = {1.0, 0.0, 0.5, 1.0, 0.0};
  graphics->ForAllControls(
      [&expected](iplug::igraphics::IControl& control)
      {
        if (control.GetParamIdx() < 0) return;
        EXPECT_DOUBLE_EQ(control.GetValue(), expected[control.GetParamIdx()])
            << control.GetParamIdx();
      });
}

} // namespace
