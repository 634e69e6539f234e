#include "devtools/seqSimpleCourseSelect.h"

#include <cstring>
#include <string>

#include "cabinet/cUi.h"
#include "devtools/DevList.h"
#include "player/database/cCourseDB.h"

namespace {

// Shift-JIS labels: day, night; clear, rain.
const char kDAY[] = "\x92\x8B";
const char kNIGHT[] = "\x96\xE9";
const char kCLEAR[] = "\x90\xB0";
const char kRAIN[] = "\x89\x4A";

// A record's text field as a label: the field may lack its terminator.
template <size_t N>
std::string fieldText(const char (&field)[N])
{
    return std::string(field, strnlen(field, N));
}

// Up, then down, as the menu steps them.
template <class Selecter>
void moveCursor(Selecter* selecter, const cUi& ui)
{
    if (!selecter || selecter->getSize() <= 0)
        return;
    if (ui.checkTrg(seqSimpleCourseSelect::kUP_BIT))
        selecter->prev();
    if (ui.checkTrg(seqSimpleCourseSelect::kDOWN_BIT))
        selecter->next();
}

} // namespace

void SimpleCourseSelecter::putList(long x, long y, char* title, bool flag)
{
    DevList::put(*this, x, y, title, flag);
}
void SimpleCourseDirSelecter::putList(long x, long y, char* title, bool flag)
{
    DevList::put(*this, x, y, title, flag);
}
void SimpleTimeSelecter::putList(long x, long y, char* title, bool flag)
{
    DevList::put(*this, x, y, title, flag);
}
void SimpleWeatherSelecter::putList(long x, long y, char* title, bool flag)
{
    DevList::put(*this, x, y, title, flag);
}

seqSimpleCourseSelect::~seqSimpleCourseSelect()
{
    deleteSelecters();
}

void seqSimpleCourseSelect::makeName()
{
    setName("SimpleCourseSelect");
}

int32_t seqSimpleCourseSelect::composeCode(int32_t courseIndex, int32_t courseType,
                                           long timeCursor, long weatherCursor, long dirCursor)
{
    const uint32_t code = (uint32_t(courseIndex) & 0xFFu) | ((uint32_t(courseType) & 0xFu) << 16)
                          | ((uint32_t(timeCursor) & 0xFu) << 20)
                          | ((uint32_t(weatherCursor) & 0xFu) << 24)
                          | ((uint32_t(dirCursor) & 0xFu) << 28);
    return int32_t(code);
}

void seqSimpleCourseSelect::onCreate(void*)
{
    deleteSelecters();
    courseSelecter = new SimpleCourseSelecter;
    if (const cCourseDB* db = cCourseDB::_pInstance) {
        // The course index is one byte of the code: records past 256 cannot be named.
        const size_t count = db->records.size() < size_t(cCourseDB::kMAX_COURSES)
                                 ? db->records.size()
                                 : size_t(cCourseDB::kMAX_COURSES);
        for (size_t i = 0; i < count; ++i) {
            const cCourseData& record = db->records[i];
            if (record.courseType == cCourseData::kCOURSE_TYPE_HIDDEN)
                continue;
            const bool hasModel = record.modelSets[0].files[0][0] != '\0';
            courseSelecter->addItem(fieldText(record.name).c_str(), &record, hasModel);
        }
    }
    courseSelecter->cursor = 0;
    courseSelecter->selectFirstEnable();
    changeState(STATE_COURSE);
}

const cCourseData* seqSimpleCourseSelect::chosenCourse() const
{
    if (!courseSelecter || courseSelecter->getSize() <= 0)
        return nullptr;
    return courseSelecter->getCurrent()->data;
}

int32_t seqSimpleCourseSelect::chosenCourseIndex() const
{
    const cCourseData* record = chosenCourse();
    const cCourseDB* db = cCourseDB::_pInstance;
    if (!record || !db || db->records.empty())
        return -1;
    return int32_t(record - db->records.data());
}

