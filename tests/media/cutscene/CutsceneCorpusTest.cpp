// The seeds of the cutscene_files and cutscene_scenario fuzz targets are the fixtures of these
// tests; RC_WRITE_CUTSCENE_CORPUS=1 writes them anew. The cut fixture also passes its own check
// with every track set up.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/nuvoset/ByteOrder.h"
#include "media/cutscene/cDemoPack.h"
#include "media/cutscene/cDemoResource.h"
#include "tests/CorpusCheck.h"
#include "tests/media/cutscene/DemoCutFixtures.h"
#include "tests/media/cutscene/DemoFixtures.h"

namespace {

using Seeds = std::vector<std::pair<std::string, std::vector<uint8_t>>>;

// Puts the kind byte in front of the file's bytes. Seeds of the same kind share the number, as the
// three balloon seeds do with 3, so a number must keep its meaning once seeds have been written
// with it.
std::vector<uint8_t> picked(uint8_t kind, const std::vector<uint8_t>& bytes)
{
    std::vector<uint8_t> out{kind};
    out.insert(out.end(), bytes.begin(), bytes.end());
    return out;
}

std::vector<uint8_t> text(const std::string& s)
{
    return std::vector<uint8_t>(s.begin(), s.end());
}

Seeds fileSeeds()
{
    // The pack seed is a clip name followed by the pack itself. text() adds no terminator, so the
    // zero is pushed by hand; without it the name would run on into the pack's first bytes. The
    // name matches clip 002A of scene 1st_before below.
    std::vector<uint8_t> pack = text("P_1st_before_002A");
    pack.push_back(0);
    const std::vector<uint8_t> packBytes = demogen::packFile(
        {{"1st_before", {{"001", {1, 2, 3}}, {"002A", {7}}}}, {"2nd_before", {{"001", {4}}}}});
    pack.insert(pack.end(), packBytes.begin(), packBytes.end());
    const std::vector<uint8_t> preload = demogen::preloadList({"RIVAL_A", "PLAYER"});
    DemoBytes balloon;
    balloon.u32(0).u32(0).u32(1).u32(16).u32(0);
    const std::vector<uint8_t> caption = demogen::captionFile({{"Out of my way."}, {}});
    // One balloon: frames 0..90, two characters and a column break, one shake, popping in.
    const DemoBytes shakenRecord = demogen::balloonRecordOf(
        0, 90, "BLN_A", 100, 200, {{5, 0x4E00, 3}, {6, 10}, {7, 0x41, 4}}, 40, 10, {{10, 20}}, 1);
    const DemoBytes shaken = demogen::balloonFileOf({}, {}, {shakenRecord});
    // Records 0 and 1 share their bytes; the file ends in a fixed part of two characters, which
    // the target writes over the records.
    DemoBytes shared = demogen::balloonFileOf(
        {}, {}, {demogen::balloonRecordOf(0, 10, "BLN_A", 10, 20), shakenRecord});
    // The word at 12 locates record 0 and the word at 16 record 1. Copying the first over the
    // second makes both lead to the same bytes.
    shared.patch(16, nuvo::loadLE<uint32_t>(shared.b.data() + 12));
    const DemoBytes grown =
        demogen::balloonRecordOf(0, 10, "BLN_A", 10, 20, {{0, 0x41}, {1, 0x42}});
    // Only the first 172 bytes of the grown record are appended, its fixed part; what follows them
    // in the record is left out.
    shared.b.insert(shared.b.end(), grown.b.begin(), grown.b.begin() + 172);
    demogen::ContentsSpec contents;
    contents.camera = "cam.dcm";
    contents.light = "light.dlt";
    contents.people = {{"RIVAL_A", "a.dan", "a.dsh"}};
    contents.extras = {{"door.efo", "door.dan", ""}};
    contents.layouts = {"glare.dvl"};
    DemoBytes voices;
    // The second word is the clip count and must match the entries that follow. Each entry takes
    // 72 bytes: start frame, a zero word and a 64-byte name, here starting at frames 3 and 0.
    voices.u32(0).i32(2).i32(3).u32(0).name("V_LINE01.aif", 64);
    voices.i32(0).u32(0).name("SE_DOOR.aif", 64);
    return {
        {"pack", picked(0, pack)},
        {"cut", picked(1, demofixtures::cutFile().b)},
        {"preload", picked(2, preload)},
        {"balloon", picked(3, balloon.b)},
        {"caption", picked(4, caption)},
        {"profile", picked(5, text("[ Common ]\nDemoPath = data/DEMO\nBalloonActive = 0x1\n"
                                   "[ Talk01 ]\nDir = t01\nContent = t01.dsc\n"))},
        {"sequence", picked(6, text("[ Seq ]\nScene = Talk01\nScene = None\n"))},
        {"voices", picked(7, voices.b)},
        {"balloon_shaken", picked(3, shaken.b)},
        {"balloon_shared", picked(3, shared.b)},
        {"contents", picked(8, demogen::contentsFileOf(contents).b)},
    };
}

Seeds scenarioSeeds()
{
    const std::string scene = "1st_before";
    // One length byte comes before the name, so a scene name can have at most 255 characters; this
    // one has 10.
    std::vector<uint8_t> seed{uint8_t(scene.size())};
    seed.insert(seed.end(), scene.begin(), scene.end());
    // Appends 106 bytes of value 1 and leaves those already there alone, so the program starts at
    // byte 1 + 10 + 106 = 117.
    seed.resize(seed.size() + 106, 1);
    DemoBytes program;
    program.u32(1).name("X_1st_before", 64).u32(0);
    program.u32(1).u32(104).u32(1).u32(101).u32(2).u32(16).u32(3).u32(12).u32(5).u32(0);
    program.u32(4).u32(14).u32(5).u32(1).u32(5).u32(2).u32(6);
    seed.insert(seed.end(), program.b.begin(), program.b.end());
    return {{"greater_equal_jump_boxes", seed}};
}

TEST(CutsceneCorpusTest, SeedsAreTheFixtures)
{
    const corpustest::Keeping keeping{.rewriteVariable = "RC_WRITE_CUTSCENE_CORPUS"};
    corpustest::expectCorpus(corpustest::fuzzCorpus("cutscene_files"), fileSeeds(), keeping);
    corpustest::expectCorpus(corpustest::fuzzCorpus("cutscene_scenario"), scenarioSeeds(), keeping);
}

TEST(CutsceneCorpusTest, CutFixturePassesItsCheckWithEveryTrack)
{
    cDemoCutPack cut;
    // The buffer is filled directly, so check() has to pass before the entry and track calls below
    // read offsets out of it.
    cut.buffer = demofixtures::cutFile().b;
    ASSERT_TRUE(cut.check());
    ASSERT_EQ(cut.characterCount(), 1u);
    // Both receive file offsets from the character's entry, which track() turns into a pointer and
    // a size.
    uint32_t anim = 0, shape = 0;
    EXPECT_STREQ(cut.characterEntry(0, &anim, &shape), "RIVAL_A");
    cDemoAnimResource a;
    EXPECT_TRUE(a.initialize(cut.track(anim).data, cut.track(anim).size));
    EXPECT_NE(a.eye, nullptr);
    cDemoShapeResource s;
    EXPECT_TRUE(s.initialize(cut.track(shape).data, cut.track(shape).size));
    cDemoCarResource cars;
    const DemoBlob carTrack = cut.track(cut.word(cDemoCutPack::kCAR_AT));
    EXPECT_TRUE(cars.initialize(carTrack.data, carTrack.size));
    EXPECT_EQ(cars.carCount, 2);

    // Each row overwrites one 32-bit word of a good file. The character entry starts at 168 with a
    // 128-byte name, so its animation offset lies at 296 and its shape offset at 300. The large
    // values point or count far past the end of the file.
    const struct
    {
        const char* name;
        size_t at;
        uint32_t value;
    } damaged[] = {
        {"character count past the file", 8, 1000},
        {"character track offset 0", 168 + 128, 0},
        {"shape track outside the file", 168 + 132, 0x7FFFFFFF},
        {"camera track outside the file", cDemoCutPack::kCAMERA_AT, 0x7FFFFFF0},
        {"layout animations past the file", 16, 0x40000000},
    };
    for (const auto& d : damaged) {
        // A fresh copy for each row keeps the damage of one row from hiding a check missed in the
        // next.
        cDemoCutPack bad;
        bad.buffer = demofixtures::cutFile().b;
        // The patch is made on a copy of the buffer, which is why the bytes are assigned back
        // afterwards.
        DemoBytes patch{bad.buffer};
        patch.patch(d.at, d.value);
        bad.buffer = patch.b;
        EXPECT_FALSE(bad.check()) << d.name;
    }
    cDemoCutPack unnamed;
    unnamed.buffer = demofixtures::cutFile().b;
    // Fills the whole name field and stops right before the offsets at 296, so the missing
    // terminator is the only damage.
    std::fill(unnamed.buffer.begin() + 168, unnamed.buffer.begin() + 168 + 128, uint8_t('x'));
    EXPECT_FALSE(unnamed.check()) << "a character name must end in its field";
}

} // namespace
