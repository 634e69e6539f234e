/*
 * Builds archive images in memory and writes them to disk. build turns the entries' paths into a
 * tree, numbers its nodes, lays out the data sector by sector, then fills in the links and finally
 * the header, whose sizes depend on everything before it. Volume 0 is the archive itself and the
 * higher volumes are separate byte buffers, which writeFiles stores under names derived from the
 * archive's. standardSpec describes the sample content, and malformedVariants damages copies of
 * its image, relying on the field offsets that build uses.
 */
#include "tools/xafgen/XafWriter.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>

#include "core/morvane/MemoryStream.h"
#include "core/morvane/StreamAdapterLZW.h"

namespace xafgen {

namespace {

// One path component in the tree. entry stays null for a directory and otherwise points into the
// caller's Spec, which must outlive the tree. Children are held by pointer so that a Node* stays
// valid when the list grows or gets a new first element.
struct Node
{
    std::string name;
    std::string path;
    bool directory = true;
    const Entry* entry = nullptr;
    std::vector<std::unique_ptr<Node>> children;
    uint32_t index = 0;
};

Node* childNamed(Node& parent, const std::string& name)
{
    for (auto& child : parent.children) {
        if (child->name == name)
            return child.get();
    }
    return nullptr;
}

// Walks the path one component at a time, creating the directories it lacks. A failure can leave
// part of the path in the tree, so the caller must drop the tree then.
bool insert(Node& root, const Entry& entry, std::string* error)
{
    Node* at = &root;
    size_t start = 0;
    std::string path;
    for (;;) {
        const size_t slash = entry.path.find('/', start);
        std::string const name = entry.path.substr(
            start, slash == std::string::npos ? std::string::npos : slash - start);
        // An empty component comes from an empty path, a leading or trailing slash, or a double
        // one. The length must stay below kNameBytes so that a zero byte remains after the name in
        // its record.
        if (name.empty() || name.size() >= kNameBytes) {
            if (error != nullptr)
                *error = "bad name in " + entry.path;
            return false;
        }
        path += (path.empty() ? "" : "/") + name;
        const bool last = slash == std::string::npos;
        Node* next = childNamed(*at, name);
        if (next == nullptr) {
            auto made = std::make_unique<Node>();
            made->name = name;
            made->path = path;
            made->directory = !last;
            next = made.get();
            // The entry that stands for its directory is that directory's first child.
            if (last && entry.standsForParent)
                at->children.insert(at->children.begin(), std::move(made));
            else
                at->children.push_back(std::move(made));
        } else if (last || !next->directory) {
            // Reached when the full path exists already, as a file or as a directory, or when a
            // file stands where the path needs a directory.
            if (error != nullptr)
                *error = "duplicate or clashing path " + entry.path;
            return false;
        }
        if (last) {
            next->entry = &entry;
            return true;
        }
        at = next;
        start = slash + 1;
    }
}

// Depth first, each parent before its children, so index and position in order agree. In the
// standard archive DEMO is 0, DEMO/intro 1, its files 2 to 4, DEMO/stage 5 and COURSE 8.
void number(Node& node, std::vector<Node*>& order)
{
    for (auto& child : node.children) {
        child->index = static_cast<uint32_t>(order.size());
        order.push_back(child.get());
        number(*child, order);
    }
}

uint32_t sectorsOf(size_t bytes)
{
    // Rounds up; zero bytes take zero sectors, and one byte takes a whole one.
    return static_cast<uint32_t>((bytes + kSectorBytes - 1) / kSectorBytes);
}

void padToSectors(std::vector<uint8_t>& bytes)
{
    bytes.resize(static_cast<size_t>(sectorsOf(bytes.size())) * kSectorBytes, 0);
}

} // namespace

const RecordInfo* Image::find(const std::string& path) const
{
    for (const RecordInfo& record : records) {
        if (record.path == path)
            return &record;
    }
    return nullptr;
}

// Overwrites bytes that must exist already: at() throws past the end instead of growing the
// buffer. For 0x0102, Big stores 01 02 and Little 02 01.
void put16(std::vector<uint8_t>& bytes, size_t offset, uint16_t value, ByteOrder order)
{
    for (size_t i = 0; i < 2; ++i)
        bytes.at(offset + i) =
            static_cast<uint8_t>(value >> (order == ByteOrder::Big ? (1 - i) * 8 : i * 8));
}

void put32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value, ByteOrder order)
{
    for (size_t i = 0; i < 4; ++i)
        bytes.at(offset + i) =
            static_cast<uint8_t>(value >> (order == ByteOrder::Big ? (3 - i) * 8 : i * 8));
}

