#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "core/dravik/ThreadPool.h"
#include "engine/render/sScene.h"
#include "engine/system/sEngineHooks.h"
#include "engine/system/sRegistry.h"
#include "engine/system/sSystem.h"

namespace {

std::vector<char*> argvOf(std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    return argv;
}

TEST(System, CommandLineJoinsArgumentsWithSingleBlanks)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> args;
        const char* line;
    };
    const Case cases[] = {
        {"NoArguments", {"prog"}, ""},
        {"Two", {"prog", "a", "b"}, "a b"},
        {"EmptyArgument", {"prog", "-i", "", "x"}, "-i  x"},
    };
    for (Case c : cases) {
        std::vector<char*> argv = argvOf(c.args);
        _sSystem::setCommandLine(int(c.args.size()), argv.data());
        EXPECT_STREQ(_sSystem::getCommandLine(), c.line) << c.name;
    }
}

TEST(System, CommandLineTooLongLeavesOffWholeArguments)
{
    std::vector<std::string> args = {"prog", "first", std::string(16380, 'x'), "last"};
    std::vector<char*> argv = argvOf(args);
    _sSystem::setCommandLine(int(args.size()), argv.data());
    EXPECT_STREQ(_sSystem::getCommandLine(), "first");
}

TEST(System, WorkDirectoryIsTheFolderOfTheProgram)
{
    std::vector<std::string> args = {"/opt/game/bin/prog"};
    std::vector<char*> argv = argvOf(args);
    _sSystem::setWorkDirectoryFromArgs(1, argv.data());
    EXPECT_STREQ(_sSystem::getWorkDirectory(), "/opt/game/bin");

    char current[8192];
    ASSERT_NE(getcwd(current, sizeof(current)), nullptr);
    std::vector<std::string> bare = {"prog"};
    std::vector<char*> bareArgv = argvOf(bare);
    _sSystem::setWorkDirectoryFromArgs(1, bareArgv.data());
    EXPECT_STREQ(_sSystem::getWorkDirectory(), current);
    _sSystem::setWorkDirectoryFromArgs(0, nullptr);
    EXPECT_STREQ(_sSystem::getWorkDirectory(), current);
    // A folder longer than the buffer falls back to the current directory, not to a cut path.
    std::vector<std::string> deep = {std::string(300, 'd') + "/prog"};
    std::vector<char*> deepArgv = argvOf(deep);
    _sSystem::setWorkDirectoryFromArgs(1, deepArgv.data());
    EXPECT_STREQ(_sSystem::getWorkDirectory(), current);
    EXPECT_FALSE(_sSystem::setWorkDirectory(std::string(300, 'p').c_str()));
    EXPECT_STREQ(_sSystem::getWorkDirectory(), current);
}

TEST(System, StringHelpers)
{
    char buffer[8] = "abc";
    EXPECT_EQ(_sSystem::strcpy(nullptr, "x"), nullptr);
    EXPECT_EQ(_sSystem::strcpy(buffer, nullptr), buffer);
    EXPECT_STREQ(buffer, "");
    EXPECT_STREQ(_sSystem::strcpy(buffer, "hey"), "hey");
    EXPECT_EQ(_sSystem::strlen(nullptr), 0u);
    EXPECT_EQ(_sSystem::strlen("four"), 4u);
    EXPECT_STREQ(_sSystem::u32ToBitStr(0x80000001u), "10000000.00000000.00000000.00000001");
    EXPECT_STREQ(_sSystem::u32ToBitStr(0), "00000000.00000000.00000000.00000000");
}

TEST(System, ClocksAgreeAndFollowTheHighPrecisionFlag)
{
    const uint32_t saved = _sSystem::ulFlags;
    _sSystem::ulFlags &= ~_sSystem::kFLAG_HIGH_PREC_CLOCK;
    // Without the flag: the millisecond clock times 1000, wrapping in 32 bits.
    const uint32_t before = _sSystem::getTime();
    const uint32_t us = _sSystem::getTimeHighPrec();
    const uint32_t after = _sSystem::getTime();
    bool matches = false;
    for (uint32_t ms = before; ms != after + 1; ++ms)
        matches = matches || us == ms * 1000u;
    EXPECT_TRUE(matches) << us;
    _sSystem::ulFlags |= _sSystem::kFLAG_HIGH_PREC_CLOCK;
    const uint32_t a = _sSystem::getTimeHighPrec();
    _sSystem::sleepMilliSec(2);
    const uint32_t b = _sSystem::getTimeHighPrec();
    EXPECT_GE(b - a, 2000u);
    _sSystem::ulUserExecuteStartTime = 1234;
    _sSystem::ulUserExecuteStartTimeHighPrec = 999;
    EXPECT_EQ(_sSystem::getFrameTime(), 1234u);
    EXPECT_EQ(_sSystem::getFrameTimeHighPrec(), 999u);
    _sSystem::ulFlags &= ~_sSystem::kFLAG_HIGH_PREC_CLOCK;
    EXPECT_EQ(_sSystem::getFrameTimeHighPrec(), 1234000u);
    _sSystem::ulFlags = saved;
}

