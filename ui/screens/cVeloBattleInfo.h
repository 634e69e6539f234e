#pragma once
// The driver profile of the matching screens, on trunk 0 of "Z060_driver_info_m": a four-page
// comparison of both players (profile, battle statistics, best times on dry and on wet roads),
// the page chosen by the module list. Every page is filled on every change of the page or of
// either record; the records come from cards and from the network, so every value is checked
// before it picks a text, a pattern or a table row. Main thread only.
#include <cstdint>

#include "ui/layout/cVeloEffect.h"

struct cPlayerData;

class cVeloBattleInfo : public cVeloEffect
{
public:
    enum : int32_t { TAB_PROFILE = 0, TAB_STATISTICS = 1, TAB_DRY = 2, TAB_WET = 3 };

    struct Args
    {
        int32_t tab = 0;
        const cPlayerData* first = nullptr;
        const cPlayerData* second = nullptr;
    };

    int32_t tab = 0;
    const cPlayerData* first = nullptr;
    const cPlayerData* second = nullptr;
    // Set by start, whose blanking the next update must fill in again even with the same
    // records.
    uint8_t refill = 0;

    cVeloBattleInfo();
    ~cVeloBattleInfo() override;

    using cVeloEffect::initialize;
    void start();
    void end() { visible = 0; }
    void update(const Args& args);
    void setTab0(const Args& args);
    void setTab1(const Args& args);
    void setTab2(const Args& args) { setTabRecord(args, 0, 40, 42, 44, 46); }
    void setTab3(const Args& args) { setTabRecord(args, 1, 50, 52, 54, 56); }
    void setTabRecord(const Args& args, long weather, long timeModule, long carModule,
                      long firstMarkModule, long secondMarkModule);
    void tick(float) override {}

    // Wins per battle in percent, to two places as the statistics page shows it:
    // (wins x 10000 / battles) x 0.01, in 64 bits; 0 without battles.
    static float winRate(uint32_t wins, uint32_t battles);

private:
    void setProfile(const cPlayerData& player, long side);
};

// The wait for the opponent's course choice, on trunk 0 of "Z060_wait_crs_selection_m": the
// module list and four texts follow the course code as it grows.
class cVeloWaitCrsSelection : public cVeloEffect
{
public:
    static constexpr uint32_t kNOTHING_CHOSEN = 0xFFFF00FFu;
    // Text id by course type mod 4 x 2 + the reverse bit.
    static const int32_t CourseTypeTbl[8];

    uint32_t code = kNOTHING_CHOSEN;

    cVeloWaitCrsSelection();
    ~cVeloWaitCrsSelection() override;

    using cVeloEffect::initialize;
    void start();
    void end();
    void update(uint32_t newCode);
    void tick(float) override {}
};
