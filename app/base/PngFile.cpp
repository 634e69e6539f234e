/*
 * Converts between a packed RGB pixel array and the bytes of a PNG image, in memory or on disk.
 * Writing turns pixels into rows with a filter byte, wraps these in stored deflate blocks inside a
 * zlib stream, and puts that stream between a header chunk and an end chunk. Reading undoes the
 * same steps in reverse and checks lengths and sums on the way, so the two directions must be
 * changed together. Failures come back as false with a short reason, which a caller can decline
 * with a null error pointer.
 */
#include "app/base/PngFile.h"

#include <array>
#include <cstring>
#include <filesystem>

#include "core/nuvoset/HostFile.h"

namespace png_file {

namespace {

const uint8_t kSIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// A stored deflate block holds at most this many bytes.
constexpr size_t kSTORED_BLOCK = 65535;

void putBig32(std::vector<uint8_t>& out, uint32_t value)
{
    // The most significant byte goes first, as PNG and zlib's trailer want it: 0x00000102 becomes
    // 00 00 01 02.
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(value >> shift));
}

uint32_t big32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

void putChunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& data)
{
    putBig32(out, uint32_t(data.size()));
    // The length counts the data alone, while the check sum covers type and data but not the
    // length, so the start is noted between the two. For an empty chunk the sum still runs over
    // the four type bytes.
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    putBig32(out, crc32(out.data() + start, out.size() - start));
}

bool fail(std::string* error, const char* reason)
{
    if (error)
        *error = reason;
    return false;
}

} // namespace

// An earlier result passed as crc continues that sum over further bytes, because the inversion on
// entry undoes the one on return.
uint32_t crc32(const uint8_t* data, size_t size, uint32_t crc)
{
    // Made once, under the language's guard: files are written from more than one thread.
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            // Eight steps of the bit-reversed polynomial division. For n = 128, seven shifts bring
            // c down to 1 and the eighth step gives 0xEDB88320.
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (size_t i = 0; i < size; ++i)
        crc = table[(crc ^ data[i]) & 0xFFu] ^ (crc >> 8);
    return ~crc;
}

uint32_t adler32(const uint8_t* data, size_t size)
{
    uint32_t a = 1, b = 0;
    // Reducing both sums at each byte keeps them below 65521, so neither addition overflows and
    // each fits its 16-bit half of the result. A single zero byte gives a = 1, b = 1, hence
    // 0x00010001.
    for (size_t i = 0; i < size; ++i) {
        a = (a + data[i]) % 65521u;
        b = (b + a) % 65521u;
    }
    return b << 16 | a;
}

// Checks nothing itself: rgb must hold width × height × 3 bytes, and the size limits are enforced
// by write.
std::vector<uint8_t> encode(const uint8_t* rgb, uint32_t width, uint32_t height)
{
    std::vector<uint8_t> raw;
    const size_t rowBytes = size_t(width) * 3;
    raw.reserve(size_t(height) * (rowBytes + 1));
    for (uint32_t y = 0; y < height; ++y) {
        raw.push_back(0); // filter: none
        const uint8_t* row = rgb + size_t(y) * rowBytes;
        raw.insert(raw.end(), row, row + rowBytes);
    }
    // The zlib header. Read as one big-endian number it must divide by 31, which decode tests:
    // 0x7801 is 30721, or 31 × 991.
    std::vector<uint8_t> packed = {0x78, 0x01};
    size_t at = 0;
    // The body runs at least once, so the stream has a final block even when there are no rows.
    // 100000 raw bytes become a block of 65535 with flag 0 and one of 34465 with flag 1.
    do {
        const size_t n = std::min(kSTORED_BLOCK, raw.size() - at);
        const bool last = at + n == raw.size();
        packed.push_back(last ? 1 : 0);
        // The length and its complement go low byte first, unlike the other numbers here: 34465 is
        // 0x86A1 and is stored as A1 86 5E 79.
        packed.push_back(uint8_t(n));
        packed.push_back(uint8_t(n >> 8));
        packed.push_back(uint8_t(~n));
        packed.push_back(uint8_t(~n >> 8));
        packed.insert(packed.end(), raw.begin() + std::ptrdiff_t(at),
                      raw.begin() + std::ptrdiff_t(at + n));
        at += n;
    } while (at < raw.size());
    // The sum is taken over the unpacked rows with their filter bytes, not over the block headers.
    putBig32(packed, adler32(raw.data(), raw.size()));

    std::vector<uint8_t> out(kSIGNATURE, kSIGNATURE + 8);
    std::vector<uint8_t> header;
    putBig32(header, width);
    putBig32(header, height);
    header.insert(header.end(), {8, 2, 0, 0, 0}); // 8 bits, RGB, deflate, no filter, no interlace
    putChunk(out, "IHDR", header);
    putChunk(out, "IDAT", packed);
    putChunk(out, "IEND", {});
    return out;
}

bool write(const char* path, const uint8_t* rgb, uint32_t width, uint32_t height,
           std::string* error)
{
    // The side limit also keeps the single IDAT chunk within its 32-bit length: the largest image
    // has about 805 million row bytes.
    if (!path || !*path || !rgb || width == 0 || height == 0 || width > kMAX_SIDE
        || height > kMAX_SIDE)
        return fail(error, "no image or no path");
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::error_code ec;
    // A bare file name has no parent folder to make. The error code keeps a failed creation from
    // throwing; the result of replace alone decides whether the write succeeded.
    if (!folder.empty())
        std::filesystem::create_directories(folder, ec);
    const std::vector<uint8_t> bytes = encode(rgb, width, height);
    if (nuvo::HostFile::replace(path, bytes.data(), bytes.size(), false) != nuvo::HostFile::RESULT_OK)
        return fail(error, "the file cannot be written");
    return true;
}

