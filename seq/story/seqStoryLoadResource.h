#pragma once
// Prepares one story race for a rival: the session's opponent takes the rival's record (its
// beaten variant once the player has won against it), the race gets the rival's course (the
// second course code once beaten) and its extra time, the player and the computer rival join,
// and the screen waits for the course and both car models.
//
// Exit codes: 0 the race is ready; -1 an incoming match (after 3 s of its message), a rival id
// that names no record, or models that did not load within kLOAD_WAIT_MS (both logged).
#include <cstdint>

#include "app/cSequence.h"

class cRivalData;
struct sCourseTimeSetting;

class seqStoryLoadResource : public cSequence
{
public:
    enum : int32_t { STATE_START = 0, STATE_LOAD = 1, STATE_WAIT = 2, STATE_INCOMING = 3 };
    static constexpr int32_t kINCOMING_MS = 3000;
    static constexpr int32_t kLOAD_WAIT_MS = 60000;

    int32_t rival = -1;
    int32_t deadline = 0;

    explicit seqStoryLoadResource(int32_t rivalId) : rival(rivalId) {}
    ~seqStoryLoadResource() override = default;

    void onCreate(void* arg) override;
    void onTick(void* arg) override;
    void makeName() override;

    // The extra time of the race in ms: the difficulty's adjustment of the course's time record
    // (none for difficulty 2), with the rival's Weather2AddTime once it is beaten; within the
    // 32-bit range.
    static int32_t extraTimeMs(const sCourseTimeSetting* setting, int32_t difficulty,
                               bool beaten, int32_t weather2AddTime);
    // The course code the race runs on.
    static uint32_t courseCodeOf(const cRivalData& rival, bool beaten);

private:
    void tickLoad();
    void tickWait();
    void tickIncoming();
    void fail(const char* why);
};
