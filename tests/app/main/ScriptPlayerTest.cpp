// The scripted controls: every step's reading and its effect frame by frame on fake controls,
// the limits and bad lines that end a run, and the program's own controls on the simulated
// board's overlay and the card FIFO.
#include "app/main/cScriptPlayer.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cabinet/cUi.h"
#include "player/cGameSession.h"

namespace {

class FakeControls : public cScriptPlayer::Controls
{
public:
    int32_t clock = 0;
    std::vector<std::string> running;
    uint32_t keys = 0;
    int32_t gas = 0, brake = 0, wheel = 0;
    int32_t coins = 0;
    std::vector<std::string> cardLines;
    std::vector<std::string> shots;
    int32_t nowMs() override { return clock; }
    // The host clock, which frame() moves with the frame clock unless a test sets its pace.
    int64_t host = 0;
    int32_t hostStep = 16;
    int64_t hostMs() override { return host; }
    bool isRunning(const char* name) override
    {
        for (const std::string& r : running)
            if (r == name)
                return true;
        return false;
    }
    // The running sequences' states, by name; a name missing here has none to tell.
    std::vector<std::pair<std::string, int32_t>> states;
    bool stateOf(const char* name, int32_t* state) override
    {
        for (const auto& [n, v] : states)
            if (n == name) {
                *state = v;
                return true;
            }
        return false;
    }
    void setControls(uint32_t k, int32_t g, int32_t b, int32_t w) override
    {
        keys = k;
        gas = g;
        brake = b;
        wheel = w;
    }
    bool insertCoins(int32_t count) override
    {
        coins += count;
        return true;
    }
    bool sendCardLine(const std::string& line, std::string*) override
    {
        cardLines.push_back(line);
        return true;
    }
    bool saveShot(const std::string& path, std::string*) override
    {
        shots.push_back(path);
        return true;
    }
    // The shots taken when each recordTexts came.
    std::vector<size_t> textRecords;
    void recordTexts() override { textRecords.push_back(shots.size()); }
    // A write in the background: it fails once `unwritten` is set, and is done when asked
    // without waiting only once `writeDone`.
    std::string unwritten;
    bool writeDone = false;
    std::vector<bool> waits; // each call's `wait`, the calls with a shot taken
    bool shotsWritten(std::string* error, bool wait) override
    {
        if (shots.empty())
            return true;
        waits.push_back(wait);
        if (unwritten.empty() || (!wait && !writeDone))
            return true;
        *error = unwritten;
        unwritten.clear();
        return false;
    }
    // The race the drive step finds: its state and the driver's pedals and wheel.
    int32_t raceState = cScriptPlayer::DRIVE_NONE;
    int32_t driverGas = 0, driverBrake = 0, driverWheel = 0;
    int32_t driveCalls = 0;
    bool paced = false;
    void pace(bool on) override { paced = on; }
    int32_t drive(int32_t* g, int32_t* b, int32_t* w) override
    {
        ++driveCalls;
        *g = driverGas;
        *b = driverBrake;
        *w = driverWheel;
        return raceState;
    }
};

// One frame of 16 ms.
int32_t frame(cScriptPlayer& player, FakeControls& controls)
{
    controls.clock += 16;
    controls.host += controls.hostStep;
    return player.step(controls);
}

// Frames until the script stops running (at most 1000), with the result it stopped on.
int framesToTheEnd(cScriptPlayer& player, FakeControls& controls, int32_t* result)
{
    int frames = 0;
    *result = cScriptPlayer::RUNNING;
    while (*result == cScriptPlayer::RUNNING && frames < 1000) {
        *result = frame(player, controls);
        ++frames;
    }
    return frames;
}

TEST(ScriptPlayer, BadLinesAreRefusedNamingTheLine)
{
    const std::string longLine = "# " + std::string(300, 'x') + "\n";
    const struct
    {
        const char* name;
        const char* text;
        int line;
    } cases[] = {
        {"unknown verb", "steer 10\n", 1},
        {"unknown key", "# comment\n\npress ENTER\n", 3},
        {"exit key is not on the board", "hold EXIT\n", 1},
        {"wait without a name", "wait\n", 1},
        {"wait limit not a number", "wait Title soon\n", 1},
        {"wait limit zero", "wait Title 0\n", 1},
        {"wait limit too long", "wait Title 3601\n", 1},
        {"gone without a name", "gone\n", 1},
        {"gone limit zero", "wait Title\ngone Title 0\n", 2},
        {"gone with two limits", "gone Title 1 2\n", 1},
        {"wait for no state", "wait Title:\n", 1},
        {"wait for a state without a name", "wait :3\n", 1},
        {"wait for a state that is no number", "wait Title:3,x\n", 1},
        {"wait for an empty state", "wait Title:3,,4\n", 1},
        {"wait for a state out of range", "wait Title:10000\n", 1},
        {"wait for too many states", "wait Title:1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17\n", 1},
        {"wait for an empty alternative", "wait Title||Entry\n", 1},
        {"wait ending in an alternative bar", "wait Title|\n", 1},
        {"wait for a bad alternative's state", "wait Title|Entry:x\n", 1},
        {"wait for five alternatives", "wait A|B|C|D|E\n", 1},
        {"gone with an alternative", "gone Title|Entry\n", 1},
        {"press frames out of range", "press START 0\n", 1},
        {"pedal name", "pedal CLUTCH 10\n", 1},
        {"pedal travel", "pedal GAS 256\n", 1},
        {"wheel range", "wheel -129\n", 1},
        {"coin count", "coin 100\n", 1},
        {"card without a line", "card\n", 1},
        {"shot with two paths", "shot a.png b.png\n", 1},
        {"sleep without seconds", "sleep\n", 1},
        {"sleep of zero", "sleep 0\n", 1},
        {"sleep negative", "sleep -1\n", 1},
        {"sleep too long", "sleep 3601\n", 1},
        {"long line", longLine.c_str(), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cScriptPlayer player;
        EXPECT_FALSE(player.parse(c.text, "t.play"));
        EXPECT_EQ(player.failure().rfind("t.play:" + std::to_string(c.line) + ": ", 0), 0u)
            << player.failure();
        FakeControls controls;
        EXPECT_EQ(player.step(controls), cScriptPlayer::FAILED);
    }
}

TEST(ScriptPlayer, StepsAreReadWithTheirValues)
{
    cScriptPlayer player;
    ASSERT_TRUE(player.parse("wait GameTitle 1.5 # title\r\npress START\npress UP 3\nhold TEST\n"
                             "free TEST\npedal BRAKE 200\nwheel -40\ncoin 2\ncard insert a.card\n"
                             "shot out/x.png\nwait Advertise\n",
                             "t.play"))
        << player.failure();
    const std::vector<cScriptPlayer::Step>& s = player.steps();
    ASSERT_EQ(s.size(), 11u);
    EXPECT_EQ(s[0].kind, cScriptPlayer::WAIT);
    EXPECT_EQ(s[0].text, "GameTitle");
    EXPECT_EQ(s[0].value, 1500);
    EXPECT_EQ(s[1].key, uint32_t(cUi::KEY_START));
    EXPECT_EQ(s[1].value, cScriptPlayer::kDEFAULT_PRESS_FRAMES);
    EXPECT_EQ(s[2].value, 3);
    EXPECT_EQ(s[3].key, uint32_t(cUi::KEY_TEST));
    EXPECT_EQ(s[5].key, uint32_t(cUi::KEY_BRAKE));
    EXPECT_EQ(s[5].value, 200);
    EXPECT_EQ(s[6].value, -40);
    EXPECT_EQ(s[7].value, 2);
    EXPECT_EQ(s[8].text, "insert a.card");
    EXPECT_EQ(s[9].text, "out/x.png");
    EXPECT_EQ(s[10].value, 60000) << "the default limit";
    EXPECT_EQ(s[10].line, 11);
}

TEST(ScriptPlayer, StepsActFrameByFrame)
{
    cScriptPlayer player;
    ASSERT_TRUE(player.parse("wait Advertise\npress START 2\nhold UP\npedal GAS 90\ncoin 3\n"
                             "card eject\nshot s.png\nfree UP\n",
                             "t.play"));
    FakeControls controls;
    // Waits while the sequence does not run.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(frame(player, controls), cScriptPlayer::RUNNING);
    EXPECT_EQ(player.current(), 0u);
    controls.running = {"Advertise"};
    frame(player, controls);
    EXPECT_EQ(player.current(), 1u);
    // START closed for two frames, then open for one before the next step.
    std::vector<uint32_t> start;
    for (int i = 0; i < 3; ++i) {
        frame(player, controls);
        start.push_back(controls.keys & cUi::KEY_START);
    }
    EXPECT_EQ(start, (std::vector<uint32_t>{cUi::KEY_START, cUi::KEY_START, 0}));
    EXPECT_EQ(player.current(), 2u);
    frame(player, controls); // hold UP
    EXPECT_EQ(controls.keys, uint32_t(cUi::KEY_UP));
    frame(player, controls); // pedal
    EXPECT_EQ(controls.gas, 90);
    frame(player, controls);
    EXPECT_EQ(controls.coins, 3);
    frame(player, controls);
    EXPECT_EQ(controls.cardLines, (std::vector<std::string>{"eject"}));
    frame(player, controls); // the shot waits for the next frame
    EXPECT_TRUE(controls.shots.empty());
    EXPECT_EQ(controls.textRecords, (std::vector<size_t>{0})) << "the texts from this frame on";
    frame(player, controls);
    EXPECT_EQ(controls.shots, (std::vector<std::string>{"s.png"}));
    EXPECT_EQ(controls.textRecords.size(), 1u);
    EXPECT_EQ(controls.keys, uint32_t(cUi::KEY_UP)) << "held through the other steps";
    frame(player, controls); // free UP
    EXPECT_EQ(controls.keys, 0u);
    EXPECT_EQ(frame(player, controls), cScriptPlayer::DONE);
}

TEST(ScriptPlayer, AShotsFailedWriteFailsTheScriptNamingTheShotsLine)
{
    // Found while the script runs on: the frame after the write ended.
    {
        cScriptPlayer player;
        ASSERT_TRUE(player.parse("shot s.png\nsleep 1\n", "t.play"));
        FakeControls controls;
        frame(player, controls);
        EXPECT_EQ(frame(player, controls), cScriptPlayer::RUNNING);
        ASSERT_EQ(controls.shots.size(), 1u);
        controls.unwritten = "s.png: the file cannot be written";
        EXPECT_EQ(frame(player, controls), cScriptPlayer::RUNNING) << "still being written";
        controls.writeDone = true;
        EXPECT_EQ(frame(player, controls), cScriptPlayer::FAILED);
        EXPECT_EQ(player.failure(), "t.play:1: s.png: the file cannot be written");
    }
    // At the end of the script: the last write is waited for, not left behind a script done.
    {
        cScriptPlayer player;
        ASSERT_TRUE(player.parse("press START 1\nshot s.png\n", "t.play"));
        FakeControls controls;
        controls.unwritten = "s.png: the file cannot be written";
        int32_t result = cScriptPlayer::RUNNING;
        framesToTheEnd(player, controls, &result);
        EXPECT_EQ(result, cScriptPlayer::FAILED);
        EXPECT_EQ(player.failure(), "t.play:2: s.png: the file cannot be written");
        ASSERT_FALSE(controls.waits.empty());
        EXPECT_TRUE(controls.waits.back()) << "the end waits";
    }
}

TEST(ScriptPlayer, SleepLetsTheFrameClockRunWithTheControlsKept)
{
    cScriptPlayer player;
    ASSERT_TRUE(player.parse("hold UP\nsleep 0.1\npress START 1\n", "t.play"));
    ASSERT_EQ(player.steps()[1].kind, cScriptPlayer::SLEEP);
    EXPECT_EQ(player.steps()[1].value, 100);
    FakeControls controls;
    frame(player, controls); // hold UP
    // The sleep begins at 32 ms and ends on the first frame 100 ms after it: 144 ms.
    int frames = 0;
    while (player.current() == 1u && frames < 100) {
        frame(player, controls);
        ++frames;
        EXPECT_EQ(controls.keys, uint32_t(cUi::KEY_UP)) << "the held key stays closed";
    }
    EXPECT_EQ(frames, 8);
    EXPECT_EQ(controls.clock, 144);
    frame(player, controls);
    EXPECT_EQ(controls.keys, uint32_t(cUi::KEY_UP | cUi::KEY_START)) << "the next step's press";
}

TEST(ScriptPlayer, AWaitForStatesEndsOnlyInOneOfThem)
{
    cScriptPlayer player;
    ASSERT_TRUE(
        player.parse("wait CondSelect:8,7 2\npress START 1\nwait CondSelect:11 1\n", "t.play"));
    ASSERT_EQ(player.steps()[0].text, "CondSelect");
    EXPECT_EQ(player.steps()[0].states, (std::vector<int32_t>{8, 7}));
    EXPECT_EQ(player.steps()[0].value, 2000);
    EXPECT_TRUE(player.steps()[1].states.empty());
    FakeControls controls;
    // Running, but its state unknown, then in another state: the wait goes on.
    controls.running = {"CondSelect"};
    frame(player, controls);
    controls.states = {{"CondSelect", 5}};
    frame(player, controls);
    EXPECT_EQ(player.current(), 0u);
    // In a listed state, but not running (a sequence that is ending): still waiting.
    controls.states = {{"CondSelect", 7}};
    controls.running.clear();
    frame(player, controls);
    EXPECT_EQ(player.current(), 0u);
    controls.running = {"CondSelect"};
    frame(player, controls);
    EXPECT_EQ(player.current(), 1u);
    frame(player, controls);
    EXPECT_EQ(controls.keys, uint32_t(cUi::KEY_START));
    frame(player, controls);
    // The last wait runs out in state 7: it names its line.
    int32_t result = cScriptPlayer::RUNNING;
    framesToTheEnd(player, controls, &result);
    EXPECT_EQ(result, cScriptPlayer::FAILED);
    EXPECT_EQ(player.failure(), "t.play:3: no CondSelect:11 within 1000 ms");
}

// A screen the game shows only sometimes (the rank-in only with the rankings answered): the wait
// ends in whichever of its sequences comes first.
TEST(ScriptPlayer, AWaitForAlternativesEndsInAnyOfThem)
{
    const struct
    {
        const char* name;
        std::vector<std::string> running;
        std::vector<std::pair<std::string, int32_t>> states;
        bool ends;
    } cases[] = {
        {"none runs", {}, {}, false},
        {"the first in another state", {"TAResult"}, {{"TAResult", 2}}, false},
        {"the first in its state", {"TAResult"}, {{"TAResult", 3}}, true},
        {"the second, any state", {"TAContinue"}, {}, true},
        {"the third in another state", {"Shop"}, {{"Shop", 1}}, false},
        {"the third in one of its states", {"Shop"}, {{"Shop", 5}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cScriptPlayer player;
        ASSERT_TRUE(player.parse("wait TAResult:3|TAContinue|Shop:4,5 1\npress START 1\n", "t.play"));
        const cScriptPlayer::Step& wait = player.steps()[0];
        EXPECT_EQ(wait.text, "TAResult");
        EXPECT_EQ(wait.states, (std::vector<int32_t>{3}));
        ASSERT_EQ(wait.alternatives.size(), 2u);
        EXPECT_EQ(wait.alternatives[0].text, "TAContinue");
        EXPECT_TRUE(wait.alternatives[0].states.empty());
        EXPECT_EQ(wait.alternatives[1].text, "Shop");
        EXPECT_EQ(wait.alternatives[1].states, (std::vector<int32_t>{4, 5}));
        FakeControls controls;
        controls.running = c.running;
        controls.states = c.states;
        frame(player, controls);
        EXPECT_EQ(player.current(), c.ends ? 1u : 0u);
    }
    cScriptPlayer player;
    ASSERT_TRUE(player.parse("wait TAResult:3|TAContinue 1\n", "t.play"));
    FakeControls controls;
    int32_t result = cScriptPlayer::RUNNING;
    framesToTheEnd(player, controls, &result);
    EXPECT_EQ(result, cScriptPlayer::FAILED);
    EXPECT_EQ(player.failure(), "t.play:1: no TAResult:3 or TAContinue within 1000 ms");
}

TEST(ScriptPlayer, WaitPastItsLimitFailsNamingTheLine)
{
    cScriptPlayer player;
    ASSERT_TRUE(player.parse("# first\nwait Ranking 1\n", "t.play"));
    FakeControls controls;
    int32_t result = cScriptPlayer::RUNNING;
    const int frames = framesToTheEnd(player, controls, &result);
    EXPECT_EQ(result, cScriptPlayer::FAILED);
    // 1000 ms of 16 ms frames: past the limit at the 64th frame after the first.
    EXPECT_EQ(frames, 64);
    EXPECT_EQ(player.failure(), "t.play:2: no Ranking within 1000 ms");
}

TEST(ScriptPlayer, AWaitEndsOnlyOnceItsLimitPassedOnBothClocks)
{
    // Frames of 16 ms on the frame clock, each taking the host this long: the slower clock
    // decides the frame the 1000 ms wait gives up at.
    struct Case
    {
        const char* name;
        int32_t hostStep;
        int frames;
    } const cases[] = {
        {"the frame clock runs ahead: the host's 1000 ms", 5, 202},
        {"the host runs ahead: the frame clock's 1000 ms", 40, 64},
        {"both at one pace", 16, 64},
    };
    for (const Case& c : cases) {
        cScriptPlayer player;
        ASSERT_TRUE(player.parse("wait Ranking 1\n", "t.play"));
        FakeControls controls;
        controls.hostStep = c.hostStep;
        int32_t result = cScriptPlayer::RUNNING;
        EXPECT_EQ(framesToTheEnd(player, controls, &result), c.frames) << c.name;
        EXPECT_EQ(result, cScriptPlayer::FAILED) << c.name;
    }
}

TEST(ScriptPlayer, GoneWaitsUntilTheSequenceEnds)
{
    cScriptPlayer player;
    ASSERT_TRUE(player.parse("gone UpdateRankTable 2\npress START 1\n", "t.play"));
    ASSERT_EQ(player.steps()[0].kind, cScriptPlayer::GONE);
    EXPECT_EQ(player.steps()[0].value, 2000);
    FakeControls controls;
    controls.running = {"Game", "UpdateRankTable"};
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(frame(player, controls), cScriptPlayer::RUNNING);
        EXPECT_EQ(player.current(), 0u);
        EXPECT_EQ(controls.keys, 0u);
    }
    // Other sequences running do not hold it.
    controls.running = {"Game"};
    frame(player, controls);
    EXPECT_EQ(player.current(), 1u);
    frame(player, controls);
    EXPECT_EQ(controls.keys, uint32_t(cUi::KEY_START));

    // A sequence that is not running at all: the step ends on its first frame.
    cScriptPlayer at;
    ASSERT_TRUE(at.parse("gone Ranking\n", "t.play"));
    FakeControls idle;
    frame(at, idle);
    EXPECT_EQ(frame(at, idle), cScriptPlayer::DONE);
}

TEST(ScriptPlayer, GonePastItsLimitFailsNamingTheLine)
{
    cScriptPlayer player;
    ASSERT_TRUE(player.parse("# first\ngone Ranking 1\n", "t.play"));
    FakeControls controls;
    controls.running = {"Ranking"};
    int32_t result = cScriptPlayer::RUNNING;
    const int frames = framesToTheEnd(player, controls, &result);
    EXPECT_EQ(result, cScriptPlayer::FAILED);
    // As the wait: 1000 ms of 16 ms frames, past the limit at the 64th frame after the first.
    EXPECT_EQ(frames, 64);
    EXPECT_EQ(player.failure(), "t.play:2: Ranking still runs after 1000 ms");
}

TEST(ScriptPlayer, DriveStepsReadTheirLimit)
{
    cScriptPlayer player;
    ASSERT_TRUE(player.parse("drive\ndrive 90.5\ndrive paced\ndrive paced 300\n", "t.play"))
        << player.failure();
    ASSERT_EQ(player.steps().size(), 4u);
    const struct
    {
        int32_t limitMs;
        bool paced;
    } expected[] = {{60000, false}, {90500, false}, {60000, true}, {300000, true}};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(player.steps()[i].kind, cScriptPlayer::DRIVE);
        EXPECT_EQ(player.steps()[i].value, expected[i].limitMs);
        EXPECT_EQ(player.steps()[i].paced, expected[i].paced);
    }
    for (const char* bad : {"drive fast\n", "drive 1 2\n", "drive 0\n", "drive -3\n", "drive 3601\n",
                            "drive 10 paced\n", "drive paced paced\n", "drive paced 1 2\n",
                            "drive PACED\n", "drive paced 0\n"}) {
        cScriptPlayer p;
        EXPECT_FALSE(p.parse(bad, "t.play")) << bad;
        EXPECT_EQ(p.failure(), "t.play:1: drive [paced] [seconds]") << bad;
    }
}

TEST(ScriptPlayer, DriveFollowsTheDriverUntilTheRaceEnds)
{
    cScriptPlayer player;
    ASSERT_TRUE(player.parse("pedal BRAKE 30\ndrive 10\nhold UP\n", "t.play"));
    FakeControls controls;
    controls.paced = true; // a paced drive before
    frame(player, controls); // pedal
    // No race yet: the step waits, the script's own pedal stays.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(frame(player, controls), cScriptPlayer::RUNNING);
    EXPECT_EQ(player.current(), 1u);
    EXPECT_EQ(controls.brake, 30);
    // The race runs: every frame the driver's controls.
    controls.raceState = cScriptPlayer::DRIVE_ON;
    controls.driverGas = 255;
    controls.driverWheel = -17;
    frame(player, controls);
    EXPECT_FALSE(controls.paced) << "a plain drive step";
    EXPECT_EQ(controls.gas, 255);
    EXPECT_EQ(controls.brake, 0);
    EXPECT_EQ(controls.wheel, -17);
    controls.driverWheel = 40;
    frame(player, controls);
    EXPECT_EQ(controls.wheel, 40);
    EXPECT_EQ(player.current(), 1u);
    // The goal: pedals and wheel let go, the next step follows.
    controls.raceState = cScriptPlayer::DRIVE_END;
    frame(player, controls);
    EXPECT_EQ(player.current(), 2u);
    EXPECT_EQ(controls.gas, 0);
    EXPECT_EQ(controls.wheel, 0);
    frame(player, controls);
    EXPECT_EQ(controls.keys, uint32_t(cUi::KEY_UP));
    EXPECT_EQ(controls.gas, 0);
}

TEST(ScriptPlayer, DriveEndsWhenTheRaceIsGone)
{
    cScriptPlayer player;
    ASSERT_TRUE(player.parse("drive paced\n", "t.play"));
    FakeControls controls;
    controls.raceState = cScriptPlayer::DRIVE_ON;
    controls.driverGas = 255;
    frame(player, controls);
    EXPECT_TRUE(controls.paced);
    EXPECT_EQ(controls.gas, 255);
    // The race was destroyed under the car (a session that ended it another way).
    controls.raceState = cScriptPlayer::DRIVE_NONE;
    frame(player, controls);
    EXPECT_EQ(controls.gas, 0);
    EXPECT_EQ(frame(player, controls), cScriptPlayer::DONE);
}

TEST(ScriptPlayer, DrivePastItsLimitFailsNamingTheLine)
{
    cScriptPlayer player;
    ASSERT_TRUE(player.parse("\n# race\ndrive 2\n", "t.play"));
    FakeControls controls;
    controls.raceState = cScriptPlayer::DRIVE_ON;
    controls.driverGas = 255;
    int32_t result = cScriptPlayer::RUNNING;
    const int frames = framesToTheEnd(player, controls, &result);
    EXPECT_EQ(result, cScriptPlayer::FAILED);
    // 2000 ms of 16 ms frames: past the limit at the 126th frame after the first.
    EXPECT_EQ(frames, 127);
    EXPECT_EQ(controls.gas, 0) << "the pedal let go at the failure";
    EXPECT_EQ(player.failure(), "t.play:3: the race did not end within 2000 ms");
}

TEST(ScriptControls, DriveFindsNoCarWithoutASessionRace)
{
    cGameSession* const before = cGameSession::_pInstance;
    cGameSession::_pInstance = nullptr;
    cScriptControls controls("");
    int32_t g = -1, b = -1, w = -1;
    EXPECT_EQ(controls.drive(&g, &b, &w), cScriptPlayer::DRIVE_NONE);
    cGameSession session;
    cGameSession::_pInstance = &session;
    g = b = w = -1;
    EXPECT_EQ(controls.drive(&g, &b, &w), cScriptPlayer::DRIVE_NONE) << "a session with no race";
    cGameSession::_pInstance = before;
    EXPECT_EQ(g, 0);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(w, 0);
}

TEST(ScriptPlayer, MissingScriptFails)
{
    cScriptPlayer player;
    EXPECT_FALSE(player.load("/nonexistent/attract.play"));
    EXPECT_EQ(player.failure(), "/nonexistent/attract.play:0: the script cannot be opened");
}

TEST(ScriptControls, CardLinesGoToTheFifoOnlyWhenSomebodyReadsIt)
{
    std::string error;
    cScriptControls none("");
    EXPECT_FALSE(none.sendCardLine("insert a", &error));
    EXPECT_EQ(error, "no [Device] CARD_CONTROL_FIFO");

    const std::string fifo =
        (std::filesystem::temp_directory_path() / ("script_card_" + std::to_string(getpid())))
            .string();
    ::unlink(fifo.c_str());
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    {
        cScriptControls unread(fifo.c_str());
        EXPECT_FALSE(unread.sendCardLine("insert a", &error)) << "no reader: refused, not a hang";
    }
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    {
        cScriptControls controls(fifo.c_str());
        EXPECT_TRUE(controls.sendCardLine("insert a.card", &error)) << error;
        EXPECT_TRUE(controls.sendCardLine("eject", &error)) << error;
    }
    char buffer[64] = {};
    const ssize_t n = ::read(reader, buffer, sizeof buffer - 1);
    EXPECT_EQ(std::string(buffer, size_t(n > 0 ? n : 0)), "insert a.card\neject\n");
    ::close(reader);
    ::unlink(fifo.c_str());
}

} // namespace
