// The kit's own formats read back as written, their bounds, and the seeds of the fuzz targets
// kit_archive and movie_file made from the writers.
#include "platform/soundkit/Formats.h"
#include "tests/CorpusCheck.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One corpus file: the name it is stored under and its exact contents.
struct Seed
{
    std::string name;
    std::string bytes;
};

// Makes a clip whose every sample can be computed from its index, so a reader can be checked
// without keeping the input. Samples of one frame lie next to each other, one per channel.
std::string clipOf(uint32_t channels, uint32_t frames)
{
    std::vector<int16_t> samples(size_t(channels) * frames);
    // The values run from -10000 to 9999 in steps of 37, so both signs appear and neighbouring
    // samples differ.
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = int16_t(i * 37 % 20000 - 10000);
    return soundkit::writeClip(channels, 22050, samples);
}

// A movie of colour steps, w x h, with a short clip.
std::string movieOf(uint32_t w, uint32_t h, uint32_t pictures)
{
    std::vector<std::string> packed;
    for (uint32_t p = 0; p < pictures; ++p) {
        // One and a half bytes per pixel: a picture of 32 x 16 takes 768 bytes.
        std::vector<unsigned char> planes(size_t(w) * h * 3 / 2);
        // Runs of 7 equal bytes, moved up by 16 with each picture, so that a picture taken from
        // the wrong offset is noticed.
        for (size_t i = 0; i < planes.size(); ++i)
            planes[i] = (unsigned char)(i / 7 + p * 16);
        packed.push_back(soundkit::packPicture(planes.data(), planes.size()));
    }
    return soundkit::writeMovie(w, h, 29970, packed, clipOf(1, 300));
}

std::vector<Seed> archiveSeeds()
{
    // The third file is empty, which puts an entry without contents into the table.
    const std::string archive = soundkit::writeArchive({clipOf(1, 100), clipOf(2, 1500), ""});
    std::string foreign = archive;
    foreign[0] = 'X';
    std::string huge = archive;
    huge[12] = char(0xFF); // the first file's sector count far past the end
    return {{"gen_archive", archive},
            {"gen_cut_short", archive.substr(0, 2048 + 100)},
            {"gen_foreign", foreign},
            {"gen_past_end", huge},
            {"gen_clip", clipOf(2, 64)},
            {"gen_empty", ""}};
}

std::vector<Seed> movieSeeds()
{
    const std::string movie = movieOf(32, 16, 3);
    std::string wide = movie;
    // Byte 5 is the second lowest of the width, so 32, or 0x0020, becomes 0x1020.
    wide[5] = char(0x10); // width 4128: past 1360
    return {{"gen_movie", movie},
            {"gen_cut_short", movie.substr(0, movie.size() - 40)},
            {"gen_too_wide", wide},
            {"gen_no_pictures", soundkit::writeMovie(32, 16, 29970, {}, "")},
            {"gen_bad_picture", soundkit::writeMovie(32, 16, 29970, {"garbage"}, "")},
            {"gen_empty", ""}};
}

} // namespace

TEST(KitFormats, WhatIsWrittenReadsBack)
{
    soundkit::ClipView clip;
    const std::string bytes = clipOf(2, 10);
    ASSERT_TRUE(soundkit::parseClip(bytes.data(), bytes.size(), &clip));
    EXPECT_EQ(clip.channels, 2u);
    EXPECT_EQ(clip.rate, 22050u);
    EXPECT_EQ(clip.frames, 10u);
    // Frame 3, channel 1 of two channels is sample 3 * 2 + 1 = 7, with the value 259 - 10000 =
    // -9741.
    EXPECT_EQ(soundkit::clipSample(clip, 3, 1), int16_t(7 * 37 % 20000 - 10000));
    EXPECT_FALSE(soundkit::parseClip(bytes.data(), bytes.size() - 1, &clip)) << "samples cut short";

    const std::string archive = soundkit::writeArchive({clipOf(1, 100), clipOf(2, 1500)});
    std::vector<soundkit::ArchiveEntry> entries;
    // The third argument is the archive's size in sectors, here 5: one for the table, one for the
    // first file and three for the second.
    ASSERT_TRUE(soundkit::parseArchiveTable(archive.data(), archive.size(), archive.size() / 2048,
                                            &entries));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].firstSector, 1u) << "behind the one sector of the table";
    EXPECT_EQ(entries[0].sectorCount, 1u);
    EXPECT_EQ(entries[1].firstSector, 2u);
    // 1500 frames of two 16-bit samples are 6000 bytes, and 16 more belong to the clip's header.
    // That is just under three sectors and is rounded up.
    EXPECT_EQ(entries[1].sectorCount, 3u) << "6016 bytes in 2048-byte sectors";
    // With only 4 sectors allowed, the second file, which takes sectors 2 to 4 counted from 0, no
    // longer fits, and the whole table is refused.
    EXPECT_FALSE(soundkit::parseArchiveTable(archive.data(), archive.size(), 4, &entries))
        << "a file past the archive's end";

    soundkit::MovieView movie;
    const std::string m = movieOf(32, 16, 3);
    ASSERT_TRUE(soundkit::parseMovie(m.data(), m.size(), &movie));
    EXPECT_EQ(movie.pictureSizes.size(), 3u);
    std::vector<unsigned char> planes(32 * 16 * 3 / 2);
    ASSERT_TRUE(soundkit::unpackPicture(reinterpret_cast<const unsigned char*>(m.data()) + movie.pictureOffsets[1],
                                        movie.pictureSizes[1], planes.data(), planes.size()));
    // Byte 100 of the second picture is 100 / 7 = 14 plus 16, so 30; the first picture would give
    // 14.
    EXPECT_EQ(planes[100], (unsigned char)(100 / 7 + 16));
    // The same picture with room for 767 bytes instead of 768 must fail rather than be cut to fit.
    EXPECT_FALSE(soundkit::unpackPicture(reinterpret_cast<const unsigned char*>(m.data()) + movie.pictureOffsets[1],
                                         movie.pictureSizes[1], planes.data(), planes.size() - 1))
        << "a picture decoding to more than its planes";
}

// The seeds are built anew from the writers on each run, so a change in a written format shows up
// here as a difference from the stored corpus.
TEST(KitFormats, SeedsAreTheCheckedInCorpus)
{
    corpustest::expectCorpus(corpustest::fuzzCorpus("kit_archive"), archiveSeeds(),
                             {.rewriteVariable = "RC_WRITE_KIT_CORPUS", .othersAllowed = true});
    corpustest::expectCorpus(corpustest::fuzzCorpus("movie_file"), movieSeeds(),
                             {.rewriteVariable = "RC_WRITE_KIT_CORPUS", .othersAllowed = true});
}
