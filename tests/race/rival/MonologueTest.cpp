// The rival's monologue on a scripted race and a recording sound, with lines files written by
// tools/gamedbgen: when lines are requested, how they play, the music ducking and the faces.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "media/audio/caAppAudio.h"
#include "media/audio/caUtil.h"
#include "player/database/cRivalDB.h"
#include "race/rival/cMonologue.h"
#include "race/rival/cRivalSceneHelper.h"
#include "tools/gamedbgen/GameDbGen.h"
#include "MonologueTestSupport.h"

using gamedbgen::LineModel;
using monologue_test::FakeAudio;
using monologue_test::FakeRace;

namespace {

// The three distance bits together, so the distance class never rules a line out;
// LinesFitBySectionAndDistanceClass passes single bits instead.
constexpr uint32_t kANY_DISTANCE = LineModel::kNEAR | LineModel::kMIDDLE | LineModel::kFAR;
// Bit 3 is section 0 and bit 6 is section 3, which is why a test that wants one section passes
// 0x08 or 0x10.
constexpr uint32_t kSECTIONS = 0x78; // sections 0 to 3
// Ties frame counts to race time: 250 frames are 2500 ms. Times given to runTo() are multiples of
// this, so that it stops exactly on them.
constexpr int32_t kFRAME_MS = 10;

// The number of faces decides the number of parts. Face values are the stored ones, one above the
// face shown, so the default {1} is a single part with face 0.
LineModel line(int row, const char* label, uint32_t flags, std::vector<int32_t> faces = {1})
{
    LineModel m;
    m.flags = flags;
    // The part index ends the cue name: line(3, "Last") has the single cue "ROW3_Last0", and two
    // faces under "Two" in row 0 give "ROW0_Two0" and "ROW0_Two1".
    for (size_t k = 0; k < faces.size(); ++k)
        m.parts.push_back({"ROW" + std::to_string(row) + "_" + label + std::to_string(k), faces[k]});
    return m;
}

// An entry of the request log: the lines row and the race time of the frame that made the request.
struct Request
{
    int32_t row;
    int32_t time;
};

// Keeps the race, the sound and the monologue together and drives them frame by frame. A test
// changes `rows`, `race` or `audio`, calls start(), then steps with frame() or runTo(). Changes to
// `rows` count only before start(), because that is where the files are written.
class MonologueTest : public ::testing::Test
{
protected:
    FakeRace race;
    FakeAudio audio;
    cRivalData rival;
    cRivalSceneHelper helper;
    cMonologue monologue;
    // Seven rows, one for each lines file the rival names; the index is the row number that
    // getPendingRow() reports.
    std::vector<std::vector<LineModel>> rows = std::vector<std::vector<LineModel>>(7);
    std::vector<std::string> paths;
    std::vector<Request> requests;

    MonologueTest()
    {
        // Each row: one repeatable line for any distance and section.
        for (int row = 0; row < 7; ++row)
            rows[size_t(row)] = {line(row, "A", kANY_DISTANCE | kSECTIONS | LineModel::kREPEATABLE)};
    }
    ~MonologueTest() override
    {
        // Comes before the files are removed and while the race and the sound still exist, since
        // the monologue was given pointers to both. Tests that end the monologue themselves reach
        // this call as a second one.
        monologue.terminate();
        for (const std::string& path : paths)
            std::remove(path.c_str());
    }

    // Writes `rows` to seven files, puts their paths into the rival's record and initializes the
    // monologue from it. It may run again in the same test after terminate(): the file names
    // depend on the row and the fixture only, so the files are simply overwritten.
    void start()
    {
        for (int row = 0; row < 7; ++row) {
            const std::string path = ::testing::TempDir() + "monologue_row" + std::to_string(row)
                                     + "_" + std::to_string(reinterpret_cast<uintptr_t>(this))
                                     + ".mlg";
            const std::string bytes = gamedbgen::linesFile(rows[size_t(row)]);
            FILE* f = std::fopen(path.c_str(), "wb");
            // A failed assertion leaves start() only, not the test that called it, so the
            // monologue would then stay uninitialized.
            ASSERT_NE(f, nullptr);
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
            std::snprintf(rival.lines[row], sizeof rival.lines[row], "%s", path.c_str());
            paths.push_back(path);
        }
        // With these two limits a difference of 5 is near, 60 is middle and 150 is far, which are
        // the values the distance tests use.
        rival.lineRangeMid = 40.0f;
        rival.lineRangeFar = 100.0f;
        monologue.initialize(&race, &audio, rival, helper);
    }

