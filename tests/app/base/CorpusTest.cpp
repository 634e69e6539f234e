// The seeds of the application base's fuzz targets (fuzz/corpus/setting_file, tga_image and
// corner_file). The test checks that the checked-in seeds are what it makes today; with
// RC_WRITE_APP_BASE_CORPUS set it writes them anew.
#include "app/base/cCornerSegment.h"
#include "app/base/cSettingFile.h"
#include "app/base/cTGAImage.h"
#include "tests/app/base/UtilityImages.h"
#include "tests/CorpusCheck.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using app_base_test::Bytes;
using app_base_test::cornerFile;
using app_base_test::tgaImage;

struct Seed
{
    std::string name;
    Bytes bytes;
    bool reads; // the reader accepts it
};

// The result carries no terminating zero, so a reader has only the length to tell it where the
// text ends.
Bytes text(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

std::vector<Seed> settingSeeds()
{
    // The quirks cover a key before any section, comment lines, tabs, CRLF endings, an unclosed
    // section, a repeated key and a last line with neither value nor newline. The long lines
    // stretch value, section and key in turn. In the numbers, the twenty nines exceed 64 bits, and
    // -2147483648 is the lowest 32-bit value.
    return {
        {"settings",
         text("[ Graphics ]\nWidth = 1024\nHeight = 768\n\n[ DebugSetting ]\n"
              "SYNCMODE = 1\n[ Assignments ]\nADVERTISE_SOUND = 1\n"),
         true},
        {"quirks",
         text("Top = level\n[Graphics]\nkey=1\n; k = v\n;; comment\n\tTab = t\n"
              "Blank =  \t\r\nTrail = x  \r\n[   \nRepeat = 1\nRepeat = 2\nEnd = "),
         true},
        {"long_line",
         text("K = " + std::string(600, 'a') + " Q = tail\n[ " + std::string(300, 's') + " ]\n"
              + std::string(300, 'k') + " = v\n"),
         true},
        {"numbers",
         text("[ DebugSetting ]\nSYNCMODE = 99999999999999999999\nA = -2147483648\n"
              "B = 12abc\nC = +7 \n"),
         true},
    };
}

std::vector<Seed> tgaSeeds()
{
    // The second argument is the number of bytes left off the end. A 2 by 2 image at 32 bits needs
    // 16 pixel bytes, so cutting 1 leaves 15. A map of 256 entries at 24 bits needs 768 bytes, so
    // cutting 10 leaves 758; its zero width and height mean no pixels are involved. In the huge
    // case the uint64_t cast matters, because 65535 * 65535 does not fit in an int.
    return {
        {"rgba_2x2", tgaImage({0, 0, 2, 0, 0, 2, 2, 32}), true},
        {"mapped_with_id", tgaImage({5, 1, 1, 16, 24, 4, 4, 8}), true},
        {"cut_pixels", tgaImage({0, 0, 2, 0, 0, 2, 2, 32}, 1), false},
        {"cut_map", tgaImage({0, 1, 1, 256, 24, 0, 0, 8}, 10), false},
        {"huge_header_only",
         tgaImage({0, 0, 2, 0, 0, 65535, 65535, 255}, size_t(uint64_t(65535) * 65535 * 255 / 8)),
         false},
        {"short_header", Bytes{0, 0, 2, 0, 0}, false},
    };
}

std::vector<Seed> cornerSeeds()
{
    // Two records are written each time, so the counts 3, 0x7FFFFFFF and -5 all disagree with the
    // data. The four-byte seed stops after the version, before any count.
    const std::vector<app_base_test::Corner> corners = {{0, 10, 20, 15}, {1, 40, 60, 50}};
    return {
        {"two_corners", cornerFile(corners), true},
        {"empty", cornerFile({}), true},
        {"count_beyond", cornerFile(corners, 3), false},
        {"count_huge", cornerFile(corners, 0x7FFFFFFF), false},
        {"count_negative", cornerFile(corners, -5), false},
        {"short_header", Bytes{0, 0, 1, 0}, false},
    };
}

// Any target other than the two named ones goes to the settings reader, so a new target needs its
// own branch.
bool reads(const char* target, const Bytes& bytes)
{
    const std::string t = target;
    if (t == "tga_image") {
        cTGAImage image;
        const bool ok = image.initialize(bytes.data(), bytes.size());
        image.destroy();
        return ok;
    }
    if (t == "corner_file") {
        cCornerSegment segment;
        return segment.loadFromMemory(bytes.data(), bytes.size());
    }
    cSettingFile file;
    file.loadFromMemory(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // For settings, being accepted means that at least one entry was found.
    return !file.entries.empty();
}

void checkCorpus(const char* target, const std::vector<Seed>& made)
{
    corpustest::expectCorpus(corpustest::fuzzCorpus(target), made,
                             {.rewriteVariable = "RC_WRITE_APP_BASE_CORPUS"});
    // This runs on the bytes just made, not on the stored files, so it also checks the readers
    // when the corpus is being rewritten.
    for (const Seed& s : made)
        EXPECT_EQ(reads(target, s.bytes), s.reads) << target << "/" << s.name;
}

TEST(AppBaseCorpus, CheckedInSeedsAreWhatTheTestsMake)
{
    checkCorpus("setting_file", settingSeeds());
    checkCorpus("tga_image", tgaSeeds());
    checkCorpus("corner_file", cornerSeeds());
}

} // namespace
