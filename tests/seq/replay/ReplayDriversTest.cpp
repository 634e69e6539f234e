// The drivers of replay cars and the replays' fades: what the overlay reads of a recorded and of
// a live driver (texts that fill their fields read terminated), the demo driver, and the fades'
// progress, ends and music levels on a stepped frame clock.
#include <gtest/gtest.h>

// Tests build recorded, live and demo drivers from hand-filled records, then compare what their
// getters answer with the record's bytes. The avatar and sticker tests also create real GL
// textures, read their texels back and check that destroying or remaking one releases its GL name,
// so they need a current GL context. The fade tests run tasks in a cPetitTaskManager while a
// fixture moves the frame clock by hand, which makes each progress value exact. Music levels leave
// the fade task through a static sink, which one test installs and removes again.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/base/cTimer.h"
#include "app/cPetitTask.h"
#include "car/GhostFile.h"
#include "engine/database/opengl/sTexture.h"
#include "engine/render/gl/sRender.h"
#include "player/card/AvatarBuilder.h"
#include "tests/player/AvatarFolder.h"
#include "tests/player/StickerFonts.h"
#include "player/cDriverClass.h"
#include "seq/replay/ReplayFadeTasks.h"
#include "seq/replay/cGhostCharacter.h"
#include "seq/replay/cLiveCharacter.h"
#include "seq/replay/cSimpleCharacter.h"

