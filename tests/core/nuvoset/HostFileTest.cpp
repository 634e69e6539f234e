/*
 * Checks HostFile against the real file system, in a new temporary folder for each test. Tests get
 * their paths from the fixture, which remembers them and removes whatever exists there at the end.
 * Together they pin down what each open mode does, which result each refusal gives, how positioned
 * and sequential reads differ, and how rename, replace and sameFile treat links, folders and
 * missing paths. Many output values start out wrong on purpose, so that a call that leaves them
 * untouched is noticed.
 */
#include "core/nuvoset/HostFile.h"
#include "tests/app/base/UnreadableFiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>

using nuvo::HostFile;

namespace {

// A folder of its own for each test, removed with what the test left in it.
class HostFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = ::testing::TempDir() + "nuvo_host_file_XXXXXX";
        // mkdtemp writes the folder's final name over the X characters, so pattern must be a
        // writable string of its own.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        _folder = pattern;
    }
    void TearDown() override
    {
        // Removes in the order the names were given out. A name that was not created or is already
        // gone just fails here, and for a link only the link goes.
        for (const std::string& path : _made)
            std::remove(path.c_str());
        // Works only on an empty folder, so everything a test creates in it has to be named
        // through path().
        rmdir(_folder.c_str());
    }

    // Gives a name inside the test's folder and notes it for removal; it creates nothing. The
    // result is a copy, so it stays valid when the list grows.
    std::string path(const char* name)
    {
        _made.push_back(_folder + "/" + name);
        return _made.back();
    }

    // Creates the file or replaces its content. A failed ASSERT returns only from this helper; the
    // test that called it goes on.
    static void writeAll(const std::string& at, const void* data, size_t size)
    {
        HostFile file;
        ASSERT_EQ(file.open(at.c_str(), HostFile::MODE_WRITE), HostFile::RESULT_OK);
        size_t done = 0;
        ASSERT_EQ(file.write(data, size, &done), HostFile::RESULT_OK);
        ASSERT_EQ(done, size);
    }

    std::string _folder;
    std::vector<std::string> _made;
};

// Each byte equals its own offset, so a wrong position shows in the content: a read at 6 must
// start with the value 6.
const unsigned char kTen[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};

} // namespace

TEST_F(HostFileTest, WrittenBytesReadBackAtAnyOffsetAndInSequence)
{
    const std::string at = path("ten");
    writeAll(at, kTen, sizeof kTen);

    HostFile file;
    ASSERT_EQ(file.open(at.c_str(), HostFile::MODE_READ), HostFile::RESULT_OK);
    EXPECT_TRUE(file.isOpen());
    EXPECT_TRUE(file.isRegular());
    uint64_t bytes = 0;
    ASSERT_EQ(file.size(&bytes), HostFile::RESULT_OK);
    EXPECT_EQ(bytes, 10u);

    unsigned char buffer[16] = {};
    size_t done = 0;
    ASSERT_EQ(file.readAt(buffer, 4, 6, &done), HostFile::RESULT_OK);
    EXPECT_EQ(done, 4u);
    EXPECT_EQ(std::memcmp(buffer, kTen + 6, 4), 0);
    // A positioned read leaves the sequential position at the start.
    ASSERT_EQ(file.read(buffer, 3, &done), HostFile::RESULT_OK);
    EXPECT_EQ(done, 3u);
    EXPECT_EQ(std::memcmp(buffer, kTen, 3), 0);
    // Asks for 16 with 7 left after the first three, and gets bytes 3 to 9.
    ASSERT_EQ(file.read(buffer, 16, &done), HostFile::RESULT_OK);
    EXPECT_EQ(done, 7u) << "short only at the end of the file";
    EXPECT_EQ(std::memcmp(buffer, kTen + 3, 7), 0);
    ASSERT_EQ(file.read(buffer, 16, &done), HostFile::RESULT_OK);
    EXPECT_EQ(done, 0u);

    // At and beyond the end there is nothing, which is not an error.
    ASSERT_EQ(file.readAt(buffer, 16, 8, &done), HostFile::RESULT_OK);
    EXPECT_EQ(done, 2u);
    ASSERT_EQ(file.readAt(buffer, 16, 10, &done), HostFile::RESULT_OK);
    EXPECT_EQ(done, 0u);
    ASSERT_EQ(file.readAt(buffer, 16, uint64_t(1) << 40, &done), HostFile::RESULT_OK);
    EXPECT_EQ(done, 0u);
    // The largest 64-bit offset does not fit the signed offset type of POSIX, so it is refused and
    // not taken as a place beyond the end.
    EXPECT_EQ(file.readAt(buffer, 1, ~uint64_t(0), &done), HostFile::RESULT_INVALID)
        << "an offset the host cannot name";

    file.close();
    EXPECT_FALSE(file.isOpen());
}

