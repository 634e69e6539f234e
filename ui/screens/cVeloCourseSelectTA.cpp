/*
 * Runs the time-attack course selection as a chain of steps over one storage: the layouts are
 * loaded in the background, createEffect builds the screens on them, nearly all hidden, and each
 * start method closes the previous step's menu and opens its own. The caller writes cursor and
 * passes the course code to update, which sets the course picture from the code and moves the
 * current step's menu by the cursor. The boost screen reuses the same picture after end has hidden
 * it. The effects must go before the storage, as destroy does. fillCourseMenu is shared with the
 * story mode's selection.
 */
#include "ui/screens/cVeloCourseSelectTA.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "app/TextHelpers.h"
#include "carmodel/spec/ShiftJisText.h"
#include "player/cCharacter.h"
#include "player/database/cCourseDB.h"
#include "player/database/cRivalDB.h"
#include "render/objects/cResourceStorage.h"
#include "ui/layout/cVeloData.h"
#include "ui/screens/ScreenEffects.h"
#include "ui/screens/cVeloCourseImage.h"
#include "ui/screens/cVeloCourseMenu.h"
#include "ui/screens/cVeloCourseRecord.h"

namespace {

constexpr const char* kTA_COURSE_BASE = "TOU000_course_base_m";
constexpr const char* kTA_BOOST = "TOU050_boost_selected_m";
constexpr const char* kTA_MENU = "TOU000_menu_m";
constexpr const char* kTA_RECORD = "T020_course_record_m";
constexpr const char* kTA_ROUTE_DIRECTION = "TOU020_route_direction_m";
constexpr const char* kTA_CONDITION = "TOU000_course_condition_m";
constexpr const char* kTA_YOU_SELECT = "Z060_you_select_course_m";
constexpr const char* kTA_CAPTIONS = "Common_basic_m";
constexpr unsigned long kTA_CAPTION_TRUNK = 2;
constexpr unsigned long kTA_LOAD_BUDGET_MS = 10;

// Guide captions: button icons (pattern list 1), strings (text array 2), text ids (array 3).
constexpr long kCAP_ICONS = 1;
constexpr long kCAP_STRINGS = 2;
constexpr long kCAP_TEXT_IDS = 3;
constexpr long kCAP_ICON_PATTERNS[3] = {1, 4, 3};
constexpr long kCAP_STEP_TEXT[4] = {11, 12, 13, 14};
constexpr long kCAP_SECOND_TEXT = 30;

// Returns a string of its own, so the c_str() taken from it in a call stays valid until that call
// returns.
std::string gamePath(const char* stem)
{
    return VELO_GAMEPATH(stem);
}

VlkDataInst* dataOf(const cResourceStorage* storage, const char* stem)
{
    return storage ? storage->getVlkDataInst(gamePath(stem).c_str()) : nullptr;
}



bool hasRival(int32_t course)
{
    // Without a rival database no course has a rival, so a menu filled with needRival stays empty.
    const cRivalDB* rivals = cRivalDB::_pInstance;
    if (!rivals)
        return false;
    // Only the low byte of courseCode is the course index; the higher bits are left out of the
    // comparison.
    for (const cRivalData& r : rivals->records)
        if (int32_t(r.courseCode & 0xFFu) == course)
            return true;
    return false;
}

} // namespace

// Courses 2 and 3 share the pair 2, 3, while course 0 has its pair the other way round from its
// neighbours' ascending order: 1, then 0.
const int32_t cVeloCourseSelectTA::RouteTbl[12] = {1, 0, 2, 3, 2, 3, 2, 3, 2, 4, 5, 6};

void fillCourseMenu(cVeloCourseMenu& menu, bool needRival)
{
    const cCourseDB* db = cCourseDB::_pInstance;
    // The rows are cleared before the database is tested, so without one the menu ends up empty
    // instead of keeping old courses.
    for (int32_t& e : menu.entry)
        e = -1;
    menu.entryCount = 0;
    if (!db)
        return;
    const int32_t records = int32_t(db->records.size());
    // The menu has six rows: records beyond them are not offered.
    for (int32_t i = 0; i < records && i < cVeloCourseMenu::kROWS; ++i) {
        const cCourseData& c = db->records[size_t(i)];
        // A skipped record leaves its row at -1 and later ones do not move up: a row number is
        // always the record's index, and entryCount counts filled rows, not the last one in use.
        if (c.courseType == cCourseData::kCOURSE_TYPE_HIDDEN || c.treePaths[0][0] == '\0')
            continue;
        if (needRival && !hasRival(i))
            continue;
        // Records with the same name share the index of the first. If records 1 and 4 have one
        // name, row 4 gets entry 1. The checks above look at record i itself, not at the earlier
        // record whose index is stored.
        int32_t same = i;
        for (int32_t k = 0; k < i; ++k)
            if (std::strncmp(db->records[size_t(k)].name, c.name, sizeof c.name) == 0) {
                same = k;
                break;
            }
        menu.entry[i] = same;
        ++menu.entryCount;
    }
}

