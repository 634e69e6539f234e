#pragma once
// The race-start intro on "RAC010_pre_l": the course, route, weather and time of day, in the
// story mode also the rival's name (text 200), portrait (list 204) and team sticker (list 203),
// with its timed cues. The race pack runs two side by side, one on the screen and one placed in
// the world between the two cars; both end on their 500-frame timer. Main thread only.
#include <cstdint>

#include "ui/layout/cVeloEffect.h"

class cRace;
namespace _sSerial {
class _sSceneDatabase;
} // namespace _sSerial

class cVeloStart : public cVeloEffect
{
public:
    static constexpr const char* kSTEM = "RAC010_pre_l";
    static constexpr int kPORTRAITS = 6;
    // The frames at which the intro's lettering moves, with their cues.
    static constexpr float kFONT_MOVE_MARKS[] = {23.0f, 53.0f, 83.0f, 113.0f};
    static constexpr float kFONT_MOVE2_MARK = 185.0f;
    static constexpr const char* kCUE_MOVE1 = "SE:RACE_INTRO_FONT_MOVE1";
    static constexpr const char* kCUE_MOVE2 = "SE:RACE_INTRO_FONT_MOVE2";

    bool world = false;
    int32_t mode = 0;
    float worldPosition[3] = {};
    int32_t win[2] = {};
    _sSerial::_sSceneDatabase* portrait = nullptr; // owned
    float introFrames = 0.0f;
    int32_t coursePattern = 0;
    int32_t routePattern = 0;
    int32_t weatherPattern = 0;
    int32_t timePattern = 0;

    cVeloStart();
    ~cVeloStart() override;

    using cVeloEffect::initialize;
    // The trunk of the mode and variant, the patterns of the current race's course.
    virtual void initialize(long raceMode, bool worldVariant);
    void tick(float step) override;

    void setRivalName(const char* name);
    // A portrait index outside 0 to 5 is refused (false, nothing loaded).
    bool setRivalAvatorVIRA(long portraitIndex, long pattern);
    void setRivalStickerVIRA(const char* team);
    // Win slot i of 0 and 1; any other slot is ignored.
    void setWin(long slot, float value);

    static long trunkOf(long raceMode, bool worldVariant);
    static int32_t coursePatternOf(const char* courseName);
    static int32_t routePatternOf(uint32_t courseCode);
    // The pattern the course code's nibble gives, or `previous` for any other value.
    static int32_t timePatternOf(uint32_t courseCode, int32_t previous);
    static int32_t weatherPatternOf(uint32_t courseCode, int32_t previous);
    static int32_t stickerOf(const char* team);
    static const char* portraitFile(long index);
    // The cues the step from `before` to `after` frames crosses: bit 0 the first, bit 1 the second.
    static uint32_t cuesCrossed(float before, float after);
    // The world position of the race's cars: car slot 0's (the origin without it), the midpoint
    // with car slot 1's when it exists.
    static void placeBetweenCars(const cRace* race, float out[3]);
    // Set from the course code; 1 in bits 28 to 31 means reverse.
    static bool isReverse(uint32_t courseCode) { return (courseCode >> 28) != 0; }
};
