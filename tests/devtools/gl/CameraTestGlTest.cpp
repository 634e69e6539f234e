// The camera test under Xvfb through the GL race rig's initialised renderer, its car (maker 3,
// car 0) the generated car listed there, on a straight road of the test's own listed with model
// data: the chase camera sees the car, a view press blends to the in-car camera in 200 ms and
// hides the body, the camera editor's Page Up tunes the current camera of each, End freezes the
// tool timer, and BackSpace ends it with the rig's session, timers and cameras as they were.
#include "devtools/seqCameraTest.h"

#include <chrono>
#include <thread>

#include "app/cSequenceHooks.h"
#include "app/cSequenceManager.h"
#include "cabinet/cUi.h"
#include "cabinet/sInterface.h"
#include "devtools/DevClock.h"
#include "devtools/editors/cCameraEdit.h"
#include "race/view/cBackViewCamera.h"
#include "race/view/cOnboardCamera.h"
#include "tests/course/CourseRecords.h"
#include "tests/race/frame_gl/RaceGlRig.h"

namespace camera_test_gl {

// The rig's generated car as car 0x0300.
class MakerThreeDB : public race_gl::GeneratedCarDB
{
public:
    MakerThreeDB()
    {
        makers.resize(4);
        std::swap(makers[0].cars, makers[3].cars);
        makerCount = 4;
        link();
    }
};

class CameraTestGl : public race_gl::RaceGlRig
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
        cCarDB::_pInstance = &makerThree;
        road = std::make_unique<course_records::TestCourseDB>();
        const int32_t index = road->add("ROAD", course_records::straight(300), {20.0f, 200.0f});
        std::snprintf(road->at(index).modelSets[0].files[0], 128, "%s", "none.efo");
        cCourseModel::uninstallHooks();
        _sSystem::g_isUse_Keyboard = true;
        std::memset(_sSystem::g_ucX11KeyTrgList, 0, sizeof _sSystem::g_ucX11KeyTrgList);
        _sInterface::reset();
    }
    void TearDown() override
    {
        for (int i = 0; i < 20 && seqs.orderCount > 0; ++i) {
            for (int32_t s = 0; s < 256; ++s)
                if (cSequence* left = seqs.get(s))
                    left->kill();
            frame();
        }
        std::memset(_sSystem::g_ucX11KeyTrgList, 0, sizeof _sSystem::g_ucX11KeyTrgList);
        _sInterface::reset();
        _sSystem::g_isUse_Keyboard = false;
        road.reset();
        cCarDB::_pInstance = &cars;
        cTimer::_pInstance = savedTimer;
        cUi::pInstance = nullptr;
        cSequenceManager::_pInstance = nullptr;
        g_sequenceHooks = savedHooks;
        race_gl::RaceGlRig::TearDown();
    }
    // One frame of the program, drawn only when asked (drawn frames are slow here).
    void frame(uint32_t trigger = 0, bool draw = false, unsigned keysym = 0)
    {
        ++_sSystem::ulCount;
        manager->execute();
        clock += 16;
        cTimer::advanceFrame(clock);
        if (keysym != 0)
            _sSystem::g_ucX11KeyTrgList[keysym] = 1;
        _sInterface::execute(clock);
        ui._ulTrigger = trigger;
        const cSequenceHooks hooks = g_sequenceHooks;
        if (!draw)
            g_sequenceHooks.pRendererBeginUpdate = g_sequenceHooks.pRendererEndUpdate =
                g_sequenceHooks.pRendererBeginDraw = g_sequenceHooks.pRendererEndDraw = nullptr;
        seqs.routine(false);
        g_sequenceHooks = hooks;
        ui._ulTrigger = 0;
        if (keysym != 0)
            _sSystem::g_ucX11KeyTrgList[keysym] = 0;
        if (!draw)
            return;
        _sScene::execute();
        glFinish();
    }
    // A key down for one frame and up in the next.
    void key(unsigned keysym)
    {
        frame(0, false, keysym);
        frame();
    }
    size_t drawnPixels()
    {
        const uint32_t w = _sSystem::ulWindowSizeX, h = _sSystem::ulWindowSizeY / 3;
        std::vector<uint32_t> px(size_t(w) * h);
        glReadPixels(0, GLint(h), GLsizei(w), GLsizei(h), GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                     px.data());
        size_t n = 0;
        for (uint32_t v : px)
            n += ((v >> 16 & 0xFF) + (v >> 8 & 0xFF) + (v & 0xFF)) > 24 ? 1 : 0;
        _sRender::setRenderTarget(nullptr, true, true);
        return n;
    }

    static inline cRenderer* s_renderer = nullptr;
    cSequenceHooks savedHooks{};
    cSequenceManager seqs;
    cUi ui;
    cTimer timer;
    cTimer* savedTimer = nullptr;
    MakerThreeDB makerThree;
    std::unique_ptr<course_records::TestCourseDB> road;
};