// image must not be null and is to be used only when the result is true.
bool decode(const uint8_t* bytes, size_t size, PngImage* image, std::string* error)
{
    if (!bytes || size < 8 || std::memcmp(bytes, kSIGNATURE, 8) != 0)
        return fail(error, "not a PNG file");
    size_t at = 8;
    bool haveHeader = false;
    bool ended = false;
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> packed;
    while (!ended) {
        // Length, type and check sum take 12 bytes. The checks subtract from what remains instead
        // of adding to the offset, so a huge stored length cannot wrap; at never passes size,
        // which keeps the subtraction valid.
        if (size - at < 12)
            return fail(error, "a chunk is cut off");
        const uint32_t length = big32(bytes + at);
        if (length > size - at - 12)
            return fail(error, "a chunk is cut off");
        const uint8_t* type = bytes + at + 4;
        const uint8_t* data = type + 4;
        if (crc32(type, size_t(length) + 4) != big32(data + length))
            return fail(error, "a chunk's check sum is wrong");
        if (std::memcmp(type, "IHDR", 4) == 0) {
            if (length != 13)
                return fail(error, "the header is damaged");
            width = big32(data);
            height = big32(data + 4);
            if (width == 0 || height == 0 || width > kMAX_SIDE || height > kMAX_SIDE)
                return fail(error, "the image size is out of range");
            if (data[8] != 8 || data[9] != 2 || data[10] != 0 || data[11] != 0 || data[12] != 0)
                return fail(error, "only 8-bit RGB images without interlace are read");
            haveHeader = true;
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            // One zlib stream may be split over several IDAT chunks at any byte, so they are
            // joined before any of it is parsed. Chunks of unlisted types are skipped once their
            // check sum has matched.
            packed.insert(packed.end(), data, data + length);
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            ended = true;
        }
        at += size_t(length) + 12;
    }
    if (!haveHeader)
        return fail(error, "the header is missing");
    const size_t rowBytes = size_t(width) * 3;
    const size_t rawSize = size_t(height) * (rowBytes + 1);
    // Six bytes are the two of the header and the four of the trailing sum; the minimum also makes
    // the first subtraction of p below valid.
    if (packed.size() < 6 || packed[0] != 0x78 || (packed[0] * 256u + packed[1]) % 31 != 0)
        return fail(error, "the image data is damaged");
    std::vector<uint8_t> raw;
    raw.reserve(rawSize);
    size_t p = 2;
    bool last = false;
    while (!last) {
        if (packed.size() - p < 5)
            return fail(error, "the image data is cut off");
        const uint8_t flags = packed[p];
        // Bits 1 and 2 hold the block type, 0 being stored; bit 0 marks the last block.
        if ((flags & 0x06) != 0)
            return fail(error, "only uncompressed image data is read");
        last = (flags & 1) != 0;
        const size_t n = size_t(packed[p + 1]) | size_t(packed[p + 2]) << 8;
        const size_t check = size_t(packed[p + 3]) | size_t(packed[p + 4]) << 8;
        if ((n ^ check) != 0xFFFF)
            return fail(error, "the image data is damaged");
        p += 5;
        // Holding the total to rawSize as blocks arrive stops surplus data before it is copied and
        // keeps raw within its reserved storage.
        if (packed.size() - p < n || raw.size() + n > rawSize)
            return fail(error, "the image data is cut off or too long");
        raw.insert(raw.end(), packed.begin() + std::ptrdiff_t(p), packed.begin() + std::ptrdiff_t(p + n));
        p += n;
    }
    // The size must match exactly: an image of 2 × 1 pixels needs 7 bytes, one filter byte and six
    // of colour.
    if (raw.size() != rawSize || packed.size() - p < 4)
        return fail(error, "the image data does not fill the image");
    if (big32(packed.data() + p) != adler32(raw.data(), raw.size()))
        return fail(error, "the image data's check sum is wrong");
    image->width = width;
    image->height = height;
    image->rgb.resize(size_t(height) * rowBytes);
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* row = raw.data() + size_t(y) * (rowBytes + 1);
        if (row[0] != 0)
            return fail(error, "only rows without a filter are read");
        std::memcpy(image->rgb.data() + size_t(y) * rowBytes, row + 1, rowBytes);
    }
    return true;
}

bool read(const char* path, PngImage* image, std::string* error)
{
    nuvo::HostFile file;
    if (file.open(path, nuvo::HostFile::MODE_READ) != nuvo::HostFile::RESULT_OK)
        return fail(error, "the file cannot be opened");
    // A device or a pipe could be endless.
    if (!file.isRegular())
        return fail(error, "not a file");
    uint64_t length = 0;
    if (file.size(&length) != nuvo::HostFile::RESULT_OK)
        return fail(error, "the file cannot be read");
    if (length > kMAX_FILE_BYTES)
        return fail(error, "the file is larger than any image read");
    // One read: byte by byte through a stream takes most of a second for a screenshot in a
    // build without optimisation.
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    size_t done = 0;
    if (file.readAt(bytes.data(), bytes.size(), 0, &done) != nuvo::HostFile::RESULT_OK)
        return fail(error, "the file cannot be read");
    // A read that delivers fewer bytes than the size promised leaves no zero padding for decode to
    // see. An empty file is refused there for lacking a signature.
    bytes.resize(done);
    return decode(bytes.data(), bytes.size(), image, error);
}

} // namespace png_file
