#pragma once
// What the race and the rival's lines hand to the race HUD, which lies above the race: the
// figures of the player's race and the tachometer block's values. Every setter only stores the
// value for the HUD to show. The HUD implements the interface and fills g_raceHudHooks; without
// it the race skips the calls.
#include <cstdint>

class iRaceHud
{
public:
    virtual ~iRaceHud() = default;

    virtual void setTimeLeft(long seconds) = 0;
    virtual void setTotalTime(long ms) = 0;
    virtual void isLapTime(bool lap) = 0;
    virtual void setSectionTime(long section, long ms) = 0;
    virtual void setAdvantage(float carDistance) = 0;
    virtual void setWrongWay(bool on) = 0;
    // A passed section's time, shown once.
    virtual void updateSectionTime(long ms, long section) = 0;
    virtual void setEnableOpponentHeadLight(bool on) = 0;
    // The pattern of the rival's face picture.
    virtual void setRivalFace(long face) = 0;
    // The tachometer block: the transmission indicator (automatic when set), the needle, the
    // speed and the gear.
    virtual void setTacho(bool automatic, float tacho, float speed, int32_t gear) = 0;
};

struct sRaceHudHooks
{
    // The race HUD pack when the current screen pack is it, else null.
    iRaceHud* (*pGetGamePack)() = nullptr;
};

// Process-wide; main thread only.
extern sRaceHudHooks g_raceHudHooks;

inline iRaceHud* getRaceHud()
{
    return g_raceHudHooks.pGetGamePack != nullptr ? g_raceHudHooks.pGetGamePack() : nullptr;
}
