#include "HalfBandFir.h"

#include <algorithm>
#include <limits>

#include "FloatingPointContract.h"
#include "StereoLanes.h"

namespace
{

// The same table with each tap twice, once for each lane.
struct LaneTaps
{
  alignas(16) double mTap[HalfBandFir::kCentreTap + 1][2];
};

constexpr LaneTaps MakeLaneTaps()
{
  LaneTaps taps{};
  for (int k = 0; k <= HalfBandFir::kCentreTap; ++k)
  {
    taps.mTap[k][0] = HalfBandFir::kCoefficients[k];
    taps.mTap[k][1] = HalfBandFir::kCoefficients[k];
  }
  return taps;
}

constexpr LaneTaps kLaneTaps = MakeLaneTaps();

inline StereoLanes Tap(int k)
{
  return LoadLanes(kLaneTaps.mTap[k]);
}

// A call needs the 128 inputs before its own.
constexpr int kPast = HalfBandFir::kNumTaps - 1;
constexpr int kChunkCalls = 256;
constexpr int kGroupCalls = 4;

// Two samples no larger than this in magnitude always have a finite sum, so a zero tap times
// their pair is an exact zero. Anything larger, an infinity or a NaN makes that product NaN.
constexpr double kSafePairHalf = std::numeric_limits<double>::max() / 2;

// The window of a call, oldest first: Sample(w, j) is the input of 128 - j calls earlier
// (j = 128 is the call's own input), so the newest-first history element k is Sample(w, 128 - k).
inline StereoLanes Sample(const double* window, int j)
{
  return LoadLanes(window + 2 * j);
}

// The sum of one call exactly as the filter is defined: the symmetric pairs in tap order,
// each pair added before its multiplication, the zero taps included. Where two NaNs meet in
// an addition, the result is its left operand's as written here (the newer sample of a pair,
// the running sum), whatever order a compiler would pick.
StereoLanes ExactSum(const double* window)
{
  const auto pair = [window](int k)
  { return AddKeepingLeftNaN(Sample(window, kPast - k), Sample(window, k)); };
  StereoLanes sum = Tap(0) * pair(0);
  for (int k = 1; k < HalfBandFir::kCentreTap; ++k)
    sum = AddKeepingLeftNaN(sum, Tap(k) * pair(k));
  return AddKeepingLeftNaN(sum,
                           Tap(HalfBandFir::kCentreTap) * Sample(window, HalfBandFir::kCentreTap));
}

// The same sum with the zero taps left out, for a window whose pairs all have finite sums and
// a call whose offset is not zero:
// each zero tap then adds a signed zero, which can change only the sign of a sum that is
// exactly zero, and that sign is lost when the offset is taken off. Four calls at a time, so
// that their four chains of additions overlap.
void FastSums(const double* window, StereoLanes (&sums)[kGroupCalls])
{
  // Four named accumulators, so that they stay in registers.
  const auto pair = [window](int k, int c)
  { return Sample(window, c + kPast - k) + Sample(window, c + k); };
  StereoLanes tap = Tap(1);
  StereoLanes sum0 = tap * pair(1, 0), sum1 = tap * pair(1, 1);
  StereoLanes sum2 = tap * pair(1, 2), sum3 = tap * pair(1, 3);
  for (int k = 3; k < HalfBandFir::kCentreTap; k += 2)
  {
    tap = Tap(k);
    sum0 = sum0 + tap * pair(k, 0);
    sum1 = sum1 + tap * pair(k, 1);
    sum2 = sum2 + tap * pair(k, 2);
    sum3 = sum3 + tap * pair(k, 3);
  }
  tap = Tap(HalfBandFir::kCentreTap);
  sums[0] = sum0 + tap * Sample(window, 0 + HalfBandFir::kCentreTap);
  sums[1] = sum1 + tap * Sample(window, 1 + HalfBandFir::kCentreTap);
  sums[2] = sum2 + tap * Sample(window, 2 + HalfBandFir::kCentreTap);
  sums[3] = sum3 + tap * Sample(window, 3 + HalfBandFir::kCentreTap);
}

StereoLanes FastSum(const double* window)
{
  StereoLanes sum = Tap(1) * (Sample(window, kPast - 1) + Sample(window, 1));
  for (int k = 3; k < HalfBandFir::kCentreTap; k += 2)
    sum = sum + Tap(k) * (Sample(window, kPast - k) + Sample(window, k));
  return sum + Tap(HalfBandFir::kCentreTap) * Sample(window, HalfBandFir::kCentreTap);
}
} // namespace

