// A hand-built archive: every byte of the header, the record table and the sub-volume file is
// laid here field by field from the archive format, without the archive writer, so a fault made
// alike in writer and reader cannot hide. Its one directory holds a plain entry of two sectors in
// the archive file and an LZW entry in sub-volume "b", whose code stream is a hand-checked one.
#include "FileSystemFixture.h"

#include <cstring>
#include <string>

namespace ostrel_test {
namespace {

using ostrel::File;
using ostrel::VolumeXAF;

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kNone = 0xFFFFFFFFu;

// "ABABABA" as the LZW stream format writes it: "YS", format 2, a zero byte, then the 9-bit
// codes 0x041 0x042 0x100 0x102 packed from the top bit, padded with zero bits. 0x102 ("ABA") is
// the code the decoder has not made yet when it reads it.
const Bytes kLzwPlain = {'A', 'B', 'A', 'B', 'A', 'B', 'A'};
const Bytes kLzwStored = {0x59, 0x53, 0x02, 0x00, 0x20, 0x90, 0xA0, 0x10, 0x20};

// 2100 bytes: more than one sector, so the read spans two.
Bytes plainData()
{
    Bytes out(2100);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<uint8_t>(i * 7 + 3);
    return out;
}

// Writes numbers at given offsets in one byte order.
class Layout
{
public:
    Layout(size_t bytes, bool bigEndian) : _bytes(bytes, 0), _big(bigEndian) {}

    void put(size_t at, uint64_t value, int width)
    {
        for (int i = 0; i < width; ++i) {
            const int shift = 8 * (_big ? width - 1 - i : i);
            _bytes.at(at + static_cast<size_t>(i)) = static_cast<uint8_t>(value >> shift);
        }
    }
    void u16(size_t at, uint16_t value) { put(at, value, 2); }
    void u32(size_t at, uint32_t value) { put(at, value, 4); }
    void u64(size_t at, uint64_t value) { put(at, value, 8); }
    void text(size_t at, const char* text) { std::memcpy(&_bytes.at(at), text, std::strlen(text)); }
    void bytes(size_t at, const Bytes& data)
    {
        std::copy(data.begin(), data.end(), _bytes.begin() + long(at));
    }

    const Bytes& result() const { return _bytes; }

private:
    Bytes _bytes;
    bool _big;
};

struct RecordFields
{
    const char* name;
    uint32_t attribute; // kind in bits 0-7, compression kind in bits 8-15
    uint32_t parent;
    uint32_t next;
    uint32_t child;
    uint32_t size;
    uint32_t storedSize;
    uint64_t position; // first sector in bits 0-31, sub-volume number in bits 56-63
};

// Record 0 the directory "GOLD"; record 1 "plain.txt" at sector 1 of the archive file; record 2
// "packed.lzw" (compression kind 1) at sector 1 of sub-volume 1. Each record's bits 32-55 of the
// position and 24-31 of the attribute carry noise that no reader may take for data.
const RecordFields kRecords[] = {
    {"GOLD", 0x00000000u, kNone, kNone, 1, 0, 0, 0},
    {"plain.txt", 0x7F000001u, 0, 2, kNone, 2100, 2100, 0x00ABCDEF00000001ull},
    {"packed.lzw", 0x00000101u, 0, kNone, kNone, 7, 9, 0x01ABCDEF00000001ull},
};

// The archive file: header sector (header at 0, records from 256), then the plain entry's two
// sectors.
Bytes archiveFile(bool bigEndian)
{
    Layout out(3 * kSector, bigEndian);
    out.text(0, "xaf");
    out.text(3, bigEndian ? "1" : "0");
    out.u16(4, 1); // major
    out.u16(6, 2); // minor: version 1.2, the first accepted
    out.u32(8, 256);
    out.u32(12, 3); // records
    out.u32(16, 1); // directories
    out.u32(20, 2); // files
    out.u64(24, 0x1122334455667788ull);
    out.u64(32, 1); // header sectors
    out.u64(40, 0x0102030405060708ull);
    out.u32(176, 2); // volumes: the archive and "b"
    out.u32(180, 0xDEADBEEFu);
    for (size_t i = 0; i < std::size(kRecords); ++i) {
        const RecordFields& r = kRecords[i];
        const size_t at = 256 + 96 * i;
        out.text(at, r.name);
        out.u32(at + 64, r.attribute);
        out.u32(at + 68, r.parent);
        out.u32(at + 72, r.next);
        out.u32(at + 76, r.child);
        out.u32(at + 80, r.size);
        out.u32(at + 84, r.storedSize);
        out.u64(at + 88, r.position);
    }
    out.bytes(kSector, plainData());
    return out.result();
}

// Sub-volume 1: "xafs" and its number, little-endian in both byte orders, then the LZW entry at
// sector 1.
Bytes subVolumeFile()
{
    Layout out(2 * kSector, false);
    out.text(0, "xafs");
    out.u32(4, 1);
    out.bytes(kSector, kLzwStored);
    return out.result();
}

class GoldenArchiveTest : public FileSystemTest, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        FileSystemTest::SetUp();
        path = folder.write("GOLD.xaf", archiveFile(GetParam()));
        folder.write("GOLDb.xaf", subVolumeFile());
    }

