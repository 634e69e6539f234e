#pragma once
// The course, route, weather and time selection before time-attack, in-shop versus and online
// battles: it loads the course selection layouts in the background, makes the screens on them,
// and turns the sequence's cursor and the course code built so far into their settings, step by
// step (course, route, weather, time, ended), followed in the battles by the boost screen.
// Main thread only.
//
//     cVeloCourseSelectTA* s = new cVeloCourseSelectTA;
//     s->requestLoad();
//     while (!s->isCompletedLoad()) s->updateLoadResource();   // once per frame
//     s->createEffect();
//     s->start(); ... s->cursor = c; s->update(code); ... s->startRoute(); ...
//     delete s;
#include <cstdint>
#include <ctime>

class cCharacter;
class cRanker;
class cRawVeloEffect;
class cResourceStorage;
class cVeloCourseCondition;
class cVeloCourseImage;
class cVeloCourseMenu;
class cVeloCourseRecord;
class cVeloRouteDirection;
class cVeloRouteMenu;
class cVeloWeatherTimeMenu;
struct cRecordData;

// Fills a course menu from the course database: row i holds the first record with the name of
// course record i when that record is selectable and has files (and, with needRival, at least
// one rival record of the rival database races on it). At most the menu's six rows are filled.
void fillCourseMenu(cVeloCourseMenu& menu, bool needRival);

class cVeloCourseSelectTA
{
public:
    enum : int32_t { STEP_COURSE = 0, STEP_ROUTE = 1, STEP_WEATHER = 2, STEP_TIME = 3, STEP_ENDED = 4 };
    // Route label by course index x 2 + the reverse bit.
    static const int32_t RouteTbl[12];

    cVeloCourseImage* image = nullptr;
    cVeloRouteDirection* routeDirection = nullptr;
    cVeloCourseCondition* condition = nullptr;
    cVeloCourseMenu* courseMenu = nullptr;
    cVeloRouteMenu* routeMenu = nullptr;
    cVeloWeatherTimeMenu* weatherMenu = nullptr;
    cVeloWeatherTimeMenu* timeMenu = nullptr;
    cRawVeloEffect* youSelect = nullptr;
    cRawVeloEffect* captions = nullptr;
    cVeloCourseRecord* record = nullptr;
    int32_t step = STEP_COURSE;
    int32_t cursor = 0; // written by the sequence as its selector moves
    cResourceStorage* storage = nullptr;

    cVeloCourseSelectTA() = default;
    ~cVeloCourseSelectTA();
    cVeloCourseSelectTA(const cVeloCourseSelectTA&) = delete;
    cVeloCourseSelectTA& operator=(const cVeloCourseSelectTA&) = delete;

    void initialize() {}
    long requestLoad();
    bool isCompletedLoad() const;
    void updateLoadResource();
    void createEffect();
    void start();
    void startRoute();
    void startWeather();
    void startTime();
    void end();
    void update(uint32_t code);
    void setRecord(time_t when, const cRanker* ranker1, const cRanker* ranker2,
                   const cRecordData* record1, const cRecordData* record2);
    void startBoost(uint32_t code, cCharacter* firstPlayer, cCharacter* secondPlayer);
    void updateBoost(bool first, bool second, bool decided);
    void startDecidedEffect(bool boostOn);
    void endBoost();
    void startYouSelectCrs();
    void endYouSelectCrs();
    void destroy();

private:
    void setCaptions(long row);
};
