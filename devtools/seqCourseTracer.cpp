/*
 * Runs in two steps, course selection and then the trace. onCreate registers the course select as
 * a child, and the child's end comes back through childTerminationHandler, whose result is the
 * course code startTrace loads. startTrace also builds the path camera and moves step to
 * STEP_TRACE; onDraw draws nothing before that. During the trace, onUpdate copies the check boxes
 * into the model's draw flags before onDraw uses the model. onExit and the destructor share
 * releaseAll, and cameraSlot tells who owns the camera.
 */
#include "devtools/seqCourseTracer.h"

#include "app/cSequenceManager.h"
#include "cabinet/cUi.h"
#include "course/cCourse.h"
#include "course/model/cCourseModel.h"
#include "devtools/DevCamera.h"
#include "devtools/DevClock.h"
#include "devtools/DevInput.h"
#include "devtools/DevToolRegistry.h"
#include "devtools/gui/cGUIPack.h"
#include "devtools/gui/cTabGUI.h"
#include "devtools/seqSimpleCourseSelect.h"
#include "engine/render/sFix.h"
#include "engine/scene/scene/sSceneManager.h"
#include "player/database/cCourseDB.h"
#include "race/camera/cCameraChannel.h"
#include "race/camera/cPathCamera.h"
#include "render/cRenderer.h"

namespace {

// The menu row "Course Trace Test".
const DevToolRegistrar kCourseTracerTool(3, "seqCourseTracer",
                                         []() -> cSequence* { return new seqCourseTracer; });

} // namespace

// Each string is both the label of a box and the key applyDrawFlags looks it up by, so the padding
// spaces count. The order matters too: entries 0 to 2 are the course levels, 3 to 5 the tree
// levels, 6 the mountain and 7 the gallery.
const char* const seqCourseTracer::kBOX_NAMES[kBOXES] = {
    "draw High   Course Model", "draw Middle Course Model", "draw Lowest Course Model",
    "draw High   Tree Model",   "draw Middle Tree Model",   "draw Lowest Tree Model",
    "draw Mountain Model",      "draw Gallery Model",
};

SimpleCourseSelecter* seqCourseTracer::s_pSelecter = nullptr;

seqCourseTracer::~seqCourseTracer()
{
    releaseAll();
}

void seqCourseTracer::makeName()
{
    setName("seqCourseTracer");
}

// Called from onExit and again from the destructor, so each pointer is cleared once its object is
// gone and the second call finds nothing to delete.
void seqCourseTracer::releaseAll()
{
    delete panel;
    panel = nullptr;
    delete course;
    course = nullptr;
    if (cameraSlot < 0)
        delete camera; // never handed to a channel
    camera = nullptr;
}

void seqCourseTracer::onCreate(void*)
{
    timerSlot = DevClock::take();
    cameraSlot = -1;
    leaving = false;
    // Stays -1 without a sequence manager, which onTick reads as no child to end.
    childSlot = -1;
    if (cSequenceManager* manager = cSequenceManager::_pInstance)
        childSlot = manager->regist(new seqSimpleCourseSelect, slot);
    delete course;
    course = nullptr;
    initializeUI();
    step = STEP_SELECT;
}

void seqCourseTracer::initializeUI()
{
    delete panel;
    panel = new cGUIPack;
    panel->initialize();
    auto* tab = new cTabGUI;
    tab->initialize();
    tab->setName("ALL_TAB");
    tab->setPosition(kPANEL_COLUMN, kPANEL_ROW);
    panel->appendControl(tab);
    auto* page = new cGUIControl;
    page->initialize();
    page->setName("LOD Checker");
    tab->appendControl(page);
    panel->frame = tab;
    panel->page = page;
    panel->row = 0;
    // The extra row after boxes 2, 5 and 6 separates the groups. The frame height comes from the
    // final row count, so the tab is sized only after the loop.
    for (int i = 0; i < kBOXES; ++i) {
        panel->addCheckBoxes(kBOX_NAMES[i]);
        if (i == 2 || i == 5 || i == 6)
            ++panel->row;
    }
    tab->setSize(float(cGUIPack::kFRAME_WIDTH), float(cGUIPack::kFRAME_ROW_HEIGHT * panel->row));
    panelShown = false;
}

// Forgets the child's slot first, whatever the reason for its end, so that onTick can't later kill
// a sequence through a stale number.
void seqCourseTracer::childTerminationHandler(long child, long childResult)
{
    if (child == childSlot)
        childSlot = -1;
    // The child also ends when the tracer is killed, or after the course was chosen.
    if (step != STEP_SELECT || leaving)
        return;
    startTrace(uint32_t(childResult));
}

