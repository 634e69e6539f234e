/*
 * Tests the platform layer's raw memory calls, output stream, diagnosis reports, global lock, and
 * start and termination with per-thread storage. The output stream, diagnosis handler and lock are
 * process-wide, so tests put back what they change, through scoped helpers or by hand. Fatal
 * reports raise SIGTRAP: a test either ignores the signal and looks at the recorded report, or
 * lets a child process die of it. The lifecycle tests pair each initialize with a terminate, and
 * use threads to show which state belongs to one thread and which to the process.
 */
#include "core/nuvoset/Platform.h"

#include "tests/core/nuvoset/Capture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

using nuvo::Platform;
using nuvotest::DiagnosisRecorder;
using nuvotest::OutputCapture;

namespace {

bool isAligned(const void* p, size_t alignment)
{
    return reinterpret_cast<uintptr_t>(p) % alignment == 0;
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The same in a death test's child, which runs the test again in a new process.
std::string tempPath(const char* name)
{
    return std::string(::testing::TempDir()) + name;
}

// Ignores SIGTRAP for its lifetime, so that fatal reports return to the test.
class TrapIgnored
{
public:
    // std::signal returns the handler it replaces, which is kept for the destructor to put back.
    TrapIgnored() : _previous(std::signal(SIGTRAP, SIG_IGN)) {}
    ~TrapIgnored() { std::signal(SIGTRAP, _previous); }
    // A copy would restore the handler a second time, possibly while another object still relies
    // on the trap being ignored.
    TrapIgnored(const TrapIgnored&) = delete;
    TrapIgnored& operator=(const TrapIgnored&) = delete;

private:
    void (*_previous)(int);
};

} // namespace

TEST(PlatformMemory, RawMallocAlignsEveryBlockTo16Bytes)
{
    // 16 and 17 lie on either side of the alignment step, and 1 << 20 is a large block, which
    // allocators often serve by another route.
    for (size_t size :
         {size_t(1), size_t(3), size_t(16), size_t(17), size_t(1000), size_t(1) << 20}) {
        void* block = Platform::raw_malloc(size);
        ASSERT_NE(block, nullptr) << size;
        EXPECT_TRUE(isAligned(block, 16)) << size;
        // Writing the full size lets a memory checker notice a block shorter than was asked for.
        std::memset(block, 0xAB, size);
        Platform::raw_free(block);
    }
}

TEST(PlatformMemory, RawMemalignHonoursTheCallersAlignment)
{
    for (size_t alignment : {size_t(16), size_t(64), size_t(4096)}) {
        // 100 is a multiple of none of these alignments, so the size need not be rounded up by the
        // caller.
        void* block = Platform::raw_memalign(alignment, 100);
        ASSERT_NE(block, nullptr);
        EXPECT_TRUE(isAligned(block, alignment)) << alignment;
        Platform::raw_free(block);
    }
}

TEST(PlatformMemory, RawReallocKeepsTheContentsUpToTheSmallerSize)
{
    unsigned char* block = static_cast<unsigned char*>(Platform::raw_malloc(32));
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < 32; ++i)
        block[i] = static_cast<unsigned char>(i);
    block = static_cast<unsigned char*>(Platform::raw_realloc(block, 4096));
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(block[i], i);
    // Shrinking to 8 leaves only the first 8 bytes defined, so the check below stops there.
    block = static_cast<unsigned char*>(Platform::raw_realloc(block, 8));
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(block[i], i);
    Platform::raw_free(block);

    // With a null block, realloc acts as a plain allocation.
    void* fresh = Platform::raw_realloc(nullptr, 10);
    EXPECT_NE(fresh, nullptr);
    Platform::raw_free(fresh);
}

TEST(PlatformMemory, ExhaustedHeapGivesNullWithoutReport)
{
    DiagnosisRecorder recorder;
    // Volatile hides the constant from the compiler, which might otherwise warn about or fold the
    // oversized request.
    volatile size_t huge = SIZE_MAX / 2;
    EXPECT_EQ(Platform::raw_malloc(huge), nullptr);
    EXPECT_EQ(Platform::raw_memalign(64, huge), nullptr);
    EXPECT_TRUE(DiagnosisRecorder::reports().empty());
}

