// Loop counts for the concurrency tests: full size in optimised builds,
// smaller under the sanitizers, which slow atomics down by an order or two.
#pragma once

#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
#define VELKOR_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer) || __has_feature(address_sanitizer)
#define VELKOR_TEST_SANITIZED 1
#endif
#endif

namespace velkor::test {

#ifdef VELKOR_TEST_SANITIZED
constexpr int kStressScale = 10;
#else
constexpr int kStressScale = 1;
#endif

// `count` in a plain build, count / 10 under a sanitizer.
constexpr int StressCount(int count) { return count / kStressScale; }

}  // namespace velkor::test