    std::string path;
};

TEST_P(GoldenArchiveTest, HeaderRecordsAndSubVolumeReadAsLaidOut)
{
    VolumeXAF volume;
    ASSERT_TRUE(volume.open(path.c_str(), kSector));
    EXPECT_EQ(volume.isBigEndian(), GetParam());
    EXPECT_EQ(volume.getRecordCount(), 3u);
    EXPECT_EQ(volume.getDirectoryCount(), 1u);
    EXPECT_EQ(volume.getFileCount(), 2u);
    EXPECT_EQ(volume.getHeaderSectors(), 1u);
    EXPECT_EQ(volume.getVolumeCount(), 2u);
    ASSERT_NE(volume.getSubVolume(1), nullptr);
    EXPECT_EQ(std::string(volume.getSubVolume(1)->getPath()), folder.at("GOLDb.xaf"))
        << "sub-volume 1 is named with \"b\" before the extension";

    // The in-memory records: links from indices, record 0 under the root, names unswapped.
    VolumeXAF::XAF_RECORD* const root = volume.getRoot();
    VolumeXAF::XAF_RECORD* const dir = volume.getRecord(0);
    VolumeXAF::XAF_RECORD* const plain = volume.getRecord(1);
    VolumeXAF::XAF_RECORD* const packed = volume.getRecord(2);
    ASSERT_NE(root, nullptr);
    ASSERT_NE(packed, nullptr);
    EXPECT_EQ(root->parent, root);
    EXPECT_EQ(root->child, dir);
    EXPECT_EQ(root->next, nullptr);
    EXPECT_STREQ(dir->name, "GOLD");
    EXPECT_EQ(dir->parent, root);
    EXPECT_EQ(dir->child, plain);
    EXPECT_EQ(dir->next, nullptr);
    EXPECT_STREQ(plain->name, "plain.txt");
    EXPECT_EQ(plain->parent, dir);
    EXPECT_EQ(plain->next, packed);
    EXPECT_EQ(plain->child, nullptr);
    EXPECT_STREQ(packed->name, "packed.lzw");
    EXPECT_EQ(packed->parent, dir);
    EXPECT_EQ(packed->next, nullptr);
    EXPECT_EQ(VolumeXAF::kindOf(plain), 1u);
    EXPECT_EQ(VolumeXAF::compressionOf(packed), 1u);

    struct Row
    {
        const char* path;
        ostrel::Volume* volume;
        uint32_t compression;
        uint32_t size;
        uint32_t storedSize;
    };
    const Row rows[] = {
        {"GOLD/plain.txt", &volume, 0, 2100, 2100},
        {"/GOLD/packed.lzw", volume.getSubVolume(1), 1, 7, 9},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        File::ATTR_INFO info{};
        ASSERT_TRUE(volume.getFileAttribute(row.path, &info));
        EXPECT_EQ(info.volume, row.volume);
        EXPECT_EQ(info.compressionKind, row.compression);
        EXPECT_EQ(info.encryptionKind, 0u);
        EXPECT_EQ(info.startSector, 1u) << "the low 32 bits of the data position";
        EXPECT_EQ(info.size, row.size);
        EXPECT_EQ(info.storedSize, row.storedSize);
        EXPECT_EQ(info.realSize, row.size);
    }
    File::ATTR_INFO info{};
    EXPECT_FALSE(volume.getFileAttribute("GOLD", &info)) << "a directory opened as a file";

    ASSERT_TRUE(volume.createFileList());
    ASSERT_EQ(volume.getFileListCount(), 2u);
    EXPECT_STREQ(volume.getFileList()[0], "GOLD/plain.txt");
    EXPECT_STREQ(volume.getFileList()[1], "GOLD/packed.lzw");
    volume.destroyFileList();
    // (2100 + 1023) / 1024 + (7 + 1023) / 1024
    EXPECT_EQ(volume.calculateTotalFileSizeInKB(nullptr), 4u);

    char buffer[32];
    ASSERT_TRUE(volume.setCurrentDirectory("GOLD"));
    EXPECT_STREQ(volume.getCurrentDirectory(buffer, sizeof(buffer)), "/GOLD");
    EXPECT_EQ(volume.searchRecordByPath("packed.lzw"), packed);
}

