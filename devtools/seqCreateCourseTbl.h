#pragma once
// The course table maker: creates the 24 conditions of its table (six courses, forward, dry and
// wet, by day and by night) one after another and lets each creation run to its end, so that
// the course creation makes and stores every condition's precomputed tables (the visibility
// tables of the course objects and trees) that are missing or out of date. It writes no file of
// its own; its screen lists the conditions still to be made. Escape ends it.
//
// Rows whose course index the course database lacks are left out of the work list, so a small
// database makes what it has instead of refusing every later course.
#include <cstdint>
#include <string>
#include <vector>

#include "app/cSequence.h"
#include "devtools/sDevScreen.h"

class cCourse;

class seqCreateCourseTbl : public cSequence
{
public:
    struct sTypeRow
    {
        int32_t course, weather, time;
        const char* courseLabel;
        const char* weatherLabel;
        const char* timeLabel;
    };
    static constexpr int kROWS = 24;
    static const sTypeRow type_tbl[kROWS];

    struct sWork
    {
        uint32_t courseCode;
        std::string label;
    };
    std::vector<sWork> work; // in table order; the first is being made
    cCourse* course = nullptr;

    seqCreateCourseTbl() = default;
    ~seqCreateCourseTbl() override;

    void onCreate(void* arg) override;
    void onTick(void* arg) override;
    void onUpdate(void* arg) override;
    void onDraw(void* arg) override;
    void onExit(void* arg) override;
    void makeName() override;

    // The course code of a table row for a course record's type.
    static uint32_t codeOf(const sTypeRow& row, int32_t courseType);
    // The screen of this frame.
    void drawTo(sDevScreen& screen) const;
    // Escape as the UI input's trigger word gives it.
    void tick(uint32_t trigger);
};