TEST(PlatformMemory, ZeroBytesAndNullFree)
{
    // The result is not checked, since it may be null or a real block; raw_free has to take
    // either.
    void* block = Platform::raw_malloc(0);
    Platform::raw_free(block);
    Platform::raw_free(nullptr);
    EXPECT_EQ(Platform::getFileSize("/etc/hostname"), 0u);
}

TEST(PlatformOutput, PrintFamilyReturnsTheFormattedLength)
{
    OutputCapture capture;
    EXPECT_EQ(Platform::printf("%d-%s", 42, "abc"), 6);
    // The dprintf text must not reach the stream: it returns 0, and the capture below holds only
    // the printf output.
    EXPECT_EQ(Platform::dprintf(3, "hidden %d", 1), 0);
    EXPECT_EQ(capture.text(), "42-abc");

    char buffer[32];
    EXPECT_EQ(Platform::sprintf(buffer, "%05d", 7), 5);
    EXPECT_STREQ(buffer, "00007");
}

TEST(PlatformOutput, SetOutputStreamClosesTheStreamKeptBefore)
{
    const std::string path = tempPath("nuvo_out_");
    FILE* file = std::fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr);
    // The platform owns the file from here on, so the test never calls fclose itself.
    Platform::setOutputStream(file);
    Platform::printf("kept %s", "text");
    // Replacing the stream closes (and so flushes) the file.
    Platform::setOutputStream(nullptr);
    EXPECT_EQ(readFile(path), "kept text");
    std::remove(path.c_str());
}

TEST(PlatformDiagnosis, WithoutHandlerTheRawMessageIsPrinted)
{
    // The handler is process-wide; one left behind by an earlier test would make the output below
    // differ, so this stops the test first.
    ASSERT_EQ(Platform::getDiagnosisHandler(), nullptr);
    OutputCapture capture;
    Platform::diagnosis(nuvo::LEVEL_ERROR, "value %d\n", 5);
    EXPECT_EQ(capture.text(), "value 5\n");
}

TEST(PlatformDiagnosis, DefaultHandlerPrintsLevelNameAndMessage)
{
    struct Row
    {
        nuvo::ErrorLevel level;
        const char* expected;
    };
    const Row rows[] = {
        {nuvo::LEVEL_ERROR, "Platform : ERROR : disk 3"},
        {nuvo::LEVEL_WARNING, "Platform : WARNING : disk 3"},
        {nuvo::LEVEL_INFO, "Platform : INFO : disk 3"},
    };
    // Setting a handler returns the one before it, which is put back after the loop.
    nuvo::DiagnosisHandler before = Platform::setDiagnosisHandler(nuvo::defaultDiagnosisHandler);
    for (const Row& row : rows) {
        // A new capture for each row keeps one level's text from running into the next.
        OutputCapture capture;
        Platform::diagnosis(row.level, "disk %d", 3);
        EXPECT_EQ(capture.text(), row.expected);
    }
    EXPECT_EQ(Platform::setDiagnosisHandler(before), nuvo::defaultDiagnosisHandler);
    EXPECT_STREQ(nuvo::getErrorLevelName(nuvo::LEVEL_FATAL), "FATAL");
    EXPECT_STREQ(nuvo::getErrorLevelName(static_cast<nuvo::ErrorLevel>(6)), "WARNING");
}

TEST(PlatformDiagnosis, HandlerGetsAtMost1023Characters)
{
    DiagnosisRecorder recorder;
    // 3000 characters exceed the limit, and the text must arrive as one report cut to its first
    // 1023, neither dropped nor split.
    const std::string longText(3000, 'x');
    Platform::diagnosis(nuvo::LEVEL_INFO, "%s", longText.c_str());
    ASSERT_EQ(DiagnosisRecorder::reports().size(), 1u);
    EXPECT_EQ(DiagnosisRecorder::reports()[0].message, std::string(1023, 'x'));
    EXPECT_EQ(DiagnosisRecorder::reports()[0].level, nuvo::LEVEL_INFO);
}

