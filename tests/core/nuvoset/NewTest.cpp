/*
 * Checks how global new and delete behave on the platform's heap: alignment, zero-size requests,
 * over-aligned types and an exhausted heap. The nothrow form must hand back null in the test
 * process itself. The throwing form must end the process, so those two tests run their statement
 * in a child process and match the signal that ended it and its standard error.
 */
#include "core/nuvoset/Platform.h"

#include "tests/core/nuvoset/Capture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <new>

// The sanitizers would end the process themselves on an absurd request; the platform layer's
// own handling of an exhausted heap is what is tested here.
extern "C" const char* __asan_default_options()
{
    return "allocator_may_return_null=1";
}

extern "C" const char* __tsan_default_options()
{
    return "allocator_may_return_null=1";
}

namespace {

struct Constructed
{
    int value;
    Constructed() : value(1234) {}
};

// Writes to stderr because that is the stream EXPECT_EXIT matches its pattern against.
void printToStandardError(nuvo::ErrorLevel level, const char* message)
{
    std::fprintf(stderr, "%s: %s", nuvo::getErrorLevelName(level), message);
}

} // namespace

TEST(GlobalNew, BlocksComeFromThePlatformWith16ByteAlignment)
{
    for (int i = 0; i < 8; ++i) {
        // Sizes run 1, 8, 15 and so on up to 50; none is a multiple of 16, so the alignment cannot
        // come from the size.
        char* bytes = new char[static_cast<size_t>(i) * 7 + 1];
        EXPECT_EQ(reinterpret_cast<uintptr_t>(bytes) % 16, 0u);
        delete[] bytes;
    }
    Constructed* object = new Constructed;
    EXPECT_EQ(object->value, 1234);
    delete object;
}

TEST(GlobalNew, ZeroBytesGiveDistinctBlocks)
{
    void* a = ::operator new(0);
    void* b = ::operator new(0);
    EXPECT_NE(a, nullptr);
    EXPECT_NE(b, nullptr);
    EXPECT_NE(a, b);
    ::operator delete(a);
    ::operator delete(b);
}

TEST(GlobalNew, OverAlignedTypesKeepTheirAlignment)
{
    struct alignas(64) Wide
    {
        unsigned char bytes[64];
    };
    Wide* wide = new Wide;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(wide) % 64, 0u);
    delete wide;
}

TEST(GlobalNew, NothrowFormReturnsNullOnExhaustion)
{
    // Volatile keeps the compiler from working out the size and rejecting or dropping the
    // allocation.
    volatile size_t huge = SIZE_MAX / 4;
    char* bytes = new (std::nothrow) char[huge];
    EXPECT_EQ(bytes, nullptr);
}

TEST(GlobalNewDeathTest, ExhaustedHeapIsAFatalDiagnosis)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    volatile size_t huge = SIZE_MAX / 4;
    EXPECT_EXIT(
        {
            nuvo::Platform::setDiagnosisHandler(printToStandardError);
            Constructed* never = new Constructed[huge / sizeof(Constructed)];
            std::fprintf(stderr, "constructed at %p\n", static_cast<void*>(never));
        },
        ::testing::KilledBySignal(SIGTRAP), "FATAL: out of memory: [0-9]+ bytes requested");
}

TEST(GlobalNewDeathTest, ExhaustedHeapEndsTheProcessEvenWhenTheTrapIsIgnored)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    volatile size_t huge = SIZE_MAX / 4;
    // With the trap ignored, execution goes on past it, so a second step has to end the child:
    // SIGABRT is expected, not SIGTRAP.
    EXPECT_EXIT(
        {
            std::signal(SIGTRAP, SIG_IGN);
            nuvo::Platform::setDiagnosisHandler(printToStandardError);
            char* never = new char[huge];
            std::fprintf(stderr, "returned %p\n", static_cast<void*>(never));
        },
        ::testing::KilledBySignal(SIGABRT), "FATAL: out of memory");
}
