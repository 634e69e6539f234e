/*
 * Parses and builds the kit's clips, archives and movies in memory. The parsers copy no sound or
 * picture data: a ClipView points into the bytes it was parsed from and a MovieView adds offsets
 * counted from their start, so those bytes must outlive the view. Each parser fills its result
 * only after the last check, so a refusal leaves the caller's output as it was. The writers check
 * none of the limits the parsers enforce; callers must pass values within them. Pictures pass
 * through packPicture before writeMovie, and through parseMovie before unpackPicture.
 */
#include "platform/soundkit/Formats.h"

#include "core/morvane/LzwDecoder.h"
#include "core/morvane/LzwEncoder.h"

#include <algorithm>
#include <cstring>

namespace soundkit {

uint32_t loadLE32(const unsigned char* p)
{
    // Each byte is widened before its shift, since a top byte of 0x80 or more would not fit a
    // signed int. Going byte by byte also lets p have any alignment: 51 43 4C 50 gives 0x504C4351.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t loadLE16(const unsigned char* p)
{
    return uint16_t(p[0] | p[1] << 8);
}

void storeLE32(std::string& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(char((value >> (8 * i)) & 0xFF));
}

void storeLE16(std::string& out, uint16_t value)
{
    out.push_back(char(value & 0xFF));
    out.push_back(char(value >> 8));
}

bool parseClip(const void* bytes, uint64_t size, ClipView* out)
{
    const auto* p = static_cast<const unsigned char*>(bytes);
    // The size is tested before the first load, so a short buffer is never read past its end.
    if (p == nullptr || size < kCLIP_HEADER || loadLE32(p) != kCLIP_MAGIC)
        return false;
    const uint32_t channels = loadLE16(p + 4);
    const uint32_t rate = loadLE32(p + 8);
    const uint32_t frames = loadLE32(p + 12);
    if (channels < 1 || channels > 2 || rate < kCLIP_MIN_RATE || rate > kCLIP_MAX_RATE
        || frames > kCLIP_MAX_FRAMES)
        return false;
    // The subtraction cannot wrap, as size is at least the header here. 100 stereo frames need 400
    // bytes, so 416 in all; bytes beyond that are accepted.
    if (uint64_t(frames) * channels * 2u > size - kCLIP_HEADER)
        return false;
    *out = ClipView{channels, rate, frames, p + kCLIP_HEADER};
    return true;
}

std::string writeClip(uint32_t channels, uint32_t rate, const std::vector<int16_t>& samples)
{
    std::string out;
    storeLE32(out, kCLIP_MAGIC);
    storeLE16(out, uint16_t(channels));
    // The zero keeps the rate at offset 8, where parseClip loads it.
    storeLE16(out, 0);
    storeLE32(out, rate);
    storeLE32(out, channels != 0 ? uint32_t(samples.size() / channels) : 0u);
    for (int16_t s : samples)
        storeLE16(out, uint16_t(s));
    return out;
}

// The 8-byte head counts too: 255 files take exactly 2048 bytes and one sector, 256 take 2056 and
// two. An archive of no files still has one.
uint32_t archiveTableSectors(uint32_t files)
{
    const uint64_t bytes = 8u + 8u * uint64_t(files);
    return uint32_t((bytes + kARCHIVE_SECTOR - 1) / kARCHIVE_SECTOR);
}

// Needs only the first 8 bytes, so a caller can learn the count, size the table with
// archiveTableSectors and then fetch the rest for parseArchiveTable.
bool parseArchiveHead(const void* bytes, uint64_t size, uint32_t* files)
{
    const auto* p = static_cast<const unsigned char*>(bytes);
    if (p == nullptr || size < 8 || loadLE32(p) != kARCHIVE_MAGIC)
        return false;
    const uint32_t count = loadLE32(p + 4);
    if (count > kARCHIVE_MAX_FILES)
        return false;
    *files = count;
    return true;
}

bool parseArchiveTable(const void* bytes, uint64_t size, uint64_t totalSectors,
                       std::vector<ArchiveEntry>* out)
{
    uint32_t files = 0;
    if (!parseArchiveHead(bytes, size, &files) || size < 8u + 8u * uint64_t(files))
        return false;
    const auto* p = static_cast<const unsigned char*>(bytes);
    const uint32_t table = archiveTableSectors(files);
    std::vector<ArchiveEntry> entries(files);
    for (uint32_t i = 0; i < files; ++i) {
        const ArchiveEntry e{loadLE32(p + 8 + 8 * i), loadLE32(p + 12 + 8 * i)};
        // Summed in 64 bits, so a huge first sector plus count cannot wrap back into range. An
        // empty file may sit right at totalSectors.
        if (e.firstSector < table || uint64_t(e.firstSector) + e.sectorCount > totalSectors)
            return false;
        entries[i] = e;
    }
    *out = std::move(entries);
    return true;
}

std::string writeArchive(const std::vector<std::string>& files)
{
    const uint32_t count = uint32_t(files.size());
    std::string head;
    storeLE32(head, kARCHIVE_MAGIC);
    storeLE32(head, count);
    uint32_t sector = archiveTableSectors(count);
    std::string body;
    for (const std::string& f : files) {
        // Rounded up: 5000 bytes take 3 sectors and 1144 bytes of padding. An empty file takes
        // none and shares its first sector with the file after it.
        const uint32_t sectors = uint32_t((f.size() + kARCHIVE_SECTOR - 1) / kARCHIVE_SECTOR);
        storeLE32(head, sector);
        storeLE32(head, sectors);
        body += f;
        body.resize(body.size() + (uint64_t(sectors) * kARCHIVE_SECTOR - f.size()), '\0');
        sector += sectors;
    }
    // Pads the table to the same sector count the first file's position was taken from; the two
    // must agree or every entry points wrong.
    head.resize(uint64_t(archiveTableSectors(count)) * kARCHIVE_SECTOR, '\0');
    return head + body;
}

bool parseMovie(const void* bytes, uint64_t size, MovieView* out)
{
    const auto* p = static_cast<const unsigned char*>(bytes);
    if (p == nullptr || size < kMOVIE_HEADER || loadLE32(p) != kMOVIE_MAGIC)
        return false;
    MovieView m;
    m.width = loadLE32(p + 4);
    m.height = loadLE32(p + 8);
    m.rateMilli = loadLE32(p + 12);
    const uint32_t count = loadLE32(p + 16);
    // Even sides are required because the U and V planes are half as wide and half as high. The
    // picture count is bounded before it sizes the reserves below.
    if (m.width == 0 || m.height == 0 || m.width % 2 != 0 || m.height % 2 != 0
        || m.width > kMOVIE_MAX_WIDTH || m.height > kMOVIE_MAX_HEIGHT || m.rateMilli == 0
        || m.rateMilli > 120000u || count > kMOVIE_MAX_PICTURES)
        return false;
    uint64_t at = kMOVIE_HEADER;
    m.pictureOffsets.reserve(count);
    m.pictureSizes.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        // Here at never exceeds size, so size - at cannot wrap; each length is compared with what
        // is left before at moves over it.
        if (size - at < 4)
            return false;
        const uint32_t packed = loadLE32(p + at);
        at += 4;
        if (packed > size - at)
            return false;
        m.pictureOffsets.push_back(at);
        m.pictureSizes.push_back(packed);
        at += packed;
    }
    // The clip size must be present even in a movie without sound, where it is 0.
    if (size - at < 4)
        return false;
    const uint32_t clip = loadLE32(p + at);
    at += 4;
    if (clip > size - at)
        return false;
    if (clip != 0) {
        if (!parseClip(p + at, clip, &m.sound))
            return false;
        m.hasSound = true;
    }
    *out = std::move(m);
    return true;
}

bool unpackPicture(const unsigned char* packed, uint32_t size, unsigned char* planes,
                   uint64_t planeBytes)
{
    morvane::LzwDecoder decoder;
    return unpackPicture(decoder, packed, size, planes, planeBytes);
}

// On false, planes may already hold part of a picture.
bool unpackPicture(morvane::LzwDecoder& decoder, const unsigned char* packed, uint32_t size,
                   unsigned char* planes, uint64_t planeBytes)
{
    if (!decoder.allocate())
        return false;
    decoder.reset();
    uint64_t done = 0;
    uint32_t taken = 0;
    while (done < planeBytes) {
        unsigned consumed = 0;
        const unsigned step = unsigned(std::min<uint64_t>(planeBytes - done, 1u << 20));
        // The last argument is the number of bytes already written before planes + done, capped at
        // 1 MiB like the step.
        const unsigned got = decoder.decode(packed + taken, size - taken, &consumed,
                                            planes + done, step, unsigned(std::min<uint64_t>(done, 1u << 20)));
        taken += consumed;
        done += got;
        // A stream that ends early yields nothing more; without this test the loop would never
        // finish.
        if (decoder.isFailed() || (got == 0 && !decoder.hasDecodableData()))
            break;
    }
    if (done != planeBytes || decoder.isFailed())
        return false;
    // Nothing may be left over: a longer stream is not this picture.
    unsigned char extra = 0;
    unsigned consumed = 0;
    if (decoder.decode(packed + taken, size - taken, &consumed, &extra, 1) != 0)
        return false;
    // The right byte count is not enough: the decoder must also report the end of its input.
    return decoder.endOfInput();
}

// Returns an empty string when the encoder cannot allocate.
std::string packPicture(const unsigned char* planes, uint64_t planeBytes)
{
    morvane::LzwEncoder encoder;
    if (!encoder.allocate())
        return std::string();
    encoder.reset();
    std::string out;
    std::vector<uint8_t> buffer(1u << 16);
    uint64_t done = 0;
    while (done < planeBytes) {
        unsigned consumed = 0;
        const unsigned step = unsigned(std::min<uint64_t>(planeBytes - done, 1u << 20));
        const unsigned wrote = encoder.encode(planes + done, step, &consumed, buffer.data(),
                                              unsigned(buffer.size()));
        out.append(reinterpret_cast<const char*>(buffer.data()), wrote);
        // Advances by what the encoder took, which may be less than the step when the buffer fills
        // first.
        done += consumed;
    }
    // The call passes no buffer size, so the buffer must stay large enough for all that finish
    // writes.
    const unsigned last = encoder.finish(buffer.data());
    out.append(reinterpret_cast<const char*>(buffer.data()), last);
    return out;
}

std::string writeMovie(uint32_t width, uint32_t height, uint32_t rateMilli,
                       const std::vector<std::string>& packedPictures, const std::string& clip)
{
    std::string out;
    storeLE32(out, kMOVIE_MAGIC);
    storeLE32(out, width);
    storeLE32(out, height);
    storeLE32(out, rateMilli);
    storeLE32(out, uint32_t(packedPictures.size()));
    // Completes the 24-byte header, so that the first picture's size lands where parseMovie
    // starts.
    storeLE32(out, 0);
    for (const std::string& p : packedPictures) {
        storeLE32(out, uint32_t(p.size()));
        out += p;
    }
    // An empty clip stores size 0, which parseMovie reads as no sound.
    storeLE32(out, uint32_t(clip.size()));
    out += clip;
    return out;
}

} // namespace soundkit