    // One frame: the race's clock, then the monologue; a fresh request is logged.
    void frame()
    {
        // The clock moves first, so a logged time is the time that execute() itself saw when it
        // made the request.
        race.time += kFRAME_MS;
        monologue.execute();
        const int32_t life = monologue.getRequestLife();
        // A request loses one frame of life in the frame that makes it, so a fresh one shows its
        // full life minus 1. There are two starting lives, the lead-change requests having their
        // own.
        if (monologue.getPendingLine() != nullptr
            && (life == cMonologue::requestLifeTime - 1
                || life == cMonologue::overtakeRequestLifeTime - 1))
            requests.push_back({monologue.getPendingRow(), race.time});
    }
    void runTo(int32_t time)
    {
        // Stops at the first frame that reaches the time and does nothing if the clock is already
        // there.
        while (race.time < time)
            frame();
    }
    std::vector<Request> requestsOf(int32_t row) const
    {
        std::vector<Request> found;
        for (const Request& r : requests)
            if (r.row == row)
                found.push_back(r);
        return found;
    }
};

} // namespace

// Differences of 2.9 either way leave the lead undecided, yet the sign still picks the checkpoint
// row: below zero gives row 5, zero and above give row 6.
TEST_F(MonologueTest, UndecidedLeadRequestsOnlyTheStartAndCheckpointLines)
{
    struct Case
    {
        const char* label;
        float difference;
        int32_t checkpointRow;
    };
    const Case cases[] = {{"level", 0.0f, 6}, {"player just ahead", 2.9f, 6},
                          {"rival just ahead", -2.9f, 5}};
    for (const Case& c : cases) {
        // Assigned in place, so the object keeps its address and the clock goes back to -3000 for
        // the next case. The log is cleared too, because the fixture lasts through the whole loop.
        race = FakeRace();
        requests.clear();
        race.difference = c.difference;
        start();
        runTo(20000);
        race.checkpoints = 1;
        race.checkpointTime = 20000;
        // Running on to 60 s shows that no periodic line follows while the lead is undecided; the
        // count of 2 below would catch one.
        runTo(60000);
        ASSERT_EQ(requests.size(), 2u) << c.label;
        EXPECT_EQ(requests[0].row, 0) << c.label;
        EXPECT_EQ(requests[0].time, cMonologue::startWaitTime) << c.label;
        EXPECT_EQ(requests[1].row, c.checkpointRow) << c.label;
        // At 21000 exactly 1000 ms have passed, which is not yet enough; the next frame, 21010, is
        // the first beyond it.
        EXPECT_EQ(requests[1].time, 21010) << c.label << ": more than 1 s after the checkpoint";
        EXPECT_EQ(monologue.getLeadSide(), cMonologue::SIDE_UNDECIDED) << c.label;
        monologue.terminate();
    }
}

// The periodic lines are 12 s apart, starting at 16 s. A positive difference means that the player
// is ahead, so the rival speaks from ROW_BEHIND; a negative one selects ROW_LEADER.
TEST_F(MonologueTest, LeadingAndTrailingLinesComeAtSixteenAndTwentyEightSeconds)
{
    for (const float d : {10.0f, -10.0f}) {
        race = FakeRace();
        requests.clear();
        start();
        runTo(5000);
        race.difference = d; // decided at 5 s, the lead-change time still 0
        // Far enough for the request at 40 s and short of a further 12 s step at 52 s, so exactly
        // three are expected.
        runTo(41000);
        const int32_t row = d > 0 ? cMonologue::ROW_BEHIND : cMonologue::ROW_LEADER;
        const std::vector<Request> periodic = requestsOf(row);
        ASSERT_EQ(periodic.size(), 3u) << "difference " << d;
        // Counted from time 0 and not from the decision at 5 s, which would have put the first
        // request at 21000.
        EXPECT_EQ(periodic[0].time, 16000);
        EXPECT_EQ(periodic[1].time, 28000);
        EXPECT_EQ(periodic[2].time, 40000);
        EXPECT_TRUE(requestsOf(cMonologue::ROW_STRIDE).empty());
        EXPECT_TRUE(requestsOf(cMonologue::ROW_TAKEN).empty()) << "the first decision is no change";
        monologue.terminate();
    }
}

