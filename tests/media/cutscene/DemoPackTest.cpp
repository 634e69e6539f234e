/*
 * Checks how a pack of cut scenes is read and searched, and how file names are built from it. A
 * pack holds scenes, a scene holds boxes, and a box lists cut numbers; attachData checks the whole
 * structure before keeping it, and setCurrentBox then picks a scene and box by one joined name.
 * Cut counts, paths and loading depend on that choice, so the box is set first. The remaining
 * tests read preload lists and balloon offsets, look up pack names and build balloon file names.
 */
#include "media/cutscene/cDemoPack.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "media/cutscene/cDemoDatabase.h"
#include "tools/demogen/DemoFiles.h"

namespace {

using demogen::packFile;

// The second scene's name goes on after a shared start with the first, and box 001 occurs in both,
// so a match on part of the name would pick the wrong one.
const std::vector<demogen::PackScene> kSCENES = {
    {"1st_before", {{"001", {1, 2, 3}}, {"002A", {7}}}},
    {"1st_afterLOSEyes", {{"001", {4, 5}}}},
};

TEST(DemoPackTest, FullBoxNameSelectsSceneAndBox)
{
    cDemoPack pack;
    const std::vector<uint8_t> file = packFile(kSCENES);
    ASSERT_TRUE(pack.attachData("VESKALA01", file.data(), file.size()));
    // Scene names contain underscores themselves, so the joined name cannot simply be split at
    // each one: here the scene is everything between the pack name and the last underscore.
    pack.setCurrentBox("VESKALA01_1st_afterLOSEyes_001");
    ASSERT_NE(pack.currentScene, nullptr);
    EXPECT_STREQ(pack.currentScene->name, "1st_afterLOSEyes");
    ASSERT_NE(pack.currentBox, nullptr);
    EXPECT_EQ(pack.getCutCount(), 2u);
    EXPECT_EQ(pack.currentBox->cutNumber(1), 5u);

    pack.setCurrentBox("VESKALA01_1st_before_002A");
    ASSERT_NE(pack.currentBox, nullptr);
    EXPECT_EQ(pack.currentBox->cutNumber(0), 7u) << "a 3-cut box takes 36 bytes, the next follows";
    EXPECT_EQ(cDemoPack::getBoxCutIndex(pack.currentBox, 7), 0);
    // Cut 1 exists in box 001 of the same scene, but the search stays within the given box and
    // answers -1.
    EXPECT_EQ(cDemoPack::getBoxCutIndex(pack.currentBox, 1), -1);
    char path[256];
    // The first argument is the position within the box, not the cut number: position 0 is cut 7,
    // written with three digits.
    ASSERT_TRUE(pack.cutFilePath(0, "dpc", path, sizeof(path)));
    EXPECT_STREQ(path, "DEMO:DEMO/VESKALA01/VESKALA01_1st_before_002A___007.dpc");

    const struct
    {
        const char* name;
    } missing[] = {{"VESKALA01_1st_before_003"},
                   {"VESKALA01_2nd_before_001"},
                   {"VESKALA01"},
                   {"VESKALA01_001"},
                   {"_1st_before"}};
    // The box chosen before must not survive a failed search, otherwise a wrong name would quietly
    // play the earlier cuts.
    for (const auto& m : missing) {
        pack.setCurrentBox(m.name);
        EXPECT_EQ(pack.currentBox, nullptr) << m.name;
        EXPECT_EQ(pack.getCutCount(), 0u) << m.name;
    }
    // Without a current box, loadCut still returns an object, one that holds no data, and the
    // caller has to delete it.
    cDemoCutPack* none = pack.loadCut(0);
    EXPECT_FALSE(none->hasData());
    delete none;
}

TEST(DemoPackTest, DamagedPackFilesLeaveNoData)
{
    const std::vector<uint8_t> good = packFile(kSCENES);
    // Eight characters fill the name field exactly and leave no room for the ending zero.
    std::vector<uint8_t> eightCharBox = packFile({{"1st_before", {{"12345678", {1}}}}});
    std::vector<uint8_t> bigScenes = good;
    // Bytes 4 and 5 are the low half of the scene count, which becomes 65535.
    bigScenes[4] = 0xFF;
    bigScenes[5] = 0xFF;
    std::vector<uint8_t> badOffset = good;
    // The scene offsets start at byte 8; the low half of the first becomes 0xFFF0, or 65520, far
    // beyond the file.
    badOffset[8] = 0xF0;
    badOffset[9] = 0xFF;
    std::vector<uint8_t> bigCuts = packFile({{"1st_before", {{"001", {1}}}}});
    // The sum walks to the cut count: header, one scene offset, scene name, box count and box
    // name, then its third byte. Changing that byte adds 0x100000 to the count of 1.
    bigCuts[8 + 4 + 128 + 4 + 8 + 2] = 0x10;
    const struct
    {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"truncated header", std::vector<uint8_t>(good.begin(), good.begin() + 6)},
        {"scene count past the file", bigScenes},
        {"scene offset past the file", badOffset},
        {"box name without its terminator", eightCharBox},
        {"cut count past the file", bigCuts},
        {"cut array cut short", std::vector<uint8_t>(good.begin(), good.end() - 40)},
    };
    for (const auto& c : cases) {
        cDemoPack pack;
        EXPECT_FALSE(pack.attachData("P", c.bytes.data(), c.bytes.size())) << c.name;
        EXPECT_TRUE(pack.packData.empty()) << c.name;
        // Choosing a box in a refused pack has to be harmless and find nothing.
        pack.setCurrentBox("P_1st_before_001");
        EXPECT_EQ(pack.getCutCount(), 0u) << c.name;
    }
}

