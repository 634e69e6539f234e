// Accessors over memory and files: bounds, logical ranges, open counts, typed reads, buffering.
#include "fontraster/CfAccessor.h"
#include "fontraster/PIFile.h"
#include "fontraster/PIHooks.h"
#include "tests/fontraster/FontTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Each byte equals its own offset, so a value that was read tells where it came from.
const uint8_t kTen[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};

TEST(MemoryAccessor, SeeksAndReadsStopAtTheEnd)
{
    tagCfMemoryAccessor m;
    ffMemAc_ct(&m, kTen, 10);
    tagCfAccessor* ac = &m.base;
    ASSERT_EQ(ffAcOpen(ac, 0), 0);
    // The position just behind the last byte is valid, as it is where a full read ends; one
    // further is refused.
    EXPECT_EQ(ffAcSeek(ac, 10), 0);
    EXPECT_EQ(ffAcSeek(ac, 11), kFgErrEndOfData);
    EXPECT_EQ(ffAcSeek(ac, -1), kFgErrEndOfData);
    EXPECT_EQ(ffAcSeek(ac, 8), 0);
    uint8_t out[8] = {};
    // The count goes in as the bytes wanted and comes back as the bytes delivered. From offset 8
    // only two of the four exist: they are copied, and the call still reports the end of the data.
    int32_t count = 4;
    EXPECT_EQ(ffAcRead(ac, &count, out), kFgErrEndOfData);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(out[0], 8);
    EXPECT_EQ(out[1], 9);
    int32_t position = -1;
    EXPECT_EQ(ffAcPosition(ac, &position), 0);
    EXPECT_EQ(position, 10);
    // At the very end a read delivers nothing, and the count must say 0 rather than keep its old
    // value.
    count = 1;
    EXPECT_EQ(ffAcRead(ac, &count, out), kFgErrEndOfData);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(ffAcClose(ac), 0);
}

TEST(MemoryAccessor, LogicalRangeMakesPartOfTheDataLookLikeTheWhole)
{
    tagCfMemoryAccessor m;
    ffMemAc_ct(&m, kTen, 10);
    tagCfAccessor* ac = &m.base;
    // A successful call returns the physical length, 10, not the length of the range.
    EXPECT_EQ(ffAcSetLogRange(ac, 4, 4), 10);
    ffAcOpen(ac, 0);
    // Logical offset 0 is physical offset 4, so the read below yields the bytes 4 to 7.
    EXPECT_EQ(ffAcSeek(ac, 0), 0);
    int32_t position = -1;
    EXPECT_EQ(ffAcPosition(ac, &position), 0);
    EXPECT_EQ(position, 0);
    int32_t length = 0;
    EXPECT_EQ(ffAcGetLength(ac, &length), 0);
    EXPECT_EQ(length, 4);
    uint8_t out[8] = {};
    int32_t count = 8;
    EXPECT_EQ(ffAcRead(ac, &count, out), kFgErrEndOfData);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(out[0], 4);
    EXPECT_EQ(out[3], 7);
    // Bytes do exist at physical offset 9, but the range is 4 long and a seek must not leave it.
    EXPECT_EQ(ffAcSeek(ac, 5), kFgErrEndOfData);
    // Out-of-bounds ranges change nothing; -1 clears.
    EXPECT_EQ(ffAcSetLogRange(ac, 8, 4), 10);
    // The range 8 + 4 = 12 would pass the end at 10. The return value is 10 as on success, so
    // logStart is what shows the refusal.
    EXPECT_EQ(ac->logStart, 4);
    EXPECT_EQ(ffAcSetLogRange(ac, -5, 2), 10);
    // Clearing returns 0, unlike setting a range.
    EXPECT_EQ(ffAcSetLogRange(ac, -1, 0), 0);
    EXPECT_EQ(ac->logStart, -1);
    EXPECT_EQ(ffAcGetEOF(ac), 10);
    ffAcClose(ac);
}

