// The rival's lines and the goal's records run through whole headless races: a story race with a
// rival talks on the application's voice player (the kit's start record is the voice log), ducks
// the music and shows faces in the HUD; a race without a rival stays silent; a time attack's goal
// makes the time record and the ranking entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "media/audio/caUtil.h"
#include "player/cPlayer.h"
#include "race/RaceRival.h"
#include "race/rival/cMonologue.h"
#include "tests/race/frame/RaceHarness.h"
#include "tools/gamedbgen/GameDbGen.h"

using gamedbgen::LineModel;
using race_harness::Options;
using race_harness::Rig;

namespace {

// Indexes both the play log's player and the sound kit's talks.
constexpr int kVOICE_PLAYER = 1;
constexpr int kRIVAL = 3;

// The hooks for the test's races, taken away after it.
struct Installed
{
    // Declare it before the Rig, so that the race is destroyed while the hooks are still
    // installed. Copying is forbidden because a copy's destructor would take the hooks away early.
    Installed() { installRaceRival(); }
    ~Installed() { uninstallRaceRival(); }
    Installed(const Installed&) = delete;
    Installed& operator=(const Installed&) = delete;
};

// Seven lines files of one repeatable line each (any distance and section), the part of row r
// named "R<r>_LINE" with face 3; the paths go into the rival's record and the cues into the
// sheet.
class RivalLines
{
public:
    // Writes into the rig's rival record, so it needs a finished Rig, and it must come before
    // startRace(), which brings the monologue that uses these paths into being.
    RivalLines(Rig& rig, race_harness::Sound& sound)
    {
        cRivalData& rival = rig.rivalDB.records[size_t(kRIVAL)];
        for (int row = 0; row < cMonologue::kROWS; ++row) {
            LineModel line;
            line.flags = LineModel::kNEAR | LineModel::kMIDDLE | LineModel::kFAR | 0x78u
                         | LineModel::kREPEATABLE;
            // The face is stored as 3 and shows up in the HUD as 2.
            line.parts.push_back({"R" + std::to_string(row) + "_LINE", 3});
            const std::string bytes = gamedbgen::linesFile({line});
            // The object's address in the name keeps two sets alive at the same time in one
            // process from writing the same files.
            const std::string path = ::testing::TempDir() + "race_rival_row" + std::to_string(row)
                                     + "_" + std::to_string(reinterpret_cast<uintptr_t>(this))
                                     + ".mlg";
            FILE* f = std::fopen(path.c_str(), "wb");
            EXPECT_NE(f, nullptr);
            // A constructor cannot use the ASSERT macros, which return from the function, so a
            // failed open is reported above and the write is skipped.
            if (f != nullptr) {
                std::fwrite(bytes.data(), 1, bytes.size(), f);
                std::fclose(f);
            }
            std::snprintf(rival.lines[row], sizeof rival.lines[row], "%s", path.c_str());
            paths.push_back(path);
            // The cue must be spelled as the voice code asks for it: the part "R0_LINE" is played
            // as "VC:RACE:R0:LINE", with the prefix added and the underscore turned into a colon.
            cues.push_back("VC:RACE:R" + std::to_string(row) + ":LINE");
            sound.sheet.addCue(cues.back().c_str(), cues.back().c_str());
        }
        rival.lineRangeMid = 40.0f;
        rival.lineRangeFar = 100.0f;
    }
    ~RivalLines()
    {
        for (const std::string& path : paths)
            std::remove(path.c_str());
    }
    RivalLines(const RivalLines&) = delete;
    RivalLines& operator=(const RivalLines&) = delete;

