// The entry point of every test program: GoogleTest's own run, with two more ways to end, so that
// ctest never counts as passed a program that did not run its cases.
// - At least one case skipped and none failed: each skipped case is named with its reason, and
//   the program ends with SKIPPED_STATUS, which ctest counts as a skip (SKIP_RETURN_CODE in
//   tests/CMakeLists.txt).
// - No case matched the filter (--gtest_filter), as when a case named in tests/CMakeLists.txt
//   was renamed: the program fails.
#include <gtest/gtest.h>

#include <iostream>
#include <string>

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

}  // namespace

int main(int argc, char** argv) {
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