void put64(std::vector<uint8_t>& bytes, size_t offset, uint64_t value, ByteOrder order)
{
    for (size_t i = 0; i < 8; ++i)
        bytes.at(offset + i) =
            static_cast<uint8_t>(value >> (order == ByteOrder::Big ? (7 - i) * 8 : i * 8));
}

std::vector<uint8_t> compressLzw(const uint8_t* data, size_t bytes)
{
    morvane::MemoryStream memory;
    memory.initializeWriteBuffer(static_cast<unsigned>(bytes / 2 + 64));
    {
        // The adapter lives in its own scope, so it is flushed and destroyed before the buffer
        // behind it is read.
        morvane::StreamAdapterLZW adapter;
        adapter.attach(&memory, false);
        adapter.initializeWrite();
        size_t done = 0;
        while (done < bytes) {
            // Pieces of at most 1 MiB keep the length within the unsigned that write takes,
            // whatever the size_t total.
            const unsigned piece = static_cast<unsigned>(std::min<size_t>(bytes - done, 1u << 20));
            adapter.write(data + done, piece);
            done += piece;
        }
        adapter.flush();
    }
    const auto& written = memory.getWriteBuffer();
    std::vector<uint8_t> out(written.getSize());
    if (!out.empty())
        std::memcpy(out.data(), written.getPtr(0), out.size());
    return out;
}

// The letter goes before the extension: volume 1 of "standard_le.xaf" is "standard_leb.xaf". A dot
// ahead of the last slash belongs to a folder, so "out.d/arc" becomes "out.d/arcb".
std::string subVolumePath(const std::string& archivePath, uint32_t volume)
{
    const size_t slash = archivePath.find_last_of('/');
    const size_t dot = archivePath.find_last_of('.');
    const size_t at = (dot != std::string::npos && (slash == std::string::npos || dot > slash))
                          ? dot
                          : archivePath.size();
    std::string path = archivePath;
    path.insert(at, 1, static_cast<char>('a' + volume));
    return path;
}

// The same size and seed give the same bytes on each run, and a shorter request gives a prefix of
// a longer one.
std::vector<uint8_t> patternBytes(size_t bytes, uint32_t seed)
{
    std::vector<uint8_t> out(bytes);
    uint32_t state = seed * 2654435761u + 1;
    for (size_t i = 0; i < bytes; ++i) {
        // Runs of repeated words make the data compressible, the counter keeps it distinct.
        if (i % 64 == 0) {
            // The word changes every 64 bytes, the first time before byte 0 is produced. In
            // between its four bytes repeat, with i / 256 added: 0 for the first 256 bytes, 1 for
            // the next.
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
        }
        out[i] = static_cast<uint8_t>((state >> ((i % 4) * 8)) + (i / 256));
    }
    return out;
}

