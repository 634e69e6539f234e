#include "cabinet/sArcadeManager.h"
#include "cabinet/sArcadeManagerSettings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <system_error>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#ifndef RC_KSWAP_STUB_FOLDER
#error                                                                                             \
    "RC_KSWAP_STUB_FOLDER: the folder of the memory-reclaim stand-in, set by tests/CMakeLists.txt"
#endif

namespace arcade_manager_test {

using arcade::_sArcadeContext;
using arcade::_sArcadeManager;
using arcade::sDeviceSettings;

// A fresh folder under the temporary folder, removed with everything in it at the end.
class TempFolder
{
public:
    TempFolder()
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/rc_arcade_XXXXXX";
        // mkdtemp() writes the final name over the six X characters, so it needs a writable copy.
        // The range taken from the string leaves out the terminator, which is added by hand.
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (mkdtemp(buffer.data()))
            _path = buffer.data();
    }
    ~TempFolder()
    {
        // The path stays empty when mkdtemp() failed, and then there is nothing to remove.
        if (_path.empty())
            return;
        // With an error code, a failed removal is reported there instead of as a filesystem
        // exception, which would end the program if it left a destructor.
        std::error_code ignored;
        std::filesystem::remove_all(_path, ignored);
    }
    const std::string& path() const { return _path; }

private:
    std::string _path;
};

bool isEmptyFile(const std::string& path)
{
    struct stat info;
    // lstat() looks at the entry itself, so a symbolic link to an empty file does not pass as a
    // marker.
    return lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size == 0;
}

// The assertions return from this helper only. After a failure the calling test is marked as
// failed but still runs on.
void writeFile(const std::string& path, const char* text)
{
    int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(descriptor, 0) << path;
    ASSERT_EQ(write(descriptor, text, std::strlen(text)), static_cast<ssize_t>(std::strlen(text)));
    close(descriptor);
}

class ArcadeManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The hooks come before any initialize(), which looks for the library in this folder. An
        // interval of 0 lets successive calls through to the library.
        arcade::test::setLibraryFolder(RC_KSWAP_STUB_FOLDER);
        arcade::test::setKswapInterval(0);
    }
    void TearDown() override
    {
        // This runs after each test, including one that has already called terminate() and those
        // that never initialized the manager, so terminate() has to accept both.
        _sArcadeManager::terminate();
        arcade::test::setLibraryFolder(nullptr);
        arcade::test::setStateFolder(nullptr);
        arcade::test::setKswapInterval(1000);
    }

    static void initializeWith(const char* library)
    {
        sDeviceSettings settings;
        // The name goes straight into the structure, past apply(). Names that apply() refuses,
        // such as one with a slash, therefore still reach initialize(), which has to turn them
        // down itself.
        std::snprintf(settings.kswapLibrary, sizeof(settings.kswapLibrary), "%s", library);
        _sArcadeManager::initialize(settings);
    }

    // The calls the stand-in library itself counted (it stays loaded while the manager has it).
    static long stubCalls()
    {
        std::string path = std::string(RC_KSWAP_STUB_FOLDER) + "/libkswapapi.so";
        // RTLD_NOLOAD gives a handle only if the library is already in the process, so asking for
        // the count never loads it. The result is -1 when it is not loaded.
        void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (!handle)
            return -1;
        auto calls = reinterpret_cast<long (*)()>(dlsym(handle, "kswap_stub_calls"));
        long result = calls ? calls() : -1;
        // The successful dlopen() added a reference. Without this release the library would stay
        // loaded after the manager lets go of it.
        dlclose(handle);
        return result;
    }
};

TEST_F(ArcadeManagerTest, ContextTakesTheDeviceTextsAndNetworkDefaults)
{
    sDeviceSettings settings;
    std::snprintf(settings.serialId, sizeof(settings.serialId), "%s", "ABCD-123456");
    // Fifteen characters is the longest board id the settings accept, so a context field that is
    // too short would show up as a cut text.
    std::snprintf(settings.mainBoardId, sizeof(settings.mainBoardId), "%s", "MB-0123456789AB");
    std::snprintf(settings.mediaBoardId, sizeof(settings.mediaBoardId), "%s", "MEDIA-7");
    // Both fields start with values initialize() must replace. Otherwise a context it never
    // touched could pass the checks below.
    _sArcadeManager::_arcadeContext.networkFlags = 0;
    _sArcadeManager::_arcadeContext.staticGateway = 0x0A000001;
    _sArcadeManager::initialize(settings);

    const _sArcadeContext& context = _sArcadeManager::_arcadeContext;
    EXPECT_STREQ(context.serial, "ABCD-123456");
    EXPECT_EQ(context.serial[4], '-');
    EXPECT_STREQ(context.mainBoardId, "MB-0123456789AB");
    EXPECT_STREQ(context.mediaBoardId, "MEDIA-7");
    EXPECT_EQ(context.networkFlags, _sArcadeContext::NETWORK_DHCP);
    EXPECT_EQ(context.staticGateway, 0u);
}

