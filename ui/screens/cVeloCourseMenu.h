#pragma once
// The small screens of the pre-race course selection: the course menu, the route menu, the
// weather and time menu (trunks 0 to 3 of "TOU000_menu_m"), the route direction picture
// ("TOU020_route_direction_m") and the course condition panel ("TOU000_course_condition_m").
// They choose nothing: a holder fills them, moves their cursors every frame and reads back what
// the cursor shows. Each turns its cursor and contents into layout settings (patterns, layers,
// alpha, module lists) of the modules found by their codes. Main thread only.
#include <cstdint>

#include "ui/layout/cVeloEffect.h"

class cResourceList;
class cResourceStorage;

// Course index of a course code: its low byte, wrapped onto the six courses the menus know.
inline int32_t courseIndexOf(uint32_t code)
{
    return int32_t((code & 0xFFu) % 6u);
}

// The label numbers of the route menu's two rows for a course index (the same numbers name the
// route pattern of the course image); false outside 0 to 5.
bool routeLabels(int32_t course, int32_t& row0, int32_t& row1);

class cVeloCourseMenu : public cRawVeloEffect
{
public:
    static constexpr int kROWS = 6;

    int32_t entry[kROWS] = {-1, -1, -1, -1, -1, -1}; // course index of row i, -1 none
    int32_t cursor = 0;
    int32_t entryCount = 0; // written by the holder

    void setCursor(long row);
    void start();
    void end();
    void tick(float) override {}
};

class cVeloRouteMenu : public cRawVeloEffect
{
public:
    int32_t cursor = 0;
    int32_t course = 0;     // whose routes the rows offer; set before setCursor
    int32_t routeLabel = 0; // the label of the row under the cursor

    void setCursor(long row);
    void start();
    void end();
    void tick(float) override {}
};

class cVeloWeatherTimeMenu : public cRawVeloEffect
{
public:
    enum : int32_t { KIND_WEATHER = 2, KIND_TIME = 3 };

    int32_t cursor = 0;
    int32_t result = 0; // 7 dry, 8 wet (weather menu); 9 day, 10 night (time menu)
    int32_t kind = 0;   // the trunk it runs: 2 weather, 3 time

    using cRawVeloEffect::initialize;
    long initialize(VlkDataInst* inst, unsigned long trunk, float rate) override;
    void setCursor(long row);
    void start();
    void end();
    void tick(float) override {}
};

class cVeloRouteDirection : public cRawVeloEffect
{
public:
    static const char* const s_aszResourseTable[6];
    // The momlist of branch 1 by course index x 2 + direction; the last course's two pictures
    // are authored in the other order.
    static const int32_t RouteTable[12];

    int32_t course = -1;
    int32_t direction = -1;

    void update(long newCourse, long newDirection);
    // Puts the stored course's route picture from storage in as resource 1; nothing without a
    // course or when the storage lacks it.
    void start(const cResourceStorage* storage);
    void end() {}
    void tick(float) override {}
    // The six route pictures, course order, as scene files.
    static void enumResourceList(cResourceList* list);
};

class cVeloCourseCondition : public cRawVeloEffect
{
public:
    int32_t weather = -1;
    int32_t time = -1;

    void update(long newWeather, long newTime);
    void start();
    void end();
    void tick(float) override {}
};