    std::vector<std::string> paths;
    std::vector<std::string> cues;
};

// The setup that has everything a talking rival needs: story mode, two cars and a rival index. The
// silent cases below each take one of these away. The cars get different steps, so they need not
// stay level and a lead can be decided.
Options storyOptions()
{
    Options o;
    o.cars = 2;
    o.mode = cGameSession::SESSION_MODE_STORY;
    o.rivalIndex = kRIVAL;
    o.points = 1200;
    o.checkpoints = {10.0f, 400.0f, 800.0f, 1150.0f};
    o.steps[0] = 0.45f;
    o.steps[1] = 0.5f;
    return o;
}

// Keeps only the voice player's cues from the play log, in the order they were played, so front()
// is the first line spoken.
std::vector<std::string> voices(const race_harness::Sound& sound)
{
    std::vector<std::string> out;
    for (const race_harness::Sound::Played& p : sound.played())
        if (p.player == kVOICE_PLAYER)
            out.push_back(p.cue);
    return out;
}

} // namespace

TEST(RaceRival, AStoryRaceWithARivalTalksDucksTheMusicAndShowsFacesUntilItsExit)
{
    race_harness::Sound sound;
    Installed installed;
    Rig rig(storyOptions());
    ASSERT_NE(rig.race, nullptr);
    RivalLines lines(rig, sound);
    // Playbacks must come to an end here, or the second line the loop waits for could not follow
    // the first.
    soundkit::test::setPlayEndAfter(40);
    EXPECT_EQ(raceMonologue(), nullptr) << "nothing before the ready";

    rig.startRace();
    ASSERT_NE(raceMonologue(), nullptr) << "the story race with a rival has its monologue";
    // Read while the race runs, to be compared after the exit. This is the application's level;
    // caUtil::volumeOf() turns it into the unit that ADXT_GetOutVol() returns.
    const int32_t musicLevel = g_caAppAudio.modeVol(caAppAudio::kVOL_MUSIC);
    const AdxtHandle music = &sound.talks[0];
    bool faceShown = false, ducked = false, leadDecided = false;
    // Face, ducking and lead are passing states that may be over when the loop stops, so each is
    // latched as soon as it is seen. The loop goes on until two lines were spoken and the race
    // time is past 20000, and the assertion fails if its limit of 4000 is reached first.
    ASSERT_TRUE(rig.runUntil(
        [&] {
            faceShown = faceShown || rig.hud.face == 2;
            ducked = ducked || raceMonologue()->getDuckingLevel() < 255;
            leadDecided =
                leadDecided || raceMonologue()->getLeadSide() != cMonologue::SIDE_UNDECIDED;
            return voices(sound).size() >= 2 && rig.race->getRaceTime() > 20000;
        },
        4000));
    const std::vector<std::string> said = voices(sound);
    EXPECT_EQ(said.front(), "VC:RACE:R0:LINE") << "the start line comes first";
    // Whatever row is chosen after the start line, its cue must be one of the seven in the sheet.
    for (const std::string& cue : said)
        EXPECT_NE(std::find(lines.cues.begin(), lines.cues.end(), cue), lines.cues.end()) << cue;
    EXPECT_TRUE(faceShown) << "the part's face less one reaches the HUD";
    EXPECT_TRUE(ducked) << "the music is ducked while the rival speaks";
    EXPECT_TRUE(leadDecided) << "the lead was decided from the race's car distance";
    EXPECT_EQ(ADXT_GetOutVol(&sound.talks[kVOICE_PLAYER]),
              caUtil::volumeOf(g_caAppAudio.modeVol(caAppAudio::kVOL_VOICE)))
        << "a part plays at the application's voice level";

    // Exit is called by hand, while the sound kit is still there, so that the restored music level
    // can be read.
    rig.race->exit();
    EXPECT_EQ(raceMonologue(), nullptr) << "the exit ends the lines";
    EXPECT_EQ(ADXT_GetOutVol(music), caUtil::volumeOf(musicLevel))
        << "the music has its level back";
}