// Enters the trace even when there is no camera channel or no database record for the code; the
// course is then loaded without a path camera.
void seqCourseTracer::startTrace(uint32_t courseCode)
{
    delete course;
    course = new cCourse;
    course->create(courseCode, true);
    if (cCourseModel* model = course->getModel())
        model->setEnableCulling(true);

    const cCourseDB* db = cCourseDB::_pInstance;
    // The low byte of the code is the database index: 0x20005 looks up record 5, and the bits
    // above it play no part here.
    const cCourseData* record = db ? db->get(int32_t(courseCode & 0xFFu)) : nullptr;
    if (cCameraChannel* channel = DevCamera::mainChannel(); channel && record) {
        if (cameraSlot >= 0)
            channel->remove(cameraSlot);
        cameraSlot = -1;
        camera = new cPathCamera(record->centerPath);
        cameraSlot = channel->add(camera);
        // An accepted camera belongs to the channel from here on. A refused one is still ours, so
        // it is deleted and the pointer cleared before anything can use it.
        if (cameraSlot < 0) {
            delete camera; // refused: no free slot
            camera = nullptr;
        } else {
            channel->setCurrent(cameraSlot);
        }
    }
    if (cRenderer* renderer = cRenderer::_pInstance) {
        renderer->setEnableDrawSpecularMap(0, false);
        renderer->setEnableDrawSpecularMap(1, false);
        renderer->setEnableDrawBackMirror(false);
        renderer->setEnableGammaControl(true);
    }
    // Set here whatever F2 did during the selection, so each trace starts with the panel visible.
    panelShown = true;
    step = STEP_TRACE;
}

void seqCourseTracer::tickCourseSelect()
{
    const cUi* ui = cUi::pInstance;
    if (!s_pSelecter || !ui || step != STEP_SELECT)
        return;
    if (ui->checkTrg(kUP_BIT))
        s_pSelecter->prev();
    if (ui->checkTrg(kDOWN_BIT))
        s_pSelecter->next();
    if (!ui->checkTrg(kDECIDE_BITS) || s_pSelecter->getSize() <= 0)
        return;
    const cCourseData* chosen = s_pSelecter->getCurrent()->data;
    const cCourseDB* db = cCourseDB::_pInstance;
    if (!chosen || !db || db->records.empty())
        return;
    const long index = long(chosen - db->records.data());
    if (index < 0 || index >= long(db->records.size()) || index > 0xFF)
        return; // not a record of the database, or past what a course code can name
    startTrace((uint32_t(chosen->courseType) << 16) | uint32_t(index));
}

void seqCourseTracer::onTick(void*)
{
    if (DevInput::keyWentDown(kKEY_F2))
        panelShown = !panelShown;
    const cUi* ui = cUi::pInstance;
    if (ui && ui->checkTrg(kEXIT_BIT)) {
        // Must be set before the child is killed: the child's end reaches childTerminationHandler
        // while step is still STEP_SELECT, and without the flag it would load a course on the way
        // out.
        leaving = true;
        // A parent goes only after its children: the course select still choosing ends too.
        cSequenceManager* manager = cSequenceManager::_pInstance;
        if (cSequence* child = manager && childSlot >= 0 ? manager->get(childSlot) : nullptr)
            child->kill();
        kill();
    }
}

// Reads all boxes by name and hands them to the model group by group. With only box 4 ticked, for
// example, setDrawFlagTrees gets false, true, false and the other groups are switched off.
void seqCourseTracer::applyDrawFlags(cCourseModel* model) const
{
    if (!model || !panel)
        return;
    bool on[kBOXES];
    for (int i = 0; i < kBOXES; ++i)
        on[i] = panel->isChecked(kBOX_NAMES[i]);
    model->setDrawFlagCourse(on[0], on[1], on[2]);
    model->setDrawFlagTrees(on[3], on[4], on[5]);
    model->setDrawFlagMountain(on[6]);
    model->setDrawFlagGallery(on[7]);
}

void seqCourseTracer::onUpdate(void*)
{
    cCourseModel* model = course ? course->getModel() : nullptr;
    if (model)
        model->update();
    // The model itself is updated in any case, but flags are passed on only while the panel is
    // shown. Hiding it keeps the last choice in force.
    if (step == STEP_TRACE && panelShown && panel) {
        panel->update();
        applyDrawFlags(model);
    }
}

void seqCourseTracer::onDraw(void*)
{
    if (step != STEP_TRACE)
        return;
    if (cCourseModel* model = course ? course->getModel() : nullptr)
        model->draw();
    const char* const help[4] = {"ESC: Exit", "U/D: Speed Change", "L/R: LookAround", "HOME: Stop"};
    for (int i = 0; i < 4; ++i)
        _sFix::put(1, 7 + i, _sFix::FIX_COLOR_WHITE, "%s", help[i]);
    if (panelShown && panel)
        panel->draw(_sSceneManager::get(cRenderer::getUISceneManagerID()));
}

void seqCourseTracer::onExit(void*)
{
    DevCamera::remove(DevCamera::mainChannel(), cameraSlot);
    // Cleared before releaseAll, which deletes a camera when cameraSlot is negative; one handed to
    // the channel is not ours to delete.
    camera = nullptr;
    releaseAll();
    delete s_pSelecter;
    s_pSelecter = nullptr;
    DevClock::release(timerSlot);
    // Undoes the gamma control that startTrace turned on, so it doesn't carry over into the next
    // sequence.
    if (cRenderer* renderer = cRenderer::_pInstance)
        renderer->setEnableGammaControl(false);
}