TEST(PlatformDiagnosis, FatalWithCaughtTrapReturnsAfterReporting)
{
    DiagnosisRecorder recorder;
    // Without this, the SIGTRAP raised after the report would end the test process before the
    // checks run.
    TrapIgnored ignored;
    Platform::diagnosis(nuvo::LEVEL_FATAL, "broken %s\n", "state");
    ASSERT_EQ(DiagnosisRecorder::reports().size(), 1u);
    EXPECT_EQ(DiagnosisRecorder::reports()[0].level, nuvo::LEVEL_FATAL);
    EXPECT_EQ(DiagnosisRecorder::reports()[0].message, "broken state\n");
}

TEST(PlatformDiagnosis, AssertFailReportsFileLineAndExpression)
{
    DiagnosisRecorder recorder;
    TrapIgnored ignored;
    // Called directly with a fixed file and line, so that the whole message can be compared.
    Platform::_assert_fail("count > 0", "Thing.cpp", 12);
    const int value = 0;
    NUVO_ASSERT(value == 1);
    // This one holds and must add no report, which is why two are expected and not three.
    NUVO_ASSERT(value == 0);
    ASSERT_EQ(DiagnosisRecorder::reports().size(), 2u);
    EXPECT_EQ(DiagnosisRecorder::reports()[0].level, nuvo::LEVEL_FATAL);
    EXPECT_EQ(DiagnosisRecorder::reports()[0].message,
              "assert failed : Thing.cpp, line 12 : count > 0\n");
    // The macro's own file and line change whenever this test is edited, so only the end of the
    // message is matched.
    EXPECT_NE(DiagnosisRecorder::reports()[1].message.find(": value == 1\n"), std::string::npos);
}

TEST(PlatformDiagnosisDeathTest, FatalWithoutHandlerPrintsThenTraps)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Platform::setOutputStream(stderr);
            Platform::diagnosis(nuvo::LEVEL_FATAL, "fatal %d\n", 9);
        },
        ::testing::KilledBySignal(SIGTRAP), "fatal 9");
}

TEST(PlatformDiagnosisDeathTest, FatalReportSurvivesBufferedOutput)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string path = tempPath("nuvo_fatal_");
    // The report goes to the file and not to stderr, so the pattern is empty; the parent reads the
    // file once the child has died.
    EXPECT_EXIT(
        {
            // A fully buffered file: without a flush before the trap the report would be lost.
            Platform::setOutputStream(std::fopen(path.c_str(), "w"));
            Platform::setDiagnosisHandler(nuvo::defaultDiagnosisHandler);
            Platform::diagnosis(nuvo::LEVEL_FATAL, "last words\n");
        },
        ::testing::KilledBySignal(SIGTRAP), "");
    EXPECT_EQ(readFile(path), "Platform : FATAL : last words\n");
    std::remove(path.c_str());
}

TEST(PlatformLock, IsRecursiveForItsHolderAndExclusiveForOthers)
{
    Platform::lock();
    // The holder gets the lock again and is now two levels deep, so it takes two unlocks to free
    // it.
    EXPECT_TRUE(Platform::tryLock());
    // Starts as true, so that the EXPECT_FALSE below passes only if the thread really tried and
    // failed.
    std::atomic<bool> otherGotIt{true};
    // The attempt needs another thread, because the holder's own tryLock would succeed. Joining at
    // once makes the result ready to read.
    std::thread([&] {
        otherGotIt = Platform::tryLock();
        // A thread that did get the lock must release it itself before it ends.
        if (otherGotIt)
            Platform::unlock();
    }).join();
    EXPECT_FALSE(otherGotIt);
    Platform::unlock();
    Platform::unlock();
    std::thread([&] {
        otherGotIt = Platform::tryLock();
        if (otherGotIt)
            Platform::unlock();
    }).join();
    EXPECT_TRUE(otherGotIt);
}