namespace {

// Writes a text into a fixed-size record field and zeroes the rest. A text of N or more characters
// fills the field with no terminator, the case in which a getter must end the string itself.
template <size_t N>
void fill(char (&field)[N], const char* text)
{
    std::memset(field, 0, N);
    std::strncpy(field, text, N);
}

TEST(GhostCharacter, ReadsTheRecordsFieldsAndAnswersEmptyWithoutOne)
{
    cGhostCharacter ghost;
    EXPECT_EQ(ghost.kind, cCharacter::KIND_GHOST);
    EXPECT_EQ(ghost.getCharaID(), 0xFEFFFFFFu);
    EXPECT_TRUE(ghost.getCurrentCar()->isEmpty());
    EXPECT_EQ(ghost.getName(), nullptr);
    EXPECT_EQ(ghost.getPrefName(), nullptr);
    EXPECT_FALSE(ghost.isTorvaneCharacter());
    // The two winning counts differ without a record: this one answers -1, while the net count is
    // 0 both here and with a record set.
    EXPECT_EQ(ghost.getVSContinuousWinningCount(), -1);
    EXPECT_EQ(ghost.getNetContinuousWinningCount(), 0);

    PLAYERINFO info;
    std::memset(&info, 0, sizeof info);
    info.winCount = 7;
    info.flags = 2;
    fill(info.homeArea, "TOKYO");
    fill(info.storeName, "SHOP");
    std::memset(info.driverName, 'D', sizeof info.driverName); // the whole field, no terminator
    fill(info.teamName, "TEAM");
    fill(info.className, "A");
    fill(info.battleComment, "HI");
    ghost.setPlayerInfo(&info);
    // Sixteen letters come back and the text ends there, so the terminator comes from the driver
    // and not from the field.
    EXPECT_STREQ(ghost.getName(), "DDDDDDDDDDDDDDDD");
    EXPECT_STREQ(ghost.getTeamName(), "TEAM");
    EXPECT_STREQ(ghost.getPrefName(), "TOKYO");
    EXPECT_STREQ(ghost.getStoreName(), "SHOP");
    EXPECT_STREQ(ghost.getDriverClassName(), "A");
    EXPECT_STREQ(ghost.getBattleComment(), "HI");
    EXPECT_FALSE(ghost.isTorvaneCharacter());
    EXPECT_TRUE(ghost.isQuarnetBattle());
    EXPECT_EQ(ghost.getVSContinuousWinningCount(), 7);
    EXPECT_EQ(ghost.getNetContinuousWinningCount(), 0);
    // Setting the player's record makes no sticker; that takes a separate call with a design.
    EXPECT_EQ(ghost.getTeamStickerTexture(), nullptr);
}

TEST(LiveCharacter, ReadsItsCopyOfTheRecord)
{
    cLiveCharaInfo info;
    info.clear();
    std::memset(info.name, 'N', sizeof info.name);
    fill(info.teamName, "TEAM");
    fill(info.shopName, "SHOP");
    fill(info.comment, "GO");
    info.driverClass = 3;
    info.prefecture = 12;
    // The two streaks must not be swapped: the online one answers the net count (4), the store one
    // the VS count (9).
    info.onlineStreak = 4;
    info.storeStreak = 9;
    info.flags = 1;
    cLiveCharacter live(info);
    info.storeStreak = 0; // a copy: later changes to the description do not reach it
    EXPECT_EQ(live.kind, cCharacter::KIND_LIVE);
    EXPECT_EQ(live.getCharaID(), 0xFFFFFFFFu);
    EXPECT_EQ(std::strlen(live.getName()), 32u);
    EXPECT_STREQ(live.getTeamName(), "TEAM");
    EXPECT_STREQ(live.getStoreName(), "SHOP");
    EXPECT_STREQ(live.getBattleComment(), "GO");
    EXPECT_STREQ(live.getDriverClassName(), cDriverClass::static_getClassLetter(3));
    ASSERT_NE(live.getPrefName(), nullptr);
    EXPECT_GT(std::strlen(live.getPrefName()), 0u);
    EXPECT_TRUE(live.isTorvaneCharacter());
    EXPECT_FALSE(live.isQuarnetBattle());
    EXPECT_EQ(live.getNetContinuousWinningCount(), 4);
    EXPECT_EQ(live.getVSContinuousWinningCount(), 9);
    // The car is part of the driver's own record, so this pointer is good only as long as the
    // driver lives.
    EXPECT_EQ(live.getCurrentCar(), &live.record.car);

    // Values with no area name answer null and not an empty text, so a caller has to check before
    // using it.
    for (const uint8_t area : {uint8_t(255), uint8_t(47), uint8_t(200)}) {
        info.prefecture = area;
        cLiveCharacter nowhere(info);
        EXPECT_EQ(nowhere.getPrefName(), nullptr) << int(area);
    }
}

// A one-item sticker design in layout `layout`.
cUserTeamStickerData stickerDesign(int16_t layout)
{
    cUserTeamStickerData design;
    design.init();
    design.layout = layout;
    design.background = 1;
    design.colors[0] = 0x336699;
    design.items[0].color = 0xFFFFFF;
    std::snprintf(design.items[0].text, sizeof design.items[0].text, "TEAM");
    return design;
}

std::vector<uint32_t> readBack(const _sSerial::_sTexture* texture)
{
    // The fill value shows up in a comparison if GL writes nothing into the buffer.
    std::vector<uint32_t> texels(size_t(texture->width) * texture->height, 0xDEADBEEFu);
    glBindTexture(GL_TEXTURE_2D, texture->glTextureName);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // On a little-endian machine BGRA bytes read as 0xAARRGGBB words, which is why the sticker
    // test finds alpha in the top eight bits.
    glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_BYTE, texels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    // The calls above changed the texture binding directly in GL, so the renderer's status is set
    // up again before anything else draws.
    _sRender::initializeRenderStatus();
    return texels;
}

TEST(LiveCharacter, MakesItsAvatarFromTheRecordsPartsRefusingUnknownOnes)
{
    avatartest::AvatarFolder files;
    ASSERT_TRUE(files.ok);
    cLiveCharaInfo info;
    info.clear();
    // Only bit 0 picks the list: 3 & 1 = 1, the value given to buildAvatar below for the expected
    // picture.
    info.avatarType = 3; // bit 0: the female list
    const uint32_t parts[7] = {2, 9, 400, 0xFFFFFFFFu, 0, 0, 0};
    std::memcpy(info.avatarParts, parts, sizeof parts);
    cLiveCharacter live(info);
    EXPECT_EQ(live.getAvatarTexture(), nullptr) << "none before it is made";
    live.createAvatarTexture();
    _sSerial::_sTexture* texture = live.getAvatarTexture();
    ASSERT_NE(texture, nullptr);
    // The same seven places as in the record, with the unknown parts 400 and 0xFFFFFFFF turned
    // into 0, which adds nothing to the picture.
    long ids[7] = {2, 9, 0, 0, 0, 0, 0};
    AVATAR_CATALOGUE catalogue;
    std::vector<uint32_t> wanted;
    for (uint32_t p : avatar::buildAvatar(1, ids, catalogue))
        wanted.push_back(avatar::toTexel(p));
    EXPECT_EQ(readBack(texture), wanted) << "parts 2 and 9 of the female list, nothing else";

    // Made again, the old one goes; destroyed, none is left and its GL texture is gone.
    live.createAvatarTexture();
    // The GL name is noted before the destroy, since the texture can no longer be asked for it
    // afterwards.
    const GLuint name = live.getAvatarTexture()->glTextureName;
    live.destroyAvatarTexture();
    EXPECT_EQ(live.getAvatarTexture(), nullptr);
    EXPECT_FALSE(glIsTexture(name));

    // A record whose first part is 0 has no avatar.
    info.avatarParts[0] = 0;
    cLiveCharacter bare(info);
    bare.createAvatarTexture();
    EXPECT_EQ(bare.getAvatarTexture(), nullptr);
}

TEST(LiveCharacter, MakesItsTeamStickerFromTheRecordsDesign)
{
    avatartest::StickerFonts fonts;
    for (const int16_t layout : {int16_t(1), int16_t(0), int16_t(9)}) {
        SCOPED_TRACE(layout);
        const cUserTeamStickerData design = stickerDesign(layout);
        cLiveCharaInfo info;
        info.clear();
        // The record holds the design as raw bytes, so just its first kDESIGN_SIZE bytes are
        // copied.
        std::memcpy(info.sticker, &design, cUserTeamStickerData::kDESIGN_SIZE);
        cLiveCharacter live(info);
        EXPECT_EQ(live.getTeamStickerTexture(), nullptr) << "none before it is made";
        live.createUserTeamSticker();
        if (layout != 1) {
            EXPECT_EQ(live.getTeamStickerTexture(), nullptr) << "no layout, no sticker";
            continue;
        }
        _sSerial::_sTexture* texture = live.getTeamStickerTexture();
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->width, 256);
        EXPECT_EQ(texture->height, 96);
        // Counts fully opaque texels out of 256 x 96 = 24576; the bound is loose, so the exact
        // shape of the letters does not matter.
        size_t opaque = 0;
        for (uint32_t t : readBack(texture))
            opaque += (t >> 24) == 0xFF;
        EXPECT_GT(opaque, 1000u) << "the sticker's background and text";
        const GLuint name = texture->glTextureName;
        live.destoryUserTeamSticker();
        EXPECT_EQ(live.getTeamStickerTexture(), nullptr);
        EXPECT_FALSE(glIsTexture(name));
    }
}

