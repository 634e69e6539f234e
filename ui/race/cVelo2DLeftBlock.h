#pragma once
// The left information block of the race HUD on "RAC000_info_LR_block_m": the total time
// (counter 5), the time left (counter 4, its first two cells orange-red in the last ten
// seconds), up to four section rows (counters 61 to 64 on branches 1 to 4, each row started
// when its section first reports a time) and, in the versus modes, the consecutive victories
// (counter 72). The race pack writes the fields every frame; tick hands them to the modules.
// Main thread only.
#include <cstdint>

#include "ui/layout/cVeloEffect.h"

class cVelo2DLeftBlock : public cVeloEffect
{
public:
    static constexpr const char* kSTEM = "RAC000_info_LR_block_m";
    static constexpr int kSECTIONS = 4;
    static constexpr long kMAX_TIME_LEFT = 99;
    static constexpr long kMAX_VICTORIES = 9999;

    uint8_t sectionStarted[kSECTIONS + 1] = {};
    int32_t sectionTime[kSECTIONS] = {};
    int32_t sectionCount = 0; // rows shown, 0 to 4
    int32_t timeLeft = 0;     // seconds
    int32_t totalTime = 0;    // ms
    int32_t blockMode = 2;
    int32_t victories = 0;
    bool lapTime = false;
    // The time-left cells' colour as last painted, and the record painted; null repaints.
    const void* paintedRecord = nullptr;
    bool paintedCalm = false;

    explicit cVelo2DLeftBlock(const char* stem);

    using cVeloEffect::initialize;
    void initialize(long mode) override;
    void tick(float step) override;

    // The rows shown; a count outside 0 to 4 is held to that range.
    void setSectionCount(long sections);
    // Section i of 0 to 3; any other index is ignored.
    void setSectionTime(long section, long ms);
};
