/*
 * Checks file access through the storage prefix, and the helpers that split and join paths. The
 * prefix is a static buffer put in front of the names given to openFile and existFile, so the
 * fixture points it at a scratch folder and restores it afterwards. Failures are reported by a
 * null handle, a size of -1, a read count of 0 or an empty destination, and text that does not fit
 * is refused whole.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/system/sStorage.h"
#include "engine/system/sSystem.h"

namespace {

// A scratch folder for the test's files, and the storage prefix set to it.
class StorageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the X characters with the name it picked, so this must be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/storage_test_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        savedPrefix = _sStorage::g_current_dir;
        // Names are appended directly to the prefix, so it has to end in a slash.
        std::snprintf(_sStorage::g_current_dir, sizeof(_sStorage::g_current_dir), "%s/",
                      folder.c_str());
    }
    void TearDown() override
    {
        std::snprintf(_sStorage::g_current_dir, sizeof(_sStorage::g_current_dir), "%s",
                      savedPrefix.c_str());
        // rmdir removes just an empty folder, so the file has to go first. A test that writes
        // under another name must delete that file as well.
        std::remove((folder + "/data.bin").c_str());
        rmdir(folder.c_str());
    }
    void writeFile(const char* name, const std::string& bytes)
    {
        // The full path is built here with plain stdio, so creating the test data does not depend
        // on the storage code being tested.
        std::FILE* fp = std::fopen((folder + "/" + name).c_str(), "wb");
        ASSERT_NE(fp, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), fp);
        std::fclose(fp);
    }

    std::string folder;
    std::string savedPrefix;
};

TEST_F(StorageTest, OpensSizesAndReadsThroughThePrefix)
{
    writeFile("data.bin", "0123456789");
    _sFileInfo info;
    _sStorage::openFile("data.bin", &info);
    ASSERT_NE(info.pHandle, nullptr);
    char first[4] = {};
    EXPECT_EQ(_sStorage::readFile(&info, first, 3), 3ul);
    // The size is found without moving the stream.
    EXPECT_EQ(_sStorage::getFileSize(&info), 10);
    char next[3] = {};
    // Reading goes on at the fourth byte although the size was asked for in between: "012" and
    // then "34".
    EXPECT_EQ(_sStorage::readFile(&info, next, 2), 2ul);
    EXPECT_EQ(std::string(first) + std::string(next, 2), "01234");
    // A short read reports 0.
    char rest[16];
    // Five of the ten bytes are left and 16 are asked for. The result is 0 and not 5, so a caller
    // cannot learn from it how much was there.
    EXPECT_EQ(_sStorage::readFile(&info, rest, 16), 0ul);
    _sStorage::closeFile(&info);
    EXPECT_EQ(info.pHandle, nullptr);
    EXPECT_TRUE(_sStorage::existFile("data.bin"));
    EXPECT_FALSE(_sStorage::existFile("missing.bin"));
}

TEST_F(StorageTest, MissingFileLeavesANullHandle)
{
    _sFileInfo info;
    // A non-null value is put in first, so the null found later must have been written by
    // openFile.
    info.pHandle = &info;
    _sStorage::openFile("missing.bin", &info);
    EXPECT_EQ(info.pHandle, nullptr);
    EXPECT_EQ(_sStorage::getFileSize(&info), -1);
    char byte;
    EXPECT_EQ(_sStorage::readFile(&info, &byte, 1), 0ul);
}

TEST_F(StorageTest, PathsTooLongForTheBufferAreRefusedNotCut)
{
    _sFileInfo info;
    _sStorage::openFile(std::string(5000, 'a').c_str(), &info);
    EXPECT_EQ(info.pHandle, nullptr);
    // The prefix and the path together do not fit, though each alone does.
    const std::string half(4096 - std::strlen(_sStorage::g_current_dir) + 1, 'b');
    // Prefix and name together come to 4096 + 1 = 4097 characters, before the terminating null is
    // counted.
    _sStorage::openFile(half.c_str(), &info);
    EXPECT_EQ(info.pHandle, nullptr);
    EXPECT_FALSE(_sStorage::existFile(half.c_str()));
}

TEST(Storage, FileNameAndFolderOfAPath)
{
    struct Case
    {
        const char* path;
        const char* file;
        const char* folder;
    };
    // Both kinds of slash separate, and the last one in the path decides. The folder keeps that
    // separator, so folder and file name joined give the path back unchanged.
    const Case cases[] = {
        {"dir/sub\\file.txt", "file.txt", "dir/sub\\"},
        {"file.txt", "file.txt", ""},
        {"/abs/", "", "/abs/"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        char buffer[64];
        // The result is the length without the terminating null, such as 8 for "file.txt", so an
        // empty name gives 0 and stays distinct from the -1 of a failure.
        EXPECT_EQ(_sStorage::getFileName(buffer, sizeof(buffer), c.path), long(std::strlen(c.file)))
            << c.path;
        EXPECT_STREQ(buffer, c.file) << c.path;
        EXPECT_EQ(_sStorage::getPath(buffer, sizeof(buffer), c.path), long(std::strlen(c.folder)))
            << c.path;
        EXPECT_STREQ(buffer, c.folder) << c.path;
    }
}

TEST(Storage, DestinationsTooSmallAreLeftEmpty)
{
    // Four bytes hold three characters and the null. Filling them with x shows that the empty
    // string found afterwards was written by the call.
    char small[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(_sStorage::getFileName(small, sizeof(small), "dir/file.txt"), -1);
    EXPECT_STREQ(small, "");
    EXPECT_EQ(_sStorage::getPath(small, sizeof(small), "long/dir/file.txt"), -1);
    EXPECT_STREQ(small, "");
    EXPECT_FALSE(_sStorage::createFullPathFileName(small, sizeof(small), "name.txt"));
    EXPECT_STREQ(small, "");
}

TEST(Storage, ChangeDirectoryIsBelowTheWorkDirectory)
{
    // This test does not use the fixture, so it saves the prefix and the work directory itself.
    // Both are copied, since the calls below change them.
    const std::string saved = _sStorage::getDirectory();
    const std::string work = _sSystem::getWorkDirectory();
    ASSERT_TRUE(_sSystem::setWorkDirectory("/opt/game"));
    EXPECT_TRUE(_sStorage::changeDirectory("data"));
    // The folder is built from the work directory, the given name and a closing slash, which is
    // why a file name can then be appended as it is.
    EXPECT_STREQ(_sStorage::getDirectory(), "/opt/game/data/");
    char full[64];
    EXPECT_TRUE(_sStorage::createFullPathFileName(full, sizeof(full), "a.cg"));
    EXPECT_STREQ(full, "/opt/game/data/a.cg");
    // A name that is too long leaves the previous folder in force.
    EXPECT_FALSE(_sStorage::changeDirectory(std::string(5000, 'd').c_str()));
    EXPECT_STREQ(_sStorage::getDirectory(), "/opt/game/data/");
    // The buffer is written directly because changeDirectory would place the saved path below the
    // work directory.
    std::snprintf(_sStorage::g_current_dir, sizeof(_sStorage::g_current_dir), "%s", saved.c_str());
    _sSystem::setWorkDirectory(work.c_str());
}

} // namespace
