#pragma once
// A chooser that tools run as their child when they need a race setting: course, direction,
// time of day and weather, stepped through with up, down, decide and back, handed to the parent
// as a course code in the result. The course list holds the course database's records in order,
// the hidden ones left out, the ones without a day-dry model disabled.
#include <cstdint>

#include "app/base/tSelecter.h"
#include "app/cSequence.h"

class cCourseData;

class SimpleCourseSelecter : public tSelecter<const cCourseData>
{
public:
    void putList(long x, long y, char* title, bool flag) override;
};
class SimpleCourseDirSelecter : public tSelecter<const char>
{
public:
    void putList(long x, long y, char* title, bool flag) override;
};
class SimpleTimeSelecter : public tSelecter<const char>
{
public:
    void putList(long x, long y, char* title, bool flag) override;
};
class SimpleWeatherSelecter : public tSelecter<const char>
{
public:
    void putList(long x, long y, char* title, bool flag) override;
};

class seqSimpleCourseSelect : public cSequence
{
public:
    enum : int32_t {
        STATE_COURSE = 1,
        STATE_DIRECTION = 2,
        STATE_TIME = 3,
        STATE_WEATHER = 4,
        STATE_DECIDED = 5,
    };
    static constexpr uint32_t kUP_BIT = 0x800;
    static constexpr uint32_t kDOWN_BIT = 0x1000;
    static constexpr uint32_t kDECIDE_BITS = 0x1 | 0x10;
    static constexpr uint32_t kBACK_BITS = 0x8 | 0x2 | 0x20;

    SimpleCourseSelecter* courseSelecter = nullptr;
    SimpleCourseDirSelecter* dirSelecter = nullptr;
    SimpleTimeSelecter* timeSelecter = nullptr;
    SimpleWeatherSelecter* weatherSelecter = nullptr;

    seqSimpleCourseSelect() = default;
    ~seqSimpleCourseSelect() override;

    void onCreate(void* arg) override;
    void onTick(void* arg) override;
    void onUpdate(void* arg) override;
    void onDraw(void* arg) override;
    void onExit(void* arg) override;
    void makeName() override;

    // The course code of the four cursors: the course record's database index in bits 0-7, its
    // course type's low 4 bits in 16-19, night in 20-23, rain in 24-27, direction in 28-31.
    static int32_t composeCode(int32_t courseIndex, int32_t courseType, long timeCursor,
                               long weatherCursor, long dirCursor);

private:
    // The database index of the record under the course cursor, or -1.
    int32_t chosenCourseIndex() const;
    const cCourseData* chosenCourse() const;
    void deleteSelecters();
};