cVeloCourseSelectTA::~cVeloCourseSelectTA()
{
    destroy();
}

long cVeloCourseSelectTA::requestLoad()
{
    // One load at a time: 0 means a storage already exists, finished or not, and 1 that a load has
    // just begun.
    if (storage)
        return 0;
    cResourceList list;
    const char* layouts[] = {kTA_COURSE_BASE, kTA_BOOST, kTA_MENU, kTA_RECORD, kTA_ROUTE_DIRECTION};
    for (const char* stem : layouts)
        list.appendFile(gamePath(stem).c_str(), cResourceList::kTYPE_VELOTRA);
    // The route direction screen's own resources go into the same storage, because startRoute
    // hands that storage to it.
    cVeloRouteDirection::enumResourceList(&list);
    const char* after[] = {kTA_CONDITION, kTA_YOU_SELECT, kTA_CAPTIONS};
    for (const char* stem : after)
        list.appendFile(gamePath(stem).c_str(), cResourceList::kTYPE_VELOTRA);
    storage = new cResourceStorage;
    storage->initialize(&list);
    list.destroy();
    storage->load(false);
    return 1;
}

bool cVeloCourseSelectTA::isCompletedLoad() const
{
    return storage && storage->isCompletedLoad();
}

void cVeloCourseSelectTA::updateLoadResource()
{
    if (storage && !storage->isCompletedLoad())
        storage->updateLoadingState(kTA_LOAD_BUDGET_MS);
}

void cVeloCourseSelectTA::createEffect()
{
    // Call this once, when isCompletedLoad is true. The effects are initialised with data that
    // belongs to the storage, and dataOf gives null if there is no storage.
    VlkDataInst* base = dataOf(storage, kTA_COURSE_BASE);
    VlkDataInst* menus = dataOf(storage, kTA_MENU);
    image = new cVeloCourseImage;
    image->initialize(base, 0, 1.0f);
    image->initializeBoostEffect(dataOf(storage, kTA_BOOST), 1.0f);
    showEffect(image, false);
    courseMenu = new cVeloCourseMenu;
    courseMenu->initialize(menus, 0, 1.0f);
    showEffect(courseMenu, false);
    routeMenu = new cVeloRouteMenu;
    // The menus share one layout and differ by trunk: 0 for the course, 1 for the route, and the
    // KIND value for weather and time.
    routeMenu->initialize(menus, 1, 1.0f);
    showEffect(routeMenu, false);
    weatherMenu = new cVeloWeatherTimeMenu;
    weatherMenu->initialize(menus, cVeloWeatherTimeMenu::KIND_WEATHER, 1.0f);
    showEffect(weatherMenu, false);
    timeMenu = new cVeloWeatherTimeMenu;
    timeMenu->initialize(menus, cVeloWeatherTimeMenu::KIND_TIME, 1.0f);
    showEffect(timeMenu, false);
    youSelect = new cRawVeloEffect;
    youSelect->initialize(dataOf(storage, kTA_YOU_SELECT), 0, 1.0f);
    showEffect(youSelect, false);
    captions = new cRawVeloEffect;
    captions->initialize(dataOf(storage, kTA_CAPTIONS), kTA_CAPTION_TRUNK, 1.0f);
    showEffect(captions, false);
    record = new cVeloCourseRecord;
    record->initialize(dataOf(storage, kTA_RECORD), 0, 1.0f);
    // The record board is the one effect that is started here rather than hidden, so it is already
    // running before start is called.
    record->start();
    routeDirection = new cVeloRouteDirection;
    routeDirection->initialize(dataOf(storage, kTA_ROUTE_DIRECTION), 0, 1.0f);
    showEffect(routeDirection, false);
    if (!condition) {
        condition = new cVeloCourseCondition;
        condition->initialize(dataOf(storage, kTA_CONDITION), 0, 1.0f);
        showEffect(condition, false);
    }
}