// Microseconds since the epoch from the C++ wall clock, which reads the same time of day.
uint64_t wallMicroseconds()
{
    using namespace std::chrono;
    return uint64_t(duration_cast<microseconds>(system_clock::now().time_since_epoch()).count());
}

TEST(System, ClocksAreTheTimeOfDayCutTo32Bits)
{
    // seconds * 1000 + microseconds / 1000 (and seconds * 1000000 + microseconds) taken modulo
    // 2^32: the full count cut to 32 bits. Differences are wrap-safe in unsigned arithmetic.
    const uint32_t saved = _sSystem::ulFlags;
    _sSystem::ulFlags |= _sSystem::kFLAG_HIGH_PREC_CLOCK;
    struct Row
    {
        const char* clock;
        uint32_t (*read)();
        uint64_t divisor;
    };
    const Row rows[] = {
        {"getTime: milliseconds", &_sSystem::getTime, 1000},
        {"getTimeHighPrec with 0x20000: microseconds", &_sSystem::getTimeHighPrec, 1},
    };
    for (const Row& row : rows) {
        const uint32_t before = uint32_t(wallMicroseconds() / row.divisor);
        const uint32_t value = row.read();
        const uint32_t after = uint32_t(wallMicroseconds() / row.divisor);
        EXPECT_LE(uint32_t(value - before), uint32_t(after - before))
            << row.clock << ": " << value << " outside [" << before << ", " << after << "]";
    }
    _sSystem::ulFlags = saved;
}

void ignoreSignal(int) {}

TEST(System, SleepIsNotCutShortBySignals)
{
    // A handler installed without SA_RESTART interrupts a pause; the engine's pause goes on to
    // its full length all the same.
    struct sigaction handler = {};
    struct sigaction previous = {};
    handler.sa_handler = &ignoreSignal;
    sigemptyset(&handler.sa_mask);
    ASSERT_EQ(sigaction(SIGUSR1, &handler, &previous), 0);
    const pthread_t sleeper = pthread_self();
    std::atomic<bool> done{false};
    std::thread interrupter([&] {
        while (!done.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            if (!done.load())
                pthread_kill(sleeper, SIGUSR1);
        }
    });
    const auto start = std::chrono::steady_clock::now();
    _sSystem::sleepMilliSec(60);
    const auto slept = std::chrono::steady_clock::now() - start;
    done = true;
    interrupter.join();
    sigaction(SIGUSR1, &previous, nullptr);
    EXPECT_GE(std::chrono::duration_cast<std::chrono::microseconds>(slept).count(), 60001);
}

TEST(System, FrameRateIsKeptForASecond)
{
    const uint32_t first = _sSystem::getFPS();
    _sSystem::ulCount += 50;
    EXPECT_EQ(_sSystem::getFPS(), first);
}

TEST(System, SettingsFileFillsTheGlobalRegistry)
{
    char path[] = "/tmp/settings_test_XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    const std::string text = "[Graphics]\nWidth = 1024\n";
    ASSERT_EQ(write(fd, text.data(), text.size()), ssize_t(text.size()));
    close(fd);
    EXPECT_EQ(_sSystem::loadInitializeFile(path), 1);
    EXPECT_STREQ(_sRegistry::_globalRegistry._getValue("Graphics", "Width"), "1024");

    // Only the first 4095 bytes are read: a key beyond them is not seen.
    FILE* fp = std::fopen(path, "wb");
    ASSERT_NE(fp, nullptr);
    std::string big = "[Late]\n";
    while (big.size() < 4095)
        big += "# padding padding padding padding\n";
    big += "k = 1\n";
    std::fwrite(big.data(), 1, big.size(), fp);
    std::fclose(fp);
    _sSystem::loadInitializeFile(path);
    EXPECT_EQ(_sRegistry::_globalRegistry._getValue("Late", "k"), nullptr);

    fp = std::fopen(path, "wb");
    std::fclose(fp);
    EXPECT_EQ(_sSystem::loadInitializeFile(path), 0); // empty
    std::remove(path);
    EXPECT_EQ(_sSystem::loadInitializeFile(path), 0); // missing
    EXPECT_EQ(_sSystem::loadInitializeFile("/tmp"), 0) << "a folder is no settings file";
    EXPECT_EQ(_sSystem::loadInitializeFile(nullptr), 0);
}

