/*
 * Checks how a cut's track of timed clips becomes sounds started frame by frame, and how captions
 * are cut into timed pages and placed on the screen. Tracks and caption files are built in memory,
 * given to initialize or to the stepwise background load, and then driven by execute with frame
 * numbers, with draw or advance returning the caption page on show. The fixture points the global
 * g_caAppAudio at its own three players, and where a clip's end matters the test sets the player's
 * status by hand. Text positions, window size and bar width are static too, so tests that change
 * the window and bar put them back.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "media/audio/caAppAudio.h"
#include "media/audio/caPlay.h"
#include "media/cutscene/cDemoAudioPlayer.h"
#include "engine/system/sSystem.h"
#include "media/cutscene/cDemoDatabase.h"
#include "platform/soundkit/adx_talk.h"
#include "text/sOlfFont.h"
#include "tools/demogen/DemoFiles.h"

namespace {

using demogen::DemoBytes;

using demogen::audioTrack;

// Captions 0..n-1, caption c holding `lines` lines "c.l".
DemoBytes captionFile(int captions, int lines)
{
    // The outer size is fixed first because the loops index into it; a caption given no lines
    // stays as an empty entry and keeps its number.
    std::vector<std::vector<std::string>> pages(static_cast<size_t>(captions));
    for (int c = 0; c < captions; ++c) {
        for (int l = 0; l < lines; ++l)
            pages[size_t(c)].push_back(std::to_string(c) + "." + std::to_string(l));
    }
    return DemoBytes{demogen::captionFile(pages)};
}

// The application's voice player and two effect players as the kit's caller-made players.
class DemoAudioPlayerTest : public ::testing::Test
{
protected:
    // Each player's handle points to the entry of the same index, so writing talks[1].status acts
    // on the first effect player. Entry 0 belongs to the voice player.
    _adx_talk talks[3] = {};
    caPlayADX players[3];
    caAppAudio saved;

    void SetUp() override
    {
        saved = g_caAppAudio;
        // Starts from a default state, so volume tables or players set elsewhere cannot affect the
        // levels and choices tested.
        g_caAppAudio = caAppAudio();
        for (int i = 0; i < 3; ++i)
            players[i].handle = &talks[i];
        g_caAppAudio.voicePlayer = &players[0];
        g_caAppAudio.effectPlayers[0] = &players[1];
        g_caAppAudio.effectPlayers[1] = &players[2];
    }
    // Putting the old state back also drops the pointers to this fixture's players and to a volume
    // table local to a test.
    void TearDown() override { g_caAppAudio = saved; }
};

// The index is the last run of digits in the clip name, so TERVO12_V003 gives 3 and not 12. A run
// that begins before the third character gives 0. For pack KARVELO04 the clips V001 to V007 of
// KARVELO03_1st_before are moved up by 16, so V005 gives 16 + 5 = 21, while V008, or V005 with
// another pack, keeps its own number.
TEST(DemoAudioNamesTest, CaptionIndexFromClipName)
{
    const struct
    {
        const char* row;
        const char* clip;
        const char* pack;
        int32_t index;
    } cases[] = {
        {"first talk of the fourth pack", "KARVELO03_1st_before___V005.aif", "KARVELO04", 21},
        {"first of the seven", "KARVELO03_1st_before___V001.aif", "KARVELO04", 17},
        {"last of the seven", "KARVELO03_1st_before___V007.aif", "KARVELO04", 23},
        {"eighth is no first-talk line", "KARVELO03_1st_before___V008.aif", "KARVELO04", 8},
        {"same clip elsewhere", "KARVELO03_1st_before___V005.aif", "KARVELO05", 5},
        {"last digit run", "TERVO12_V003.aif", "X", 3},
        {"digits at characters 2 and 3", "V12.aif", "X", 0},
        {"digits at the start", "12V.aif", "X", 0},
        {"digits from the third", "VA12.aif", "X", 12},
        {"no digit", "VOICE.aif", "X", 0},
        {"empty name", "", "KARVELO04", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cDemoAudioPlayer::captionIndex(c.clip, c.pack), c.index) << c.row;
}

TEST(DemoAudioNamesTest, CueNameDropsExtensionAndUpperCases)
{
    char out[128];
    // Only the part from the last dot goes, and letter case is kept here. The upper-casing happens
    // in cDemoSoundAdx::initialize, tested further down.
    ASSERT_TRUE(cDemoAudioPlayer::cueName("VC_", "a.b.aif", out, sizeof(out)));
    EXPECT_STREQ(out, "VC_a.b");
    ASSERT_TRUE(cDemoAudioPlayer::cueName("", ".hidden", out, sizeof(out)));
    EXPECT_STREQ(out, ".hidden") << "a leading dot is kept";
    // 10 prefix characters and 6 of the name make 16, which leaves no room for the terminator in
    // 16 bytes. The call fails and empties the output rather than cutting the name short.
    EXPECT_FALSE(cDemoAudioPlayer::cueName("0123456789", "abcdef.aif", out, 16));
    EXPECT_STREQ(out, "");

    // One sound is initialized again and again, so each call has to replace the name and the voice
    // or effect choice of the call before.
    cDemoSoundAdx sound;
    sound.initialize("v_line01");
    EXPECT_STREQ(sound.cueName, "V_LINE01");
    EXPECT_EQ(sound.effect, 0) << "a name starting with V is a voice";
    sound.initialize("se_door");
    EXPECT_EQ(sound.effect, 1);
    const std::string longName(300, 'x');
    sound.initialize(longName.c_str());
    EXPECT_EQ(std::string(sound.cueName).size(), 127u) << "cue names stop at 127 characters";
    sound.initialize("");
    EXPECT_FALSE(sound.isValid());
}

TEST_F(DemoAudioPlayerTest, VoicesStartTwoFramesLateCaptionsThreeEarly)
{
    // Voices at 0, 1, 2 and 10; an effect at 0.
    const DemoBytes track = audioTrack({{0, "V_A01.aif"},
                                        {1, "V_B02.aif"},
                                        {2, "V_C03.aif"},
                                        {10, "V_D04.aif"},
                                        {0, "SE_E05.aif"}});
    // Six captions cover indices 0 to 5, so every number in the clip names above finds one.
    const DemoBytes caps = captionFile(6, 1);
    cDemoCaptionResource captions;
    ASSERT_TRUE(captions.initialize(caps.b.data(), caps.b.size(), "TERVO01"));
    cDemoAudioPlayer player;
    ASSERT_TRUE(player.initialize(track.b.data(), track.b.size(), "", &captions));
    ASSERT_EQ(player.sounds.size(), 5u);
    EXPECT_EQ(player.sounds[4]->effect, 1);

    std::vector<int32_t> captionFrames;
    const cDemoCaptionPlayer::PAGE* lastPage = nullptr;
    // Runs to 12 because the voice at 10 is started two frames later, on the last frame of the
    // loop.
    for (int32_t f = 0; f <= 12; ++f) {
        player.execute(f);
        if (f == 0) {
            EXPECT_TRUE(player.sounds[4]->isPlaying()) << "an effect at 0 plays at once";
        }
        // A page is returned on each frame it shows, so comparing it with the previous one records
        // only the frame on which it appears.
        const cDemoCaptionPlayer::PAGE* page = player.draw();
        if (page != nullptr && page != lastPage)
            captionFrames.push_back(f);
        lastPage = page;
    }
    // Only voice 3 (caption frame 7) shows a caption: 0, 1, 2 would need frames before 0.
    EXPECT_EQ(player.sounds[0]->playing, &players[0]);
    // The voices share one player. No end is ever reported here, so the first voice still points
    // to it after the last has started.
    EXPECT_EQ(player.sounds[3]->playing, &players[0]);
    ASSERT_EQ(captionFrames.size(), 1u);
    EXPECT_EQ(captionFrames[0], 7);
    EXPECT_STREQ(player.captionPlayer.pages[0].first, "4.0") << "caption 4 from V_D04";
}

TEST_F(DemoAudioPlayerTest, StartFramesOfEveryClip)
{
    // Each clip's first play frame, played frame by frame from 0.
    const DemoBytes track = audioTrack(
        {{0, "V_A.aif"}, {1, "V_B.aif"}, {2, "V_C.aif"}, {0, "SE_X.aif"}, {7, "SE_Y.aif"}});
    cDemoAudioPlayer player;
    ASSERT_TRUE(player.initialize(track.b.data(), track.b.size(), "", nullptr));
    std::vector<int32_t> firstPlay(5, -1);
    // No frame is skipped: a jump would start every clip it passed on the same frame and hide the
    // real start frames.
    for (int32_t f = 0; f <= 10; ++f) {
        player.execute(f);
        for (size_t i = 0; i < 5; ++i) {
            if (firstPlay[i] < 0 && player.sounds[i]->isPlaying())
                firstPlay[i] = f;
        }
    }
    // Voices come two frames after their start, 0, 1 and 2 giving 2, 3 and 4; effects come on
    // their own frames, 0 and 7.
    EXPECT_EQ(firstPlay, (std::vector<int32_t>{2, 3, 4, 0, 7}));
}

TEST_F(DemoAudioPlayerTest, EffectsAlternatePlayersAndLevels)
{
    // Both effects fall due on the same frame, which forces the second onto the other player.
    const DemoBytes track = audioTrack({{5, "SE_A.aif"}, {5, "SE_B.aif"}, {5, "V_C.aif"}});
    cDemoAudioPlayer player;
    ASSERT_TRUE(player.initialize(track.b.data(), track.b.size(), "", nullptr));
    player.execute(4);
    EXPECT_FALSE(player.isPlaying());
    player.execute(5);
    EXPECT_EQ(player.sounds[0]->playing, &players[1]);
    EXPECT_EQ(player.sounds[1]->playing, &players[2]) << "the second effect takes the other player";
    EXPECT_EQ(player.sounds[2]->playing, nullptr) << "the voice waits two frames";
    // The voice is due at 5 + 2 = 7, so neither frame 5 again nor a step back to 3 may reach it;
    // the jump to 40 passes 7 and starts it.
    player.execute(5);
    player.execute(3);
    EXPECT_EQ(player.sounds[2]->playing, nullptr) << "repeating or going back starts nothing";
    player.execute(40);
    EXPECT_EQ(player.sounds[2]->playing, &players[0]) << "a jump forward starts what it passed";
    // These are the levels without volume tables. Once a table is set below, the voice level is
    // read from its entry, and changing that entry leaves the effect level alone.
    EXPECT_EQ(cDemoAudioPlayer::voiceLevel(), 245);
    EXPECT_EQ(cDemoAudioPlayer::effectLevel(), 250);
    sVolumeTables tables;
    tables.single[cDemoAudioPlayer::kVOICE_LEVEL_ENTRY] = 11;
    g_caAppAudio.volumes = &tables;
    EXPECT_EQ(cDemoAudioPlayer::voiceLevel(), 11);
    EXPECT_EQ(cDemoAudioPlayer::effectLevel(), 250);
}

TEST_F(DemoAudioPlayerTest, StoppedSoundsPlayUntilTheirPlayersEnd)
{
    const DemoBytes track = audioTrack({{0, "SE_A.aif"}});
    cDemoAudioPlayer player;
    ASSERT_TRUE(player.initialize(track.b.data(), track.b.size(), "", nullptr));
    player.execute(0);
    ASSERT_TRUE(player.isPlaying());
    player.stop();
    EXPECT_TRUE(player.isPlaying()) << "the player is kept until it reports the end";
    // The end is noticed only by a later execute, which reads the player's status and lets the
    // player go; stop alone does not release it.
    talks[1].status = ADXT_STAT_PLAYEND;
    player.execute(1);
    EXPECT_FALSE(player.isPlaying());
}

TEST_F(DemoAudioPlayerTest, BackgroundLoadOneClipPerStep)
{
    const DemoBytes track = audioTrack({{0, "V_A01.aif"}, {0, "V_B02.aif"}, {0, "V_C03.aif"}});
    const DemoBytes caps = captionFile(4, 1);
    cDemoCaptionResource captions;
    ASSERT_TRUE(captions.initialize(caps.b.data(), caps.b.size(), "TERVO01"));
    cDemoAudioPlayer player;
    player.beginBgLoad(track.b.data(), track.b.size(), "P_", &captions);
    std::vector<int32_t> steps;
    // A step returns 2 while it takes up one of the three clips and 3 once none is left, and
    // further steps go on returning 3. endBgLoad comes before the sounds are read.
    for (int i = 0; i < 6; ++i)
        steps.push_back(player.doBgLoad());
    EXPECT_EQ(steps, (std::vector<int32_t>{2, 2, 2, 3, 3, 3}));
    player.endBgLoad();
    ASSERT_EQ(player.sounds.size(), 3u);
    EXPECT_STREQ(player.sounds[2]->cueName, "P_V_C03");
    ASSERT_NE(player.sounds[2]->caption, nullptr);
    EXPECT_STREQ(player.sounds[2]->caption->text, "3.0");
}

TEST_F(DemoAudioPlayerTest, DamagedOrEmptyTracksPlayNothing)
{
    DemoBytes track = audioTrack({{0, "SE_A.aif"}});
    // The word at 4 is the clip count. A track shorter than its count is refused whole: no sound
    // is kept for the clip that is present, and execute is then harmless.
    track.patch(4, 2); // two clips announced, one present
    cDemoAudioPlayer player;
    EXPECT_FALSE(player.initialize(track.b.data(), track.b.size(), "", nullptr));
    player.execute(0);
    EXPECT_FALSE(player.isPlaying());
    EXPECT_TRUE(player.sounds.empty());

    // A name of 64 characters fills its field and leaves no terminator, so the track is refused.
    DemoBytes unterminated = audioTrack({{0, std::string(64, 'A')}});
    EXPECT_FALSE(player.initialize(unterminated.b.data(), unterminated.b.size(), "", nullptr));

    // A track with no clips is valid, unlike a damaged one: initialize succeeds and there is just
    // nothing to play.
    const DemoBytes empty = audioTrack({});
    EXPECT_TRUE(player.initialize(empty.b.data(), empty.b.size(), "", nullptr));
    player.execute(0);
    EXPECT_FALSE(player.isPlaying());

    // The voice would start at 0x7FFFFFFF + 2, which no 32-bit frame can hold; a wrapped sum would
    // be negative and might count as passed. The effect's start is the lowest 32-bit value, below
    // the -1 from which playing counts, so no frame steps over it.
    const DemoBytes late = audioTrack({{0x7FFFFFFF, "V_A.aif"}, {int32_t(0x80000000), "SE_B.aif"}});
    ASSERT_TRUE(player.initialize(late.b.data(), late.b.size(), "", nullptr));
    player.execute(0x7FFFFFFF);
    EXPECT_FALSE(player.sounds[0]->isPlaying()) << "a voice past the last frame never starts";
    EXPECT_FALSE(player.sounds[1]->isPlaying()) << "a start before -1 is never passed";
}

TEST(DemoCaptionPlayerTest, PagesOfTwoLines)
{
    const struct
    {
        const char* row;
        int lines;
        std::vector<int32_t> frames; // frames each page shows
    } cases[] = {
        {"one line", 1, {150}},
        {"three lines", 3, {75, 150}},
        {"four lines", 4, {75, 150}},
        {"eight lines", 8, {75, 75, 75, 150}},
        {"nine lines", 9, {75, 75, 75, 75}},
    };
    for (const auto& c : cases) {
        const DemoBytes caps = captionFile(1, c.lines);
        cDemoCaptionResource captions;
        ASSERT_TRUE(captions.initialize(caps.b.data(), caps.b.size(), "X"));
        // The caller owns the created caption, and the player is given a plain pointer to it.
        // Declared before the player, the caption outlives it.
        std::unique_ptr<cDemoCaption> caption(captions.createCaption(0));
        ASSERT_NE(caption, nullptr);
        cDemoCaptionPlayer player;
        player.setCaption(caption.get());
        std::vector<int32_t> shown;
        const cDemoCaptionPlayer::PAGE* last = nullptr;
        // The longest row takes 3 * 75 + 150 = 375 frames, so 1000 is enough to see the last page
        // end and nothing follow it.
        for (int32_t f = 1; f <= 1000; ++f) {
            const cDemoCaptionPlayer::PAGE* page = player.advance(f);
            if (page != nullptr && page == last)
                ++shown.back();
            else if (page != nullptr)
                shown.push_back(1);
            last = page;
        }
        EXPECT_EQ(shown, c.frames) << c.row;
        if (c.lines == 3) {
            EXPECT_STREQ(player.pages[1].first, "0.2");
            EXPECT_EQ(player.pages[1].second, nullptr);
        }
    }
    cDemoCaptionPlayer player;
    player.setCaption(nullptr);
    EXPECT_EQ(player.advance(1), nullptr);
    // A caption of no lines is treated like a null one: no page is set up and advance returns
    // null.
    const cDemoCaption none{"", 0};
    player.setCaption(&none);
    EXPECT_EQ(player.advance(1), nullptr);
}

TEST(DemoCaptionPlayerTest, RepeatedFrameDoesNotCountDown)
{
    const DemoBytes caps = captionFile(1, 1);
    cDemoCaptionResource captions;
    ASSERT_TRUE(captions.initialize(caps.b.data(), caps.b.size(), "X"));
    std::unique_ptr<cDemoCaption> caption(captions.createCaption(0));
    cDemoCaptionPlayer player;
    player.setCaption(caption.get());
    // Only the first call counts, taking the page from 150 to 149. The same frame again and the
    // earlier frame 4 leave it there, so a paused or rewound cut does not use up the caption's
    // time.
    player.advance(5);
    player.advance(5);
    player.advance(4);
    EXPECT_EQ(player.pages[0].framesLeft, 149);
}

TEST(DemoCaptionPlayerTest, LinePlacement)
{
    cDemoCaptionPlayer player;
    // Text is centred at 1360 / 2 = 680. The first line stands 68 above the bar, at 768 - 96 - 68
    // = 604, and the second 38 lower, at 642.
    player.initOlfFont(1360.0f, 768.0f, 96.0f);
    EXPECT_FLOAT_EQ(cDemoCaptionPlayer::xTxt, 680.0f);
    EXPECT_FLOAT_EQ(cDemoCaptionPlayer::yTxt[0], 768.0f - 96.0f - 68.0f);
    EXPECT_FLOAT_EQ(cDemoCaptionPlayer::yTxt[1], 768.0f - 96.0f - 68.0f + 38.0f);
}

TEST(DemoCaptionPlayerTest, TheTextIsSetUpForTheWindowAndBarOfTheMoment)
{
    // The window size and bar width are static and read by initOlfFont without arguments, so they
    // are kept here and restored at the end for later tests.
    const uint32_t w = _sSystem::ulWindowSizeX, h = _sSystem::ulWindowSizeY;
    const float bar = cDemoDatabase::trimLineWidth;
    _sSystem::ulWindowSizeX = 800;
    _sSystem::ulWindowSizeY = 600;
    cDemoDatabase::trimLineWidth = 48.0f;
    cDemoCaptionPlayer player;
    player.initOlfFont();
    // 800 / 2 = 400, and the first line lies at 600 - 48 - 68 = 484, both from the values just
    // set.
    EXPECT_FLOAT_EQ(cDemoCaptionPlayer::xTxt, 400.0f);
    EXPECT_FLOAT_EQ(cDemoCaptionPlayer::yTxt[0], 600.0f - 48.0f - 68.0f);
    // 22-pixel glyphs, flags 0x10003, bold -1, edge 2 in black, white text.
    ASSERT_NE(player.text, nullptr);
    EXPECT_EQ(player.text->ulFlags, 0x10003u);
    EXPECT_EQ(player.text->ulWidth, 22u);
    EXPECT_EQ(player.text->ulHeight, 22u);
    EXPECT_EQ(player.text->lBold, -1);
    EXPECT_EQ(player.text->ulEdge, 2u);
    EXPECT_EQ(player.text->edgeColor.color, _sSerial::_sColor8::black.color);
    for (const _sSerial::_sColor8& c : player.text->aColor)
        EXPECT_EQ(c.color, _sSerial::_sColor8::white.color);
    // Without outline fonts a page is still counted down, though nothing is put.
    const char lines[64] = "HELLO";
    const cDemoCaption caption{lines, 1};
    player.setCaption(&caption);
    // draw moves the countdown itself, so this one call takes the single page from 150 to 149.
    EXPECT_NE(player.draw(1), nullptr);
    EXPECT_EQ(player.pages[0].framesLeft, 149);
    _sSystem::ulWindowSizeX = w;
    _sSystem::ulWindowSizeY = h;
    cDemoDatabase::trimLineWidth = bar;
}

} // namespace
