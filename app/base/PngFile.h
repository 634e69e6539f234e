#pragma once
// 8-bit RGB PNG images as the program's screenshots use them. The writer stores the pixels in
// uncompressed deflate blocks (the program carries no compressor); the reader takes exactly that
// form back (8-bit RGB, no interlace, stored blocks, row filter 0) and refuses anything else with
// a reason, so a test can read back what a run saved.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct PngImage
{
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgb; // width × height × 3, top row first
};

namespace png_file {

// Larger images are refused: 16384 × 16384 pixels.
constexpr uint32_t kMAX_SIDE = 16384;
// Larger files are refused unread: the largest image's rows and an eighth more, room for the
// headers of its stored blocks cut as short as 64 bytes and of a few chunks.
constexpr uint64_t kMAX_ROW_BYTES = uint64_t(kMAX_SIDE) * (uint64_t(kMAX_SIDE) * 3 + 1);
constexpr uint64_t kMAX_FILE_BYTES = kMAX_ROW_BYTES + kMAX_ROW_BYTES / 8;

std::vector<uint8_t> encode(const uint8_t* rgb, uint32_t width, uint32_t height);
// Writes the file whole (a temporary file renamed), making its folders. False with a reason.
bool write(const char* path, const uint8_t* rgb, uint32_t width, uint32_t height,
           std::string* error);
// False with a reason for a damaged file or another form of PNG.
bool decode(const uint8_t* bytes, size_t size, PngImage* image, std::string* error);
bool read(const char* path, PngImage* image, std::string* error);

uint32_t crc32(const uint8_t* data, size_t size, uint32_t crc = 0);
uint32_t adler32(const uint8_t* data, size_t size);

} // namespace png_file