// Entries are checked and placed in the tree before the image is reset, so a rejected spec leaves
// the caller's image as it was. error may be null.
bool build(const Spec& spec, Image* image, std::string* error)
{
    if (image == nullptr)
        return false;
    Node root;
    for (const Entry& entry : spec.entries) {
        // A volume count of 0 is treated as 1, which leaves volume 0, the archive itself, as the
        // one valid choice.
        if (entry.volume >= std::max<uint32_t>(spec.volumeCount, 1)) {
            if (error != nullptr)
                *error = "sub-volume beyond the volume count: " + entry.path;
            return false;
        }
        if (!insert(root, entry, error))
            return false;
    }
    std::vector<Node*> order;
    number(root, order);
    const uint32_t count = static_cast<uint32_t>(order.size());

    *image = Image();
    image->order = spec.order;
    const uint32_t volumes = std::max<uint32_t>(spec.volumeCount, 1);
    // Volume v is at subVolumes[v - 1], since volume 0 has no buffer here.
    image->subVolumes.resize(volumes - 1);
    for (uint32_t v = 1; v < volumes; ++v) {
        std::vector<uint8_t>& sub = image->subVolumes[v - 1];
        // The first sector holds the tag and the volume number, little-endian in both kinds of
        // archive. Data in a sub-volume therefore starts at sector 1.
        sub.assign(kSectorBytes, 0);
        std::memcpy(sub.data(), "xafs", 4);
        put32(sub, 4, v, ByteOrder::Little);
    }
    // The table's size has to be settled before any data is appended, because the data follows it
    // and is addressed by sector from the start of the file.
    image->headerSectors =
        std::max<uint32_t>(sectorsOf(kHeaderBytes + static_cast<size_t>(count) * kRecordBytes), 1);
    std::vector<uint8_t>& archive = image->archive;
    // The zero fill terminates the names and serves as the value of every field not written below.
    archive.assign(static_cast<size_t>(image->headerSectors) * kSectorBytes, 0);

    const ByteOrder bo = spec.order;
    for (Node* node : order) {
        RecordInfo info;
        info.path = node->path;
        info.index = node->index;
        info.directory = node->entry == nullptr;
        // Kept as an offset and not a pointer: appending data below may move the archive's
        // storage.
        const size_t at = recordOffset(node->index);
        std::memcpy(archive.data() + at, node->name.data(), node->name.size());

        uint32_t kind = 0;
        uint32_t size = 0;
        uint32_t stored = 0;
        uint64_t position = 0;
        uint32_t attribute = 0;
        if (node->entry != nullptr) {
            const Entry& entry = *node->entry;
            kind = entry.standsForParent ? 2 : 1;
            std::vector<uint8_t> bytes = entry.compression == 1
                                             ? compressLzw(entry.data.data(), entry.data.size())
                                             : entry.data;
            size = static_cast<uint32_t>(entry.data.size());
            stored = static_cast<uint32_t>(bytes.size());
            std::vector<uint8_t>& holder =
                entry.volume == 0 ? archive : image->subVolumes[entry.volume - 1];
            // Holds because each buffer is a whole number of sectors at this point: it starts so
            // and is padded after each entry. An empty entry gets the sector where the next data
            // would go and takes up none.
            const uint32_t first = static_cast<uint32_t>(holder.size() / kSectorBytes);
            holder.insert(holder.end(), bytes.begin(), bytes.end());
            padToSectors(holder);
            // The top byte is the volume, the low 32 bits the sector. COURSE/c01/track.bin, first
            // in volume 1, gets 0x0100000000000001.
            position = first | (static_cast<uint64_t>(entry.volume) << 56);
            attribute = kind | (entry.compression << 8) | (entry.encryption << 16);
            info.firstSector = first;
            info.volume = entry.volume;
            ++image->fileCount;
        } else {
            ++image->directoryCount;
        }
        put32(archive, at + 64, attribute, bo);
        // Records are appended in index order, so records[i] describes record i.
        image->records.push_back(info);
        // The size before compression, then the size as stored; the padding to a full sector
        // counts in neither.
        put32(archive, at + 80, size, bo);
        put32(archive, at + 84, stored, bo);
        put64(archive, at + 88, position, bo);
    }

    // Links: parents, next siblings and first children by index.
    auto link = [&](Node& parent, uint32_t parentIndex) {
        // Siblings form a chain that ends in kNoRecord. DEMO/intro (1) gets parent 0, next 5 for
        // DEMO/stage and first child 2 for scene.dph.
        for (size_t i = 0; i < parent.children.size(); ++i) {
            Node& child = *parent.children[i];
            size_t const at = recordOffset(child.index);
            put32(archive, at + 68, parentIndex, bo);
            put32(archive, at + 72,
                  i + 1 < parent.children.size() ? parent.children[i + 1]->index : kNoRecord, bo);
            put32(archive, at + 76, child.children.empty() ? kNoRecord : child.children[0]->index,
                  bo);
        }
    };
    // The root has no record of its own, so top-level records get kNoRecord as parent.
    link(root, kNoRecord);
    for (Node* node : order)
        link(*node, node->index);

    std::memcpy(archive.data(), "xaf", 3);
    // The digit is a single byte, so it can be read before the byte order of the other fields is
    // known.
    archive[3] = bo == ByteOrder::Big ? '1' : '0';
    put16(archive, 4, spec.major, bo);
    put16(archive, 6, spec.minor, bo);
    put32(archive, 8, kHeaderBytes, bo);
    put32(archive, 12, count, bo);
    put32(archive, 16, image->directoryCount, bo);
    put32(archive, 20, image->fileCount, bo);
    // Sectors and bytes of the archive alone; sub-volumes are not included. The data must be
    // complete by now.
    put64(archive, 24, archive.size() / kSectorBytes, bo);
    put64(archive, 32, image->headerSectors, bo);
    put64(archive, 40, archive.size(), bo);
    put32(archive, 176, volumes, bo);
    // The volume count again, in the opposite byte order to the rest of the header.
    put32(archive, 180, volumes, bo == ByteOrder::Big ? ByteOrder::Little : ByteOrder::Big);
    return true;
}