double HalfBandFir::Process(double input)
{
  // Both lanes run this filter; they compute the same values and store the same state.
  double frame[2] = {input, input};
  ProcessPair(*this, *this, frame, 1);
  return frame[0];
}

void HalfBandFir::ProcessPair(HalfBandFir& left, HalfBandFir& right, double* frames, int count)
{
  // Per chunk of calls: the 128 earlier inputs and the chunk's inputs (each plus its call's
  // flipped offset) in one line, oldest first, left and right side by side; then each call's
  // sum over its window of 129, minus its offset. A call whose window holds a sample that could
  // make a zero tap's product NaN takes the exact sum with every tap.
  alignas(16) double line[2 * (kPast + kChunkCalls)];
  bool exact[kChunkCalls];

  for (int done = 0; done < count;)
  {
    const int calls = std::min(count - done, kChunkCalls);
    double* io = frames + 2 * done;

    int newestUnsafe = -1; // line position of the newest sample beyond kSafePairHalf
    for (int j = 0; j < kPast; ++j)
    {
      const StereoLanes past =
          MakeLanes(left.mHistory[kPast - 1 - j], right.mHistory[kPast - 1 - j]);
      StoreLanes(line + 2 * j, past);
      if (!BothWithin(past, kSafePairHalf)) newestUnsafe = j;
    }

    // With a zero offset nothing takes the sign of an exactly zero sum off again, so every
    // call takes the exact sum.
    const StereoLanes firstOffset = -MakeLanes(left.mOffset, right.mOffset);
    const bool zeroOffset = left.mOffset == 0.0 || right.mOffset == 0.0;
    StereoLanes offset = firstOffset;
    for (int i = 0; i < calls; ++i)
    {
      const StereoLanes stored = LoadLanes(io + 2 * i) + offset;
      StoreLanes(line + 2 * (kPast + i), stored);
      if (!BothWithin(stored, kSafePairHalf)) newestUnsafe = kPast + i;
      exact[i] = newestUnsafe >= i || zeroOffset;
      offset = -offset;
    }
    const StereoLanes lastOffset = -offset;

    // Calls alternate between the first offset and its negation.
    const StereoLanes offsets[2] = {firstOffset, -firstOffset};
    for (int i = 0; i < calls;)
    {
      if (i + kGroupCalls <= calls && !(exact[i] || exact[i + 1] || exact[i + 2] || exact[i + 3]))
      {
        StereoLanes sums[kGroupCalls];
        FastSums(line + 2 * i, sums);
        for (int c = 0; c < kGroupCalls; ++c)
          StoreLanes(io + 2 * (i + c), sums[c] - offsets[(i + c) % 2]);
        i += kGroupCalls;
        continue;
      }
      const StereoLanes sum = exact[i] ? ExactSum(line + 2 * i) : FastSum(line + 2 * i);
      StoreLanes(io + 2 * i, sum - offsets[i % 2]);
      ++i;
    }

    // The newest 129 back into the histories, newest first.
    for (int k = 0; k < kNumTaps; ++k)
    {
      const double* sample = line + 2 * (kPast + calls - 1 - k);
      left.mHistory[k] = sample[0];
      right.mHistory[k] = sample[1];
    }
    left.mOffset = LeftLane(lastOffset);
    right.mOffset = RightLane(lastOffset);
    done += calls;
  }
}

void HalfBandFir::Clear()
{
  for (double& sample : mHistory)
    sample = 0.0;
}
