#pragma once
// Writer of small ".xaf" archives for tests, fuzz seeds and benchmarks: a header, the record
// tree and the entries' data in 2048-byte sectors, in either byte order, with sub-volume files
// ("b", "c", ...) and plain or LZW entries; and malformed variants of a standard archive, each
// of which a reader must refuse.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace xafgen {

constexpr uint32_t kSectorBytes = 2048;
constexpr uint32_t kHeaderBytes = 256;
constexpr uint32_t kRecordBytes = 96;
constexpr uint32_t kNameBytes = 64;
constexpr uint32_t kNoRecord = 0xFFFFFFFFu;

enum class ByteOrder { Little, Big };

struct Entry
{
    std::string path;             // "dir/sub/name.ext"; directories are made as needed
    std::vector<uint8_t> data;    // what the entry holds once decoded
    uint32_t compression = 0;     // 0 stored plain, 1 stored as an LZW stream
    uint32_t encryption = 0;      // carried in the attribute word only
    uint32_t volume = 0;          // 0 the archive itself, v >= 1 sub-volume v
    bool standsForParent = false; // kind 2: placed first in its directory, opened by its name
};

struct Spec
{
    ByteOrder order = ByteOrder::Little;
    uint16_t major = 1;
    uint16_t minor = 2;
    uint32_t volumeCount = 1; // the archive and its sub-volume files
    std::vector<Entry> entries;
};

// Where a record ended up.
struct RecordInfo
{
    std::string path;
    uint32_t index = 0;
    bool directory = false;
    uint32_t firstSector = 0;
    uint32_t volume = 0;
};

struct Image
{
    ByteOrder order = ByteOrder::Little;
    std::vector<uint8_t> archive;
    std::vector<std::vector<uint8_t>> subVolumes; // sub-volume v at index v - 1
    std::vector<RecordInfo> records;              // in record order
    uint32_t directoryCount = 0;
    uint32_t fileCount = 0;
    uint32_t headerSectors = 0;

    // The record of a path, or null.
    const RecordInfo* find(const std::string& path) const;
};

// Builds the archive; false (with a reason) for names that do not fit or sub-volume numbers
// beyond the volume count.
bool build(const Spec& spec, Image* image, std::string* error = nullptr);

// "YS" 2 0 and the LZW code stream of the bytes.
std::vector<uint8_t> compressLzw(const uint8_t* data, size_t bytes);

// The sub-volume file name: the letter ('a' + v) before the extension of the file name.
std::string subVolumePath(const std::string& archivePath, uint32_t volume);

// Writes the archive and its sub-volume files; false when a file cannot be written.
bool writeFiles(const Image& image, const std::string& archivePath);

// Deterministic bytes, different for every seed and position.
std::vector<uint8_t> patternBytes(size_t bytes, uint32_t seed);

// A small archive with every feature: directories, plain and LZW entries, an entry standing for
// its directory, entries in sub-volumes "b" and "c", an empty entry. The entries' sizes are
// divided by `sizeDivisor` (small seeds for fuzzing).
Spec standardSpec(ByteOrder order, uint32_t sizeDivisor = 1);

// Field writers in an image's byte order.
void put16(std::vector<uint8_t>& bytes, size_t offset, uint16_t value, ByteOrder order);
void put32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value, ByteOrder order);
void put64(std::vector<uint8_t>& bytes, size_t offset, uint64_t value, ByteOrder order);
inline size_t recordOffset(uint32_t index)
{
    return kHeaderBytes + static_cast<size_t>(index) * kRecordBytes;
}

struct Variant
{
    std::string name;
    Image image;
};

// Variants of the standard archive that a reader must refuse when it opens the archive image
// (sub-volume files are not needed to refuse any of them).
std::vector<Variant> malformedVariants(ByteOrder order, uint32_t sizeDivisor = 1);

} // namespace xafgen
