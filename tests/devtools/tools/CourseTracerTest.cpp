// The course tracer headless over a course database of the test's own: its panel, the course
// the child course select's code builds, the path camera moving along the centre path on the
// frame clock, the level-of-detail boxes switching a course model's parts off and on (and kept
// while the panel is hidden), and Escape in either step leaving timers and cameras as found.
#include "devtools/seqCourseTracer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "course/cCourse.h"
#include "course/cCourseModelHooks.h"
#include "course/model/cCourseModel.h"
#include "course/model/cCourseObjectEx.h"
#include "course/model/cPathGalleryObject.h"
#include "course/model/cPathTreeObjectEx.h"
#include "devtools/DevToolRegistry.h"
#include "devtools/gui/cCheckBoxGUI.h"
#include "devtools/gui/cGUIPack.h"
#include "devtools/gui/cTabGUI.h"
#include "race/camera/cPathCamera.h"
#include "tests/course/CourseRecords.h"
#include "tests/devtools/DevToolWorld.h"

namespace {

using course_records::straight;
using course_records::TestCourseDB;

constexpr uint32_t kTRACER_DECIDE = 1u << 0;
constexpr uint32_t kTRACER_DOWN = 1u << 12;
constexpr uint32_t kTRACER_EXIT = 1u << 3;
constexpr unsigned guitestF2() { return 0xFFBF; } // XK_F2

class CourseTracerWorld : public devtest::ToolWorld
{
protected:
    void SetUp() override
    {
        devtest::ToolWorld::SetUp();
        for (int i = 0; i < 3; ++i) {
            const int32_t at = db.add(("T" + std::to_string(i)).c_str(), straight(50 + 10 * i), {2.0f, 40.0f});
            db.at(at).courseType = i == 1 ? 2 : 0;
            std::snprintf(db.at(at).modelSets[0].files[0], 128, "%s", "none.efo");
            std::snprintf(db.at(at).name, sizeof db.at(at).name, "T%d", i);
        }
        timersBefore = usedTimers();
        camerasBefore = usedCameras(cameras->getMainChannel());
    }
    seqCourseTracer* start()
    {
        cSequence* made = DevToolRegistry::create(3);
        tracer = dynamic_cast<seqCourseTracer*>(made);
        EXPECT_NE(tracer, nullptr);
        slot = manager.regist(made, -1);
        frame();
        return tracer;
    }
    void leave()
    {
        frame(kTRACER_EXIT);
        EXPECT_LE(runUntilGone(slot, 5), 2);
        EXPECT_EQ(manager.get(slot), nullptr);
        EXPECT_EQ(sequences(), 0) << "the child course select goes with it";
        EXPECT_EQ(usedTimers(), timersBefore);
        EXPECT_EQ(usedCameras(cameras->getMainChannel()), camerasBefore);
    }

    int sequences()
    {
        int n = 0;
        for (int32_t i = 0; i < 64; ++i)
            n += manager.get(i) ? 1 : 0;
        return n;
    }

    TestCourseDB db;
    seqCourseTracer* tracer = nullptr;
    int32_t slot = -1;
    int timersBefore = 0, camerasBefore = 0;
};

TEST_F(CourseTracerWorld, PanelHoldsEightCheckedBoxesInFourGroupsAndStartsHidden)
{
    seqCourseTracer* t = start();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->step, seqCourseTracer::STEP_SELECT);
    EXPECT_GE(t->timerSlot, 0);
    EXPECT_EQ(usedTimers(), timersBefore + 1);
    ASSERT_NE(t->panel, nullptr);
    EXPECT_FALSE(t->panelShown);
    ASSERT_NE(t->panel->frame, nullptr);
    EXPECT_STREQ(t->panel->frame->getName(), "ALL_TAB");
    EXPECT_STREQ(t->panel->page->getName(), "LOD Checker");
    const long rows[8] = {0, 1, 2, 4, 5, 6, 8, 10};
    ASSERT_EQ(t->panel->checkBoxes.size(), 8u);
    for (int i = 0; i < 8; ++i) {
        const cCheckBoxGUI* box = t->panel->checkBoxes.at(seqCourseTracer::kBOX_NAMES[i]);
        EXPECT_TRUE(box->isChecked()) << i;
        EXPECT_EQ(t->panel->page->getChild(size_t(i)), box) << "in grid order";
        float x0, y0, x, y;
        t->panel->page->getChild(0)->getScreenPosition(x0, y0);
        box->getScreenPosition(x, y);
        EXPECT_EQ(y - y0, 16.0f * float(rows[i])) << seqCourseTracer::kBOX_NAMES[i];
    }
    EXPECT_STREQ(seqCourseTracer::kBOX_NAMES[0], "draw High   Course Model");
    float w, h;
    t->panel->frame->getSize(w, h);
    EXPECT_EQ(w, 272.0f);
    EXPECT_EQ(h, 18.0f * 11.0f);
    leave();
}