TEST(MemoryAccessor, OpenCountsAndWriteMode)
{
    // A writable copy, since this test writes through the accessor and kTen is constant.
    std::vector<uint8_t> block(kTen, kTen + 10);
    tagCfMemoryAccessor m;
    ffMemAc_ct(&m, block.data(), 10);
    tagCfAccessor* ac = &m.base;
    EXPECT_EQ(ffAcOpen(ac, 0), 0);
    EXPECT_EQ(ffAcOpen(ac, 0), 0);
    EXPECT_EQ(ffAcClose(ac), 0);
    // Opens are counted: after two opens the first close leaves the accessor open.
    EXPECT_EQ(ac->openCount, 1);
    EXPECT_EQ(ffAcClose(ac), 0);
    // One close too many succeeds and must not take the count below 0.
    EXPECT_EQ(ffAcClose(ac), 0);
    EXPECT_EQ(ac->openCount, 0);
    const uint8_t data[2] = {0xAA, 0xBB};
    int32_t count = 2;
    ffAcOpen(ac, 0);
    // The mode given to the open decides: opened with 0, the accessor refuses to write.
    EXPECT_EQ(ffAcWrite(ac, &count, data), kFgErrWriteDenied);
    ffAcClose(ac);
    ffAcOpen(ac, 1);
    ffAcSeek(ac, 9);
    // The block does not grow: only the byte inside it is written.
    EXPECT_EQ(ffAcWrite(ac, &count, data), 0);
    // A write cut short by the end of the block returns 0, unlike a short read, so callers must
    // look at the count.
    EXPECT_EQ(count, 1);
    EXPECT_EQ(block[9], 0xAA);
    ffAcClose(ac);
}

TEST(MemoryAccessor, TypedReadsKeepTheDataOrder)
{
    const uint8_t bytes[] = {0x12, 0x34, 0x56, 0x78, 0x9A};
    tagCfMemoryAccessor m;
    ffMemAc_ct(&m, bytes, sizeof bytes);
    tagCfAccessor* ac = &m.base;
    ffAcOpen(ac, 0);
    uint16_t word = 0;
    EXPECT_EQ(ffMemAcReadWord(ac, &word), 0);
    EXPECT_EQ(word, 0x3412); // the bytes 12 34 in memory on this little-endian host
    uint8_t byte = 0;
    EXPECT_EQ(ffMemAcReadByte(ac, &byte), 0);
    EXPECT_EQ(byte, 0x56);
    uint32_t lng = 0;
    // The word and the byte used up 3 of 5 bytes. The 2 that remain are not enough for a long.
    EXPECT_EQ(ffMemAcReadLong(ac, &lng), kFgErrEndOfData);
    ffAcClose(ac);
}

TEST(MemoryAccessor, DuplicateIsIndependentAndFailsCleanly)
{
    tagCfMemoryAccessor m;
    ffMemAc_ct(&m, kTen, 10);
    // The original gets a range, an open count and a position first, so that any of them taken
    // over by the copy would show.
    ffAcSetLogRange(&m.base, 2, 2);
    ffAcOpen(&m.base, 0);
    ffAcSeek(&m.base, 1);
    tagCfAccessor* copy = m.base.vt->dup(&m.base);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->openCount, 0);
    EXPECT_EQ(copy->logStart, -1);
    int32_t position = -1;
    ffAcOpen(copy, 0);
    ffAcPosition(copy, &position);
    EXPECT_EQ(position, 0);
    ffAcClose(copy);
    // The destructor does not release the object itself, so the block from dup must be freed after
    // it, in this order.
    copy->vt->dt(copy);
    PIFree(copy);
    ffAcClose(&m.base);
    // Placed last because it stays in force until the end of the test.
    fonttest::FailingAllocator failing(1);
    EXPECT_EQ(m.base.vt->dup(&m.base), nullptr);
}

TEST(BaseAccessor, PhysicalOperationsFail)
{
    tagCfAccessor ac;
    ffAc_ct(&ac);
    EXPECT_EQ(ffAcOpen(&ac, 0), -1);
    // An open that fails must not be counted, or a later close would act on something never
    // opened.
    EXPECT_EQ(ac.openCount, 0);
    EXPECT_EQ(ac.vt->dup(&ac), nullptr);
    // Filled beforehand, so the empty result proves that GetName writes the terminator.
    char name[4] = "xyz";
    EXPECT_EQ(ac.vt->GetName(&ac, name), 0);
    EXPECT_STREQ(name, "");
}

