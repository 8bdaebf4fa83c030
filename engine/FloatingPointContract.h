// The floating-point rules the engine's output bits depend on, checked where the compiler
// shows them. Every source that computes those bits includes this. The bits hold with IEEE
// double arithmetic in which every operation is rounded to double on its own: no contraction
// of a multiply and an add into one fused operation, no excess precision (x87), no fast-math
// reordering or finite-only assumptions; and with the platform's exp, log, pow and sqrt (sqrt
// is exact everywhere; the other three come from the C library and may differ between
// libraries in their last bit). engine/CMakeLists.txt builds with those options
// (vuno_float_contract). The preprocessor cannot see contraction, so it is only switched off
// here where the compiler honours the pragma.
#pragma once

#include <cfloat>

#if defined(__FAST_MATH__)
#error "the engine's output bits need IEEE arithmetic: compile it without -ffast-math"
#endif
#if defined(__FINITE_MATH_ONLY__) && __FINITE_MATH_ONLY__
#error "the engine's output bits need infinities and NaNs: compile it without -ffinite-math-only"
#endif
#if defined(FLT_EVAL_METHOD) && FLT_EVAL_METHOD != 0
#error                                                                                             \
    "the engine's output bits need every double operation rounded to double (FLT_EVAL_METHOD 0): compile it with SSE2 arithmetic, not x87 (-mfpmath=387)"
#endif

#if defined(__clang__)
#pragma STDC FP_CONTRACT OFF
#elif defined(_MSC_VER)
#pragma fp_contract(off)
#endif