TEST_F(CameraTestGl, ChaseAndInCarUnderTheEditorAndThePausedTimer)
{
    constexpr unsigned kXK_PAGE_UP = 0xFF55, kXK_F4 = 0xFFC1, kXK_END = 0xFF57,
                       kXK_BACKSPACE = 0xFF08;
    const int timers = cTimer::_nCounter;
    cCameraChannel* channel = cameras->getMainChannel();
    long channelCameras = 0;
    for (long i = 0; i < 16; ++i)
        channelCameras += channel->getCamera(i) != nullptr ? 1 : 0;
    ui._ulStatus = cUi::KEY_VIEW_CHANGE; // the path trace car
    auto* tool = new seqCameraTest;
    const int32_t slot = seqs.regist(tool, -1);
    ASSERT_GE(slot, 0);
    frame();
    ui._ulStatus = 0;
    ASSERT_EQ(tool->failure, nullptr);
    ASSERT_NE(tool->actor, nullptr);
    ASSERT_NE(tool->actor->carModel, nullptr);
    frame(0, true);
    const size_t withoutCar = drawnPixels();
    // The car's files load on the job workers: wait for them on the wall clock (30 s), not a
    // frame count, which a loaded machine runs through before a worker is scheduled.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!(tool->actor->carModel->isCompletedLoading()
             && tool->actor->carModel->getUnprocessedCommandNumber() == 0)
           && std::chrono::steady_clock::now() < deadline) {
        frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(tool->actor->carModel->isCompletedLoading()) << "car 0x0300 loads";
    for (int i = 0; i < 10; ++i)
        frame();
    auto* back = static_cast<cBackViewCamera*>(channel->getCamera(tool->backViewSlot));
    auto* onboard = static_cast<cOnboardCamera*>(channel->getCamera(tool->onboardSlot));
    EXPECT_EQ(channel->getCurrent(), back);
    frame(0, true);
    EXPECT_GT(drawnPixels(), withoutCar + 500u) << "the chase camera sees the car";

    key(kXK_F4);
    ASSERT_TRUE(tool->cameraEdit->active);
    const float backFar = back->farClip, onboardFar = onboard->farClip;
    key(kXK_PAGE_UP);
    EXPECT_FLOAT_EQ(back->farClip, backFar + cCameraEdit::kSTEP);

    frame(cUi::KEY_VIEW_CHANGE);
    EXPECT_TRUE(channel->isInterpolating());
    int blend = 0;
    for (; blend < 30 && channel->isInterpolating(); ++blend)
        frame();
    EXPECT_GE(blend, 11);
    EXPECT_LE(blend, 13) << "a 200 ms blend";
    EXPECT_EQ(channel->getCurrent(), onboard);
    EXPECT_EQ(tool->actor->modelHidden, 2);
    frame(0, true);
    key(kXK_PAGE_UP);
    EXPECT_FLOAT_EQ(onboard->farClip, onboardFar + cCameraEdit::kSTEP) << "the in-car camera tuned";

    key(kXK_END);
    const int32_t frozen = DevClock::elapsed(tool->timerSlot);
    for (int i = 0; i < 5; ++i)
        frame();
    EXPECT_EQ(DevClock::elapsed(tool->timerSlot), frozen) << "\"SeqTimer\" frozen";

    key(kXK_BACKSPACE);
    for (int i = 0; i < 10 && seqs.get(slot) != nullptr; ++i)
        frame();
    EXPECT_EQ(seqs.get(slot), nullptr);
    EXPECT_EQ(cGameSession::_pInstance, &session);
    EXPECT_EQ(cTimer::_nCounter, timers);
    long left = 0;
    for (long i = 0; i < 16; ++i)
        left += channel->getCamera(i) != nullptr ? 1 : 0;
    EXPECT_EQ(left, channelCameras);
}

} // namespace camera_test_gl