// Sets the guide captions of a step. The row must be STEP_COURSE to STEP_TIME, since it indexes
// the four entries of kCAP_STEP_TEXT; STEP_ENDED has no caption, and end hides the effect instead.
void cVeloCourseSelectTA::setCaptions(long row)
{
    if (!captions)
        return;
    captions->swapMomlist(1, 0, row == STEP_COURSE ? 0 : 1, 1);
    for (long k = 0; k < 3; ++k)
        captions->setPatternList(kCAP_ICONS, k, kCAP_ICON_PATTERNS[k], true);
    const bool japanese = isLanguageJapanese();
    const char* utf8[3] = {japanese ? "選択" : "Select", japanese ? "決定" : "OK", " "};
    for (long k = 0; k < 3; ++k) {
        char text[64];
        // The captions take Shift-JIS while the literals are UTF-8. A negative result means the
        // conversion failed, and a blank is shown then.
        if (shiftjis::fromUtf8(text, int(sizeof text), utf8[k]) < 0)
            std::snprintf(text, sizeof text, " ");
        captions->setOlfTextArray(kCAP_STRINGS, k, text, true);
    }
    captions->setOlfTextArrayEx(kCAP_TEXT_IDS, 0, kCAP_STEP_TEXT[row], true);
    captions->setOlfTextArrayEx(kCAP_TEXT_IDS, 1, kCAP_SECOND_TEXT, true);
}

void cVeloCourseSelectTA::start()
{
    // The cursor goes back to 0 at each step, so a choice has to be read by the caller before the
    // next start method is called.
    cursor = 0;
    showEffect(image, true);
    showEffect(courseMenu, true);
    if (image)
        image->startTA();
    if (courseMenu) {
        fillCourseMenu(*courseMenu, false);
        courseMenu->start();
    }
    showEffect(captions, true);
    setCaptions(STEP_COURSE);
    step = STEP_COURSE;
}

void cVeloCourseSelectTA::startRoute()
{
    cursor = 0;
    step = STEP_ROUTE;
    if (image)
        image->startRoute();
    // The course menu is ended but not destroyed: update still reads its cursor and entries during
    // the route step.
    if (courseMenu)
        courseMenu->end();
    if (routeMenu) {
        routeMenu->start();
        showEffect(routeMenu, true);
    }
    if (routeDirection) {
        routeDirection->start(storage);
        showEffect(routeDirection, true);
    }
    setCaptions(STEP_ROUTE);
}

void cVeloCourseSelectTA::startWeather()
{
    cursor = 0;
    step = STEP_WEATHER;
    if (image)
        image->startWeather();
    if (routeMenu) {
        routeMenu->end();
        showEffect(routeMenu, false);
    }
    if (weatherMenu) {
        weatherMenu->start();
        showEffect(weatherMenu, true);
    }
    // The direction screen closes here and the condition screen opens; the latter stays up through
    // the time step and is closed by end.
    if (routeDirection) {
        routeDirection->end();
        showEffect(routeDirection, false);
    }
    if (condition) {
        condition->start();
        showEffect(condition, true);
    }
    setCaptions(STEP_WEATHER);
}

void cVeloCourseSelectTA::startTime()
{
    cursor = 0;
    step = STEP_TIME;
    if (image)
        image->startTime();
    if (weatherMenu) {
        weatherMenu->end();
        showEffect(weatherMenu, false);
    }
    if (timeMenu) {
        timeMenu->start();
        showEffect(timeMenu, true);
    }
    setCaptions(STEP_TIME);
}

void cVeloCourseSelectTA::end()
{
    // Closes what the time step leaves open. The course, route and weather menus were already
    // ended by the start methods that followed them.
    cursor = 0;
    if (image) {
        image->endTA();
        showEffect(image, false);
    }
    if (timeMenu) {
        timeMenu->end();
        showEffect(timeMenu, false);
    }
    step = STEP_ENDED;
    showEffect(captions, false);
    if (record)
        record->end();
    if (condition) {
        condition->end();
        showEffect(condition, false);
    }
}

