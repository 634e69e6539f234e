#pragma once
// The large course panel of the pre-race course selection, on trunk 0 of
// "TOU000_course_base_m": picture, name and mark of the course under the cursor, the route,
// weather and time chosen so far, two arrow captions, the story rivals' portraits (beaten ones
// dimmed), and after the choice the boost screen with both players' names and boost choices.
// The boost decision effect ("TOU050_boost_selected_m") is a second raw effect inside it.
//
// Besides the setters, which reach the module instance running now, the panel writes some values
// into the parameter records of its layout data, so that they hold in every module list: it
// keeps, per module number 0 to 15, the records of its layout data carrying that number.
// Main thread only.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ui/layout/cVeloEffect.h"

class cRivalData;
struct _vldMom;

class cVeloCourseImage : public cRawVeloEffect
{
public:
    enum : int32_t {
        STATE_COURSE = 0,
        STATE_ROUTE = 1,
        STATE_WEATHER = 2,
        STATE_TIME = 3,
        STATE_ENDED = 4,
        STATE_BOOST = 5,
    };
    static constexpr int kMOM_SETS = 16;
    static constexpr int kPORTRAITS = 6;
    // Route pattern of the boost screen by course type x 2 + reverse bit.
    static const int32_t CourseTypeTbl[8];
    static const int32_t ArrowText0[6];
    static const int32_t ArrowText1[6];

    int32_t course = -1;
    int32_t routePattern = -1;
    int32_t weatherPattern = -1;
    int32_t timePattern = -1;
    int32_t state = STATE_COURSE;
    std::map<int32_t, std::vector<const cRivalData*>> rivalsByCourse;
    std::string firstName;
    std::string secondName;
    uint8_t firstBoost = 0;
    uint8_t secondBoost = 0;
    std::set<_vldMom*> momSets[kMOM_SETS];
    cRawVeloEffect boost;

    using cRawVeloEffect::initialize;
    long initialize(VlkDataInst* inst, unsigned long trunk, float rate) override;
    bool initializeBoostEffect(VlkDataInst* inst, float rate);
    void setCourse(long index) { course = int32_t(index); }
    void startTA();
    void startVIRA();
    void startRoute();
    void startWeather();
    void startTime();
    void endTA();
    void end();
    void startBoost(uint32_t code, const char* name1, const char* name2);
    void updateBoost(bool first, bool second, bool decided);
    void updateBoostSub(bool first, bool second, bool decided);
    void startDecidedEffect(bool boostOn);
    void endBoost() {}
    void tick(float step) override;
    void destroy() override;

    // Writes into every record of module set `set` of the given kind (the disable switch, a
    // layer's pattern or motion id, the goal index); sets outside 0 to 15 write nothing.
    void setDrawSwitchToLayerDraw(long set, uint32_t value) const;
    void setPatternIDToLayerDraw(long set, long layer, uint32_t value) const;
    void setMotionIDToLayerDraw(long set, long layer, uint32_t value) const;
    void setTargetToTranslateSoft(long set, int32_t value) const;

private:
    void switchStep(unsigned long momlist, int32_t newState, bool runTick);
    void drawArrow(long textCode, const int32_t* texts, long translateSet, long layerSet);
    void drawPortraits();
};