TEST_F(ArcadeManagerTest, DefaultContextTextsFollowTheirShape)
{
    _sArcadeManager::initialize(sDeviceSettings());
    const _sArcadeContext& context = _sArcadeManager::_arcadeContext;
    EXPECT_EQ(std::strlen(context.serial), 11u);
    EXPECT_EQ(context.serial[4], '-');
    EXPECT_GT(std::strlen(context.mainBoardId), 0u);
    EXPECT_GT(std::strlen(context.mediaBoardId), 0u);
}

// Every way of not having the library: the wrapper does nothing and answers -1.
TEST_F(ArcadeManagerTest, CollectIsMinusOneWithoutTheLibrary)
{
    struct Case
    {
        const char* name;
        const char* library;
    };
    // The absolute path names the same file stubCalls() opens, so that row shows that the form of
    // the name matters, not just whether the file exists.
    const Case cases[] = {
        {"no name configured", ""},
        {"no such file in the folder", "libkswapmissing.so"},
        {"a path instead of a file name", "../kswap/libkswapapi.so"},
        {"an absolute path", RC_KSWAP_STUB_FOLDER "/libkswapapi.so"},
        {"a parent reference", ".."},
        {"a library without the entry point", "libkswapnoentry.so"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows follow one another without terminate(), so each initialize() also has to cope
        // with what the previous one left.
        initializeWith(c.library);
        EXPECT_FALSE(_sArcadeManager::isKswapLoaded());
        EXPECT_EQ(_sArcadeManager::kswap_collect(1024), -1);
        EXPECT_EQ(_sArcadeManager::kswap_collect(0x4000), -1);
        EXPECT_EQ(arcade::test::kswapCallsMade(), 0u);
    }
}

TEST_F(ArcadeManagerTest, CollectReturnsTheLibrarysValue)
{
    initializeWith("libkswapapi.so");
    ASSERT_TRUE(_sArcadeManager::isKswapLoaded());
    long before = stubCalls();
    ASSERT_GE(before, 0);
    EXPECT_EQ(_sArcadeManager::kswap_collect(1024), 1024);
    EXPECT_EQ(_sArcadeManager::kswap_collect(0x4000), 0x4000);
    // A result of 0 is also what a call held back by the rate limit returns. Only the counts below
    // prove that this one reached the library.
    EXPECT_EQ(_sArcadeManager::kswap_collect(0), 0);
    // The library's count is read as a difference, so the test does not depend on where it stood
    // at the start.
    EXPECT_EQ(stubCalls(), before + 3);
    EXPECT_EQ(arcade::test::kswapCallsMade(), 3u);

    _sArcadeManager::terminate();
    EXPECT_FALSE(_sArcadeManager::isKswapLoaded());
    EXPECT_EQ(_sArcadeManager::kswap_collect(1024), -1);
}

// The course show's burst of 128 calls reaches the library once per interval.
TEST_F(ArcadeManagerTest, CollectIsRateLimited)
{
    // The interval is far longer than the loop takes, so it cannot run out between two of the
    // calls.
    arcade::test::setKswapInterval(60 * 1000);
    initializeWith("libkswapapi.so");
    ASSERT_TRUE(_sArcadeManager::isKswapLoaded());
    long before = stubCalls();
    EXPECT_EQ(_sArcadeManager::kswap_collect(0x4000), 0x4000);
    // With the call above this makes 128. The first pass is the second call, hence i + 2 in the
    // message. A call held back answers 0, which keeps it apart from the -1 of a missing library.
    for (int i = 0; i < 127; ++i)
        EXPECT_EQ(_sArcadeManager::kswap_collect(0x4000), 0) << "call " << i + 2;
    EXPECT_EQ(stubCalls(), before + 1);
    EXPECT_EQ(arcade::test::kswapCallsMade(), 1u);

    // Once the interval has passed (here: is shortened to nothing), the next call goes through.
    arcade::test::setKswapInterval(0);
    EXPECT_EQ(_sArcadeManager::kswap_collect(1024), 1024);
    EXPECT_EQ(stubCalls(), before + 2);
}

TEST_F(ArcadeManagerTest, InitializeAgainReplacesTheLibrary)
{
    initializeWith("libkswapapi.so");
    ASSERT_TRUE(_sArcadeManager::isKswapLoaded());
    initializeWith("libkswapmissing.so");
    // A failed load must not leave the earlier library in use.
    EXPECT_FALSE(_sArcadeManager::isKswapLoaded());
    EXPECT_EQ(_sArcadeManager::kswap_collect(1024), -1);
}

TEST_F(ArcadeManagerTest, BuiltInLibraryFolderIsBesideTheProgram)
{
    // This takes back the folder SetUp() set, so the manager falls back on its own.
    arcade::test::setLibraryFolder(nullptr);
    char program[4096];
    // readlink() does not terminate its result, so one byte is kept free for the terminator set
    // below.
    ssize_t length = readlink("/proc/self/exe", program, sizeof(program) - 1);
    ASSERT_GT(length, 0);
    program[length] = '\0';
    std::string folder(program);
    // The program's own name is replaced: /opt/game/tests gives /opt/game/lib.
    folder = folder.substr(0, folder.rfind('/')) + "/lib";
    EXPECT_EQ(std::string(_sArcadeManager::getLibraryFolder()), folder);
}

TEST_F(ArcadeManagerTest, MarkerIsMadeWithItsFolders)
{
    TempFolder temp;
    ASSERT_FALSE(temp.path().empty());
    std::string state = temp.path() + "/deep/state";
    arcade::test::setStateFolder(state.c_str());
    std::string marker = _sArcadeManager::getMarkerPath();
    // The comparison includes the slash after the state folder, so a neighbour such as "state2"
    // does not match. The marker's own file name is left open.
    EXPECT_EQ(marker.compare(0, state.size() + 1, state + "/"), 0) << marker;

    ASSERT_TRUE(_sArcadeManager::prepareJumpToTestMode());
    EXPECT_TRUE(isEmptyFile(marker)) << marker;
    // A second request keeps one empty marker.
    EXPECT_TRUE(_sArcadeManager::prepareJumpToTestMode());
    EXPECT_TRUE(isEmptyFile(marker));
}

TEST_F(ArcadeManagerTest, MarkerIsEmptiedWhenItHoldsSomething)
{
    TempFolder temp;
    arcade::test::setStateFolder(temp.path().c_str());
    ASSERT_TRUE(_sArcadeManager::prepareJumpToTestMode());
    std::string marker = _sArcadeManager::getMarkerPath();
    writeFile(marker, "left over");
    ASSERT_TRUE(_sArcadeManager::prepareJumpToTestMode());
    EXPECT_TRUE(isEmptyFile(marker));
}

TEST_F(ArcadeManagerTest, MarkerFailsWhenAFolderCannotBeMade)
{
    TempFolder temp;
    // A regular file where the state folder belongs.
    std::string file = temp.path() + "/occupied";
    // A regular file blocks both attempts below: first as the parent of the state folder, then as
    // the state folder itself.
    writeFile(file, "x");
    arcade::test::setStateFolder((file + "/state").c_str());
    EXPECT_FALSE(_sArcadeManager::prepareJumpToTestMode());
    arcade::test::setStateFolder(file.c_str());
    EXPECT_FALSE(_sArcadeManager::prepareJumpToTestMode());
}

TEST_F(ArcadeManagerTest, MarkerFailsInAReadOnlyFolder)
{
    TempFolder temp;
    std::string readOnly = temp.path() + "/readonly";
    ASSERT_EQ(mkdir(readOnly.c_str(), 0555), 0);
    // The mode given to mkdir() is reduced by the umask, while chmod() sets exactly 0555.
    ASSERT_EQ(chmod(readOnly.c_str(), 0555), 0);
    if (access(readOnly.c_str(), W_OK) == 0) {
        // The permission does not bind this user (root): take a folder of a read-only file
        // system instead, where nothing can be created by anyone.
        readOnly = "/sys";
        // access() alone can report a folder as writable where creating an entry still fails, so a
        // real mkdir() decides. If it succeeds, the probe is removed and the test is skipped.
        if (access("/sys", W_OK) == 0 && mkdir("/sys/rc_arcade_probe", 0755) == 0) {
            rmdir("/sys/rc_arcade_probe");
            GTEST_SKIP() << "no folder this user cannot write to";
        }
    }
    arcade::test::setStateFolder((readOnly + "/state").c_str());
    EXPECT_FALSE(_sArcadeManager::prepareJumpToTestMode());
    struct stat info;
    // The failure must leave no state folder behind.
    EXPECT_NE(stat((readOnly + "/state").c_str(), &info), 0);
}

TEST_F(ArcadeManagerTest, MarkerNeverFollowsALinkInItsPlace)
{
    TempFolder temp;
    arcade::test::setStateFolder(temp.path().c_str());
    ASSERT_TRUE(_sArcadeManager::prepareJumpToTestMode());
    std::string marker = _sArcadeManager::getMarkerPath();
    std::string victim = temp.path() + "/victim";
    // The text is seven bytes long. Had the marker been emptied through the link, the size checked
    // at the end would be 0.
    writeFile(victim, "keep me");
    ASSERT_EQ(unlink(marker.c_str()), 0);
    ASSERT_EQ(symlink(victim.c_str(), marker.c_str()), 0);

    EXPECT_FALSE(_sArcadeManager::prepareJumpToTestMode());
    struct stat info;
    ASSERT_EQ(stat(victim.c_str(), &info), 0);
    EXPECT_EQ(info.st_size, 7);
}

} // namespace arcade_manager_test
