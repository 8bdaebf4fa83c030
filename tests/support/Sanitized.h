// VUNO_TEST_SANITIZED is defined in a build under AddressSanitizer or ThreadSanitizer (GCC's
// macros, clang's __has_feature), for the tests that cannot run there: an address-space cap
// that the sanitizer's own mappings pass, or a stream too long to read in time.
#pragma once

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VUNO_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VUNO_TEST_SANITIZED 1
#endif
#endif
