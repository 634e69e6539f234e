#include "ui/screens/cVeloCourseMenu.h"

#include "layout/VlkMomBase.h"
#include "render/objects/cResourceStorage.h"

namespace {

// Module codes of "TOU000_menu_m", the same on its four trunks.
constexpr long kMENU_FRAMES = 1;          // pattern list: frames of rows not under the cursor
constexpr long kMENU_FRAME_SELECTED = 2;  // pattern list: the frame under the cursor
constexpr long kMENU_LABELS = 3;          // layer draw: labels of rows not under the cursor
constexpr long kMENU_LABEL_SELECTED = 4;  // layer draw: the label under the cursor
constexpr long kMENU_CURSOR_MARK = 5;     // reads the cursor from word 1 of its record
constexpr long kMENU_BLANK = 7;           // the blank pattern and layer
constexpr long kMENU_SHOWN = 0;           // the frame pattern of a row that shows
constexpr float kMENU_GREYED_ALPHA = 0.2f;

constexpr unsigned long kLIST_START = 0;
constexpr unsigned long kLIST_END = 3;

// Weather and time rows: dry, wet; day, night. The result is the label plus 7.
constexpr int32_t kWEATHER_LABELS[2] = {0, 1};
constexpr int32_t kTIME_LABELS[2] = {2, 3};
constexpr int32_t kRESULT_BASE = 7;

// Route labels of rows 0 and 1 by course index.
constexpr int32_t kROUTE_LABELS[6][2] = {{1, 0}, {2, 3}, {2, 3}, {2, 3}, {2, 4}, {5, 6}};

void blankRows(cVeloEffect& menu, long rows)
{
    for (long i = 0; i < rows; ++i) {
        menu.setPatternList(kMENU_FRAMES, i, kMENU_BLANK, true);
        menu.setPatternList(kMENU_FRAME_SELECTED, i, kMENU_BLANK, true);
        menu.setLayerDraw(kMENU_LABELS, i, kMENU_BLANK, true);
        menu.setLayerDraw(kMENU_LABEL_SELECTED, i, kMENU_BLANK, true);
    }
}

void placeCursorMark(const cVeloEffect& menu, long cursor)
{
    if (const _vlkMomBase* mark = menu.getMom(kMENU_CURSOR_MARK))
        mark->param().setS32(1, int32_t(cursor));
}

// One row of a two-row menu: the selected frame and label when it is under the cursor.
void drawTwoRowEntry(cVeloEffect& menu, long row, bool selected, long label)
{
    menu.setPatternList(selected ? kMENU_FRAME_SELECTED : kMENU_FRAMES, row, kMENU_SHOWN, true);
    if (label >= 0)
        menu.setLayerDraw(selected ? kMENU_LABEL_SELECTED : kMENU_LABELS, row, label, true);
}

} // namespace

bool routeLabels(int32_t course, int32_t& row0, int32_t& row1)
{
    if (course < 0 || course > 5)
        return false;
    row0 = kROUTE_LABELS[course][0];
    row1 = kROUTE_LABELS[course][1];
    return true;
}

// ---- Course menu ----

void cVeloCourseMenu::setCursor(long row)
{
    cursor = int32_t(row);
    blankRows(*this, kROWS);
    for (long i = 0; i < kROWS; ++i) {
        if (entry[i] < 0) {
            // An empty row shows its own label, greyed.
            setPatternList(kMENU_FRAMES, i, kMENU_SHOWN, true);
            setLayerDraw(kMENU_LABELS, i, i, true);
            setLayerDrawAlpha(kMENU_LABELS, i, kMENU_GREYED_ALPHA);
            continue;
        }
        // The alpha lives in the layout's shared record: a row greyed by an earlier filling
        // (or by another menu on the same layout) would stay greyed.
        setLayerDrawAlpha(kMENU_LABELS, i, 1.0f);
        if (i != cursor) {
            setPatternList(kMENU_FRAMES, i, kMENU_SHOWN, true);
            setLayerDraw(kMENU_LABELS, i, entry[i], true);
        } else {
            setPatternList(kMENU_FRAME_SELECTED, i, kMENU_SHOWN, true);
            setLayerDraw(kMENU_LABEL_SELECTED, i, entry[i], true);
        }
    }
    placeCursorMark(*this, cursor);
}

void cVeloCourseMenu::start()
{
    swapMomlist(0, 0, kLIST_START, 1);
    setCursor(0);
}

void cVeloCourseMenu::end()
{
    swapMomlist(0, 0, kLIST_END, 1);
    setCursor(cursor);
}

