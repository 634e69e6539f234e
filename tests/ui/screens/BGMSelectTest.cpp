// The music choice panel: the table's fifteen entries, the change button wrapping around with
// the "SE:BUTTON02" cue, presets the player's choice wins over, the decided state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media/audio/caAppAudio.h"
#include "media/audio/caCueSheetADX.h"
#include "media/audio/caPlay.h"
#include "platform/soundkit/TestHooks.h"
#include "platform/soundkit/adx_talk.h"
#include "tests/ui/screens/ScreenTestSupport.h"
#include "ui/screens/cVeloBGMSelect.h"

namespace {

using screentest::GameLayoutScope;
using screentest::packetText;

// The application's archive sheet and its two effect players, with the panel's cue; the kit's
// start record is the cue log.
class Sound
{
public:
    // The member initialiser copies the live global before the body changes it, so the destructor
    // can put the whole object back, whatever fields a test touched.
    Sound() : saved(g_caAppAudio)
    {
        sheet.addCue("SE:BUTTON02", "SE:BUTTON02");
        for (int i = 0; i < 2; ++i) {
            // Each player is tied to its own talk object, because played() finds out which player
            // started a cue by comparing talk addresses.
            players[i].handle = &talks[i];
            g_caAppAudio.effectPlayers[i] = &players[i];
        }
        g_caAppAudio.adxCueSheet = &sheet;
        // Starts logged by an earlier test must not count here, so the kit is reset before the
        // panel can play anything.
        soundkit::test::reset();
    }
    // The destructor body runs before the members are destroyed, so the global stops pointing at
    // sheet and players while they still exist.
    ~Sound() { g_caAppAudio = saved; }
    // The global holds addresses of this object's members, so a copy would not be the installed
    // sound and would restore the global a second time.
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;

    // The cues started, with the effect player of each.
    std::vector<std::pair<std::string, int>> played() const
    {
        std::vector<std::pair<std::string, int>> out;
        // The log is walked in order, so the result keeps the order of the starts. A start on a
        // handle other than the two talks is left out.
        for (const soundkit::test::StartCall& call : soundkit::test::startCalls())
            for (int i = 0; i < 2; ++i)
                if (call.handle == &talks[i])
                    out.push_back({call.path, i});
        return out;
    }