TEST_P(GoldenArchiveTest, EntriesLoadThroughTheFileSystem)
{
    VolumeXAF* const volume = mount(path, "GOLD");
    ASSERT_TRUE(volume->isOpened());
    const Bytes plainBytes = plainData();

    struct Row
    {
        const char* path;
        const Bytes* expected;
        uint32_t bufferSize; // whole sectors for plain data, the decoded size for LZW data
    };
    const Row rows[] = {
        {"GOLD:GOLD/plain.txt", &plainBytes, 2 * kSector},
        {"GOLD:GOLD/packed.lzw", &kLzwPlain, 7},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        // Through the request queue and the decoders on the pool.
        File file;
        ASSERT_TRUE(file.open(row.path, true));
        EXPECT_EQ(file.getSize(), row.bufferSize);
        EXPECT_EQ(file.getRealSize(), static_cast<long>(row.expected->size()));
        Bytes buffer(row.bufferSize + 16, 0xCD);
        CallbackRecord record;
        ASSERT_TRUE(file.loadRequest(buffer.data(), &CallbackRecord::callback, &record, 50));
        ASSERT_TRUE(runUntilIdle());
        EXPECT_EQ(file.getState(), File::STATE_LOADED);
        EXPECT_EQ(record.calls, 1);
        EXPECT_EQ(record.realSize, static_cast<long>(row.expected->size()));
        EXPECT_TRUE(std::equal(row.expected->begin(), row.expected->end(), buffer.begin()));
        EXPECT_EQ(buffer[row.bufferSize], 0xCD) << "written past the buffer's size";
        file.close();

        // Synchronously, through an accessor whose range begins at the data.
        ASSERT_TRUE(file.open(row.path, false));
        EXPECT_EQ(file.getStartSector(), 0u);
        Bytes direct(row.bufferSize, 0);
        ASSERT_TRUE(file.load(direct.data()));
        EXPECT_TRUE(std::equal(row.expected->begin(), row.expected->end(), direct.begin()));
        file.close();
    }
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, GoldenArchiveTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& order) {
                             return std::string(order.param ? "BigEndian" : "LittleEndian");
                         });

} // namespace
} // namespace ostrel_test