TEST(PIFile, OpenModesTitlesAndExtensions)
{
    tagCPIFile file;
    fPIFile_ct(&file, "/nonexistent/for/sure");
    // Mode 4 and the pair 1, 1 are refused for the mode itself, and no stream is opened. The last
    // call uses a valid mode and fails with -1 because the path does not exist.
    EXPECT_EQ(fPIFileOpen(&file, 4, 0), kFgErrOpenMode);
    EXPECT_EQ(fPIFileOpen(&file, 1, 1), kFgErrOpenMode);
    EXPECT_EQ(file.stream, nullptr);
    EXPECT_EQ(fPIFileOpen(&file, 1, 0), -1);
    char out[kPIPathSize];
    // The title runs from the last colon and includes it. Without a colon, as in "plain", it is
    // empty.
    fPIFileSpecGetTitle("vol:dir:name.olf", out);
    EXPECT_STREQ(out, ":name.olf");
    fPIFileSpecGetTitle("plain", out);
    EXPECT_STREQ(out, "");
    // The last dot counts: "font.v2.olf" gives ".olf", not ".v2.olf".
    EXPECT_EQ(fPIFileGetExtension("font.v2.olf", out), 1);
    EXPECT_STREQ(out, ".olf");
    fPIFileGetExtension("noext", out);
    EXPECT_STREQ(out, "");
    // Starts at 7 to show that the answer is written. The call returns 0 even for a missing path;
    // the flag holds the result.
    int32_t flag = 7;
    EXPECT_EQ(fPIFileSpecIsValid("/nonexistent/for/sure", &flag), 0);
    EXPECT_EQ(flag, 0);
}

// Gives each test its own temporary file with known contents and deletes it afterwards, so tests
// may truncate and rewrite it.
class FileAccessor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkstemp replaces the six X in place and creates the file, so this must be a writable
        // array. The descriptor is closed at once, as just the name is needed.
        char pattern[] = "/tmp/olf_accessor_XXXXXX";
        const int fd = mkstemp(pattern);
        ASSERT_GE(fd, 0);
        close(fd);
        path_ = pattern;
        data_.resize(700000);
        // i * 31 alone repeats every 256 bytes. Adding i / 251 breaks this, so data from a wrong
        // buffer window is noticed: offset 0 holds 0, offset 256 holds 1.
        for (size_t i = 0; i < data_.size(); ++i)
            data_[i] = static_cast<uint8_t>(i * 31 + i / 251);
        FILE* f = std::fopen(path_.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(data_.data(), 1, data_.size(), f);
        std::fclose(f);
    }
    void TearDown() override { std::remove(path_.c_str()); }

    std::string path_;
    std::vector<uint8_t> data_;
};

TEST_F(FileAccessor, BufferedReadsDeliverTheFileInPieces)
{
    tagCfFileAccessor f;
    ASSERT_EQ(ffFileAc_ct(&f, path_.c_str(), kFileAcBufferRead), 0);
    EXPECT_EQ(f.base.length, static_cast<int32_t>(data_.size()));
    ASSERT_EQ(ffAcOpen(&f.base, 0), 0);
    EXPECT_EQ(f.capacity, kFileAcBufferMax);
    std::vector<uint8_t> got(data_.size());
    size_t at = 0;
    int32_t result = 0;
    while (result == 0) {
        // Set anew for each round because the read overwrites it with the number delivered. That
        // number is added even when the call reports the end, so a short last piece is not lost.
        int32_t count = 100;
        result = ffAcRead(&f.base, &count, got.data() + at);
        at += static_cast<size_t>(count);
    }
    EXPECT_EQ(result, kFgErrEndOfData);
    EXPECT_EQ(at, data_.size());
    EXPECT_EQ(got, data_);
    // Seeks inside and outside the window, then reads.
    for (int32_t offset : {5, 600000, 123, 699990}) {
        // The offsets jump back and forth to force the buffer to be filled again. The last one,
        // 699990, reads the final 10 of the 700000 bytes.
        ASSERT_EQ(ffAcSeek(&f.base, offset), 0);
        uint8_t buffer[16] = {};
        int32_t count = 10;
        ffAcRead(&f.base, &count, buffer);
        ASSERT_EQ(count, 10);
        EXPECT_EQ(std::memcmp(buffer, data_.data() + offset, 10), 0) << offset;
        int32_t position = 0;
        ffAcPosition(&f.base, &position);
        // The position is the caller's, not that of the stream, which may be further on because
        // the buffer reads ahead.
        EXPECT_EQ(position, offset + 10);
    }
    // A large read goes past the buffer straight to the stream.
    ASSERT_EQ(ffAcSeek(&f.base, 1), 0);
    std::vector<uint8_t> big(300000);
    int32_t count = 300000;
    EXPECT_EQ(ffAcRead(&f.base, &count, big.data()), 0);
    EXPECT_EQ(std::memcmp(big.data(), data_.data() + 1, big.size()), 0);
    EXPECT_EQ(ffAcClose(&f.base), 0);
    // The buffer belongs to the open state and goes with the close.
    EXPECT_EQ(f.buffer, nullptr);
}