TEST_F(MonologueTest, LeadChangeCutsThePlayingLineAndSpeaksWithinTwoHundredFiftyFrames)
{
    start();
    race.difference = 10.0f;
    runTo(15000);
    // Set after the start line is over. The sound reads this value at every poll, so an earlier
    // change would keep the start line playing and the trailing line waiting behind it.
    audio.partFrames = 100000; // from here, lines that do not end by themselves
    runTo(16500);
    ASSERT_NE(monologue.getCurrentLine(), nullptr) << "the trailing line plays";
    ASSERT_EQ(monologue.getCurrentRow(), cMonologue::ROW_BEHIND);
    // Kept because the next line gets another player, and the check for the stop needs the one
    // that was cut.
    caPlayADX* playing = monologue.getVoicePlayer();

    race.difference = -10.0f;
    frame();
    EXPECT_TRUE(audio.plays[playing].stopped) << "stopped at once";
    EXPECT_NE(race.carFlags & cMonologue::kFLAG_RIVAL_LEADS, 0u) << "the player's car is told";
    EXPECT_EQ(monologue.getCurrentRow(), cMonologue::ROW_STRIDE)
        << "the music is still down: the lead-change line starts in the same frame";
    EXPECT_EQ(audio.cues.back(), "VC:RACE:ROW3:A0") << "the first '_' becomes ':'";

    // Back to the player: the lead-change line of row 4 cuts the row-3 one.
    caPlayADX* stride = monologue.getVoicePlayer();
    race.difference = 10.0f;
    frame();
    EXPECT_TRUE(audio.plays[stride].stopped);
    // The fake race only adds bits, so this one can be checked although the rival's bit is still
    // set from the change before.
    EXPECT_NE(race.carFlags & cMonologue::kFLAG_PLAYER_LEADS, 0u);
    EXPECT_EQ(monologue.getCurrentRow(), cMonologue::ROW_TAKEN);
}

// The opposite of the case above: no line is playing and the music is at full level, so the
// request has to wait for the ducking before it can start.
TEST_F(MonologueTest, LeadChangeWithTheMusicUpStartsOnceDucked)
{
    start();
    race.difference = 10.0f;
    runTo(12000);
    ASSERT_EQ(monologue.getDuckingLevel(), 255);
    race.difference = -10.0f;
    frame();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back().row, cMonologue::ROW_STRIDE);
    EXPECT_EQ(monologue.getRequestLife(), cMonologue::overtakeRequestLifeTime - 1);
    // Starts at 1 because the frame that made the request has already run.
    int frames = 1;
    // The bound of 300 ends the loop if the line never starts; the checks below then fail instead
    // of the test hanging.
    while (monologue.getCurrentRow() != cMonologue::ROW_STRIDE && frames < 300) {
        frame();
        ++frames;
    }
    EXPECT_LE(frames, cMonologue::overtakeRequestLifeTime);
    // Sixteen steps of 15 take 240 off 255 and leave 15. With the request's own frame that makes
    // 17.
    EXPECT_EQ(frames, 17) << "the request's frame, then 255 down to 15 by 15 a frame";
    EXPECT_LE(monologue.getDuckingLevel(), cMonologue::kDUCKED_LEVEL);
}

