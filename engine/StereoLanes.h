// Two float64 lanes, left and right, that always go through the same operations in the same
// order: one SSE2 register where the processor has SSE2, two plain doubles elsewhere. Every
// operation is the IEEE double operation of each lane on its own, so both forms give the same
// bits wherever the build keeps the engine's floating-point rules (FloatingPointContract.h:
// each operation rounded to double on its own, no contraction, no x87 excess precision, no
// fast math); beyond those rules the bits do not depend on the processor.
// VUNO_PORTABLE_LANES builds the plain form where SSE2 is present too (the tests hold both to
// the same output).
#pragma once

#include "FloatingPointContract.h"

#if defined(__SSE2__) && !defined(VUNO_PORTABLE_LANES)
#define VUNO_SSE2_LANES 1
#include <emmintrin.h>
#endif

#if defined(VUNO_SSE2_LANES)

struct StereoLanes
{
  __m128d mValue;
};

// p[0] is the left lane, p[1] the right; p needs no particular alignment.
inline StereoLanes LoadLanes(const double* p)
{
  return {_mm_loadu_pd(p)};
}
inline void StoreLanes(double* p, StereoLanes v)
{
  _mm_storeu_pd(p, v.mValue);
}
inline StereoLanes MakeLanes(double left, double right)
{
  return {_mm_set_pd(right, left)};
}
inline double LeftLane(StereoLanes v)
{
  return _mm_cvtsd_f64(v.mValue);
}
inline double RightLane(StereoLanes v)
{
  return _mm_cvtsd_f64(_mm_unpackhi_pd(v.mValue, v.mValue));
}

inline StereoLanes operator+(StereoLanes a, StereoLanes b)
{
  return {_mm_add_pd(a.mValue, b.mValue)};
}
inline StereoLanes operator-(StereoLanes a, StereoLanes b)
{
  return {_mm_sub_pd(a.mValue, b.mValue)};
}
inline StereoLanes operator*(StereoLanes a, StereoLanes b)
{
  return {_mm_mul_pd(a.mValue, b.mValue)};
}
// The sign bit flipped, as unary minus does it (so +0 becomes -0).
inline StereoLanes operator-(StereoLanes a)
{
  return {_mm_xor_pd(a.mValue, _mm_set1_pd(-0.0))};
}

// a + b per lane, where a NaN in a lane of `a` is the lane's result whatever `b` holds (the
// processor's rule for its first operand, which a compiler may otherwise swap).
inline StereoLanes AddKeepingLeftNaN(StereoLanes a, StereoLanes b)
{
  const __m128d leftIsNaN = _mm_cmpunord_pd(a.mValue, a.mValue);
  const __m128d sum = _mm_add_pd(a.mValue, b.mValue);
  const __m128d leftNaN = _mm_add_pd(a.mValue, a.mValue);
  return {_mm_or_pd(_mm_and_pd(leftIsNaN, leftNaN), _mm_andnot_pd(leftIsNaN, sum))};
}

// True when both lanes are at most `limit` in magnitude (false for a NaN lane).
inline bool BothWithin(StereoLanes v, double limit)
{
  const __m128d magnitude = _mm_andnot_pd(_mm_set1_pd(-0.0), v.mValue);
  return _mm_movemask_pd(_mm_cmple_pd(magnitude, _mm_set1_pd(limit))) == 3;
}

#else

struct StereoLanes
{
  double mLeft, mRight;
};

inline StereoLanes LoadLanes(const double* p)
{
  return {p[0], p[1]};
}
inline void StoreLanes(double* p, StereoLanes v)
{
  p[0] = v.mLeft;
  p[1] = v.mRight;
}
inline StereoLanes MakeLanes(double left, double right)
{
  return {left, right};
}
inline double LeftLane(StereoLanes v)
{
  return v.mLeft;
}
inline double RightLane(StereoLanes v)
{
  return v.mRight;
}

inline StereoLanes operator+(StereoLanes a, StereoLanes b)
{
  return {a.mLeft + b.mLeft, a.mRight + b.mRight};
}
inline StereoLanes operator-(StereoLanes a, StereoLanes b)
{
  return {a.mLeft - b.mLeft, a.mRight - b.mRight};
}
inline StereoLanes operator*(StereoLanes a, StereoLanes b)
{
  return {a.mLeft * b.mLeft, a.mRight * b.mRight};
}
inline StereoLanes operator-(StereoLanes a)
{
  return {-a.mLeft, -a.mRight};
}

inline StereoLanes AddKeepingLeftNaN(StereoLanes a, StereoLanes b)
{
  return {a.mLeft != a.mLeft ? a.mLeft + a.mLeft : a.mLeft + b.mLeft,
          a.mRight != a.mRight ? a.mRight + a.mRight : a.mRight + b.mRight};
}

inline bool BothWithin(StereoLanes v, double limit)
{
  return (v.mLeft <= limit && v.mLeft >= -limit) && (v.mRight <= limit && v.mRight >= -limit);
}

#endif