TEST(RaceRival, TheRaceViewReadsThePlayersProgressAndFeedsTheHud)
{
    // The scripted programs are no physics car and no computer rival: no events or status, and
    // the lead flags go nowhere.
    race_harness::Sound sound;
    Installed installed;
    Rig rig(storyOptions());
    ASSERT_NE(rig.race, nullptr);
    // Made before the start, yet compared with values from the middle of the race: the view has to
    // read the race at each call and not keep a snapshot.
    cRaceMonologueRace view(*rig.race);
    rig.startRace();
    // Two checkpoints passed make the count and the last checkpoint time differ from those of a
    // race just begun.
    ASSERT_TRUE(rig.runUntil([&] { return rig.race->getProgress(0)->nCheckpoint >= 2; }));
    EXPECT_EQ(view.getPlayerCheckpoints(), rig.race->getProgress(0)->nCheckpoint);
    EXPECT_EQ(view.getPlayerCheckpointTime(), rig.race->getActorRecord(0)->lastCheckpointTime);
    EXPECT_FLOAT_EQ(view.getDistanceToGo(0), rig.race->getProgress(0)->fDistanceToGo);
    EXPECT_FLOAT_EQ(view.getDistanceToGo(1), rig.race->getProgress(1)->fDistanceToGo);
    EXPECT_FLOAT_EQ(view.getDifference(), rig.race->getDifference());
    EXPECT_EQ(view.getRaceState(), int32_t(cRace::RACE_STATE_RACE));
    EXPECT_EQ(view.getRivalEvents(), 0u);
    EXPECT_EQ(view.getPlayerStatus(), 0u);
    // There is no physics car to take the flag, so the check is only that the call returns.
    view.setPlayerCarFlags(cMonologue::kFLAG_PLAYER_LEADS);
    // The view hands the face on unchanged, 4 stays 4. The step from a part's 3 to the HUD's 2 is
    // therefore made before this call.
    view.setRivalFace(4);
    EXPECT_EQ(rig.hud.face, 4);
}

// Each case breaks one condition of storyOptions() and keeps the others: the mode, the number of
// cars, or the rival index, where -1 means no rival. The hooks are installed all the same, so the
// silence comes from their own choice.
TEST(RaceRival, RacesWithoutARivalRunWithoutLines)
{
    struct Case
    {
        const char* label;
        int32_t mode;
        int cars;
        int32_t rivalIndex;
    };
    const Case cases[] = {
        {"time attack", cGameSession::SESSION_MODE_TIME_ATTACK, 2, kRIVAL},
        {"story, one car", cGameSession::SESSION_MODE_STORY, 1, kRIVAL},
        {"story, the other car no rival", cGameSession::SESSION_MODE_STORY, 2, -1},
    };
    for (const Case& c : cases) {
        race_harness::Sound sound;
        Installed installed;
        Options o = storyOptions();
        o.mode = c.mode;
        o.cars = c.cars;
        o.rivalIndex = c.rivalIndex;
        Rig rig(o);
        ASSERT_NE(rig.race, nullptr) << c.label;
        rig.startRace();
        // Runs well into the race, since a monologue made late would be missed by a check right
        // after the start.
        for (int i = 0; i < 600; ++i)
            rig.frame();
        EXPECT_EQ(raceMonologue(), nullptr) << c.label;
        EXPECT_TRUE(voices(sound).empty()) << c.label;
        EXPECT_EQ(rig.hud.face, -1) << c.label;
    }
}