TEST_F(CourseTracerWorld, TheChildsCodeBuildsTheCourseAndThePathCameraTravels)
{
    seqCourseTracer* t = start();
    ASSERT_NE(t, nullptr);
    // Second course, then direction 1 (reverse), night, rain: four decisions.
    frame(kTRACER_DOWN);
    frame(kTRACER_DECIDE);
    frame(kTRACER_DOWN);
    frame(kTRACER_DECIDE);
    frame(kTRACER_DOWN);
    frame(kTRACER_DECIDE);
    frame(kTRACER_DOWN);
    frame(kTRACER_DECIDE);
    for (int i = 0; i < 3 && t->step == seqCourseTracer::STEP_SELECT; ++i)
        frame();
    ASSERT_EQ(t->step, seqCourseTracer::STEP_TRACE);
    ASSERT_NE(t->course, nullptr);
    EXPECT_EQ(t->course->getCourseCode(), 0x11120001u) << "index 1, type 2, night, rain, reverse";
    EXPECT_TRUE(t->panelShown);
    cCameraChannel* channel = cameras->getMainChannel();
    ASSERT_GE(t->cameraSlot, 0);
    EXPECT_EQ(channel->currentSlot, int32_t(t->cameraSlot));
    auto* camera = dynamic_cast<cPathCamera*>(channel->getCamera(t->cameraSlot));
    ASSERT_NE(camera, nullptr);
    ASSERT_NE(camera->path, nullptr);
    EXPECT_EQ(camera->path->pointCount, 60) << "the record's own centre path";
    // The camera moves speed points a second of the frame clock (1 by default).
    camera->update(false);
    const float before = camera->pathPosition;
    for (int f = 0; f < 10; ++f) {
        frame(0, 100);
        camera->update(false);
    }
    EXPECT_NEAR(camera->pathPosition - before, 1.0f, 1e-4f);
    EXPECT_GT(camera->position.x, 0.0f);
    // A second child ending now changes nothing.
    const cCourse* held = t->course;
    t->childTerminationHandler(-1, 0);
    EXPECT_EQ(t->course, held);
    EXPECT_EQ(t->course->getCourseCode(), 0x11120001u);
    // The help lines in step 2.
    frame();
    leave();
}

TEST_F(CourseTracerWorld, EscapeWhileChoosingEndsBothAndBuildsNothing)
{
    seqCourseTracer* t = start();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(sequences(), 2) << "the tracer and its child";
    leave();
}

