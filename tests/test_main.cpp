// The entry point of every test program: GoogleTest's own run, with two more ways to end, so that
// ctest never counts as passed a program that did not run its cases, and a cap on its memory.
// - At least one case skipped and none failed: each skipped case is named with its reason, and
//   the program ends with SKIPPED_STATUS, which ctest counts as a skip (SKIP_RETURN_CODE in
//   tests/CMakeLists.txt).
// - No case matched the filter (--gtest_filter), as when a case named in tests/CMakeLists.txt
//   was renamed: the program fails.
// - A program that runs away with memory fails instead of eating the machine: AddressSanitizer
//   ends one whose resident memory passes CITY_MEMORY_CAP_MB, and elsewhere the kernel refuses it
//   an address space past twice that, so that its allocation fails. No test needs a tenth of it.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <iostream>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#define CITY_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CITY_ADDRESS_SANITIZER 1
#endif
#endif

#define CITY_MEMORY_CAP_MB 2048
#define CITY_TEXT_OF(value) #value
#define CITY_TEXT(value) CITY_TEXT_OF(value)

#ifdef CITY_ADDRESS_SANITIZER
// Read by AddressSanitizer before the program starts; ASAN_OPTIONS still overrides it.
extern "C" const char* __asan_default_options() {
  return "hard_rss_limit_mb=" CITY_TEXT(CITY_MEMORY_CAP_MB);
}
#endif

namespace {

// The status of a program whose cases passed but for some skipped, as automake's tests have it.
constexpr int SKIPPED_STATUS = 77;

// What the case said when it skipped: the message after GTEST_SKIP(), without the traces that
// GoogleTest adds, on one line.
std::string reason_of(const testing::TestResult& result) {
  std::string reason;
  for (int i = 0; i < result.total_part_count(); ++i) {
    const testing::TestPartResult& part = result.GetTestPartResult(i);
    if (part.skipped()) {
      reason = part.message();
    }
  }
  reason = reason.substr(0, reason.find("\nGoogle Test trace:"));
  for (char& c : reason) {
    if (c == '\n') {
      c = ' ';
    }
  }
  return reason.empty() ? "no reason given" : reason;
}

// Where no sanitizer watches the memory: twice the cap, of address space.
void cap_memory() {
#ifndef CITY_ADDRESS_SANITIZER
  constexpr rlim_t cap = rlim_t{2} * CITY_MEMORY_CAP_MB << 20;
  rlimit limit{};
  if (::getrlimit(RLIMIT_AS, &limit) == 0 &&
      (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > cap)) {
    limit.rlim_cur = cap;
    ::setrlimit(RLIMIT_AS, &limit);
  }
#endif
}

}  // namespace

int main(int argc, char** argv) {
  cap_memory();
  testing::InitGoogleTest(&argc, argv);
  const int status = RUN_ALL_TESTS();
  const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
  if (status != 0 || GTEST_FLAG_GET(list_tests)) {
    return status;
  }
  if (unit.test_to_run_count() == 0) {
    std::cout << "No test case matches the filter " << GTEST_FLAG_GET(filter)
              << ": tests/CMakeLists.txt names a case that this program does not have, or runs "
                 "all of its cases apart\n";
    return 1;
  }
  if (unit.skipped_test_count() == 0) {
    return 0;
  }
  for (int s = 0; s < unit.total_test_suite_count(); ++s) {
    const testing::TestSuite& suite = *unit.GetTestSuite(s);
    for (int t = 0; t < suite.total_test_count(); ++t) {
      const testing::TestInfo& info = *suite.GetTestInfo(t);
      if (info.result()->Skipped()) {
        std::cout << "Skipped " << suite.name() << '.' << info.name() << ": "
                  << reason_of(*info.result()) << "\n";
      }
    }
  }
  const int skipped = unit.skipped_test_count();
  const int run = unit.test_to_run_count();
  std::cout << skipped << " of " << run << (run == 1 ? " case" : " cases") << " skipped"
            << (skipped < run ? ", the others passed\n" : "\n");
  return SKIPPED_STATUS;
}
