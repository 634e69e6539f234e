/*
 * Works through a list of course conditions, creating one course at a time and discarding it as
 * soon as its creation has finished. onCreate turns the fixed table into the work list, onUpdate
 * consumes it from the front, and onDraw shows what is left. While course is set, it is the one
 * being made for work.front(), so the two must change together.
 */
#include "devtools/seqCreateCourseTbl.h"

#include "cabinet/cUi.h"
#include "course/cCourse.h"
#include "devtools/DevToolRegistry.h"
#include "player/database/cCourseDB.h"

namespace {

// The menu row "Create Course Table".
const DevToolRegistrar kCourseTableTool(17, "seqCreateCourseTbl",
                                        []() -> cSequence* { return new seqCreateCourseTbl; });

constexpr int kCOLOUR = 7;

} // namespace

// One use gives four rows, so six uses fill the 24 of kROWS. If kROWS were larger, the spare rows
// would hold null labels, from which onCreate would build strings.
#define COURSE_ROWS(index, label)                                                              \
    {index, 0, 0, label, "kWEATHER_DRY", "kTIME_DAY"},                                         \
        {index, 0, 1, label, "kWEATHER_DRY", "kTIME_NIGHT"},                                   \
        {index, 1, 0, label, "kWEATHER_WET", "kTIME_DAY"},                                     \
    {                                                                                          \
        index, 1, 1, label, "kWEATHER_WET", "kTIME_NIGHT"                                      \
    }

// course, weather, time, labels; per course (dry, day), (dry, night), (wet, day), (wet, night)
const seqCreateCourseTbl::sTypeRow seqCreateCourseTbl::type_tbl[kROWS] = {
    COURSE_ROWS(0, "BorunLake"), COURSE_ROWS(1, "Tervo"),  COURSE_ROWS(2, "Ondra"),
    COURSE_ROWS(3, "Borun"),     COURSE_ROWS(4, "Wenro"),  COURSE_ROWS(5, "Karvelo"),
};

#undef COURSE_ROWS

seqCreateCourseTbl::~seqCreateCourseTbl()
{
    delete course;
}

void seqCreateCourseTbl::makeName()
{
    setName("seqCreateCourseTbl");
}

// Packs weather into bits 24 to 27, time into 20 to 23, type into 16 to 19 and the course index
// into the low byte. Course 5, wet, at night, with type 2 gives 0x01120005.
uint32_t seqCreateCourseTbl::codeOf(const sTypeRow& row, int32_t courseType)
{
    return (uint32_t(courseType) & 0xF) << 16 | (uint32_t(row.weather) & 0xF) << 24 |
           (uint32_t(row.time) & 0xF) << 20 | (uint32_t(row.course) & 0xFF);
}

void seqCreateCourseTbl::onCreate(void*)
{
    work.clear();
    const cCourseDB* db = cCourseDB::_pInstance;
    for (const sTypeRow& row : type_tbl) {
        const cCourseData* record = db != nullptr ? db->get(row.course) : nullptr;
        if (record == nullptr)
            continue;
        work.push_back({codeOf(row, record->courseType),
                        std::string(row.courseLabel) + "  " + row.timeLabel + "  " + row.weatherLabel});
    }
}

void seqCreateCourseTbl::onTick(void*)
{
    tick(cUi::pInstance != nullptr ? cUi::pInstance->_ulTrigger : 0);
}

void seqCreateCourseTbl::tick(uint32_t trigger)
{
    if ((trigger & cUi::KEY_EXIT) != 0)
        kill();
}

// Polls the running creation without blocking. Once it is done, its entry is removed and the next
// course starts in the same update; with the list empty, nothing more is started.
void seqCreateCourseTbl::onUpdate(void*)
{
    if (course != nullptr) {
        if (!course->waitCreateAsyncModel())
            return;
        delete course;
        course = nullptr;
        if (!work.empty())
            work.erase(work.begin());
    }
    if (work.empty())
        return;
    course = new cCourse;
    course->create(work.front().courseCode, false);
}

void seqCreateCourseTbl::drawTo(sDevScreen& screen) const
{
    screen.put(1, 7, kCOLOUR, "ESC: Exit");
    screen.put(10, 10, kCOLOUR, work.empty() ? "Finished" : "Creating");
    // The first line is the condition in progress, and the others move up as entries are removed.
    for (size_t i = 0; i < work.size(); ++i)
        screen.put(10, 12 + int(i), kCOLOUR, work[i].label.c_str());
}

void seqCreateCourseTbl::onDraw(void*)
{
    static sDevScreen screen;
    screen.clear();
    drawTo(screen);
    screen.show();
}

void seqCreateCourseTbl::onExit(void*)
{
    delete course;
    // Cleared so that the destructor's delete has nothing left to do.
    course = nullptr;
}