TEST(PlatformLifecycle, SecondStartHasWorkingLockAndThreadStorage)
{
    nuvo::PlatformConfig config;
    EXPECT_EQ(config.setting0, 1);
    EXPECT_EQ(config.setting1, 0xDD);
    EXPECT_EQ(config.setting2, 0x55);
    EXPECT_EQ(config.setting3, 0x99);

    for (int start = 0; start < 3; ++start) {
        SCOPED_TRACE(start);
        // The first start passes a configuration and the later ones null; both must work.
        Platform::initialize(start == 0 ? &config : nullptr);
        ASSERT_TRUE(nuvo::tls::myTlsAvailable());
        // Pushes 100, 101 and 102 in turn, so a region left over from an earlier start would show
        // up as a wrong number.
        Platform::pushDebugRegion(static_cast<unsigned short>(100 + start));
        EXPECT_NE(nuvo::tls::myTlsGet(), nullptr);

        // A fresh thread gets its own stack under this start's key.
        unsigned short seenByThread = 0xFFFF;
        std::thread([&] {
            // Storage is null until the thread's first push, even though the main thread already
            // has a record.
            EXPECT_EQ(nuvo::tls::myTlsGet(), nullptr);
            Platform::pushDebugRegion(7);
            seenByThread = Platform::getCurrentDebugRegion();
            Platform::popDebugRegion();
        }).join();
        EXPECT_EQ(seenByThread, 7);
        // The other thread's 7 must not show here: the main thread still sees its own region.
        EXPECT_EQ(Platform::getCurrentDebugRegion(), 100 + start);

        EXPECT_TRUE(Platform::tryLock());
        Platform::unlock();
        EXPECT_EQ(Platform::popDebugRegion(), 100 + start);
        Platform::terminate();

        EXPECT_FALSE(nuvo::tls::myTlsAvailable());
        EXPECT_EQ(nuvo::tls::myTlsGet(), nullptr);
        // The lock still works between starts.
        Platform::lock();
        EXPECT_TRUE(Platform::tryLock());
        Platform::unlock();
        Platform::unlock();
    }
}

TEST(PlatformLifecycle, RecordsOfThreadsStillRunningAreFreedAtTermination)
{
    // Under the leak checker: a record whose thread outlives the key must not leak, and the
    // thread's end must not free it a second time.
    Platform::initialize(nullptr);
    // Handshake between the threads: 1 means the worker has pushed and so owns a record, 2 means
    // terminate has returned and the worker may go on. The worker is therefore alive throughout
    // the termination.
    std::atomic<int> phase{0};
    std::thread worker([&] {
        Platform::pushDebugRegion(5);
        phase = 1;
        while (phase != 2)
            std::this_thread::yield();
        // Per-thread storage is gone: the call works on the process-wide stack only.
        EXPECT_EQ(nuvo::tls::myTlsGet(), nullptr);
        EXPECT_EQ(Platform::popDebugRegion(), 5);
    });
    while (phase != 1)
        std::this_thread::yield();
    Platform::terminate();
    phase = 2;
    worker.join();
    // The worker's pop emptied the process-wide stack, and an empty stack reads as 0.
    EXPECT_EQ(Platform::getCurrentDebugRegion(), 0);
}

TEST(PlatformLifecycle, TerminateWithTheLockHeldIsReported)
{
    Platform::initialize(nullptr);
    // Has to be in place before terminate, whose single report is expected to be an error and not
    // a fatal one, so no trap needs ignoring.
    DiagnosisRecorder recorder;
    Platform::lock();
    Platform::terminate();
    ASSERT_EQ(DiagnosisRecorder::reports().size(), 1u);
    EXPECT_EQ(DiagnosisRecorder::reports()[0].level, nuvo::LEVEL_ERROR);
    // Terminating did not take the lock from its holder, who still releases it as usual;
    // afterwards it can be taken again.
    Platform::unlock();
    EXPECT_TRUE(Platform::tryLock());
    Platform::unlock();
}