TEST_F(FileAccessor, UnbufferedWhenMemoryIsShortAndNameIsTheTitle)
{
    tagCfFileAccessor f;
    ASSERT_EQ(ffFileAc_ct(&f, path_.c_str(), kFileAcBufferRead), 0);
    {
        // The buffer can't be allocated, yet the open succeeds: a capacity of 0 means that reads
        // go straight to the stream.
        fonttest::FailingAllocator failing(1);
        ASSERT_EQ(ffAcOpen(&f.base, 0), 0);
        EXPECT_EQ(f.capacity, 0);
        uint8_t buffer[8];
        int32_t count = 8;
        ffAcSeek(&f.base, 100);
        EXPECT_EQ(ffAcRead(&f.base, &count, buffer), 0);
        EXPECT_EQ(std::memcmp(buffer, data_.data() + 100, 8), 0);
        EXPECT_EQ(ffAcClose(&f.base), 0);
    }
    char name[kPIPathSize];
    EXPECT_EQ(f.base.vt->GetName(&f.base, name), 0);
    // The name is the title part of the path, and this path has no colon, so it is empty.
    EXPECT_STREQ(name, "");
    tagCfAccessor* copy = f.base.vt->dup(&f.base);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->length, f.base.length);
    copy->vt->dt(copy);
    PIFree(copy);
    tagCfFileAccessor missing;
    // The constructor already needs the file, so a missing one is reported here and not at the
    // open.
    EXPECT_EQ(ffFileAc_ct(&missing, "/nonexistent/for/sure", 0), -1);
}

TEST_F(FileAccessor, BufferedWritesReachTheFile)
{
    tagCfFileAccessor f;
    ASSERT_EQ(ffFileAc_ct(&f, path_.c_str(), kFileAcBufferWrite), 0);
    ASSERT_EQ(ffAcOpen(&f.base, 1), 0); // truncates
    // 1000 pieces of 7 bytes make the 7000 checked below, and each piece continues where the last
    // one ended.
    for (int i = 0; i < 1000; ++i) {
        int32_t count = 7;
        ASSERT_EQ(ffAcWrite(&f.base, &count, data_.data() + 7 * i), 0);
        ASSERT_EQ(count, 7);
    }
    int32_t length = 0;
    // Asked for before the close, so bytes still waiting in the buffer must be counted.
    ffAcGetLength(&f.base, &length);
    EXPECT_EQ(length, 7000);
    // The close writes out what is buffered; the file is read back only after it.
    EXPECT_EQ(ffAcClose(&f.base), 0);
    FILE* in = std::fopen(path_.c_str(), "rb");
    ASSERT_NE(in, nullptr);
    // Larger than the 7000 bytes expected, so leftovers of the old 700000-byte file would show up
    // in the count.
    std::vector<uint8_t> back(8000);
    const size_t n = std::fread(back.data(), 1, back.size(), in);
    std::fclose(in);
    ASSERT_EQ(n, 7000u);
    EXPECT_EQ(std::memcmp(back.data(), data_.data(), 7000), 0);
}

} // namespace