TEST_F(HostFileTest, ModesEmptyKeepOrRequireTheFile)
{
    const std::string at = path("modes");
    writeAll(at, kTen, sizeof kTen);
    uint64_t bytes = 0;

    HostFile keep;
    ASSERT_EQ(keep.open(at.c_str(), HostFile::MODE_CREATE), HostFile::RESULT_OK);
    ASSERT_EQ(keep.size(&bytes), HostFile::RESULT_OK);
    EXPECT_EQ(bytes, 10u) << "create keeps an existing file";
    size_t done = 0;
    // Overwrites the first two bytes only; the file keeps its ten bytes.
    ASSERT_EQ(keep.write("ab", 2, &done), HostFile::RESULT_OK);
    keep.close();

    HostFile both;
    ASSERT_EQ(both.open(at.c_str(), HostFile::MODE_READ_WRITE), HostFile::RESULT_OK);
    unsigned char first[3] = {};
    ASSERT_EQ(both.readAt(first, 3, 0, &done), HostFile::RESULT_OK);
    // The third byte is still 2 from kTen, which proves that the write neither emptied the file
    // nor went to its end.
    EXPECT_EQ(std::memcmp(first, "ab\2", 3), 0) << "writes start at the beginning";
    both.close();

    HostFile empty;
    ASSERT_EQ(empty.open(at.c_str(), HostFile::MODE_WRITE), HostFile::RESULT_OK);
    ASSERT_EQ(empty.size(&bytes), HostFile::RESULT_OK);
    EXPECT_EQ(bytes, 0u) << "write mode empties the file";
    EXPECT_EQ(empty.read(first, 1, &done), HostFile::RESULT_INVALID) << "write mode cannot read";
    empty.close();

    const std::string fresh = path("fresh");
    HostFile required;
    // Read-write mode needs an existing file, and the refused open must not create one on the way.
    EXPECT_EQ(required.open(fresh.c_str(), HostFile::MODE_READ_WRITE), HostFile::RESULT_NOT_FOUND);
    EXPECT_FALSE(HostFile::exists(fresh.c_str()));
    HostFile made;
    ASSERT_EQ(made.open(fresh.c_str(), HostFile::MODE_CREATE), HostFile::RESULT_OK);
    EXPECT_TRUE(HostFile::exists(fresh.c_str()));
}

