// The screenshots' PNG files: what the writer makes reads back pixel for pixel (also images that
// need several stored blocks), the standard check sums, and damaged or other files refused, and
// what is not a file of a readable size refused unread.
#include "app/base/PngFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

std::vector<uint8_t> pattern(uint32_t width, uint32_t height)
{
    std::vector<uint8_t> rgb(size_t(width) * height * 3);
    for (size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = uint8_t((i * 7 + i / 3) & 0xFF);
    return rgb;
}

TEST(PngFile, ChecksumsAreTheStandardOnes)
{
    const char* text = "123456789";
    const auto* bytes = reinterpret_cast<const uint8_t*>(text);
    EXPECT_EQ(png_file::crc32(bytes, 9), 0xCBF43926u);
    EXPECT_EQ(png_file::adler32(bytes, 9), 0x091E01DEu);
}

TEST(PngFile, WrittenImagesReadBackWhole)
{
    struct Size
    {
        uint32_t width, height;
    };
    // 1x1; one row; 200x120 needs one block; 400x300 needs six stored blocks of 65535 bytes.
    for (const Size s : {Size{1, 1}, Size{17, 1}, Size{200, 120}, Size{400, 300}}) {
        SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
        const std::vector<uint8_t> rgb = pattern(s.width, s.height);
        const std::vector<uint8_t> file = png_file::encode(rgb.data(), s.width, s.height);
        PngImage image;
        std::string error;
        ASSERT_TRUE(png_file::decode(file.data(), file.size(), &image, &error)) << error;
        EXPECT_EQ(image.width, s.width);
        EXPECT_EQ(image.height, s.height);
        EXPECT_EQ(image.rgb, rgb);
    }
}

TEST(PngFile, WriteMakesTheFoldersAndReplacesTheFile)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("png_file_" + std::to_string(getpid()));
    const std::string path = (folder / "a" / "b" / "shot.png").string();
    const std::vector<uint8_t> first = pattern(8, 4);
    std::string error;
    ASSERT_TRUE(png_file::write(path.c_str(), first.data(), 8, 4, &error)) << error;
    const std::vector<uint8_t> second(3 * 3 * 3, 0x55);
    ASSERT_TRUE(png_file::write(path.c_str(), second.data(), 3, 3, &error)) << error;
    PngImage image;
    ASSERT_TRUE(png_file::read(path.c_str(), &image, &error)) << error;
    EXPECT_EQ(image.width, 3u);
    EXPECT_EQ(image.rgb, second);
    EXPECT_FALSE(png_file::write("", second.data(), 3, 3, &error));
    EXPECT_FALSE(png_file::write(path.c_str(), second.data(), 0, 3, &error));
    std::filesystem::remove_all(folder);
}

TEST(PngFile, DamagedFilesAreRefusedWithAReason)
{
    const std::vector<uint8_t> rgb = pattern(5, 5);
    const std::vector<uint8_t> good = png_file::encode(rgb.data(), 5, 5);
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}});
    cases.push_back({"cut in the header", std::vector<uint8_t>(good.begin(), good.begin() + 20)});
    cases.push_back({"cut before the end", std::vector<uint8_t>(good.begin(), good.end() - 12)});
    std::vector<uint8_t> sum = good;
    sum[40] ^= 0xFF; // inside the image data: its chunk's check sum no longer matches
    cases.push_back({"chunk check sum", sum});
    std::vector<uint8_t> huge = good;
    huge[16] = 0x7F; // width 2^30 and more, its check sum made right
    {
        const uint32_t crc = png_file::crc32(huge.data() + 12, 17);
        for (int i = 0; i < 4; ++i)
            huge[29 + size_t(i)] = uint8_t(crc >> (24 - 8 * i));
    }
    cases.push_back({"image too large", huge});
    std::vector<uint8_t> length = good;
    length[8] = 0x7F; // the header chunk claims far more than the file holds
    cases.push_back({"chunk length past the end", length});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PngImage image;
        std::string error;
        EXPECT_FALSE(png_file::decode(c.bytes.data(), c.bytes.size(), &image, &error));
        EXPECT_FALSE(error.empty());
    }
}

// What read refuses before it reads: nothing there, a folder, a device that never ends, and a
// file past the size limit (sparse, so that the case costs no disk).
TEST(PngFile, ReadRefusesWhatIsNoFileOfAnImageSize)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("png_read_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string large = (folder / "large.png").string();
    const std::vector<uint8_t> rgb = pattern(4, 4);
    std::string error;
    ASSERT_TRUE(png_file::write(large.c_str(), rgb.data(), 4, 4, &error)) << error;
    std::filesystem::resize_file(large, png_file::kMAX_FILE_BYTES + 1);
    struct Case
    {
        const char* name;
        std::string path;
        const char* reason;
    };
    const Case cases[] = {
        {"missing", (folder / "missing.png").string(), "the file cannot be opened"},
        {"folder", folder.string(), "not a file"},
        {"endless device", "/dev/zero", "not a file"},
        {"past the limit", large, "the file is larger than any image read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PngImage image;
        EXPECT_FALSE(png_file::read(c.path.c_str(), &image, &error));
        EXPECT_EQ(error, c.reason);
        EXPECT_EQ(image.width, 0u);
    }
    // The same path rewritten with a good image reads.
    std::filesystem::resize_file(large, 0);
    ASSERT_TRUE(png_file::write(large.c_str(), rgb.data(), 4, 4, &error)) << error;
    PngImage image;
    ASSERT_TRUE(png_file::read(large.c_str(), &image, &error)) << error;
    EXPECT_EQ(image.rgb, rgb);
    std::filesystem::remove_all(folder);
}

} // namespace
