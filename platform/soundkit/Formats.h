#pragma once
// The kit's own stored formats, all little-endian: the sound clip, the archive of files in
// 2048-byte sectors, and the movie (pictures as Y, U and V planes packed with the LZW coder,
// then a sound clip). Readers check every count, size and offset against the bytes they are
// given and refuse what does not fit; writers serve the data generators and the tests.
#include <cstdint>
#include <string>
#include <vector>

namespace morvane {
class LzwDecoder;
}

namespace soundkit {

inline constexpr uint32_t kCLIP_MAGIC = 0x504C4351u;    // "QCLP" in file order
inline constexpr uint32_t kARCHIVE_MAGIC = 0x53464151u; // "QAFS"
inline constexpr uint32_t kMOVIE_MAGIC = 0x44465351u;   // "QSFD"

inline constexpr uint32_t kCLIP_HEADER = 16;
inline constexpr uint32_t kCLIP_MIN_RATE = 8000;
inline constexpr uint32_t kCLIP_MAX_RATE = 48000;
// About 6 minutes of stereo at the highest rate: more is taken for a damaged header.
inline constexpr uint32_t kCLIP_MAX_FRAMES = 48000u * 400u;

inline constexpr uint32_t kARCHIVE_SECTOR = 2048;
inline constexpr uint32_t kARCHIVE_MAX_FILES = 65536;

inline constexpr uint32_t kMOVIE_HEADER = 24;
inline constexpr uint32_t kMOVIE_MAX_WIDTH = 1360;
inline constexpr uint32_t kMOVIE_MAX_HEIGHT = 768;
inline constexpr uint32_t kMOVIE_MAX_PICTURES = 60u * 600u;

uint32_t loadLE32(const unsigned char* p);
uint16_t loadLE16(const unsigned char* p);
void storeLE32(std::string& out, uint32_t value);
void storeLE16(std::string& out, uint16_t value);

// A sound clip: "QCLP", u16 channels (1 or 2), u16 0, u32 rate (8000 to 48000 Hz), u32 frames,
// then frames x channels s16 samples, interleaved.
struct ClipView
{
    uint32_t channels = 0;
    uint32_t rate = 0;
    uint32_t frames = 0;
    const unsigned char* samples = nullptr; // frames x channels x 2 bytes
};
// False when the header is bad or the samples run past size.
bool parseClip(const void* bytes, uint64_t size, ClipView* out);
// Sample `channel` of frame `frame` (both in range).
inline int16_t clipSample(const ClipView& clip, uint32_t frame, uint32_t channel)
{
    const unsigned char* p = clip.samples + (uint64_t(frame) * clip.channels + channel) * 2u;
    return int16_t(uint16_t(p[0] | p[1] << 8));
}
std::string writeClip(uint32_t channels, uint32_t rate, const std::vector<int16_t>& samples);

// An archive: "QAFS", u32 file count, then per file u32 first sector and u32 sector count;
// the table fills whole sectors at the front, the files follow, each starting on a sector.
struct ArchiveEntry
{
    uint32_t firstSector = 0;
    uint32_t sectorCount = 0;
};
// Sectors the table of `files` entries fills.
uint32_t archiveTableSectors(uint32_t files);
// The file count from the first 8 bytes; false for a foreign magic or a count past the limit.
bool parseArchiveHead(const void* bytes, uint64_t size, uint32_t* files);
// The table from the table's sectors; every file must lie within totalSectors and behind the
// table. False with nothing kept otherwise.
bool parseArchiveTable(const void* bytes, uint64_t size, uint64_t totalSectors,
                       std::vector<ArchiveEntry>* out);
std::string writeArchive(const std::vector<std::string>& files);

// A movie: "QSFD", u32 width, u32 height (even, within 1360 x 768), u32 pictures per 1000 s,
// u32 picture count, u32 0; per picture u32 packed size and that many bytes: the Y plane
// (width x height), then U and V (width/2 x height/2), packed as one LZW code stream; then u32
// clip size and a sound clip (size 0: none).
struct MovieView
{
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t rateMilli = 0; // pictures per 1000 seconds
    std::vector<uint64_t> pictureOffsets;
    std::vector<uint32_t> pictureSizes;
    bool hasSound = false;
    ClipView sound;
};
bool parseMovie(const void* bytes, uint64_t size, MovieView* out);
// Unpacks one picture into planes of width*height*3/2 bytes; false for a stream that does not
// decode to exactly that many bytes.
bool unpackPicture(const unsigned char* packed, uint32_t size, unsigned char* planes,
                   uint64_t planeBytes);
// The same on a decoder of the caller's, kept from picture to picture (its tables are made once).
bool unpackPicture(morvane::LzwDecoder& decoder, const unsigned char* packed, uint32_t size,
                   unsigned char* planes, uint64_t planeBytes);
std::string packPicture(const unsigned char* planes, uint64_t planeBytes);
std::string writeMovie(uint32_t width, uint32_t height, uint32_t rateMilli,
                       const std::vector<std::string>& packedPictures, const std::string& clip);

} // namespace soundkit