TEST_F(MonologueTest, LeadChangeRequestExpiresWhenTheMusicCannotDuckInTime)
{
    // The last stretch accepts only lines flagged for it, so without this one the lead change
    // would find nothing to request and there would be nothing to expire.
    rows[3] = {line(3, "Last", kANY_DISTANCE | LineModel::kLAST_STRETCH)};
    start();
    race.difference = 10.0f;
    runTo(12000);
    // Index 0 is the player's distance to go; 150 is inside the last stretch, while the starting
    // value of 5000 is not.
    race.toGo[0] = 150.0f;
    frame();
    ASSERT_EQ(monologue.getState(), cMonologue::STATE_ALMOST_GOAL);
    // The lead changes on the goal line: after the race has left racing the music stays up.
    race.state = cRace::RACE_STATE_GOAL;
    // The race state and the lead change in the same frame. The request is still made in that
    // frame, although the monologue has moved on to STATE_GOAL by its end.
    race.difference = -10.0f;
    frame();
    EXPECT_EQ(monologue.getState(), cMonologue::STATE_GOAL);
    ASSERT_EQ(monologue.getPendingRow(), cMonologue::ROW_STRIDE);
    for (int i = 0; i < cMonologue::overtakeRequestLifeTime; ++i)
        frame();
    EXPECT_EQ(monologue.getPendingLine(), nullptr) << "dropped after 250 frames";
    EXPECT_EQ(monologue.getCurrentLine(), nullptr) << "never started";
}

TEST_F(MonologueTest, CheckpointLineThenSilenceThenThePeriodCountRestartsKeepingTheLastPeriod)
{
    start();
    // The lead stays undecided for the first 5 s, then the player leads. The trailing line at 16 s
    // is period 1, which is the value remembered at 20 s.
    runTo(5000);
    race.difference = 10.0f;
    runTo(20000);
    ASSERT_EQ(monologue.getLastPeriod(), 1);
    race.checkpoints = 1;
    race.checkpointTime = 20000;
    frame();
    EXPECT_EQ(monologue.getState(), cMonologue::STATE_CHECKPOINT);
    runTo(21010);
    EXPECT_EQ(requests.back().row, cMonologue::ROW_PASS_BEHIND);
    EXPECT_EQ(monologue.getState(), cMonologue::STATE_CHECKPOINT_WAIT);
    // At 23000 exactly 3 s have passed since the checkpoint and the silence still holds. The next
    // frame, 23010, ends it and is the time from which the periods are counted again.
    runTo(23000);
    EXPECT_EQ(monologue.getState(), cMonologue::STATE_CHECKPOINT_WAIT);
    frame();
    EXPECT_EQ(monologue.getState(), cMonologue::STATE_RACE);
    const size_t before = requests.size();
    // This passes 39010, which is 16 s after the restart and period 1 once more, and stops at
    // 51000. Period 2 is due in the next frame, at 51010.
    runTo(23010 + 28000 - kFRAME_MS);
    EXPECT_EQ(requests.size(), before) << "period 1 again at 16 s is the last period: silent";
    frame();
    ASSERT_EQ(requests.size(), before + 1);
    EXPECT_EQ(requests.back().row, cMonologue::ROW_BEHIND);
    EXPECT_EQ(requests.back().time, 23010 + 28000);
}

TEST_F(MonologueTest, CheckpointWithoutAFittingLineReturnsToRacing)
{
    // Row 6 is the checkpoint row while the player leads. It has to be emptied before start(),
    // which writes the files.
    rows[6].clear();
    start();
    race.difference = 10.0f;
    runTo(20000);
    race.checkpoints = 1;
    race.checkpointTime = 20000;
    runTo(21010);
    // At 21010 the search finds no line, so the state goes straight back to racing without the
    // silence that follows a spoken checkpoint line.
    EXPECT_EQ(monologue.getState(), cMonologue::STATE_RACE);
    EXPECT_EQ(monologue.getPendingLine(), nullptr);
}