void cVeloCourseSelectTA::update(uint32_t code)
{
    // The picture follows the code at any step, even after end. Each field has an all-ones value
    // for "not chosen yet", which leaves the setting as it was: 0xFFFFFF02 sets course 2 and
    // changes nothing else.
    if (image) {
        const uint32_t index = code & 0xFFu;
        if (index != 255) {
            image->setCourse(long(index));
            // A top nibble of 15 means no direction yet; otherwise its lowest bit picks the
            // reverse entry. With course 3 and bit 28 set the index is 3 x 2 + 1 = 7, so the label
            // is 3. The remainder by 6 keeps a larger course index inside the table.
            if (code < 0xF0000000u)
                image->routePattern = RouteTbl[(index % 6) * 2 + ((code >> 28) & 1u)];
        }
        const uint32_t weather = (code >> 24) & 0xFu;
        if (weather != 15)
            image->weatherPattern = weather != 0 ? 8 : 7;
        const uint32_t timeOfDay = (code >> 20) & 0xFu;
        if (timeOfDay != 15)
            image->timePattern = timeOfDay != 0 ? 10 : 9;
    }
    switch (step) {
    case STEP_COURSE:
        if (courseMenu)
            courseMenu->setCursor(cursor);
        // The course step changes the course and passes the direction back unchanged; the route
        // step does the reverse. Weather and time share the condition screen in the same way.
        if (routeDirection)
            routeDirection->update(cursor, routeDirection->direction);
        break;
    case STEP_ROUTE:
        if (routeMenu) {
            if (courseMenu) {
                // The route menu needs the chosen course before its cursor is set. The entry is
                // used rather than the row, so a course with a repeated name counts as the first
                // record of that name.
                const int32_t row = courseMenu->cursor;
                routeMenu->course = row >= 0 && row < cVeloCourseMenu::kROWS ? courseMenu->entry[row] : -1;
            }
            routeMenu->setCursor(cursor);
        }
        if (routeDirection)
            routeDirection->update(routeDirection->course, cursor);
        break;
    case STEP_WEATHER:
        if (weatherMenu)
            weatherMenu->setCursor(cursor);
        if (condition)
            condition->update(cursor, condition->time);
        break;
    case STEP_TIME:
        if (timeMenu)
            timeMenu->setCursor(cursor);
        if (condition)
            condition->update(condition->weather, cursor);
        break;
    default:
        break;
    }
}

void cVeloCourseSelectTA::setRecord(time_t when, const cRanker* ranker1, const cRanker* ranker2,
                                    const cRecordData* record1, const cRecordData* record2)
{
    if (record)
        record->setRecord(when, ranker1, ranker2, record1, record2);
}

void cVeloCourseSelectTA::startBoost(uint32_t code, cCharacter* firstPlayer, cCharacter* secondPlayer)
{
    if (!image)
        return;
    // The picture was hidden by end, so it has to be shown again. A missing player or name becomes
    // an empty string.
    showEffect(image, true);
    const char* name1 = firstPlayer ? firstPlayer->getName() : nullptr;
    const char* name2 = secondPlayer ? secondPlayer->getName() : nullptr;
    image->startBoost(code, name1 ? name1 : "", name2 ? name2 : "");
}

void cVeloCourseSelectTA::updateBoost(bool first, bool second, bool decided)
{
    if (image)
        image->updateBoost(first, second, decided);
}

void cVeloCourseSelectTA::startDecidedEffect(bool boostOn)
{
    if (image)
        image->startDecidedEffect(boostOn);
}

void cVeloCourseSelectTA::endBoost()
{
    if (!image)
        return;
    image->endBoost();
    showEffect(image, false);
}

void cVeloCourseSelectTA::startYouSelectCrs()
{
    if (!youSelect)
        return;
    youSelect->swapMomlist(0, 0, 0, 1);
    showEffect(youSelect, true);
}

void cVeloCourseSelectTA::endYouSelectCrs()
{
    showEffect(youSelect, false);
}

void cVeloCourseSelectTA::destroy()
{
    // All effects go before the storage, since their layout data lives in it. Clearing the pointer
    // lets requestLoad begin again and lets the destructor run this a second time.
    destroyEffect(image);
    destroyEffect(courseMenu);
    destroyEffect(routeMenu);
    destroyEffect(weatherMenu);
    destroyEffect(timeMenu);
    destroyEffect(youSelect);
    destroyEffect(captions);
    destroyEffect(record);
    destroyEffect(condition);
    destroyEffect(routeDirection);
    if (storage) {
        storage->destroy();
        delete storage;
        storage = nullptr;
    }
}
