// Seeds of the fuzz target cue_sheet: tools/cuegen's descriptions as the cars load them, and
// damaged ones.
#include "tests/CorpusCheck.h"
#include "tools/cuegen/CueGen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds named byte strings, some whole and some damaged, and hands them to the shared check that
// compares them with the files of the fuzz corpus. The bytes are generated afresh on each run, so
// a change in what the generator writes shows up as a difference from those files.
struct Seed
{
    std::string name;
    std::string bytes;
};

std::vector<Seed> cueSheetSeeds()
{
    std::vector<Seed> out;
    const std::string effects = cuegen::describe(cuegen::effectCues());
    const std::string engine = cuegen::describe({{"", 0}, {"", 0}});
    out.push_back({"gen_effects", effects});
    out.push_back({"gen_engine", engine});
    out.push_back({"gen_named_anagrams", cuegen::describe({{"SE:DECIDE", 3}, {"ES:DECIDE", 0}, {"", 1}, {"SE:DECIDE", 9}})});
    // The stream around the image is well formed. The last four image bytes, read as a
    // little-endian number, are 0x7FFFFFFF, the largest signed 32-bit value.
    out.push_back({"gen_refused_image", cuegen::describeWithImage({{"shot", 1}}, "QCUE\xff\xff\xff\x7f")});
    out.push_back({"gen_cut_short", effects.substr(0, effects.size() / 2)});
    out.push_back({"gen_kit_image", cuegen::sheetImage({3, 0, 7, 1})});
    out.push_back({"gen_empty", ""});
    // Archive sheets: the game's description, and archive names that must be refused.
    const std::vector<std::string> names = cuegen::namedCueNames();
    out.push_back({"gen_archive_sheet", cuegen::describeArchiveSheet(names, "torv4.afs")});
    out.push_back({"gen_archive_up", cuegen::describeArchiveSheet({"SE:DECIDE"}, "../torv4.afs")});
    out.push_back({"gen_archive_nested", cuegen::describeArchiveSheet({"SE:DECIDE"}, "a/torv4.afs")});
    return out;
}

TEST(CueSheetCorpus, SeedsAreTheCheckedInCorpus)
{
    const std::vector<Seed> seeds = cueSheetSeeds();
    // The bound of 8192 bytes is checked first, and a failure names the seed.
    for (const Seed& s : seeds)
        EXPECT_LE(s.bytes.size(), 8192u) << s.name;
    corpustest::expectCorpus(corpustest::fuzzCorpus("cue_sheet"), seeds,
                             {.rewriteVariable = "RC_WRITE_CUE_SHEET_CORPUS", .othersAllowed = true});
}

} // namespace