bool writeFiles(const Image& image, const std::string& archivePath)
{
    auto write = [](const std::string& path, const std::vector<uint8_t>& bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<char const*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        return static_cast<bool>(out);
    };
    // Stops at the first file that fails; those written before it stay on disk.
    if (!write(archivePath, image.archive))
        return false;
    for (size_t v = 1; v <= image.subVolumes.size(); ++v) {
        if (!write(subVolumePath(archivePath, static_cast<uint32_t>(v)), image.subVolumes[v - 1]))
            return false;
    }
    return true;
}

// Gives 14 records: nine files and the five directories their paths imply. malformedVariants looks
// up several of these paths, so a renamed or dropped one must be changed there too.
Spec standardSpec(ByteOrder order, uint32_t sizeDivisor)
{
    const uint32_t divisor = std::max<uint32_t>(sizeDivisor, 1);
    Spec spec;
    spec.order = order;
    spec.volumeCount = 3;
    auto add = [&](const char* path, size_t bytes, uint32_t seed, uint32_t compression,
                   uint32_t volume, bool standsForParent) {
        Entry entry;
        entry.path = path;
        // Integer division: with divisor 16, 3000 bytes become 187 and 100 become 6.
        entry.data = patternBytes(bytes / divisor, seed);
        entry.compression = compression;
        entry.volume = volume;
        entry.standsForParent = standsForParent;
        spec.entries.push_back(entry);
    };
    add("DEMO/intro/scene.dph", 3000, 1, 0, 0, false);
    add("DEMO/intro/voice.lzw", 10000, 2, 1, 0, false);
    add("DEMO/intro/clip.adx", 5000, 3, 0, 0, false);
    add("DEMO/stage/self.bin", 700, 4, 0, 0, true);
    add("DEMO/stage/extra.dat", 100, 5, 0, 0, false);
    add("COURSE/c01/track.bin", 20000, 6, 1, 1, false);
    add("COURSE/c01/path.dat", 4096, 7, 0, 2, false);
    add("readme.txt", 1000, 8, 0, 0, false);
    add("empty.bin", 0, 9, 0, 0, false);
    return spec;
}