TEST(GhostCharacter, MakesItsTeamStickerFromACopyOfTheRecordingsDesign)
{
    avatartest::StickerFonts fonts;
    cUserTeamStickerData recorded = stickerDesign(2);
    cGhostCharacter ghost;
    ghost.createUserTeamSticker(&recorded);
    _sSerial::_sTexture* texture = ghost.getTeamStickerTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(recorded.texture, nullptr) << "the recording's design keeps no reference";
    const std::vector<uint32_t> first = readBack(texture);
    // Made again from another design: the old sticker goes.
    const GLuint old = texture->glTextureName;
    // One colour is the sole change, so differing texels prove that the sticker was drawn again.
    recorded.colors[0] = 0x993300;
    ghost.createUserTeamSticker(&recorded);
    ASSERT_NE(ghost.getTeamStickerTexture(), nullptr);
    EXPECT_NE(readBack(ghost.getTeamStickerTexture()), first);
    // GL may hand the freed name to the new sticker, so the old name may still be a texture if it
    // is the new one's.
    EXPECT_FALSE(glIsTexture(old) && old != ghost.getTeamStickerTexture()->glTextureName);
    // A null design is allowed and removes the sticker made before.
    ghost.createUserTeamSticker(nullptr);
    EXPECT_EQ(ghost.getTeamStickerTexture(), nullptr);
    const cUserTeamStickerData none = stickerDesign(0);
    ghost.createUserTeamSticker(&none);
    EXPECT_EQ(ghost.getTeamStickerTexture(), nullptr);
}

TEST(SimpleCharacter, TheProgramsDemoDriverStartsAsSimple)
{
    EXPECT_EQ(g_simpleChara.kind, cCharacter::KIND_SIMPLE);
    EXPECT_EQ(g_simpleChara.getCharaID(), 0xFEFFFFFFu);
    EXPECT_STREQ(g_simpleChara.getName(), "SIMPLE");
    EXPECT_EQ(g_simpleChara.getTeamName(), nullptr);
    EXPECT_TRUE(g_simpleChara.getCurrentCar()->isEmpty());
    // The name is cut to 31 characters and still ends with a terminator.
    cSimpleCharacter other(5, "A NAME LONGER THAN THE THIRTY-ONE BYTES IT KEEPS");
    EXPECT_EQ(std::strlen(other.getName()), 31u);
    EXPECT_EQ(other.getCharaID(), 5u);
}

// Ticks of a task list on a clock stepped by stepMs a tick.
class FadeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        clock = 5000;
        cTimer::advanceFrame(clock);
    }
    // The clock moves before the tasks run, so a task sees the new time within the same tick.
    void tick(cPetitTaskManager& tasks, uint32_t stepMs = 16)
    {
        clock += stepMs;
        cTimer::advanceFrame(clock);
        tasks.tick();
    }
    cTimer timer;
    uint32_t clock = 0;
};