TEST(System, IniFileSwitch)
{
    const uint32_t saved = _sSystem::ulFlags;
    _sSystem::enableIniFile(false);
    EXPECT_TRUE(_sSystem::ulFlags & _sSystem::kFLAG_INI_DISABLED);
    _sSystem::enableIniFile(true);
    EXPECT_FALSE(_sSystem::ulFlags & _sSystem::kFLAG_INI_DISABLED);
    _sSystem::ulFlags = saved;
}

TEST(System, ThreadPoolIsCreatedOnceAndDestroyed)
{
    _sSystem::nWorkerThreads = 2;
    ASSERT_TRUE(_sSystem::createThreadPool());
    ASSERT_NE(_sSystem::pThreadPool, nullptr);
    EXPECT_EQ(_sSystem::pThreadPool->getWorkerCount(), 2);
    EXPECT_FALSE(_sSystem::createThreadPool());

    struct Counter
    {
        int runs = 0;
    } counter;
    dravik::ThreadPool::Job job;
    job.function = [](void* argument, dravik::WorkerThread*) {
        ++static_cast<Counter*>(argument)->runs;
    };
    job.argument = &counter;
    _sSystem::pThreadPool->addJob(&job);
    EXPECT_TRUE(_sSystem::pThreadPool->waitIdle(5000));
    EXPECT_EQ(counter.runs, 1);

    _sSystem::destroyThreadPool();
    EXPECT_EQ(_sSystem::pThreadPool, nullptr);
    _sSystem::destroyThreadPool();
}

TEST(System, CreateSetsTheDefaults)
{
    _sSystem::ulFlags = 0xFFFFFFFF;
    _sSystem::ulWindowSizeX = 1;
    _sSystem::ulIntervalCount = 0;
    _sScene::ulFSAASample = 4;
    _sSystem::create();
    EXPECT_EQ(_sSystem::ulFlags, uint32_t(_sSystem::kFLAG_WINDOW_ACTIVE));
    EXPECT_EQ(_sSystem::ulWindowSizeX, 640u);
    EXPECT_EQ(_sSystem::ulWindowSizeY, 480u);
    EXPECT_EQ(_sSystem::ulIntervalCount, 1u);
    EXPECT_EQ(_sScene::ulFSAASample, 0u);
    EXPECT_STREQ(_sSystem::strTitleName, " ko client.");
}

// Hooks that count their calls.
struct HookCounts
{
    int initialize = 0;
    int execute = 0;
    int terminate = 0;
    int preScene = 0;
};
HookCounts g_counts;

TEST(System, FrameWithoutGraphicsRunsTheGameHookAndNoFrameWait)
{
    _sSystem::create();
    _sSystem::setUserHooks(
        {[] { ++g_counts.initialize; }, [] { ++g_counts.execute; }, [] { ++g_counts.terminate; }});
    _sScene::setPreSceneCallBack([](void*) { ++g_counts.preScene; }, nullptr);
    const uint32_t frames = _sSystem::ulCount;
    _sSystem::execute();
    EXPECT_EQ(g_counts.execute, 1);
    EXPECT_EQ(g_counts.preScene, 1);
    EXPECT_EQ(_sSystem::ulCount, frames); // graphics are not up: no count, no swap

    _sSystem::ulFlags |= _sSystem::kFLAG_SKIP_DRAW;
    _sSystem::execute();
    EXPECT_EQ(g_counts.execute, 2);
    EXPECT_EQ(g_counts.preScene, 1);
    _sScene::setPreSceneCallBack(nullptr, nullptr);
    _sSystem::setUserHooks({nullptr, nullptr, nullptr});
    _sSystem::create();
}

} // namespace