// Runs one time attack to the goal for each kind of stored time, then checks the record and the
// ranking entry made from it against the race's own numbers and the player's data.
TEST(RaceRival, ATimeAttackGoalMakesTheTimeRecordAndTheRankingEntry)
{
    struct Case
    {
        const char* label;
        int32_t storedTime; // 0: no stored record
        bool newBest;
    };
    const Case cases[] = {
        {"empty entry", 0, true},
        {"slower stored time", 9999999, true},
        {"faster stored time", 1000, false},
    };
    for (const Case& c : cases) {
        race_harness::Sound sound;
        Installed installed;
        Options o;
        o.player = true;
        Rig rig(o);
        ASSERT_NE(rig.race, nullptr) << c.label;
        cPlayer* player = rig.session.getPlayer();
        ASSERT_NE(player, nullptr) << c.label;
        cPlayerData& data = player->data;
        std::snprintf(data.name, sizeof data.name, "%s", "TIMEATTACKER");
        data.userId = 4242;
        data.garage.currentCar = 0;
        data.garage.cars[0].carId = 0x0203;
        // The one bit must come out in two places: as 0x02 in the record's flags and as
        // FLAG_TRANSMISSION in the ranking entry.
        data.garage.cars[0].tuning |= 0x8000; // manual
        const unsigned long code = rig.race->getCourse()->getCourseCode();
        // The slot depends on the course code, which is known only once the race exists, so the
        // player's data is filled after the Rig and before the start.
        cRecordData* stored = &data.bestTimes[cPlayerData::raceIndex(uint32_t(code))];
        stored->init();
        // With 0 the slot stays as init() left it and counts as empty, so any run is a new best.
        // Otherwise the stored time decides: 9999999 is beaten by the run, 1000 is not.
        if (c.storedTime != 0) {
            stored->carId = 0x0101;
            stored->setTime(uint64_t(c.storedTime));
        }
        // A copy, because stored points into the player's live data and could not show a change by
        // itself.
        const cRecordData before = *stored;

        rig.startRace();
        ASSERT_TRUE(rig.runUntil([&] { return rig.race->getState() == cRace::RACE_STATE_GOAL; }))
            << c.label;
        const sRaceGoalRecord& goal = lastRaceGoalRecord();
        ASSERT_TRUE(goal.valid) << c.label;
        EXPECT_EQ(goal.courseCode, code) << c.label;
        EXPECT_EQ(goal.record.time, uint32_t(rig.race->getEndTime())) << c.label;
        EXPECT_GT(goal.record.time, 0u) << c.label;
        // The section times must match one by one, not just the total.
        for (int i = 0; i < cRecordData::kNUM_DETAILS; ++i)
            EXPECT_EQ(goal.record.details[i], rig.race->getActorRecord(0)->sectionTime[i])
                << c.label << " section " << i;
        EXPECT_EQ(goal.record.carId, 0x0203) << c.label;
        EXPECT_EQ(goal.record.flags, 0x02) << c.label << ": manual, day";
        EXPECT_EQ(goal.newBest, c.newBest) << c.label;
        // The goal only compares: the time-attack race stores the run, so that its own
        // new-record answer holds.
        EXPECT_EQ(stored->time, before.time) << c.label;
        EXPECT_EQ(stored->carId, before.carId) << c.label;
        EXPECT_STREQ(goal.entry.name, "TIMEATTACKER") << c.label;
        EXPECT_EQ(goal.entry.carId, 0x0203) << c.label;
        EXPECT_EQ(goal.entry.playerId, 4242u) << c.label;
        EXPECT_EQ(goal.entry.flags, cRanker::FLAG_TRANSMISSION) << c.label;
        EXPECT_EQ(goal.entry.totalTime, goal.record.time) << c.label;
    }
}

TEST(RaceRival, AnAbortedStoryRaceFadesTheLineOnTheVoicePlayer)
{
    race_harness::Sound sound;
    Installed installed;
    Rig rig(storyOptions());
    ASSERT_NE(rig.race, nullptr);
    RivalLines lines(rig, sound);
    soundkit::test::setPlayEndAfter(100000); // the first part plays on
    rig.startRace();
    // The race has a rival and has started, so raceMonologue() is not null in the lambda. Waiting
    // for the voice player makes sure a part is sounding before its volume is read.
    ASSERT_TRUE(rig.runUntil([&] { return raceMonologue()->getVoicePlayer() != nullptr; }, 1000));
    const AdxtHandle voice = &sound.talks[kVOICE_PLAYER];
    const int32_t before = ADXT_GetOutVol(voice);
    // The volume was read just before this, so the fade can be measured from it: each of the three
    // frames lowers it by kABORT_FADE.
    rig.race->abort(cRace::ABORT_REASON_TIME_UP, cRace::RACE_STATE_END);
    for (int i = 0; i < 3; ++i)
        rig.frame();
    // After three frames the monologue still exists in its abort state; only the exit below
    // removes it.
    EXPECT_EQ(raceMonologue()->getState(), cMonologue::STATE_ABORT);
    EXPECT_EQ(ADXT_GetOutVol(voice), before - 3 * cMonologue::kABORT_FADE) << "faded each frame";
    rig.race->exit();
    EXPECT_EQ(raceMonologue(), nullptr);
}
