// The performance-counter binding without its library and with the stand-in the build makes
// (tests/render/nvpm_stub), copied for the length of the test into a folder on the library path.
// The loader reads that path when a process starts, so the case runs again in a child of the
// test program started with the folder in front. One suite, so that no other process sees the
// copy.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "render/perf/NVPMinfoWrap.h"

namespace {

bool searchFolderOnPath()
{
    const char* path = std::getenv("LD_LIBRARY_PATH");
    return path != nullptr && std::strncmp(path, RC_NVPM_SEARCH_DIR,
                                           std::strlen(RC_NVPM_SEARCH_DIR)) == 0;
}

TEST(PerfCounters, AnswerThreeWithoutTheLibraryAndForwardWithIt)
{
    namespace fs = std::filesystem;
    if (!searchFolderOnPath()) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const char* old = std::getenv("LD_LIBRARY_PATH");
            const std::string path = std::string(RC_NVPM_SEARCH_DIR) + (old ? ":" : "") +
                                     (old ? old : "");
            setenv("LD_LIBRARY_PATH", path.c_str(), 1);
            execl("/proc/self/exe", "/proc/self/exe",
                  "--gtest_filter=PerfCounters.AnswerThreeWithoutTheLibraryAndForwardWithIt",
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "the run with the stand-in library failed";
        return;
    }
    const fs::path installed = fs::path(RC_NVPM_SEARCH_DIR) / "libNVPerfSDK.so";
    std::error_code ignored;
    fs::remove(installed, ignored);

    testing::internal::CaptureStderr();
    EXPECT_EQ(NVPMinfoWrapInitialize(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Renderer/NVPMinfoWrap(296): not found libNVPerfSDK\n");
    uint32_t count = 0;
    EXPECT_EQ(nvpm::Init(), 3);
    EXPECT_EQ(nvpm::GetNumCounters(&count), 3);
    EXPECT_EQ(nvpm::Shutdown(), 3);
    EXPECT_EQ(count, 0u);

    ASSERT_TRUE(fs::copy_file(RC_NVPM_STUB, installed, fs::copy_options::overwrite_existing));
    testing::internal::CaptureStderr();
    EXPECT_EQ(NVPMinfoWrapInitialize(), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Renderer/NVPMinfoWrap(289): found libNVPerfSDK as 'libNVPerfSDK.so'\n");
    EXPECT_EQ(nvpm::Init(), 0);
    EXPECT_EQ(nvpm::SetWarningLevel(5), 105);
    EXPECT_EQ(nvpm::GetNumCounters(&count), 0);
    EXPECT_EQ(count, 42u);
    uint64_t value = 0, cycles = 0;
    EXPECT_EQ(nvpm::GetCounterValue(3, 9, &value, &cycles), 0);
    EXPECT_EQ(value, 3009u);
    EXPECT_EQ(cycles, 77u);
    uint32_t error = 0;
    EXPECT_EQ(nvpm::GetExtendedError(&error), 3); // absent from the library
    EXPECT_EQ(nvpm::BeginPass(0), 3);
    fs::remove(installed, ignored); // loaded already: the file is no longer needed
    // A second initialisation resolves the table again without loading anything.
    testing::internal::CaptureStderr();
    EXPECT_EQ(NVPMinfoWrapInitialize(), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(nvpm::Init(), 0);

    EXPECT_EQ(NVPMinfoWrapTerminate(), 0);
    EXPECT_EQ(nvpm::Init(), 3);
    EXPECT_EQ(nvpm::SetWarningLevel(5), 3);
    EXPECT_EQ(NVPMinfoWrapTerminate(), 0);
    fs::remove(installed, ignored);
}

} // namespace