// A course model with its four kinds of parts, handed to the course through its hook table; it
// counts as created but not post-loaded, so update and draw leave it alone.
struct HandedModel
{
    static inline cCourseModel* model = nullptr;
    HandedModel()
    {
        model = new cCourseModel;
        model->_pcoNormal = new cCourseObjectEx;
        model->_pcoMountain = new cCourseObjectEx;
        model->_pPathTreeObject = new cPathTreeObjectEx(cRenderer::kSCENE_MANAGER_FRAME);
        model->_pPathGalleryObject = new cPathGalleryObject(cRenderer::kSCENE_MANAGER_FRAME);
        model->_bCreated = true;
        g_courseModelHooks.pCreate = [](const cCourseData*, cPathUtil*, cPathUtil**, unsigned long, long,
                                        bool) { return model; };
        g_courseModelHooks.pCreatePolling = [](cCourseModel*) { return true; };
        g_courseModelHooks.pDelete = [](cCourseModel*) {};
    }
    ~HandedModel()
    {
        g_courseModelHooks = cCourseModelHooks();
        delete model->_pcoNormal;
        delete model->_pcoMountain;
        delete model->_pPathTreeObject;
        delete model->_pPathGalleryObject;
        model->_pcoNormal = model->_pcoMountain = nullptr;
        model->_pPathTreeObject = nullptr;
        model->_pPathGalleryObject = nullptr;
        delete model;
        model = nullptr;
    }
    // Course levels 0 and 1, tree layers 0 to 2, mountain levels 0 and 1, gallery.
    static std::vector<bool> state()
    {
        return {model->_pcoNormal->abDrawLevel[0],       model->_pcoNormal->abDrawLevel[1],
                model->_pPathTreeObject->abDrawLayer[0], model->_pPathTreeObject->abDrawLayer[1],
                model->_pPathTreeObject->abDrawLayer[2], model->_pcoMountain->abDrawLevel[0],
                model->_pcoMountain->abDrawLevel[1],     model->_pPathGalleryObject->bDraw};
    }
};

TEST_F(CourseTracerWorld, LodBoxesRemoveAndRestoreTheirPartsAndAHiddenPanelKeepsThem)
{
    HandedModel handed;
    seqCourseTracer* t = start();
    ASSERT_NE(t, nullptr);
    for (int i = 0; i < 4; ++i)
        frame(kTRACER_DECIDE);
    for (int i = 0; i < 3 && t->step == seqCourseTracer::STEP_SELECT; ++i)
        frame();
    ASSERT_EQ(t->step, seqCourseTracer::STEP_TRACE);
    ASSERT_EQ(t->course->getModel(), HandedModel::model);
    EXPECT_TRUE(HandedModel::model->isEnableCulling());
    HandedModel::model->_pcoNormal->abDrawLevel[0] = false; // the boxes decide from the next update
    frame();
    EXPECT_EQ(HandedModel::state(), std::vector<bool>(8, true));
    // Each box alone off: the parts it names go (the lowest course level has no part of its own),
    // the others stay; on again, they come back.
    const std::vector<std::vector<bool>> off = {
        {false, true, true, true, true, true, true, true},  {true, false, true, true, true, true, true, true},
        {true, true, true, true, true, true, true, true},   {true, true, false, true, true, true, true, true},
        {true, true, true, false, true, true, true, true},  {true, true, true, true, false, true, true, true},
        {true, true, true, true, true, false, false, true}, {true, true, true, true, true, true, true, false},
    };
    for (int i = 0; i < seqCourseTracer::kBOXES; ++i) {
        cCheckBoxGUI* box = t->panel->checkBoxes.at(seqCourseTracer::kBOX_NAMES[i]);
        box->setCheck(false);
        frame();
        EXPECT_EQ(HandedModel::state(), off[size_t(i)]) << seqCourseTracer::kBOX_NAMES[i];
        box->setCheck(true);
        frame();
        EXPECT_EQ(HandedModel::state(), std::vector<bool>(8, true)) << "restored";
    }
    // F2 hides the panel: boxes changed now do nothing until it shows again.
    cCheckBoxGUI* high = t->panel->checkBoxes.at(seqCourseTracer::kBOX_NAMES[0]);
    high->setCheck(false);
    frame();
    EXPECT_FALSE(HandedModel::model->_pcoNormal->abDrawLevel[0]);
    press(guitestF2());
    EXPECT_FALSE(t->panelShown);
    high->setCheck(true);
    frame();
    EXPECT_FALSE(HandedModel::model->_pcoNormal->abDrawLevel[0]) << "kept while hidden";
    press(guitestF2());
    EXPECT_TRUE(t->panelShown);
    EXPECT_TRUE(HandedModel::model->_pcoNormal->abDrawLevel[0]);
    leave();
}

} // namespace
