#pragma once
// The celebration of a course conquered in the story: its cleared animation with the shock
// sounds of the area's row and the closing sound, 4 s to 7 s long, then the conquest test over
// the whole course table, which may raise the story completion count.
//
// Exit codes: 0 a course is still unconquered; 1 every course conquered for the first time in a
// normal story (nothing written: the final rival comes next); 2 every course conquered and the
// completion count raised, the rival results cleared.
#include <cstdint>

#include "app/cSequence.h"

class cVeloEffect;

class seqAreaConquered : public cSequence
{
public:
    enum : int32_t { STATE_INITIALIZE = 0, STATE_CONQUERED = 1 };
    static constexpr int32_t kSKIP_MS = 4000;
    static constexpr int32_t kAUTO_END_MS = 7000;
    static constexpr const char* kLAYOUT = "K070_cleared_l";

    int32_t autoEnd = 0;
    int32_t area = 0;
    int32_t startTime = 0;
    int32_t soundIndex = -1;
    const int32_t* soundRow = nullptr;
    cVeloEffect* cleared = nullptr;
    int32_t skipTime = 0;
    int32_t option = 0;

    seqAreaConquered(int32_t conqueredArea, int32_t gameOption);
    ~seqAreaConquered() override;

    void onCreate(void* arg) override;
    void onTick(void* arg) override;
    void makeName() override;

private:
    void tickInitialize();
    void tickConquered();
    void tickSounds(int32_t now);
    void conquestTest();
    // Ends the screen with the code, logged.
    void finishWith(int32_t code);
};
