// The race test under Xvfb through the GL race rig's initialised renderer with the generated car
// (tools/scenegen's car folder), on a straight night road of the test's own without scenery (the
// generated mountain road's model takes over a minute to load here): the course select's code
// builds the race, which runs its own start; the car model loads, its textures are combined and
// the car is drawn; a view press blends to the in-car camera in 200 ms with the mirror on and the
// body hidden; the exit key ends the tool and the rig's session is back, the mirror and the map
// off.
#include "devtools/seqRaceTest.h"

#include "app/cSequenceHooks.h"
#include "app/cSequenceManager.h"
#include "cabinet/cUi.h"
#include "tests/course/CourseRecords.h"
#include "tests/race/frame_gl/RaceGlRig.h"

namespace race_test_gl {

class RaceTestGl : public race_gl::RaceGlRig
{
protected:
    void SetUp() override
    {
        race_gl::RaceGlRig::SetUp();
        savedHooks = g_sequenceHooks;
        s_renderer = &r();
        g_sequenceHooks.pRendererBeginUpdate = [] { s_renderer->beginUpdate(); };
        g_sequenceHooks.pRendererEndUpdate = [] { s_renderer->endUpdate(); };
        g_sequenceHooks.pRendererBeginDraw = [] { s_renderer->beginDraw(); };
        g_sequenceHooks.pRendererEndDraw = [] { s_renderer->endDraw(); };
        g_sequenceHooks.pUpdateCameraChannels = &cCameraInterface::updateInstance;
        cSequenceManager::_pInstance = &seqs;
        cUi::pInstance = &ui;
        savedTimer = cTimer::_pInstance;
        cTimer::_pInstance = &timer;
        road = std::make_unique<course_records::TestCourseDB>();
        const int32_t index = road->add("ROAD", course_records::straight(300), {20.0f, 200.0f});
        // Listed as a course with a model (the select offers only those), drawn without one.
        std::snprintf(road->at(index).modelSets[0].files[0], 128, "%s", "none.efo");
        cCourseModel::uninstallHooks();
    }
    void TearDown() override
    {
        for (int i = 0; i < 20 && seqs.orderCount > 0; ++i) {
            for (int32_t s = 0; s < 256; ++s)
                if (cSequence* left = seqs.get(s))
                    left->kill();
            frame();
        }
        road.reset();
        cTimer::_pInstance = savedTimer;
        cUi::pInstance = nullptr;
        cSequenceManager::_pInstance = nullptr;
        g_sequenceHooks = savedHooks;
        race_gl::RaceGlRig::TearDown();
    }
    // One frame of the program: the file manager's work, the clock, the sequences' passes and,
    // when drawn, the renderer's frame around them (a drawn frame takes seconds here, so only the
    // frames that are read back are drawn).
    void frame(uint32_t trigger = 0, bool draw = false)
    {
        ++_sSystem::ulCount;
        manager->execute();
        clock += 16;
        cTimer::advanceFrame(clock);
        ui._ulTrigger = trigger;
        const cSequenceHooks hooks = g_sequenceHooks;
        if (!draw)
            g_sequenceHooks.pRendererBeginUpdate = g_sequenceHooks.pRendererEndUpdate =
                g_sequenceHooks.pRendererBeginDraw = g_sequenceHooks.pRendererEndDraw = nullptr;
        seqs.routine(false);
        g_sequenceHooks = hooks;
        ui._ulTrigger = 0;
        if (!draw)
            return;
        _sScene::execute();
        glFinish();
    }
    // A frame without drawing, as the rig builds its cars: the tool's tick and update, the
    // cameras (drawn frames here take a third of a second each).
    void quietFrame(uint32_t trigger = 0)
    {
        ++_sSystem::ulCount;
        manager->execute();
        clock += 16;
        cTimer::advanceFrame(clock);
        ui._ulTrigger = trigger;
        if (cSequence* tool = seqs.get(toolSlot)) {
            tool->stubTick(nullptr);
            tool->stubUpdate(nullptr);
        }
        ui._ulTrigger = 0;
        cCameraInterface::updateInstance(false);
    }
    // Pixels of the window's middle third away from the frame's black.
    size_t drawnPixels()
    {
        const uint32_t w = _sSystem::ulWindowSizeX, h = _sSystem::ulWindowSizeY / 3;
        std::vector<uint32_t> px(size_t(w) * h);
        glReadPixels(0, GLint(h), GLsizei(w), GLsizei(h), GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, px.data());
        size_t n = 0;
        for (uint32_t v : px)
            n += ((v >> 16 & 0xFF) + (v >> 8 & 0xFF) + (v & 0xFF)) > 24 ? 1 : 0;
        return n;
    }

