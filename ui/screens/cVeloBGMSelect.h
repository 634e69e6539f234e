#pragma once
// The music choice panel of the battle condition screens: the player cycles through the race
// music with the change button; the panel shows the current title on "TOU000_bgm_select_m" and
// reports the chosen music id. Main thread only.
#include <cstdint>

#include "app/base/tSelecter.h"

class cVeloEffect;

struct sBGMInfo
{
    int32_t id; // -1: no music
    const char* title;
};

// The 15 entries: music ids 2 to 15, then "no music".
extern const sBGMInfo s_aBGMTable[15];

class BGMSelecter : public tSelecter<sBGMInfo>
{
};

class cVeloBGMSelect
{
public:
    enum OptionMode : int32_t { MODE_PLAIN = 0, MODE_EXTRA = 1, MODE_DECIDED = 2 };
    static constexpr uint32_t kCHANGE_BUTTON = 0x02;

    BGMSelecter* selector = nullptr;
    cVeloEffect* panel = nullptr;
    uint8_t changedByPlayer = 0;
    uint8_t inputActive = 0;

    cVeloBGMSelect() = default;
    virtual ~cVeloBGMSelect();
    cVeloBGMSelect(const cVeloBGMSelect&) = delete;
    cVeloBGMSelect& operator=(const cVeloBGMSelect&) = delete;

    void start(int32_t mode);
    // Reads the change button of the input device.
    void tick();
    // The same with the pressed-button word given.
    void tick(uint32_t pressed);
    void changePreset(long id);
    void setDecided(int32_t mode, long id);
    long getBGMIndex() const;
    void stop();
    void fadeOut() {}

private:
    void release();
    void showCurrent();
    bool selectId(long id);
};