TEST(DemoPackTest, PreloadListsYieldTheirNamesThenFreeTheBuffer)
{
    std::vector<uint8_t> list = demogen::preloadList({"RIVAL_A", "PLAYER"});
    cDemoPack::PRELOADCHARACTER reader;
    ASSERT_TRUE(cDemoPack::initPreloadCharacterData(reader, list.data(), list.size()));
    char name[128];
    ASSERT_TRUE(cDemoPack::getPreloadCharacterName(reader, name, sizeof(name)));
    EXPECT_STREQ(name, "RIVAL_A");
    ASSERT_TRUE(cDemoPack::getPreloadCharacterName(reader, name, sizeof(name)));
    EXPECT_STREQ(name, "PLAYER");
    // Asking once more after the last name is what releases the buffer, so a reader is meant to be
    // called until it answers false.
    EXPECT_FALSE(cDemoPack::getPreloadCharacterName(reader, name, sizeof(name)));
    EXPECT_TRUE(reader.buffer.empty());

    std::vector<uint8_t> empty = demogen::preloadList({});
    ASSERT_TRUE(cDemoPack::initPreloadCharacterData(reader, empty.data(), empty.size()));
    EXPECT_FALSE(cDemoPack::getPreloadCharacterName(reader, name, sizeof(name)));
    EXPECT_TRUE(reader.buffer.empty());

    std::vector<uint8_t> over = demogen::DemoBytes().u32(1000).name("ONLY", 128).b;
    // The list claims 1000 names but holds one of 128 bytes. This is accepted with a smaller
    // count, not refused as a damaged pack is.
    ASSERT_TRUE(cDemoPack::initPreloadCharacterData(reader, over.data(), over.size()));
    EXPECT_EQ(reader.count, 1) << "the count is cut to the names the file holds";
}

TEST(DemoPackTest, BalloonRecordsWithinTheirFile)
{
    // Two balloon offsets: one inside the file, one past its end.
    std::vector<uint8_t> file =
        demogen::DemoBytes().u32(0).u32(0).u32(2).u32(20).u32(999).u32(0xABCD).b;
    // The record pointer compared below lies inside the vector, so the blob refers to those bytes
    // without copying them and the vector has to outlive it.
    const DemoBlob blob(file.data(), file.size());
    // Offset 20 is the first byte after the 12-byte header and two 4-byte offsets.
    EXPECT_EQ(DEMO::getBalloon(blob, 0), file.data() + 20);
    EXPECT_EQ(DEMO::getBalloon(blob, 1), nullptr) << "offset outside the file";
    EXPECT_EQ(DEMO::getBalloon(blob, 2), nullptr) << "past the balloon count";
}

TEST(DemoPackTest, PackTableNamesEveryRivalsPack)
{
    EXPECT_STREQ(cDemoPack::packNameTbl[0], "VESKALA01");
    EXPECT_STREQ(cDemoPack::packNameTbl[3], "TERVO01");
    EXPECT_STREQ(cDemoPack::packNameTbl[16], "BORUN06");
    EXPECT_STREQ(cDemoPack::packNameTbl[25], "KARVELO06");
    // An unknown name gives null from the table, and attachRival turns that into a plain failure
    // with no data loaded.
    EXPECT_EQ(cDemoPack::findPackName("nobody"), nullptr);
    cDemoPack pack;
    EXPECT_FALSE(pack.attachRival("nobody"));
    EXPECT_TRUE(pack.packData.empty());
}

TEST(DemoPackTest, BalloonFileNameOfACut)
{
    std::snprintf(cDemoDatabase::demoPath, sizeof(cDemoDatabase::demoPath), "data/DEMO");
    cDemoPack pack;
    std::snprintf(pack.packName, sizeof(pack.packName), "TERVO02");
    cDemoCutPack cut;
    // The folder in the path comes from the owning pack, the rest from the cut's own box name and
    // number.
    cut.owner = &pack;
    std::snprintf(cut.boxName, sizeof(cut.boxName), "TERVO02_2nd_before_001");
    cut.cutNumber = 4;
    char out[256];
    ASSERT_TRUE(cut.createBalloonFileName(out, sizeof(out)));
    EXPECT_STREQ(out, "data/DEMO/TERVO02/TERVO02_2nd_before_001___004.bln");
    char small[16];
    // A path that does not fit leaves an empty string, so a shortened path is never mistaken for a
    // real one.
    EXPECT_FALSE(cut.createBalloonFileName(small, sizeof(small)));
    EXPECT_STREQ(small, "");
    // The path is static, so it is cleared for the tests that run after this one.
    cDemoDatabase::demoPath[0] = '\0';
}

} // namespace