void seqSimpleCourseSelect::onTick(void*)
{
    const cUi* ui = cUi::pInstance;
    if (state == STATE_DECIDED) {
        const cCourseData* record = chosenCourse();
        const int32_t index = chosenCourseIndex();
        result = composeCode(index < 0 ? 0 : index, record ? record->courseType : 0,
                             timeSelecter ? timeSelecter->getCursor() : 0,
                             weatherSelecter ? weatherSelecter->getCursor() : 0,
                             dirSelecter ? dirSelecter->getCursor() : 0);
        kill();
        return;
    }
    if (!ui)
        return;
    const bool back = ui->checkTrg(kBACK_BITS);
    const bool decide = ui->checkTrg(kDECIDE_BITS);
    switch (state) {
    case STATE_COURSE:
        moveCursor(courseSelecter, *ui);
        // With no course at all there is nothing to hand over: the chooser waits.
        if (!back && decide && chosenCourse()) {
            delete dirSelecter;
            dirSelecter = new SimpleCourseDirSelecter;
            const cCourseData* record = chosenCourse();
            dirSelecter->addItem(fieldText(record->dirNames[0]).c_str(), nullptr, true);
            dirSelecter->addItem(fieldText(record->dirNames[1]).c_str(), nullptr, true);
            changeState(STATE_DIRECTION);
        }
        break;
    case STATE_DIRECTION:
        moveCursor(dirSelecter, *ui);
        if (back) {
            delete dirSelecter;
            dirSelecter = nullptr;
            changeState(STATE_COURSE);
        } else if (decide) {
            delete timeSelecter;
            timeSelecter = new SimpleTimeSelecter;
            timeSelecter->addItem(kDAY, nullptr, true);
            timeSelecter->addItem(kNIGHT, nullptr, true);
            changeState(STATE_TIME);
        }
        break;
    case STATE_TIME:
        moveCursor(timeSelecter, *ui);
        if (back) {
            delete timeSelecter;
            timeSelecter = nullptr;
            changeState(STATE_DIRECTION);
        } else if (decide) {
            delete weatherSelecter;
            weatherSelecter = new SimpleWeatherSelecter;
            weatherSelecter->addItem(kCLEAR, nullptr, true);
            weatherSelecter->addItem(kRAIN, nullptr, true);
            changeState(STATE_WEATHER);
        }
        break;
    case STATE_WEATHER:
        moveCursor(weatherSelecter, *ui);
        if (back) {
            delete weatherSelecter;
            weatherSelecter = nullptr;
            changeState(STATE_TIME);
        } else if (decide) {
            changeState(STATE_DECIDED);
        }
        break;
    default:
        break;
    }
}

void seqSimpleCourseSelect::onUpdate(void*) {}

void seqSimpleCourseSelect::onDraw(void*)
{
    char courseTitle[] = "Course Select";
    char dirTitle[] = "Course Dir Select";
    char timeTitle[] = "Time Select";
    char weatherTitle[] = "Weather Select";
    if (state < STATE_COURSE || state > STATE_WEATHER)
        return;
    if (courseSelecter)
        courseSelecter->putList(3, 3, courseTitle, state == STATE_COURSE);
    if (state >= STATE_DIRECTION && dirSelecter)
        dirSelecter->putList(30, 3, dirTitle, state == STATE_DIRECTION);
    if (state >= STATE_TIME && timeSelecter)
        timeSelecter->putList(30, 9, timeTitle, state == STATE_TIME);
    if (state >= STATE_WEATHER && weatherSelecter)
        weatherSelecter->putList(30, 15, weatherTitle, state == STATE_WEATHER);
}

void seqSimpleCourseSelect::onExit(void*)
{
    deleteSelecters();
}

void seqSimpleCourseSelect::deleteSelecters()
{
    delete courseSelecter;
    courseSelecter = nullptr;
    delete dirSelecter;
    dirSelecter = nullptr;
    delete timeSelecter;
    timeSelecter = nullptr;
    delete weatherSelecter;
    weatherSelecter = nullptr;
}