TEST_F(MonologueTest, LastStretchChoosesOnlyLastStretchLinesAndNoPeriodicOnes)
{
    // Both lines fit any distance. The plain one has the sections but not the last-stretch flag,
    // the other the flag but no section, so the cue checked below tells which of the two rules was
    // applied.
    rows[3] = {line(3, "Plain", kANY_DISTANCE | kSECTIONS | LineModel::kREPEATABLE),
               line(3, "Last", kANY_DISTANCE | LineModel::kLAST_STRETCH | LineModel::kREPEATABLE)};
    start();
    race.difference = 10.0f;
    runTo(12000);
    race.toGo[1] = 150.0f; // the rival's distance to go counts too
    frame();
    EXPECT_EQ(monologue.getState(), cMonologue::STATE_ALMOST_GOAL);
    const size_t before = requests.size();
    // Covers 16 s and 28 s, the times at which a leading player would otherwise bring a periodic
    // line.
    runTo(30000);
    EXPECT_EQ(requests.size(), before) << "no periodic line in the last stretch";
    race.difference = -10.0f;
    frame();
    ASSERT_EQ(requests.size(), before + 1);
    EXPECT_EQ(requests.back().row, cMonologue::ROW_STRIDE);
    // The pending line still has its cue as stored in the file, with the '_'; the change to ':'
    // shows only in what is played.
    EXPECT_STREQ(cMonologueResource::partOf(monologue.getPendingLine(), 0)->cue, "ROW3_Last0");
    // The race began with the player ahead and the fake never clears a bit, so 0 also shows that
    // the first decision of the lead sets no flag.
    EXPECT_EQ(race.carFlags, 0u) << "the last stretch does not tell the car";
    race.state = cRace::RACE_STATE_GOAL;
    frame();
    EXPECT_EQ(monologue.getState(), cMonologue::STATE_GOAL);
}

TEST_F(MonologueTest, UsedLinesAreRenewedOnlyWhenRepeatable)
{
    rows[1] = {line(1, "Once", kANY_DISTANCE | kSECTIONS)};
    rows[2] = {line(2, "Again", kANY_DISTANCE | kSECTIONS | LineModel::kREPEATABLE)};
    start();
    runTo(100);
    // getVoice() is called directly, without the request timing, and each call uses up the line it
    // returns. "Once" is therefore gone after the first try, while "Again" is made available again
    // whenever it is needed.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(monologue.getVoice(1) != nullptr, i == 0) << "try " << i;
        EXPECT_NE(monologue.getVoice(2), nullptr) << "try " << i;
    }
}

TEST_F(MonologueTest, LinesFitBySectionAndDistanceClass)
{
    // Neither line is repeatable, so each can be returned once and the second call below cannot
    // fall back on the near line.
    rows[1] = {line(1, "Far", LineModel::kFAR | 0x10), line(1, "Near", LineModel::kNEAR | 0x08)};
    start();
    runTo(100);
    EXPECT_STREQ(cMonologueResource::partOf(monologue.getVoice(1), 0)->cue, "ROW1_Near0")
        << "class 3 (undecided) is near, section 0";
    EXPECT_EQ(monologue.getVoice(1), nullptr) << "the far line is for section 1";
    // The first value decides the lead and the second moves the distance beyond the far limit of
    // 100, which gives class 6 on the rival's side.
    monologue.getBattle(-5.0f); // the rival leads
    monologue.getBattle(-150.0f);
    EXPECT_EQ(monologue.getDistanceClass(), 6);
    race.checkpoints = 1;
    // Called for its effect, not its answer: it notices the new checkpoint and moves the monologue
    // on to section 1, bit 0x10, which the far line asks for.
    monologue.isJustChecked();
    EXPECT_STREQ(cMonologueResource::partOf(monologue.getVoice(1), 0)->cue, "ROW1_Far0");
}