// ---- Route menu ----

void cVeloRouteMenu::setCursor(long row)
{
    cursor = int32_t(row);
    blankRows(*this, 2);
    int32_t labels[2] = {-1, -1};
    const bool known = routeLabels(course, labels[0], labels[1]);
    for (long i = 0; i < 2; ++i) {
        const bool selected = cursor == i;
        drawTwoRowEntry(*this, i, selected, known ? labels[i] : -1);
        if (known && selected)
            routeLabel = labels[i];
    }
    placeCursorMark(*this, cursor);
}

void cVeloRouteMenu::start()
{
    swapMomlist(0, 0, kLIST_START, 1);
    setCursor(0);
}

void cVeloRouteMenu::end()
{
    swapMomlist(0, 0, kLIST_END, 1);
    setCursor(cursor);
}

// ---- Weather and time menu ----

long cVeloWeatherTimeMenu::initialize(VlkDataInst* inst, unsigned long trunk, float rate)
{
    kind = int32_t(trunk);
    return cRawVeloEffect::initialize(inst, trunk, rate);
}

void cVeloWeatherTimeMenu::setCursor(long row)
{
    cursor = int32_t(row);
    blankRows(*this, 2);
    const int32_t* labels = kind == KIND_TIME ? kTIME_LABELS : kWEATHER_LABELS;
    for (long i = 0; i < 2; ++i) {
        const bool selected = cursor == i;
        drawTwoRowEntry(*this, i, selected, labels[i]);
        if (selected)
            result = labels[i] + kRESULT_BASE;
    }
    placeCursorMark(*this, cursor);
}

void cVeloWeatherTimeMenu::start()
{
    swapMomlist(0, 0, kLIST_START, 1);
    setCursor(0);
}

void cVeloWeatherTimeMenu::end()
{
    swapMomlist(0, 0, kLIST_END, 1);
    setCursor(cursor);
}

// ---- Route direction ----

const char* const cVeloRouteDirection::s_aszResourseTable[6] = {
    "./data/VELOTRA/Resource/K020/TOU020_ruote_layout_borun_lake_m.efo",
    "./data/VELOTRA/Resource/K020/TOU020_ruote_layout_tervo_m.efo",
    "./data/VELOTRA/Resource/K020/TOU020_ruote_layout_ondra_m.efo",
    "./data/VELOTRA/Resource/K020/TOU020_ruote_layout_borun_m.efo",
    "./data/VELOTRA/Resource/K020/TOU020_ruote_layout_wenro_m.efo",
    "./data/VELOTRA/Resource/K020/TOU020_ruote_layout_karvelo_m.efo",
};

const int32_t cVeloRouteDirection::RouteTable[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 10};

void cVeloRouteDirection::update(long newCourse, long newDirection)
{
    if (newCourse == course && newDirection == direction)
        return;
    course = int32_t(newCourse);
    direction = int32_t(newDirection);
    if (course < 0 || direction < 0)
        return;
    swapMomlist(1, 0, uint32_t(RouteTable[(course % 6) * 2 + direction % 2]), 1);
}

void cVeloRouteDirection::start(const cResourceStorage* storage)
{
    if (course < 0 || !storage)
        return;
    if (_sSerial::_sSceneDatabase* picture = storage->getSceneDatabase(s_aszResourseTable[course % 6]))
        replaceResource(1, picture);
}

void cVeloRouteDirection::enumResourceList(cResourceList* list)
{
    if (!list)
        return;
    for (const char* file : s_aszResourseTable)
        list->appendFile(file, cResourceList::kTYPE_SCENE_DATA_BASE);
}

// ---- Course condition ----

void cVeloCourseCondition::update(long newWeather, long newTime)
{
    if (newWeather == weather && newTime == time)
        return;
    weather = int32_t(newWeather);
    time = int32_t(newTime);
    if (weather < 0)
        return;
    const bool wet = weather != 0;
    long list = -1;
    if (time < 0)
        list = wet ? 1 : 0;
    else if (time == 0)
        list = wet ? 4 : 2;
    else if (time == 1)
        list = wet ? 5 : 3;
    if (list >= 0)
        swapMomlist(1, 0, uint32_t(list), 1);
    swapMomlist(2, 0, 0, 1);
}

void cVeloCourseCondition::start()
{
    swapMomlist(2, 0, 0, 1);
}

void cVeloCourseCondition::end()
{
    swapMomlist(2, 0, 1, 1);
}
