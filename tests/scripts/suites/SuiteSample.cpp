// Suites of every shape the CTest discovery (cmake/TestSuites.cmake) meets, each with the outcome
// its name gives, for tests/scripts/test_suites.py; not a test program of its own. The suite
// Split goes on in SuiteSampleMore.cpp.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/TestMain.h"

namespace {

// Started once per process as the drawing tests' window and context are; the check sets
// SUITE_SAMPLE_SETUP_FAILS to see every test of the program fail.
class SampleEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        ASSERT_EQ(std::getenv("SUITE_SAMPLE_SETUP_FAILS"), nullptr) << "the sample's set-up failed";
    }
};

// SUITE_SAMPLE_START_FAILS: the program dies before it can list its cases.
const bool g_startChecked = [] {
    if (std::getenv("SUITE_SAMPLE_START_FAILS"))
        std::abort();
    return true;
}();

constexpr char kLacking[] = "no frobnicator on this machine";

TEST(Plain, One) {}
TEST(Plain, Two) {}

TEST(Split, InTheFirstFile) {}

// Values whose printed form holds characters that split or quote a CMake list.
class Param : public ::testing::TestWithParam<std::string>
{};
TEST_P(Param, Holds) { EXPECT_FALSE(GetParam().empty()); }
INSTANTIATE_TEST_SUITE_P(Odd, Param, ::testing::Values("a;b", "[x]", "c\\d\"e"));

template <typename T>
class Typed : public ::testing::Test
{};
using TypedCases = ::testing::Types<int, char>;
TYPED_TEST_SUITE(Typed, TypedCases);
TYPED_TEST(Typed, Holds) { EXPECT_EQ(sizeof(TypeParam), sizeof(TypeParam)); }

TEST(Crash, Aborts) { std::abort(); }

TEST(Fails, Passes) {}
TEST(Fails, DoesNot) { FAIL() << "as the sample says"; }

TEST(AllSkip, First) { GTEST_SKIP() << kLacking; }
TEST(AllSkip, Second) { GTEST_SKIP() << kLacking; }

TEST(SomeSkip, Runs) {}
TEST(SomeSkip, Skips) { GTEST_SKIP() << kLacking; }

TEST(UnnamedSkip, Skips) { GTEST_SKIP(); }

TEST(DISABLED_Off, NotRun) {}

TEST(Partly, DISABLED_NotRun) {}
TEST(Partly, Runs) {}

} // namespace

int main(int argc, char** argv)
{
    return testmain::run(argc, argv, new SampleEnvironment);
}
