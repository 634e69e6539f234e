#pragma once
// The cut-scene talk with the story rival on the race course: before the race, after it, and
// after the player's answer to a continue question. The scene comes from the 24 scene names by
// the meeting count (taken at the talk before the race) and the last race's outcome; the music
// from the rival's row of the cue table. It ends when the cut scene has closed (0): at its end,
// on START, or early for an incoming match (-1, after the found-opponent message).
#include <cstdint>
#include <memory>

#include "app/cSequence.h"
#include "media/cutscene/cDemoController.h"
#include "media/cutscene/cDemoScenario.h"
#include "seq/story/seqStoryMode.h"

class cDemoVsRival;

class seqRivalTalk : public cSequence, public iStoryTalk
{
public:
    enum TALK_SITUATION : int32_t {
        TALK_BEFORE = 0,
        TALK_DECLINED = 1,
        TALK_AFTER_RACE = 2,
        TALK_REMATCH = 3,
        TALK_GIVE_UP = 4,
    };
    static constexpr uint32_t kLAMP_MASK = 0x80;
    // The meeting count of the current rival, set by each talk before a race.
    static int32_t versusCnt;

    int32_t rival = -1;
    int32_t situation = TALK_BEFORE;
    bool won = false;
    bool timeUp = false;
    bool incoming = false;
    cDemoController controller;
    cDemoScenario scenario;
    int32_t sceneId = 0;
    int32_t step = 2;
    int32_t nextStep = 2;
    std::unique_ptr<cDemoVsRival> versus;
    // The cue the talk started, "" when the music went on (the tests read it).
    char cue[32] = {};

    seqRivalTalk(long rivalId, int32_t talkSituation);
    ~seqRivalTalk() override;

    void onCreate(void* arg) override;
    void onTick(void* arg) override;
    void onUpdate(void* arg) override;
    void onDraw(void* arg) override;
    void onExit(void* arg) override;
    void makeName() override;
    int32_t talkStep() const override { return step; }

    // The scenario's facts from the session's rival scene helper: each story rival's results
    // (won 1, raced 2, lost 4) at its stage variable, the last stage, the last race's counts.
    void fillFacts(sDemoScenarioFacts& facts) const;

private:
    void tickDemo();
    void startMusic();
};
