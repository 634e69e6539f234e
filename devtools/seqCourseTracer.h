#pragma once
// The course tracer: a course chosen in the simple course select (run as its child) is loaded and
// flown along its centre path by a path camera, with a check-box panel, "LOD Checker" (F2), that
// switches each level of the course, tree, mountain and gallery models on and off. Escape ends it
// in either step.
#include <cstdint>

#include "app/cSequence.h"

class cCourse;
class cCourseModel;
class cGUIPack;
class cPathCamera;
class SimpleCourseSelecter;

class seqCourseTracer : public cSequence
{
public:
    enum : int32_t { STEP_SELECT = 1, STEP_TRACE = 2 };
    static constexpr uint32_t kKEY_F2 = 0x2000000;   // input port 1
    static constexpr uint32_t kEXIT_BIT = 1u << 3;   // UI trigger word (Escape)
    static constexpr uint32_t kUP_BIT = 1u << 11;
    static constexpr uint32_t kDOWN_BIT = 1u << 12;
    static constexpr uint32_t kDECIDE_BITS = (1u << 4) | (1u << 0);
    static constexpr long kPANEL_COLUMN = 10;
    static constexpr long kPANEL_ROW = 30;
    // The panel's boxes in grid order; an empty row follows each of the first three groups.
    static constexpr int kBOXES = 8;
    static const char* const kBOX_NAMES[kBOXES];

    int32_t step = STEP_SELECT;
    int32_t timerSlot = -1;
    long cameraSlot = -1;
    cCourse* course = nullptr;
    bool panelShown = false;
    cGUIPack* panel = nullptr;
    cPathCamera* camera = nullptr; // the channel's once added
    bool leaving = false;
    int32_t childSlot = -1; // the course select while it runs
    // What fills it is left open: the course always comes from the child course select here.
    static SimpleCourseSelecter* s_pSelecter;

    seqCourseTracer() = default;
    ~seqCourseTracer() override;

    void onCreate(void* arg) override;
    void onTick(void* arg) override;
    void onUpdate(void* arg) override;
    void onDraw(void* arg) override;
    void onExit(void* arg) override;
    void makeName() override;
    void childTerminationHandler(long childSlot, long childResult) override;

    void initializeUI();
    void tickCourseSelect();
    // Loads the course of the code, adds the path camera and sets the renderer up (step 2).
    void startTrace(uint32_t courseCode);
    // The model's draw flags from the panel's boxes.
    void applyDrawFlags(cCourseModel* model) const;

private:
    void releaseAll();
};
