// The rival scene's table, its cast keys and the outline transparency file.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "app/base/cSettingFile.h"
#include "render/characters/cRivalScene.h"
#include "tests/render/RenderTestSupport.h"

TEST(RivalScene, DefaultModifiersAndEtmfRoundTrip)
{
    rendertest::TempFolder folder;
    cRivalScene scene;
    float mn, mx, sc, bi;
    // A new scene already has usable values, which stay in force when no file can be read.
    scene.getEdgeTransparencyModifier(mn, mx, sc, bi);
    EXPECT_EQ(mn, 0.0f);
    EXPECT_EQ(mx, 1.0f);
    EXPECT_EQ(sc, 0.0f);
    EXPECT_EQ(bi, 0.6f);

    scene.setEdgeTransparencyModifier(0.1f, 0.9f, 2.0f, 0.3f);
    const std::string path = folder.at("EdgeTransparency.dat");
    ASSERT_TRUE(scene.serializeEdgeTransparency(path.c_str()));
    const std::string bytes = folder.read("EdgeTransparency.dat");
    // Four bytes of magic, a version word and four floats: 4 + 4 + 16 = 24.
    ASSERT_EQ(bytes.size(), 24u);
    EXPECT_EQ(bytes.substr(0, 4), "ETMF");
    EXPECT_EQ(bytes[4], 1);
    cRivalScene other;
    ASSERT_TRUE(other.deserializeEdgeTransparency(path.c_str()));
    other.getEdgeTransparencyModifier(mn, mx, sc, bi);
    // Exact comparison holds because the floats are stored in binary; a detour through text could
    // round 0.1.
    EXPECT_EQ(mn, 0.1f);
    EXPECT_EQ(mx, 0.9f);
    EXPECT_EQ(sc, 2.0f);
    EXPECT_EQ(bi, 0.3f);

    struct Case
    {
        const char* name;
        std::string bytes;
    } refused[] = {
        {"20 bytes", bytes.substr(0, 20)},
        {"wrong magic", "ETMX" + bytes.substr(4)},
        {"empty", ""},
    };
    // Each case gets a fresh scene, so a bias of 0.6 afterwards means that the refused file did
    // not overwrite the defaults.
    for (const Case& c : refused) {
        const std::string bad = folder.write("bad.dat", c.bytes);
        cRivalScene kept;
        EXPECT_FALSE(kept.deserializeEdgeTransparency(bad.c_str())) << c.name;
        kept.getEdgeTransparencyModifier(mn, mx, sc, bi);
        EXPECT_EQ(bi, 0.6f) << c.name;
    }
    // The version is not checked.
    std::string v9 = bytes;
    // Byte 4 is the low byte of the version, which follows the magic.
    v9[4] = 9;
    EXPECT_TRUE(other.deserializeEdgeTransparency(reinterpret_cast<const uint8_t*>(v9.data()), 24));
    EXPECT_FALSE(other.deserializeEdgeTransparency("/nonexistent/etmf.dat"));
    EXPECT_FALSE(scene.serializeEdgeTransparency("/nonexistent/folder/etmf.dat"));
}

TEST(RivalScene, ReadsTheTable)
{
    // Too long for the name field of a table entry. Such a key is left out rather than cut short,
    // since a shortened name could be taken for another character.
    const std::string longKey(128, 'K');
    const std::string text = "[ CharacterOrder ]\n"
                             "Character00 = CAST00\n"
                             "Character01 = CAST01\n"
                             "Character02 = NOSECTION\n"
                             "Character03 = " + longKey + "\n"
                             "[ CAST00 ]\n"
                             "BodyModelData = ./data/CHARACTER/cast00_body.efo\n"
                             "FaceModelData = ./data/CHARACTER/cast00_face.efo\n"
                             "EdgeFlagData = ./data/CHARACTER/cast00_flag.bin\n"
                             "EdgeData = ./data/CHARACTER/cast00_edge.dat\n"
                             "TextureData = ./data/CHARACTER/cast00_tex.efo\n"
                             "TextureTable = ./data/CHARACTER/cast00_tex.tbl\n"
                             "[ CAST01 ]\n"
                             "BodyModelData = ./data/CHARACTER/cast01_body.efo\n";
    cSettingFile settings;
    settings.loadFromMemory(text.data(), text.size());
    cRivalScene scene;
    scene.initialize(settings);
    ASSERT_EQ(scene.getCharacterDataNumber(), 3u);
    const cRivalScene::CharacterData* first = scene.getCharacterData(0);
    EXPECT_STREQ(first->name, "CAST00");
    EXPECT_STREQ(first->faceModelPath, "./data/CHARACTER/cast00_face.efo");
    EXPECT_STREQ(first->textureTablePath, "./data/CHARACTER/cast00_tex.tbl");
    // A missing key gives an empty string, not null, so the paths can be used without a null
    // check.
    EXPECT_STREQ(scene.getCharacterData(1)->faceModelPath, "");
    EXPECT_STREQ(scene.getCharacterData(2)->bodyModelPath, "");
    EXPECT_EQ(scene.getCharacterDataIndex("CAST01"), 1);
    EXPECT_EQ(scene.getCharacterDataIndex("NOBODY"), -1);
    // The lookup must miss for the overlong key as well, and not match on a shortened form of it.
    EXPECT_EQ(scene.getCharacterDataIndex(longKey.c_str()), -1);
    EXPECT_EQ(scene.createCharacter("NOBODY", true), nullptr);
    EXPECT_EQ(scene.createCharacter(longKey.c_str(), true), nullptr);
    // A listed character whose body is missing gives no character, and keeps no resource.
    EXPECT_EQ(scene.createCharacter("NOSECTION", true), nullptr);
    EXPECT_EQ(scene.getSharedResource(2), nullptr);
    scene.destroy();
    EXPECT_EQ(scene.getCharacterDataNumber(), 0u);

    cRivalScene empty;
    // A settings file that cannot be opened is treated like an empty table, not as an error.
    empty.initialize("/nonexistent/CHARACTER_DATA.ini");
    EXPECT_EQ(empty.getCharacterDataNumber(), 0u);
    // The cast picks the overload that takes an id. Even the first id has to be checked against
    // the table, which is empty here.
    EXPECT_EQ(empty.createCharacter(cRivalScene::CHARACTER_ID(0), true), nullptr);
}

TEST(RivalScene, CastKeysAreDistinctAndFitTheirField)
{
    std::set<std::string> keys;
    for (const char* key : cRivalScene::kCHARACTER_KEYS) {
        ASSERT_NE(key, nullptr);
        // Strictly less, because the terminating zero needs a place in the field too.
        EXPECT_LT(std::strlen(key), cRivalScene::kNAME_CHARS);
        keys.insert(key);
    }
    // A set drops repeated strings, so its size reaches the number of ids only if no two keys are
    // equal. Two equal keys would make a lookup by name ambiguous.
    EXPECT_EQ(keys.size(), size_t(cRivalScene::kCHARACTER_IDS));
    // Pins the layout of the entry: adding a field or changing the length of one fails here.
    EXPECT_EQ(sizeof(cRivalScene::CharacterData), 1688u);
}