// Follows one line through the whole cycle: the level goes down by 15 a frame until the line may
// start, and up by 10 a frame once it is over.
TEST_F(MonologueTest, MusicDucksBeforeALineAndComesBackAfterIt)
{
    audio.partFrames = 20;
    start();
    EXPECT_EQ(audio.musicOutVol, caUtil::volumeOf(audio.ducked)) << "initialize";
    EXPECT_EQ(audio.voiceOutVol, caUtil::volumeOf(audio.cutSceneVoice));
    runTo(cMonologue::startWaitTime); // the start line is requested and ducking begins
    std::vector<int32_t> levels, volumes;
    while (monologue.getCurrentLine() == nullptr && levels.size() < 50) {
        frame();
        levels.push_back(monologue.getDuckingLevel());
        volumes.push_back(audio.musicOutVol);
    }
    ASSERT_EQ(levels.size(), 16u);
    for (size_t i = 0; i < levels.size(); ++i) {
        // The first recorded frame is already one step down. Level 240 gives 40 + 160 * 240 / 255
        // = 190 before volumeOf(), and level 15 gives 49; the division drops the fraction.
        const int32_t level = 240 - 15 * int32_t(i);
        EXPECT_EQ(levels[i], level) << "frame " << i;
        EXPECT_EQ(volumes[i],
                  caUtil::volumeOf(audio.ducked + (audio.music - audio.ducked) * level / 255))
            << "frame " << i;
    }
    EXPECT_EQ(monologue.getDuckingLevel(), 15) << "the line starts at 15";
    EXPECT_FLOAT_EQ(g_caAppAudio.duckingFactor, 15.0f / 255.0f);
    ASSERT_EQ(audio.cues.size(), 1u);
    EXPECT_EQ(audio.plays[monologue.getVoicePlayer()].outVol, caUtil::volumeOf(255));

    // Five frames more than the part's 20, so the line has ended and the music is rising but still
    // well below 255.
    runTo(race.time + 25 * kFRAME_MS);
    EXPECT_EQ(monologue.getCurrentLine(), nullptr) << "one part, finished";
    EXPECT_EQ(monologue.getDuckingStep(), cMonologue::bgmVolFadeInRatio);
    const int32_t level = monologue.getDuckingLevel();
    frame();
    EXPECT_EQ(monologue.getDuckingLevel(), level + 10);

    monologue.terminate();
    EXPECT_EQ(audio.musicOutVol, caUtil::volumeOf(audio.music));
    // The factor is in a global object that outlives the fixture, so terminate() must put it back
    // to 1 or later tests would start with lowered sound.
    EXPECT_FLOAT_EQ(g_caAppAudio.duckingFactor, 1.0f);
}

TEST_F(MonologueTest, FacesFollowThePartsWithTheThreeSecondRule)
{
    // Faces are stored plus 1: parts showing faces 2 and 3.
    rows[0] = {line(0, "Two", kANY_DISTANCE | kSECTIONS, {3, 4})};
    rows[6] = {line(6, "One", kANY_DISTANCE | kSECTIONS, {6})};
    audio.partFrames = 50;
    start();
    runTo(cMonologue::startWaitTime);
    while (monologue.getCurrentLine() == nullptr)
        frame();
    EXPECT_EQ(monologue.getShownFace(), 2) << "face 0 shown: the first part's face at once";
    while (monologue.getPartIndex() != 1)
        frame();
    EXPECT_EQ(monologue.getShownFace(), 3) << "a following part shows its face at once";
    // The frame in which face 3 appeared; the 3 s rule below is measured from here.
    const int32_t changed = race.time;
    while (monologue.getCurrentLine() != nullptr)
        frame();
    // The wanted face returns to 0 as soon as the line ends, while the shown one stays 3 until the
    // rule allows a change.
    EXPECT_EQ(monologue.getRequestedFace(), 0);

    // A line that starts while face 3 still shows waits for 3 s after that change, and face 0
    // never comes between.
    runTo(changed + 2000);
    // Ducking takes 16 frames, so the line starts about 2160 ms after the change and ends about
    // 3160. With 50 frames it would end near 2660, and face 5 would no longer be wanted at 3 s.
    audio.partFrames = 100; // the second line outlasts the face rule's 3 s
    ASSERT_NE(monologue.requestVoice(cMonologue::ROW_PASS_BEHIND), nullptr);
    bool zeroSeen = false;
    while (race.time < changed + 3000) {
        frame();
        zeroSeen = zeroSeen || monologue.getShownFace() == 0;
    }
    EXPECT_FALSE(zeroSeen);
    EXPECT_EQ(monologue.getCurrentRow(), cMonologue::ROW_PASS_BEHIND);
    EXPECT_EQ(monologue.getRequestedFace(), 5);
    // At exactly 3000 ms the old face still holds; the change comes in the next frame, at 3010.
    EXPECT_EQ(monologue.getShownFace(), 3);
    frame();
    EXPECT_EQ(monologue.getShownFace(), 5);
    const int32_t second = race.time;

    // After the line, face 0 returns 3 s after the last change.
    while (monologue.getCurrentLine() != nullptr)
        frame();
    runTo(second + 3000);
    EXPECT_EQ(monologue.getShownFace(), 5);
    frame();
    EXPECT_EQ(monologue.getShownFace(), 0);
    EXPECT_EQ(race.faces.back(), 0) << "the HUD gets the shown face every frame";
}