TEST_F(HostFileTest, RefusedOpensSayWhy)
{
    // These names are not noted for removal, because no case below may create them.
    const std::string missingFolder = _folder + "/no/such/file";
    const std::string missingFile = _folder + "/missing";
    struct Case
    {
        const char* name;
        const char* path;
        HostFile::Mode mode;
        HostFile::Result result;
    } const cases[] = {
        {"null path", nullptr, HostFile::MODE_READ, HostFile::RESULT_INVALID},
        {"empty path", "", HostFile::MODE_READ, HostFile::RESULT_INVALID},
        {"unknown mode", missingFile.c_str(), static_cast<HostFile::Mode>(9),
         HostFile::RESULT_INVALID},
        {"missing file", missingFile.c_str(), HostFile::MODE_READ, HostFile::RESULT_NOT_FOUND},
        {"missing folder on the path", missingFolder.c_str(), HostFile::MODE_WRITE,
         HostFile::RESULT_NOT_FOUND},
        {"folder opened for writing", _folder.c_str(), HostFile::MODE_WRITE,
         HostFile::RESULT_IS_DIRECTORY},
    };
    for (const Case& c : cases) {
        // A new object for each case, so that isOpen speaks of this open alone.
        HostFile file;
        EXPECT_EQ(file.open(c.path, c.mode), c.result) << c.name;
        EXPECT_FALSE(file.isOpen()) << c.name;
    }
    EXPECT_FALSE(HostFile::exists(missingFile.c_str()));
    EXPECT_FALSE(HostFile::exists(nullptr));
}

