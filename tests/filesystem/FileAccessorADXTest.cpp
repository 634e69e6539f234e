// The sector reader over the sound kit: range positions, clamped seeks, synchronous reads and
// their failures, reads that stop at the range's end, and handles that are not owned.
#include "FileSystemFixture.h"

#include <cstring>

#include "filesystem/ostrel/FileAccessorADX.h"
#include "platform/soundkit/Adxf.h"
#include "platform/soundkit/Adxm.h"

namespace ostrel_test {
namespace {

using ostrel::FileAccessor;
using ostrel::FileAccessorADX;

// Adds nothing to the base fixture and only gives these tests a suite name of their own.
class FileAccessorADXTest : public FileSystemTest
{};

// The table is indexed directly with the kit's status, so its order has to follow the kit's
// values. An invalid handle and a failed read both become STATUS_ERROR.
TEST_F(FileAccessorADXTest, StatusTableMapsEveryKitStatus)
{
    EXPECT_EQ(ostrel::sg_status_tbl[ADXF_STAT_INVALID], FileAccessor::STATUS_ERROR);
    EXPECT_EQ(ostrel::sg_status_tbl[ADXF_STAT_STOP], FileAccessor::STATUS_IDLE);
    EXPECT_EQ(ostrel::sg_status_tbl[ADXF_STAT_READING], FileAccessor::STATUS_BUSY);
    EXPECT_EQ(ostrel::sg_status_tbl[ADXF_STAT_READEND], FileAccessor::STATUS_FINISHED);
    EXPECT_EQ(ostrel::sg_status_tbl[ADXF_STAT_ERROR], FileAccessor::STATUS_ERROR);
}

TEST_F(FileAccessorADXTest, SeeksAreRelativeToTheRangeAndClamped)
{
    std::string const path = folder.write("range.bin", pattern(200 * kSector));
    FileAccessorADX accessor;
    // The range starts at sector 100 and is 10 sectors long. Sizes and positions count sectors
    // within it, so tell() gives 0 at sector 100 of the file; only getRealSize() is in bytes.
    FileAccessor::OpenInfo range{100, 10};
    ASSERT_TRUE(accessor.open(path.c_str(), &range, true));
    EXPECT_EQ(accessor.getSize(), 10);
    EXPECT_EQ(accessor.getRealSize(), 10 * static_cast<long>(kSector));

    struct Row
    {
        const char* name;
        long offset;
        FileAccessor::SeekMethod method;
        long expected;
    };
    EXPECT_EQ(accessor.tell(), 0);
    // The rows share one accessor and build on each other, so their order matters. The end at 10
    // less 3 gives 7, 7 less 2 gives 5, and 5 less 20 would be -15 and becomes 0.
    for (const Row& row :
         {Row{"from the start", 5, FileAccessor::SEEK_FROM_START, 5},
          Row{"beyond the end is clamped", 50, FileAccessor::SEEK_FROM_START, 10},
          Row{"back from the end", -3, FileAccessor::SEEK_FROM_END, 7},
          Row{"from the current position", -2, FileAccessor::SEEK_FROM_CURRENT, 5},
          Row{"before the start is clamped", -20, FileAccessor::SEEK_FROM_CURRENT, 0}}) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(accessor.seek(row.offset, row.method), row.expected);
        EXPECT_EQ(accessor.tell(), row.expected);
    }
}

TEST_F(FileAccessorADXTest, SynchronousReadReturnsTheSectorsOrMinusOne)
{
    const std::vector<uint8_t> data = pattern(8 * kSector);
    std::string const path = folder.write("sync.bin", data);
    FileAccessorADX accessor;
    ASSERT_TRUE(accessor.open(path.c_str(), nullptr, true));

    std::vector<uint8_t> buffer(4 * kSector, 0xCD);
    ASSERT_EQ(accessor.read(buffer.data(), 4), 4);
    EXPECT_EQ(0, std::memcmp(buffer.data(), data.data(), buffer.size()));
    EXPECT_EQ(accessor.getStatus(), FileAccessor::STATUS_FINISHED);

    // One error is enough, as the next read uses it up.
    soundkit::test::injectReadErrors(1);
    EXPECT_EQ(accessor.read(buffer.data(), 4), -1) << "a read that ends in error";
    EXPECT_EQ(accessor.getStatus(), FileAccessor::STATUS_ERROR);

    // A read that is stopped before it ends is not a read of its sectors.
    soundkit::test::setCompletionDelay(1000);
    // Back to the start, so that 4 sectors lie ahead wherever the reads before left the position.
    // The delay above keeps the request from ending before stop() is called.
    accessor.seek(0, FileAccessor::SEEK_FROM_START);
    EXPECT_EQ(accessor.readRequest(buffer.data(), 4), FileAccessor::STATUS_BUSY);
    EXPECT_EQ(accessor.stop(), FileAccessor::STATUS_IDLE);
    EXPECT_NE(accessor.getStatus(), FileAccessor::STATUS_FINISHED);
}

// The range covers sectors 4 to 6 of the file, so the first byte delivered is data[4 * kSector],
// while tell() counts from the range's start and ends at 3.
TEST_F(FileAccessorADXTest, ReadsEndAtTheRangesEnd)
{
    const std::vector<uint8_t> data = pattern(20 * kSector);
    std::string const path = folder.write("clip.bin", data);
    FileAccessorADX accessor;
    ASSERT_TRUE(accessor.open(path.c_str(), nullptr, true));
    ASSERT_GE(accessor.setRange(4, 3), 0);
    // Asked for 10 sectors, the read stops after the 3 of the range and leaves the rest alone.
    std::vector<uint8_t> buffer(10 * kSector, 0xCD);
    EXPECT_EQ(accessor.read(buffer.data(), 10), 3);
    EXPECT_EQ(0, std::memcmp(buffer.data(), data.data() + 4 * kSector, 3 * kSector));
    EXPECT_EQ(buffer[3 * kSector], 0xCD);
    EXPECT_EQ(accessor.tell(), 3);
    // At the end of the range nothing more is read.
    EXPECT_EQ(accessor.read(buffer.data(), 1), 0);
}

// Sector 50 lies far beyond a file of 2 sectors. The accessor has to remember the failed
// setRange() and refuse the read, leaving the buffer as it was.
TEST_F(FileAccessorADXTest, UnreachableRangeRefusesTheNextRead)
{
    std::string const path = folder.write("small.bin", pattern(2 * kSector));
    FileAccessorADX accessor;
    ASSERT_TRUE(accessor.open(path.c_str(), nullptr, true));
    EXPECT_LT(accessor.setRange(50, 1), 0);
    std::vector<uint8_t> buffer(kSector, 0xCD);
    EXPECT_EQ(accessor.readRequest(buffer.data(), 1), FileAccessor::STATUS_ERROR)
        << "a read from the old position would deliver the wrong sectors";
    EXPECT_EQ(buffer[0], 0xCD);
}

// The last argument of open() says whether the accessor owns the handle. When it does not, close()
// leaves the handle open and the accessor still reports itself as opened.
TEST_F(FileAccessorADXTest, CloseKeepsAHandleThatIsNotOwned)
{
    std::string const path = folder.write("owned.bin", pattern(kSector));
    const int before = soundkit::test::openHandles();
    FileAccessorADX accessor;
    ASSERT_TRUE(accessor.open(path.c_str(), nullptr, false));
    void* handle = accessor.getRawHandle();
    accessor.close();
    EXPECT_TRUE(accessor.isOpened());
    EXPECT_EQ(accessor.getRawHandle(), handle);
    // One handle more than before: close() has not released it, and the accessor has opened no
    // second one.
    EXPECT_EQ(soundkit::test::openHandles(), before + 1);
    // Its owner closes it.
    ADXF_Close(static_cast<AdxfHandle>(handle));
    EXPECT_EQ(soundkit::test::openHandles(), before);
}

// After a failed open() the accessor can still be asked: it reports an error status, and a read
// returns -1 instead of 0.
TEST_F(FileAccessorADXTest, MissingFileDoesNotOpen)
{
    FileAccessorADX accessor;
    EXPECT_FALSE(accessor.open(folder.at("missing.bin").c_str(), nullptr, true));
    EXPECT_FALSE(accessor.isOpened());
    EXPECT_EQ(accessor.getStatus(), FileAccessor::STATUS_ERROR);
    std::vector<uint8_t> buffer(kSector);
    EXPECT_EQ(accessor.read(buffer.data(), 1), -1);
}

} // namespace
} // namespace ostrel_test