    static inline cRenderer* s_renderer = nullptr;
    cSequenceHooks savedHooks{};
    cSequenceManager seqs;
    cUi ui;
    cTimer timer;
    cTimer* savedTimer = nullptr;
    std::unique_ptr<course_records::TestCourseDB> road;
    int32_t toolSlot = -1;
};

TEST_F(RaceTestGl, RacesDrawsTheCarBlendsToTheCarAndLeaves)
{
    auto* tool = new seqRaceTest;
    const int32_t slot = seqs.regist(tool, -1);
    ASSERT_GE(slot, 0);
    toolSlot = slot;
    frame();
    frame(cUi::KEY_START); // the course
    frame(cUi::KEY_START); // forward
    frame(cUi::KEY_DOWN);  // night
    frame(cUi::KEY_START);
    ui._ulStatus = cUi::KEY_VIEW_CHANGE; // the course trace drives
    frame(cUi::KEY_START);               // dry: decided
    for (int i = 0; i < 20 && tool->state != seqRaceTest::STATE_RUNNING; ++i)
        frame();
    ui._ulStatus = 0;
    ASSERT_EQ(tool->state, seqRaceTest::STATE_RUNNING);
    ASSERT_NE(tool->race, nullptr);
    EXPECT_EQ(tool->race->getCourse()->getCourseCode(), race_gl::kNIGHT);
    EXPECT_EQ(cGameSession::_pInstance, tool->session);
    ASSERT_NE(tool->player, nullptr);
    ASSERT_NE(tool->player->carModel, nullptr);
    frame(0, true);
    const size_t withoutCar = drawnPixels(); // the car's files are not read yet
    _sRender::setRenderTarget(nullptr, true, true);
    for (int i = 0; i < 400 && !(tool->texturesCombined && tool->race->getState() == cRace::RACE_STATE_RACE); ++i)
        quietFrame();
    EXPECT_EQ(tool->race->getState(), cRace::RACE_STATE_RACE);
    EXPECT_TRUE(tool->texturesCombined) << "the car model loaded and was combined";
    EXPECT_TRUE(tool->race->drawingFlags().sameSpecularMap) << "switched on once the car had loaded";
    cCameraChannel* channel = cameras->getMainChannel();
    for (int i = 0; i < 15; ++i)
        quietFrame();
    frame(0, true);
    frame(0, true);
    EXPECT_EQ(channel->getCurrent(), channel->getCamera(tool->backViewSlot));
    const size_t chase = drawnPixels();
    EXPECT_GT(chase, withoutCar + 500u) << "the chase camera sees the car";
    _sRender::setRenderTarget(nullptr, true, true);

    quietFrame(cUi::KEY_VIEW_CHANGE);
    EXPECT_TRUE(channel->isInterpolating());
    EXPECT_TRUE(r().isEnableDrawBackMirror()) << "the first press: in the car, with the mirror";
    int blend = 0;
    for (; blend < 30 && channel->isInterpolating(); ++blend)
        quietFrame();
    EXPECT_GE(blend, 11);
    EXPECT_LE(blend, 13) << "a 200 ms blend";
    EXPECT_EQ(channel->getCurrent(), channel->getCamera(tool->onboardSlot));
    quietFrame();
    EXPECT_EQ(tool->player->modelHidden, 2) << "the body is not drawn in the car";
    EXPECT_FALSE(tool->player->carModel->enableDrawSpecularMap) << "no specular map in the car";

    quietFrame(cUi::KEY_EXIT);
    for (int i = 0; i < 10 && seqs.get(slot) != nullptr; ++i)
        frame();
    EXPECT_EQ(seqs.get(slot), nullptr);
    EXPECT_EQ(cGameSession::_pInstance, &session) << "the rig's session is back";
    EXPECT_FALSE(r().isEnableDrawBackMirror());
    EXPECT_FALSE(r().isEnableDrawNavimap());
}

} // namespace race_test_gl