// Car folders of look-alike cars are links to one folder: the boot's model cache builds each
// folder once by this test.
TEST_F(HostFileTest, SameFileSeesThroughLinksAndSpellingsOnly)
{
    const std::string folder = path("folder"), link = path("link"), other = path("other");
    const std::string file = path("file"), fileLink = path("file_link");
    // Both folders are needed: the spelling below passes through other, which has to exist for the
    // path to resolve.
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(other.c_str(), 0755), 0);
    // The target is relative, and a link's target is looked up from the folder that holds the
    // link. The file link below uses a full path, so both kinds are covered.
    ASSERT_EQ(symlink("folder", link.c_str()), 0);
    writeAll(file, kTen, sizeof kTen);
    ASSERT_EQ(symlink(file.c_str(), fileLink.c_str()), 0);
    // Resolves to the same folder although the text differs, so comparing the strings would not be
    // enough.
    const std::string spelled = _folder + "/./other/../folder";
    // Compared with itself below: equal text does not count as the same file when nothing exists
    // there.
    const std::string missing = _folder + "/missing";
    struct Case
    {
        const char* name;
        const char* a;
        const char* b;
        bool same;
    } const cases[] = {
        {"a folder and itself", folder.c_str(), folder.c_str(), true},
        {"a link and its folder", link.c_str(), folder.c_str(), true},
        {"another spelling", spelled.c_str(), folder.c_str(), true},
        {"a file link and its file", fileLink.c_str(), file.c_str(), true},
        {"two folders", folder.c_str(), other.c_str(), false},
        {"a folder and a file", folder.c_str(), file.c_str(), false},
        {"a missing path", missing.c_str(), missing.c_str(), false},
        {"a null path", nullptr, folder.c_str(), false},
        {"an empty path", folder.c_str(), "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HostFile::sameFile(c.a, c.b), c.same) << c.name;
}

TEST_F(HostFileTest, AFolderOpensForReadingButIsNotRegular)
{
    HostFile folder;
    ASSERT_EQ(folder.open(_folder.c_str(), HostFile::MODE_READ), HostFile::RESULT_OK);
    EXPECT_FALSE(folder.isRegular());
    EXPECT_TRUE(HostFile::exists(_folder.c_str()));
    unsigned char byte = 0;
    // Starts at 1 so that the check for 0 proves that a failed read sets the count.
    size_t done = 1;
    EXPECT_EQ(folder.readAt(&byte, 1, 0, &done), HostFile::RESULT_IS_DIRECTORY);
    EXPECT_EQ(done, 0u);
}

TEST_F(HostFileTest, AClosedFileRefusesEveryOperation)
{
    HostFile file;
    unsigned char byte = 0;
    // Both outputs start at 1; the checks for 0 show that refused calls still set them.
    size_t done = 1;
    uint64_t bytes = 1;
    EXPECT_EQ(file.readAt(&byte, 1, 0, &done), HostFile::RESULT_INVALID);
    EXPECT_EQ(done, 0u);
    EXPECT_EQ(file.read(&byte, 1, &done), HostFile::RESULT_INVALID);
    EXPECT_EQ(file.write(&byte, 1, &done), HostFile::RESULT_INVALID);
    EXPECT_EQ(file.size(&bytes), HostFile::RESULT_INVALID);
    EXPECT_EQ(bytes, 0u);
    EXPECT_FALSE(file.isRegular());
    // Closing a file that is not open must do no harm.
    file.close();
}

TEST_F(HostFileTest, ReopeningClosesTheFileBefore)
{
    const std::string first = path("first");
    const std::string second = path("second");
    // The lengths differ, 4 and 8 bytes, so the size alone tells which file is open.
    writeAll(first, kTen, 4);
    writeAll(second, kTen, 8);
    HostFile file;
    ASSERT_EQ(file.open(first.c_str(), HostFile::MODE_READ), HostFile::RESULT_OK);
    ASSERT_EQ(file.open(second.c_str(), HostFile::MODE_READ), HostFile::RESULT_OK);
    uint64_t bytes = 0;
    ASSERT_EQ(file.size(&bytes), HostFile::RESULT_OK);
    EXPECT_EQ(bytes, 8u);
    // The object still holds the second file here; the failed open closes that one as well.
    EXPECT_EQ(file.open(_folder.c_str(), HostFile::MODE_WRITE), HostFile::RESULT_IS_DIRECTORY);
    EXPECT_FALSE(file.isOpen()) << "a failed open leaves no file open";
}

TEST_F(HostFileTest, RenameReplacesTheTargetInOneStep)
{
    const std::string from = path("from");
    const std::string to = path("to");
    // Six bytes against two, so the size after the rename shows whose content is at the target.
    writeAll(from, kTen, 6);
    writeAll(to, kTen, 2);
    {
        HostFile file;
        ASSERT_EQ(file.open(from.c_str(), HostFile::MODE_READ_WRITE), HostFile::RESULT_OK);
        EXPECT_EQ(file.sync(), HostFile::RESULT_OK);
        HostFile folder;
        // A folder can be opened only for reading, and sync has to accept it in that mode too.
        ASSERT_EQ(folder.open(_folder.c_str(), HostFile::MODE_READ), HostFile::RESULT_OK);
        EXPECT_EQ(folder.sync(), HostFile::RESULT_OK);
    }
    ASSERT_EQ(HostFile::rename(from.c_str(), to.c_str()), HostFile::RESULT_OK);
    EXPECT_FALSE(HostFile::exists(from.c_str()));
    HostFile file;
    ASSERT_EQ(file.open(to.c_str(), HostFile::MODE_READ), HostFile::RESULT_OK);
    uint64_t bytes = 0;
    ASSERT_EQ(file.size(&bytes), HostFile::RESULT_OK);
    EXPECT_EQ(bytes, 6u);

    // The first rename took the source away, so the same call now finds nothing to move.
    EXPECT_EQ(HostFile::rename(from.c_str(), to.c_str()), HostFile::RESULT_NOT_FOUND);
    EXPECT_EQ(HostFile::rename(nullptr, to.c_str()), HostFile::RESULT_INVALID);
    EXPECT_EQ(HostFile::rename(to.c_str(), ""), HostFile::RESULT_INVALID);
    HostFile closed;
    EXPECT_EQ(closed.sync(), HostFile::RESULT_INVALID);
}

// A read-only open of a pipe without a writer does not wait; its reads still wait for the data.
TEST_F(HostFileTest, APipeOpensForReadingAtOnceAndItsReadsWaitForData)
{
    const std::string fifo = path("pipe");
    // Makes the pipe at this path and can tell afterwards whether an open had to wait for the
    // other end.
    const unreadable::Made made(unreadable::Kind::Pipe, fifo, 0);
    ASSERT_TRUE(made.ok());
    HostFile file;
    // An ordinary blocking open of a pipe would hang here, since no writer exists yet.
    ASSERT_EQ(file.open(fifo.c_str(), HostFile::MODE_READ), HostFile::RESULT_OK);
    EXPECT_FALSE(file.isRegular());
    EXPECT_FALSE(made.waited()) << "the open waited for a writer";
    // The writer joins first (without one a read finds the end at once), then writes late.
    std::atomic<bool> joined{false};
    std::thread writer([&] {
        // Opening for writing waits until there is a reader; file is already open, so this returns
        // at once.
        const int out = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
        joined = true;
        // The delay gives the read below time to start on an empty pipe, which is the case under
        // test.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(::write(out, "ab", 2), 2);
        ::close(out);
    });
    // A read before the writer has opened the pipe would return 0 bytes, as at the end of a file.
    while (!joined)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    unsigned char got[2] = {};
    size_t done = 0;
    // Must wait for the two bytes. A read that gave up on the empty pipe would report an error or
    // a count of 0.
    EXPECT_EQ(file.read(got, 2, &done), HostFile::RESULT_OK);
    EXPECT_EQ(done, 2u);
    EXPECT_EQ(std::memcmp(got, "ab", 2), 0);
    // The thread refers to locals of this test, so it must end before they do.
    writer.join();
}

TEST_F(HostFileTest, ReplacePutsTheWholeFileInPlaceOrLeavesThePathAsItWas)
{
    const std::string at = path("settings.ini");
    // The name that replace is expected to use for its temporary file, noted so that a leftover is
    // removed too.
    const std::string temporary = path("settings.ini.tmp");
    writeAll(at, kTen, 3);
    for (const bool flush : {true, false}) {
        SCOPED_TRACE(flush ? "flushed" : "not flushed");
        // The two passes write different bytes, 1 to 6 and then 2 to 7, so the second cannot pass
        // on what the first left behind. Both lengths differ from the three bytes written at the
        // start.
        ASSERT_EQ(HostFile::replace(at.c_str(), kTen + (flush ? 1 : 2), 6, flush),
                  HostFile::RESULT_OK);
        HostFile file;
        ASSERT_EQ(file.open(at.c_str(), HostFile::MODE_READ), HostFile::RESULT_OK);
        // Two bytes larger than the new content, so that a longer file would show in the count.
        unsigned char got[8] = {};
        size_t done = 0;
        ASSERT_EQ(file.readAt(got, sizeof got, 0, &done), HostFile::RESULT_OK);
        EXPECT_EQ(done, 6u);
        EXPECT_EQ(std::memcmp(got, kTen + (flush ? 1 : 2), 6), 0);
        EXPECT_FALSE(HostFile::exists(temporary.c_str())) << "the temporary file was renamed";
    }

    // The folder does not exist, so there is nowhere to put even the temporary file.
    const std::string missing = _folder + "/no/such/settings.ini";
    EXPECT_EQ(HostFile::replace(missing.c_str(), kTen, 4, true), HostFile::RESULT_NOT_FOUND);
    EXPECT_EQ(HostFile::replace(nullptr, kTen, 4, true), HostFile::RESULT_INVALID);
    EXPECT_EQ(HostFile::replace("", kTen, 4, true), HostFile::RESULT_INVALID);
    // A folder cannot be replaced by a file: the rename fails and the folder stays.
    const std::string folder = path("folder.ini");
    // Called only to note the name for removal, in case the failed replace leaves the file there.
    path("folder.ini.tmp");
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    EXPECT_EQ(HostFile::replace(folder.c_str(), kTen, 4, true), HostFile::RESULT_IS_DIRECTORY);
    HostFile still;
    // The open succeeds and the path is still no regular file, so the folder is in place.
    ASSERT_EQ(still.open(folder.c_str(), HostFile::MODE_READ), HostFile::RESULT_OK);
    EXPECT_FALSE(still.isRegular());
    EXPECT_FALSE(HostFile::exists((folder + ".tmp").c_str()))
        << "a failed replace leaves no temporary file behind";
}