std::vector<Variant> malformedVariants(ByteOrder order, uint32_t sizeDivisor)
{
    Image good;
    build(standardSpec(order, sizeDivisor), &good, nullptr);
    const uint32_t count = static_cast<uint32_t>(good.records.size());
    // find returns null for an unknown path and the result is used unchecked, so these paths must
    // match standardSpec's.
    const uint32_t scene = good.find("DEMO/intro/scene.dph")->index;
    const uint32_t intro = good.find("DEMO/intro")->index;
    const uint32_t demo = good.find("DEMO")->index;
    const uint32_t stage = good.find("DEMO/stage")->index;
    const uint32_t course = good.find("COURSE")->index;
    const uint32_t track = good.find("COURSE/c01/track.bin")->index;
    const uint32_t last = good.find("empty.bin")->index;
    const uint32_t archiveSectors = static_cast<uint32_t>(good.archive.size() / kSectorBytes);

    std::vector<Variant> variants;
    auto variant = [&](const char* name, auto&& change) {
        // Each variant starts from a fresh copy, so damage does not add up. Only the archive's
        // bytes change; records, counts and sub-volumes still describe the good image.
        Variant made{name, good};
        change(made.image.archive);
        variants.push_back(std::move(made));
    };
    auto field32 = [&](const char* name, size_t offset, uint32_t value) {
        variant(name, [&](std::vector<uint8_t>& a) { put32(a, offset, value, order); });
    };
    auto field64 = [&](const char* name, size_t offset, uint64_t value) {
        variant(name, [&](std::vector<uint8_t>& a) { put64(a, offset, value, order); });
    };

    variant("bad_magic", [](std::vector<uint8_t>& a) { a[0] = 'y'; });
    variant("byte_order_digit_2", [](std::vector<uint8_t>& a) { a[3] = '2'; });
    variant("version_1_1", [&](std::vector<uint8_t>& a) {
        put16(a, 4, 1, order);
        put16(a, 6, 1, order);
    });
    variant("version_0_9", [&](std::vector<uint8_t>& a) {
        put16(a, 4, 0, order);
        put16(a, 6, 9, order);
    });
    field32("table_start_255", 8, 255);
    field32("zero_record_count", 12, 0);
    field32("zero_directory_count", 16, 0);
    field32("zero_file_count", 20, 0);
    // 15 records against 5 directories and 9 files, so the sum no longer agrees.
    field32("record_count_mismatch", 12, count + 1);
    variant("counts_wrap_around", [&](std::vector<uint8_t>& a) {
        // Both additions of 2^31 cancel in a 32-bit sum, which still gives 14; a 64-bit sum shows
        // the difference.
        put32(a, 16, good.directoryCount + 0x80000000u, order);
        put32(a, 20, good.fileCount + 0x80000000u, order);
    });
    field64("zero_u64_at_24", 24, 0);
    field64("zero_header_sectors", 32, 0);
    field64("zero_u64_at_40", 40, 0);
    // The low 32 bits are zero, so a reader that narrows the value sees no header sectors at all.
    field64("header_sectors_high_half_only", 32, uint64_t(1) << 32);
    field64("header_sectors_beyond_file", 32, 0x7FFFFFFF);
    variant("table_beyond_header_sectors", [&](std::vector<uint8_t>& a) {
        // The three counts agree with each other, 1 + 999 = 1000, which leaves the table's extent
        // as the contradiction.
        put32(a, 12, 1000, order);
        put32(a, 16, 1, order);
        put32(a, 20, 999, order);
    });
    field32("volume_count_27", 176, 27);
    variant("name_not_terminated", [&](std::vector<uint8_t>& a) {
        // Fills the whole name field, the byte that held the terminating zero included.
        std::memset(a.data() + recordOffset(scene), 'x', kNameBytes);
    });
    // The count itself is the lowest invalid index: 14 where 0 to 13 exist.
    field32("parent_index_out_of_range", recordOffset(scene) + 68, count);
    field32("next_index_out_of_range", recordOffset(scene) + 72, count);
    field32("child_index_out_of_range", recordOffset(intro) + 76, count);
    // empty.bin ends the top-level chain; pointing it at DEMO, the chain's start, makes the walk
    // endless.
    field32("sibling_cycle", recordOffset(last) + 72, demo);
    // The first child of DEMO/intro becomes its own parent, so the descent never ends.
    field32("child_cycle", recordOffset(intro) + 76, demo);
    field32("self_child", recordOffset(stage) + 76, stage);
    // DEMO/intro is now reached from both DEMO and COURSE, without forming a loop.
    field32("record_reached_twice", recordOffset(course) + 76, intro);
    // Volume 3, sector 1, while the volumes run from 0 to 2.
    field64("sub_volume_out_of_range", recordOffset(track) + 88, uint64_t(3) << 56 | 1);
    // The sector count is one past the last valid sector.
    field64("data_beyond_archive", recordOffset(scene) + 88, archiveSectors);
    // The sector number fits in 32 bits, but the byte offset it stands for does not.
    field64("first_sector_overflow", recordOffset(scene) + 88, 0xFFFFFFF0u);
    // scene.dph is stored uncompressed, so its two sizes should match. The division repeats
    // standardSpec's, which keeps the excess at two sectors for any divisor.
    field32("plain_size_beyond_stored", recordOffset(scene) + 80,
            3000 / std::max<uint32_t>(sizeDivisor, 1) + 2 * kSectorBytes);
    variant("truncated_header", [](std::vector<uint8_t>& a) { a.resize(200); });
    variant("truncated_records",
            [](std::vector<uint8_t>& a) { a.resize(kHeaderBytes + 3 * kRecordBytes); });
    return variants;
}

} // namespace xafgen
