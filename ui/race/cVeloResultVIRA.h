#pragma once
// The result layouts on "Mode_result_m": the story and in-shop versus variant (trunk 0) and the
// online battle's (trunk 1), which adds the avatar-point gauge (pattern list 20, the ten cells of
// layer module 21). Texts by module code: 1 time-mode caption, 2 result, 3 total time, 4 + i
// time i, 8 advantage, 10 battle points, 11 first win bonus, 12 advantage bonus, 13 second win
// bonus, 14 total points; captions and results are entries 2, 3, 17 and 18 of the layout's text
// table. Main thread only.
#include <cstdint>

#include "ui/layout/cVeloEffect.h"

class cVeloResultLayout : public cVeloEffect
{
public:
    static constexpr const char* kSTEM = "Mode_result_m";
    static constexpr long kTIMES = 4;

    explicit cVeloResultLayout(const char* stem) : cVeloEffect(stem) {}

    void setPointSum(const char* text) { setOlfText(14, text, true); }
    void setWinPoint1(const char* text) { setOlfText(11, text, true); }
    void setWinPoint2(const char* text) { setOlfText(13, text, true); }
    void setAdvantageBonus(const char* text) { setOlfText(12, text, true); }
    void setBattlePoint(const char* text) { setOlfText(10, text, true); }
    void setAdvantage(const char* text) { setOlfText(8, text, true); }
    void setTotalTime(const char* text) { setOlfText(3, text, true); }
    // Time i of 0 to 3; any other index is ignored.
    void setTime(long i, const char* text)
    {
        if (i >= 0 && i < kTIMES)
            setOlfText(4 + i, text, true);
    }

    // Text-table entries of the captions and results: result 1 shows entry 17, result 0 entry 18.
    // The modes' result screens pass 1 for a won race and 0 for a lost one, so the layout's entry
    // 17 is the won text.
    enum : long { kTEXT_RACE_TIME = 2, kTEXT_TOTAL_TIME = 3, kTEXT_RESULT_1 = 17, kTEXT_RESULT_0 = 18 };
    static constexpr const char* kRETIRE = "RETIRE";
};

class cVeloResultVIRA : public cVeloResultLayout
{
public:
    int32_t result = 0; // 0 won, 1 lost, other retired
    int32_t timeMode = 0;

    explicit cVeloResultVIRA(const char* stem) : cVeloResultLayout(stem) {}

    using cVeloEffect::initialize;
    virtual void initialize() { cVeloEffect::initialize(0); }
    // Shown, opening on momlist 0.
    void start();
    void end();
    void tick(float step) override;
};

class cVeloResultNET : public cVeloResultLayout
{
public:
    static constexpr float kGAUGE_FRAMES = 30.0f;
    static constexpr int32_t kGAUGE_CELLS = 10;

    int32_t currentPoints = 0;
    int32_t targetPoints = 0;
    bool gaugeStarted = false;
    float gaugeFrames = 0.0f;

    explicit cVeloResultNET(const char* stem) : cVeloResultLayout(stem) {}

    using cVeloEffect::initialize;
    virtual void initialize() { cVeloEffect::initialize(1); }
    void start();
    void end();
    void tick(float step) override;

    // 0 won, 1 lost, 2 retired; any other value changes nothing.
    void setResult(long r);
    // 0 race time, 1 total time; any other value changes nothing.
    void setTimeMode(long m);
    void setNowAvatorPoint(long n) { currentPoints = int32_t(n < 0 ? 0 : (n > 10 ? 10 : n)); }
    // A target below the current points is reached through the wrap at ten.
    void setTgtAvatorPoint(long t);
};