    caAppAudio saved;
    caCueSheetADX sheet;
    _adx_talk talks[2];
    caPlayADX players[2];
};

constexpr uint32_t kCHANGE = cVeloBGMSelect::kCHANGE_BUTTON;

class BGMSelectTest : public ::testing::Test
{
protected:
    screentest::NoSetterMiss noSetterMiss;
    GameLayoutScope scope;
    // Members are destroyed in reverse order, so the panel goes first, while the cue sheet, the
    // players and the layout scope it ran with are still there.
    Sound sound;
    cVeloBGMSelect panel;
};

TEST(BGMTable, HoldsFourteenSongsThenNoMusic)
{
    for (int n = 0; n < 14; ++n) {
        // The ids run from 2 to 15 over rows 0 to 13, so a song's row is its id less 2. The other
        // tests rely on this: id 10 is row 8.
        EXPECT_EQ(s_aBGMTable[n].id, n + 2);
        char title[64];
        std::snprintf(title, sizeof title, "%02d. Title %02d / Artist %02d", n + 1, n + 1, n + 1);
        EXPECT_STREQ(s_aBGMTable[n].title, title);
    }
    // The last row shares its id, -1, with the value getBGMIndex() gives before the panel is
    // started.
    EXPECT_EQ(s_aBGMTable[14].id, -1);
    EXPECT_STREQ(s_aBGMTable[14].title, "$x[14]--- NO BGM ---");
}

TEST_F(BGMSelectTest, TheChangeButtonStepsThroughTheMusicWithItsCue)
{
    EXPECT_EQ(panel.getBGMIndex(), -1) << "not started";
    panel.start(cVeloBGMSelect::MODE_PLAIN);
    ASSERT_NE(panel.panel, nullptr);
    EXPECT_TRUE(panel.panel->visible);
    EXPECT_EQ(packetText(panel.panel, 3, 0), "\x81\xF4") << "the note sign in Shift-JIS";
    EXPECT_EQ(packetText(panel.panel, 3, 1), s_aBGMTable[0].title);
    EXPECT_EQ(panel.getBGMIndex(), 2);

    panel.tick(0x01); // another button
    EXPECT_EQ(panel.getBGMIndex(), 2);
    EXPECT_TRUE(sound.played().empty());
    panel.tick(kCHANGE);
    EXPECT_EQ(panel.getBGMIndex(), 3);
    EXPECT_EQ(packetText(panel.panel, 3, 1), s_aBGMTable[1].title);
    panel.tick(kCHANGE);
    const auto played = sound.played();
    ASSERT_EQ(played.size(), 2u);
    EXPECT_EQ(played[0].first, "SE:BUTTON02");
    EXPECT_NE(played[0].second, played[1].second) << "the two effect players in turn";

    // The two presses above left the panel on row 2, id 4. Twelve more reach row 14, whose id is
    // -1.
    for (int i = 0; i < 12; ++i)
        panel.tick(kCHANGE);
    EXPECT_EQ(panel.getBGMIndex(), -1) << "the last entry: no music";
    panel.tick(kCHANGE);
    EXPECT_EQ(panel.getBGMIndex(), 2) << "wraps to the first";
    panel.stop();
    EXPECT_FALSE(panel.panel->visible);
    panel.tick(kCHANGE);
    EXPECT_EQ(panel.getBGMIndex(), 2) << "no input while stopped";
}

TEST_F(BGMSelectTest, APresetGivesWayToThePlayersChoice)
{
    panel.start(cVeloBGMSelect::MODE_EXTRA);
    EXPECT_EQ(panel.panel->currentMomlistId(), 9u);
    // A preset is matched by id and not by row: 7 selects row 5, so the next press gives id 8.
    panel.changePreset(7);
    EXPECT_EQ(panel.getBGMIndex(), 7);
    panel.changePreset(99); // not in the table
    EXPECT_EQ(panel.getBGMIndex(), 7);
    panel.tick(kCHANGE);
    EXPECT_EQ(panel.getBGMIndex(), 8);
    // Id 4 is in the table and would be taken like the 7 above. It is passed over only because a
    // press of the change button came in between.
    panel.changePreset(4);
    EXPECT_EQ(panel.getBGMIndex(), 8) << "the player has chosen";
}

TEST_F(BGMSelectTest, DecidingRestartsThePanelAndClearsTheDecidedLine)
{
    panel.start(cVeloBGMSelect::MODE_PLAIN);
    // No button has been pressed yet, so the id handed over is taken: 10 is row 8, and the title
    // shown comes from that row.
    panel.setDecided(cVeloBGMSelect::MODE_DECIDED, 10);
    EXPECT_EQ(panel.getBGMIndex(), 10);
    EXPECT_EQ(packetText(panel.panel, 3, 1), s_aBGMTable[8].title);
    EXPECT_EQ(packetText(panel.panel, 4, 0), "");
    // An empty string from packetText would not by itself show that a text was put, so the packet
    // is looked for as well.
    EXPECT_NE(screentest::packet(panel.panel, 4, 0), nullptr) << "an empty text is put";
    panel.tick(kCHANGE);
    EXPECT_EQ(panel.getBGMIndex(), 11);
    // The press moved the panel from id 10 to 11. From then on the id passed to setDecided is
    // ignored, just as a preset would be.
    panel.setDecided(cVeloBGMSelect::MODE_DECIDED, 3);
    EXPECT_EQ(panel.getBGMIndex(), 11) << "the player's choice survives the restart";
}

} // namespace
