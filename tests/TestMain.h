#pragma once
// The one main of our test executables: GoogleTest with the process-wide services a suite needs
// started once per process, as the program starts them (a folder's Main.cpp names its environment;
// tests/TestMain.cpp is the main of the programs that need none).
//
// CTest runs one suite per process (cmake/TestSuites.cmake) as
//     program --gtest_filter=Suite.* --expect_cases=N
// and the exit status then says what the run of the suite found: 0 when its N cases ran and
// passed (a case that skipped for a capability the machine lacks among them), kSuiteSkipped when
// every case skipped, each saying why, and 1 for a failure, a case skipped without a reason, or a
// number of cases other than N (a filter that matches nothing, a stale discovery).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/morvane/Object.h"
#include "core/morvane/System.h"
#include "core/nuvoset/Platform.h"

namespace testmain {

// CTest's SKIP_RETURN_CODE for a suite whose every case skipped.
constexpr int kSuiteSkipped = 77;

// The platform layer, for libraries that run on it without the object system.
class PlatformEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { nuvo::Platform::initialize(nullptr); }
};

// The object system: a restart re-registers every class, which the tests of a restart check in
// child processes of their own, so every reflected class stays registered for the whole run.
class ObjectSystemEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        morvane::System::initializeSystem(0, nullptr);
        ASSERT_NE(morvane::Object::getObjectSystem(), nullptr) << "the object system did not start";
    }

    void TearDown() override
    {
        morvane::System::terminateSystem();
        EXPECT_EQ(morvane::Object::getObjectSystem(), nullptr) << "the object system did not end";
    }
};

// A fatal failure in a global environment's set-up makes GoogleTest skip every test, printing
// "[  SKIPPED ]" for each: a run that tested nothing would read as a machine lacking something.
// Each test fails at its start instead (its body does not run), naming the set-up's failure.
class SetUpFailureFailsEveryTest : public ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo&) override
    {
        if (::testing::UnitTest::GetInstance()->ad_hoc_test_result().HasFatalFailure())
            FAIL() << "the shared set-up of this test program failed (its message is above the "
                      "first test): this test did not run";
    }
};

// The text a skipped case gave, empty when it gave none.
inline std::string skipReason(const ::testing::TestResult& result)
{
    for (int i = 0; i < result.total_part_count(); ++i) {
        const ::testing::TestPartResult& part = result.GetTestPartResult(i);
        if (part.skipped() && part.message() && *part.message())
            return part.message();
    }
    return std::string();
}

// The exit status of a suite's run (see the top of this file) from GoogleTest's status and
// results. Skipped cases are listed with their reasons, each on a line of its own starting
// "skipped case", which scripts/test.sh gathers into its summary.
inline int suiteVerdict(int status, long expectedCases)
{
    const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
    if (unit.test_to_run_count() != expectedCases) {
        std::printf("[  FAILED  ] %d cases matched the filter where the discovery found %ld: "
                    "run ctest again to list the program's cases anew\n",
                    unit.test_to_run_count(), expectedCases);
        return 1;
    }
    bool unnamed = false;
    for (int s = 0; s < unit.total_test_suite_count(); ++s) {
        const ::testing::TestSuite& suite = *unit.GetTestSuite(s);
        for (int t = 0; t < suite.total_test_count(); ++t) {
            const ::testing::TestInfo& info = *suite.GetTestInfo(t);
            if (!info.should_run() || !info.result()->Skipped())
                continue;
            const std::string reason = skipReason(*info.result());
            if (reason.empty()) {
                std::printf("[  FAILED  ] %s.%s skipped without saying what the machine lacks\n",
                            info.test_suite_name(), info.name());
                unnamed = true;
                continue;
            }
            std::string line = reason;
            for (char& c : line)
                if (c == '\n')
                    c = ' ';
            std::printf("skipped case %s.%s: %s\n", info.test_suite_name(), info.name(),
                        line.c_str());
        }
    }
    std::fflush(stdout);
    if (status != 0 || unnamed)
        return 1;
    const bool allSkipped =
        unit.test_to_run_count() > 0 && unit.skipped_test_count() == unit.test_to_run_count();
    return allSkipped ? kSuiteSkipped : 0;
}

// Takes "--expect_cases=N" out of the arguments (GoogleTest would pass it on to the child of a
// death test); -1 when it is not given.
inline long takeExpectedCases(int* argc, char** argv)
{
    static const char kFlag[] = "--expect_cases=";
    long expected = -1;
    int kept = 1;
    for (int i = 1; i < *argc; ++i) {
        if (std::strncmp(argv[i], kFlag, sizeof kFlag - 1) == 0) {
            char* end = nullptr;
            expected = std::strtol(argv[i] + sizeof kFlag - 1, &end, 10);
            if (end == argv[i] + sizeof kFlag - 1 || *end != '\0' || expected < 0)
                expected = -2; // malformed: no run can match it
            continue;
        }
        argv[kept++] = argv[i];
    }
    *argc = kept;
    argv[kept] = nullptr;
    return expected;
}

// GoogleTest owns environment and listener (both optional) once they are added.
inline int run(int argc, char** argv, ::testing::Environment* environment,
               ::testing::TestEventListener* listener = nullptr)
{
    const long expectedCases = takeExpectedCases(&argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::TestEventListeners& listeners = ::testing::UnitTest::GetInstance()->listeners();
    listeners.Append(new SetUpFailureFailsEveryTest);
    if (listener)
        listeners.Append(listener);
    if (environment)
        ::testing::AddGlobalTestEnvironment(environment);
    const int status = RUN_ALL_TESTS();
    if (expectedCases == -1 || GTEST_FLAG_GET(list_tests))
        return status;
    return suiteVerdict(status, expectedCases);
}

} // namespace testmain
