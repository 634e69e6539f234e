#pragma once
// The drivers' status over a replay or the live picture of the paired cabinet's race, on the
// replay title layout's trunk 0: for each driver with a replay character, its shop, name, team,
// class and home area (text arrays 100 and 200), battle comment (102, 202) and avatar (101,
// 201); on the live picture the first such driver's win streak (counter 0, at most 99). The
// contents are filled on the second tick. Texts from the drivers' cards are escaped for the
// outline-font markup. Main thread only.
#include <cstdint>

#include "ui/layout/cVeloEffect.h"

class cActor;
class cReplayCharacterBase;

class cVeloReplayStatus : public cVeloEffect
{
public:
    static constexpr int32_t kMAX_WINS = 99;

    int32_t drivers = 1;
    cActor* actor1 = nullptr;
    cActor* actor2 = nullptr;
    cReplayCharacterBase* character1 = nullptr;
    cReplayCharacterBase* character2 = nullptr;
    int32_t battleValue = 0; // upper 16 bits: 1 in-shop versus, 2 online battle
    int32_t stage = 0;
    int32_t winCount = -1;
    bool live = false;

    explicit cVeloReplayStatus(const char* stem) : cVeloEffect(stem) {}

    using cVeloEffect::initialize;
    void start();
    void tick(float step) override;
    void updateContents();
    void updateContentsCore(cReplayCharacterBase* character, long module);

    // The actor's driver when it is a recorded or a live driver, else null.
    static cReplayCharacterBase* extractGhostCharacter(const cActor* actor);
};