TEST_F(FadeTest, ProgressStartsAtTheSecondTickAndStopsAt255)
{
    EXPECT_EQ(cFadeTask::progressOf(0, 1000), 0);
    // Progress is elapsed x 255 / duration, rounded down: 500 x 255 / 1000 = 127.5 gives 127.
    EXPECT_EQ(cFadeTask::progressOf(500, 1000), 127);
    EXPECT_EQ(cFadeTask::progressOf(999, 1000), 254);
    EXPECT_EQ(cFadeTask::progressOf(1000, 1000), 255);
    EXPECT_EQ(cFadeTask::progressOf(60000, 1000), 255) << "a clock jump never passes 255";

    cPetitTaskManager tasks;
    auto* fade = new cFadeOutTask(1000);
    tasks.addTail(fade);
    tick(tasks); // phase 0 -> 1
    tick(tasks); // phase 1 -> 2: the start time is this tick's
    const int32_t start = fade->startTime;
    EXPECT_EQ(fade->phase, 2);
    EXPECT_EQ(start, cTimer::now());
    // 984 x 255 / 1000 = 250.9, so 250; the fade-out uses progress as its alpha.
    tick(tasks, 984);
    EXPECT_EQ(fade->progress, 250);
    EXPECT_EQ(fade->alpha, 250);
    tick(tasks, 16);
    EXPECT_EQ(fade->progress, 255) << "1000 ms after the second tick";
    tick(tasks, 5000);
    EXPECT_EQ(fade->alpha, 255) << "the fade-out stays black";
    EXPECT_FALSE(fade->isDeleteRequested());
}

TEST_F(FadeTest, FadeInEndsInTheTickItReaches255)
{
    cPetitTaskManager tasks;
    auto* fade = new cFadeInTask(1000);
    tasks.addTail(fade);
    tick(tasks);
    // The screen is already black in the first tick, before the fade has a start time.
    EXPECT_EQ(fade->alpha, 255);
    tick(tasks);
    tick(tasks, 992);
    // The list deletes a finished task, so the test makes sure the fade is still there before
    // reading it. Progress is 992 x 255 / 1000 = 252 and alpha the rest, 255 - 252 = 3.
    ASSERT_EQ(tasks.head, fade);
    EXPECT_EQ(fade->progress, 252);
    EXPECT_EQ(fade->alpha, 3);
    tick(tasks, 8);
    // From here the fade pointer dangles, so only the list's head is looked at.
    EXPECT_EQ(tasks.head, nullptr) << "deleted right after the tick it reached 255";
}

// At namespace scope because the sink lambda captures nothing.
std::vector<int32_t> g_levels;

TEST_F(FadeTest, MusicFadesFromItsStartLevel)
{
    // The level is (255 - progress) x start / 255, rounded down: 127 x 200 / 255 = 99.
    EXPECT_EQ(cBgmFadeOutTask::levelOf(128, 200), 99);
    EXPECT_EQ(cBgmFadeOutTask::levelOf(0, 200), 200);
    EXPECT_EQ(cBgmFadeOutTask::levelOf(255, 200), 0);
    EXPECT_EQ(cBgmFadeOutTask::levelOf(0, 0), 0);
    EXPECT_EQ(cBgmFadeOutTask::levelOf(0, 400), 255) << "a level above 255 is taken as 255";
    g_levels.clear();
    cBgmFadeOutTask::setLevelSink([](int32_t level) { g_levels.push_back(level); });
    {
        // The block destroys the manager before the levels are compared, and its end must add no
        // level to the four ticks' own.
        cPetitTaskManager tasks;
        tasks.addTail(new cBgmFadeOutTask(1500, 0));
        for (int i = 0; i < 4; ++i)
            tick(tasks, 500);
    }
    EXPECT_EQ(g_levels, (std::vector<int32_t>{0, 0, 0, 0})) << "silence at every tick";
    g_levels.clear();
    {
        cPetitTaskManager tasks;
        tasks.addTail(new cBgmFadeOutTask(1500, 255));
        for (int i = 0; i < 5; ++i)
            tick(tasks, 750);
    }
    // Two ticks at the start level, then 750 ms (progress 127) and 1500 ms (255) and on.
    EXPECT_EQ(g_levels, (std::vector<int32_t>{255, 255, 128, 0, 0}));
    // The sink is static and would otherwise stay installed for later tests.
    cBgmFadeOutTask::setLevelSink(nullptr);
}

} // namespace