TEST_F(MonologueTest, RaceEndDuringALineFadesThePartAndDropsRequests)
{
    // The start line must not end by itself, because the test needs a playing line and a waiting
    // one at the same moment.
    audio.partFrames = 100000;
    start();
    runTo(cMonologue::startWaitTime);
    while (monologue.getCurrentLine() == nullptr)
        frame();
    caPlayADX* player = monologue.getVoicePlayer();
    const int32_t volume = audio.plays[player].outVol;
    // Set before 16 s, so that the trailing line is requested on time and has to wait.
    race.difference = 10.0f;
    runTo(16000);
    ASSERT_NE(monologue.getPendingLine(), nullptr) << "a trailing line waits behind the start line";
    race.state = cRace::RACE_STATE_END;
    frame();
    EXPECT_EQ(monologue.getState(), cMonologue::STATE_ABORT);
    EXPECT_EQ(monologue.getPendingLine(), nullptr);
    EXPECT_EQ(monologue.getPendingRow(), -1);
    EXPECT_EQ(audio.plays[player].outVol, volume - 5);
    frame();
    frame();
    EXPECT_EQ(audio.plays[player].outVol, volume - 15) << "5 units a frame";
    monologue.terminate();
    // After three frames the part is only 15 units quieter, so it is terminate() that stops it and
    // not the fade.
    EXPECT_TRUE(audio.plays[player].stopped);
}

TEST_F(MonologueTest, MissingLinesFilesAreSilentRows)
{
    start();
    // Replaces the paths that start() filled in. initialize() is then called directly, since
    // another start() would put the existing files back.
    for (int row = 0; row < 7; ++row)
        std::snprintf(rival.lines[row], sizeof rival.lines[row], "no/such/row%d.mlg", row);
    monologue.terminate();
    monologue.initialize(&race, &audio, rival, helper);
    runTo(60000);
    EXPECT_TRUE(requests.empty());
    EXPECT_TRUE(audio.cues.empty());
}

TEST_F(MonologueTest, ConditionsOfTheGeneratedRivalLinesChooseAmongThem)
{
    for (int row = 0; row < 7; ++row)
        rows[size_t(row)] = gamedbgen::rivalLines(0, row);
    // The helper is set by hand and never updated from a session, so its zeroed car counts as
    // untuned.
    helper.getPlayerData().flags = cRivalSceneHelper::kFEMALE_FLAG;
    start();
    runTo(100);
    // Untuned car, female player, dry course: only the line without a condition fits.
    for (int i = 0; i < 4; ++i) {
        const MONOLOGUE::VOICEHEADER* entry = monologue.getVoice(cMonologue::ROW_LEADER);
        ASSERT_NE(entry, nullptr);
        EXPECT_STREQ(cMonologueResource::partOf(entry, 0)->cue, "R00_Leader_A") << "try " << i;
    }
    monologue.terminate();

    // A tuned car: the near line of two parts joins; on a wet course at middle distance the
    // third line fits as well.
    helper.getCurrentCarSpec().setLevel(cCarSpec::ENGINE, 1);
    // The course code is changed while the monologue is ended, so the second start() begins with
    // the tuned car and the wet course together.
    race.courseCode = 0x01000000;
    start();
    runTo(100);
    std::set<std::string> chosen;
    // The first line chosen is used up, so the second call has to return the other one. A set is
    // compared because the order is left open.
    for (int i = 0; i < 2; ++i)
        chosen.insert(cMonologueResource::partOf(monologue.getVoice(cMonologue::ROW_LEADER), 0)->cue);
    EXPECT_EQ(chosen, (std::set<std::string>{"R00_Leader_A", "R00_Leader_B1"}));
    // Two calls again: the first decides that the rival leads, the second puts the gap between the
    // limits 40 and 100. Line A fits here too but has just been used, so C is the answer.
    monologue.getBattle(-5.0f); // the rival leads
    monologue.getBattle(-60.0f); // at middle distance
    EXPECT_STREQ(cMonologueResource::partOf(monologue.getVoice(cMonologue::ROW_LEADER), 0)->cue,
                 "R00_Leader_C");
}
