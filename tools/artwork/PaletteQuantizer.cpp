/*
 * Quantize collects the picture's distinct colours with their pixel counts. It reserves palette
 * entries for the fixed colours, and for transparent black when that colour occurs, and passes the
 * other colours to FitColours. FitColours keeps splitting the box with the largest error at the
 * cut SplitBox picks, takes each box's weighted mean, and then moves those means with Lloyd
 * passes. The palette is sorted by PaletteOrder, each distinct colour is mapped once to an exact
 * or nearest entry, and each pixel finds its colour by binary search. Expand and ColoursUsed read
 * an IndexedPicture back.
 */
#include "PaletteQuantizer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace vuno::artwork
{
namespace
{

// An 8-bit index can address no more entries than this; FitColours gets whatever the fixed colours
// leave.
constexpr size_t kPaletteSize = 256;
// The refinement runs a fixed number of passes rather than stopping on a convergence test.
constexpr int kRefinePasses = 6;

uint32_t KeyOf(const uint8_t* p)
{
  // R, G, B and A are packed high to low, so sorting keys orders colours by red first and alpha
  // last. Key 0 is exactly transparent black, the smallest key there can be.
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
         static_cast<uint32_t>(p[2]) << 8 | p[3];
}

uint32_t KeyOf(const PaletteColour& c)
{
  return KeyOf(c.data());
}

// One distinct colour of the picture: its key, how many pixels have it and its premultiplied
// components (0..255), the space in which colours are compared.
struct Sample
{
  uint32_t mKey;
  uint32_t mCount;
  std::array<double, 4> mValue;
};

std::array<double, 4> Premultiplied(uint32_t key)
{
  // For example, red 200 at alpha 128 becomes 200 × 128 / 255 ≈ 100.4. In this space every colour
  // with alpha 0 is identical, and faint colours lie close together whatever their tint.
  const double a = key & 0xff;
  return {((key >> 24) & 0xff) * a / 255.0, ((key >> 16) & 0xff) * a / 255.0,
          ((key >> 8) & 0xff) * a / 255.0, a};
}

PaletteColour Straight(const std::array<double, 4>& v)
{
  const auto toByte = [](double x)
  { return static_cast<uint8_t>(std::lround(std::min(255.0, std::max(0.0, x)))); };
  // Alpha is rounded first and the colour is divided by that rounded alpha. A premultiplied alpha
  // below 0.5 therefore becomes transparent black.
  const uint8_t a = toByte(v[3]);
  if (a == 0) return {0, 0, 0, 0};
  return {toByte(v[0] * 255.0 / a), toByte(v[1] * 255.0 / a), toByte(v[2] * 255.0 / a), a};
}

double Distance(const std::array<double, 4>& a, const std::array<double, 4>& b)
{
  // This is the squared Euclidean distance with every channel weighted equally. It is only ever
  // compared, so no square root is taken.
  double sum = 0.0;
  for (int c = 0; c < 4; ++c)
    sum += (a[c] - b[c]) * (a[c] - b[c]);
  return sum;
}

size_t Nearest(const std::array<double, 4>& value,
               const std::vector<std::array<double, 4>>& colours)
{
  size_t nearest = 0;
  double nearestDistance = std::numeric_limits<double>::max();
  // Because the comparison is strict, ties keep the lowest index; an empty list returns 0.
  for (size_t k = 0; k < colours.size(); ++k)
  {
    const double d = Distance(value, colours[k]);
    if (d < nearestDistance)
    {
      nearestDistance = d;
      nearest = k;
    }
  }
  return nearest;
}

// A run of samples [mBegin, mEnd) and its squared error around its mean.
struct Box
{
  size_t mBegin;
  size_t mEnd;
  // The box's pixel-weighted squared error; FitColours splits the box with the largest one next.
  double mError;
};

struct Moments
{
  // Every sum is weighted by the sample's pixel count, so a common colour pulls the means more
  // than a rare one.
  double mCount = 0.0;
  std::array<double, 4> mSum{};
  std::array<double, 4> mSquares{};

  void Add(const Sample& s)
  {
    mCount += s.mCount;
    for (int c = 0; c < 4; ++c)
    {
      mSum[c] += s.mCount * s.mValue[c];
      mSquares[c] += s.mCount * s.mValue[c] * s.mValue[c];
    }
  }
  // Sum of squares minus squared sum over count is the count-weighted squared deviation, not
  // divided by count. A box's error therefore grows with its pixel count. For example, one pixel
  // at 0 and one at 10 give 100 − 100/2 = 50.
  double Variance(int c) const { return mCount > 0 ? mSquares[c] - mSum[c] * mSum[c] / mCount : 0; }
  double Error() const { return Variance(0) + Variance(1) + Variance(2) + Variance(3); }
};

Moments MomentsOf(const std::vector<Sample>& samples, size_t begin, size_t end)
{
  Moments m;
  for (size_t i = begin; i < end; ++i)
    m.Add(samples[i]);
  return m;
}

// Splits a box along its widest-spread channel where the two halves' total error is least.
// Returns the split position, or mBegin when the box cannot be split.
size_t SplitBox(std::vector<Sample>& samples, const Box& box)
{
  // With fewer than two samples there is no cut; returning mBegin tells FitColours to stop.
  if (box.mEnd - box.mBegin < 2) return box.mBegin;
  const Moments whole = MomentsOf(samples, box.mBegin, box.mEnd);
  int axis = 0;
  // The channel with the largest variance becomes the sort axis, and ties keep the lower channel.
  for (int c = 1; c < 4; ++c)
    if (whole.Variance(c) > whole.Variance(axis)) axis = c;
  // Only this box's range is reordered, so the other boxes' ranges stay valid. Distinct keys break
  // ties, so std::sort gives the same order on every run.
  std::sort(samples.begin() + box.mBegin, samples.begin() + box.mEnd,
            [axis](const Sample& a, const Sample& b) {
              return a.mValue[axis] != b.mValue[axis] ? a.mValue[axis] < b.mValue[axis]
                                                      : a.mKey < b.mKey;
            });
  Moments left;
  double bestError = std::numeric_limits<double>::max();
  size_t best = box.mBegin;
  // Each cut between i and i + 1 is tried. The right half's moments are the whole minus the left,
  // so the scan is linear in the box size. Stopping one sample early keeps both halves non-empty.
  for (size_t i = box.mBegin; i + 1 < box.mEnd; ++i)
  {
    left.Add(samples[i]);
    Moments right;
    right.mCount = whole.mCount - left.mCount;
    for (int c = 0; c < 4; ++c)
    {
      right.mSum[c] = whole.mSum[c] - left.mSum[c];
      right.mSquares[c] = whole.mSquares[c] - left.mSquares[c];
    }
    const double error = left.Error() + right.Error();
    if (error < bestError)
    {
      bestError = error;
      // best is the first index of the right half, so it lies strictly between mBegin and mEnd.
      best = i + 1;
    }
  }
  return best;
}

std::vector<std::array<double, 4>> FitColours(std::vector<Sample> samples, size_t slots)
{
  std::vector<std::array<double, 4>> centres;
  if (samples.empty() || slots == 0) return centres;
  // With no more distinct colours than slots, each colour becomes its own centre and is kept
  // exactly.
  if (samples.size() <= slots)
  {
    for (const Sample& s : samples)
      centres.push_back(s.mValue);
    return centres;
  }

  std::vector<Box> boxes{{0, samples.size(), MomentsOf(samples, 0, samples.size()).Error()}};
  while (boxes.size() < slots)
  {
    // worst equal to boxes.size() means that no box has been chosen yet. Only boxes holding two or
    // more samples and some error can be chosen.
    size_t worst = boxes.size();
    for (size_t i = 0; i < boxes.size(); ++i)
      if (boxes[i].mEnd - boxes[i].mBegin > 1 && boxes[i].mError > 0.0 &&
          (worst == boxes.size() || boxes[i].mError > boxes[worst].mError))
        worst = i;
    if (worst == boxes.size()) break;
    const Box box = boxes[worst];
    const size_t split = SplitBox(samples, box);
    if (split == box.mBegin) break;
    // The split box keeps its place with the left half and the right half is appended, so each
    // round adds exactly one box until slots is reached.
    boxes[worst] = {box.mBegin, split, MomentsOf(samples, box.mBegin, split).Error()};
    boxes.push_back({split, box.mEnd, MomentsOf(samples, split, box.mEnd).Error()});
  }

  for (const Box& box : boxes)
  {
    // Each box holds at least one sample with a count of at least 1, so dividing by mCount is
    // defined.
    const Moments m = MomentsOf(samples, box.mBegin, box.mEnd);
    centres.push_back(
        {m.mSum[0] / m.mCount, m.mSum[1] / m.mCount, m.mSum[2] / m.mCount, m.mSum[3] / m.mCount});
  }

  // Lloyd passes: every colour to its nearest centre, every centre to its colours' mean.
  for (int pass = 0; pass < kRefinePasses; ++pass)
  {
    std::vector<Moments> members(centres.size());
    for (const Sample& s : samples)
      members[Nearest(s.mValue, centres)].Add(s);
    // A centre that draws no colours in a pass keeps its previous value.
    for (size_t k = 0; k < centres.size(); ++k)
      if (members[k].mCount > 0)
        for (int c = 0; c < 4; ++c)
          centres[k][c] = members[k].mSum[c] / members[k].mCount;
  }
  return centres;
}

bool PaletteOrder(const PaletteColour& a, const PaletteColour& b)
{
  // Colours with transparency first (tRNS can then end after them), then by value.
  const bool aOpaque = a[3] == 255, bOpaque = b[3] == 255;
  if (aOpaque != bOpaque) return !aOpaque;
  // Colours that are not opaque are sorted by rising alpha, and both groups are then ordered by
  // key.
  if (a[3] != b[3]) return a[3] < b[3];
  return KeyOf(a) < KeyOf(b);
}

} // namespace

IndexedPicture Quantize(const std::vector<uint8_t>& rgba, int width, int height,
                        const std::vector<PaletteColour>& fixedColours)
{
  const size_t pixelCount = static_cast<size_t>(width) * static_cast<size_t>(height);
  // The byte count must be exactly four per pixel, or the function throws before doing any work.
  if (rgba.size() != pixelCount * 4) throw std::invalid_argument("picture size mismatch");

  // The distinct colours and their pixel counts.
  std::vector<uint32_t> keys(pixelCount);
  // keys keeps pixel order for the final lookup, while sorted brings equal colours together so
  // they can be counted.
  for (size_t i = 0; i < pixelCount; ++i)
    keys[i] = KeyOf(&rgba[i * 4]);
  std::vector<uint32_t> sorted = keys;
  std::sort(sorted.begin(), sorted.end());

  std::vector<uint32_t> fixedKeys;
  for (const PaletteColour& c : fixedColours)
    fixedKeys.push_back(KeyOf(c));
  // Reserving transparent black keeps it exact rather than averaged into a fitted colour.
  if (!sorted.empty() && sorted.front() == 0) fixedKeys.push_back(0); // fully transparent
  std::sort(fixedKeys.begin(), fixedKeys.end());
  // Repeated fixed colours are merged, so each one costs a single slot.
  fixedKeys.erase(std::unique(fixedKeys.begin(), fixedKeys.end()), fixedKeys.end());
  if (fixedKeys.size() > kPaletteSize) throw std::invalid_argument("too many fixed colours");

  std::vector<uint32_t> distinct;
  std::vector<Sample> samples;
  // Each run of equal keys in sorted yields one distinct colour and its count. Fixed colours are
  // recorded in distinct but left out of samples, so fitting spends no slots on them.
  for (size_t i = 0; i < sorted.size();)
  {
    size_t j = i;
    while (j < sorted.size() && sorted[j] == sorted[i])
      ++j;
    distinct.push_back(sorted[i]);
    if (!std::binary_search(fixedKeys.begin(), fixedKeys.end(), sorted[i]))
      samples.push_back({sorted[i], static_cast<uint32_t>(j - i), Premultiplied(sorted[i])});
    i = j;
  }

  std::vector<PaletteColour> palette;
  for (uint32_t key : fixedKeys)
    palette.push_back({static_cast<uint8_t>(key >> 24), static_cast<uint8_t>(key >> 16),
                       static_cast<uint8_t>(key >> 8), static_cast<uint8_t>(key)});
  for (const auto& centre : FitColours(std::move(samples), kPaletteSize - fixedKeys.size()))
    palette.push_back(Straight(centre));
  // Indices only become known after this sort, which is why the mapping below has to follow it.
  std::sort(palette.begin(), palette.end(), PaletteOrder);

  // Each distinct colour to its palette entry: itself when fixed, else the nearest.
  std::vector<std::array<double, 4>> paletteValues;
  for (const PaletteColour& c : palette)
    paletteValues.push_back(Premultiplied(KeyOf(c)));
  std::vector<uint8_t> indexOfDistinct(distinct.size());
  for (size_t i = 0; i < distinct.size(); ++i)
  {
    size_t index = palette.size();
    // Exact matches are searched first, so fixed colours, and colours that happen to equal an
    // entry, keep that entry; the loop stops at the first match.
    for (size_t k = 0; k < palette.size() && index == palette.size(); ++k)
      if (KeyOf(palette[k]) == distinct[i]) index = k;
    // A colour with no exact entry takes the nearest entry in premultiplied space.
    if (index == palette.size()) index = Nearest(Premultiplied(distinct[i]), paletteValues);
    // The palette holds at most 256 entries, because fixed entries are capped at 256 and the
    // fitted slots fill only what is left, so the index fits a byte.
    indexOfDistinct[i] = static_cast<uint8_t>(index);
  }

  IndexedPicture picture;
  picture.mWidth = width;
  picture.mHeight = height;
  picture.mPalette = palette;
  picture.mIndices.resize(pixelCount);
  for (size_t i = 0; i < pixelCount; ++i)
  {
    // distinct is sorted and holds every pixel's key, so lower_bound lands on the exact key.
    const size_t d = static_cast<size_t>(
        std::lower_bound(distinct.begin(), distinct.end(), keys[i]) - distinct.begin());
    picture.mIndices[i] = indexOfDistinct[d];
  }
  return picture;
}

std::vector<uint8_t> Expand(const IndexedPicture& picture)
{
  // Each index must lie within the palette; the straight palette bytes are copied as they stand.
  std::vector<uint8_t> rgba(picture.mIndices.size() * 4);
  for (size_t i = 0; i < picture.mIndices.size(); ++i)
    for (int c = 0; c < 4; ++c)
      rgba[i * 4 + c] = picture.mPalette[picture.mIndices[i]][c];
  return rgba;
}

std::vector<PaletteColour> ColoursUsed(const IndexedPicture& picture, int x, int y, int w, int h)
{
  // The rectangle must lie within the picture, since nothing is bounds-checked. Marking by index
  // and then scanning the palette gives the results in palette order without duplicates.
  std::vector<bool> used(picture.mPalette.size(), false);
  for (int row = y; row < y + h; ++row)
    for (int column = x; column < x + w; ++column)
      used[picture.mIndices[static_cast<size_t>(row) * picture.mWidth + column]] = true;
  std::vector<PaletteColour> colours;
  for (size_t k = 0; k < used.size(); ++k)
    if (used[k]) colours.push_back(picture.mPalette[k]);
  return colours;
}

} // namespace vuno::artwork
