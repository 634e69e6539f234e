// The loop over every course and car drawn through an initialized renderer under Xvfb: the
// small generated set's first course (tools/gamedbgen, tools/coursegen) with its real course
// model, and the generated car folder (tools/scenegen) as car 0x0000. The car is built, its
// textures combined and it is drawn on the path's first point; Escape ends the tool, which
// leaves the timers, the camera slots and the GL objects as it found them.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/base/cTimer.h"
#include "app/cJobThread.h"
#include "carmodel/model/cCarModel.h"
#include "carmodel/spec/cCarSpec.h"
#include "course/cCourse.h"
#include "course/model/cCourseModel.h"
#include "devtools/seqLoopAllCourseAndCar.h"
#include "engine/render/gl/sRender.h"
#include "engine/render/sScene.h"
#include "engine/system/sSystem.h"
#include "filesystem/ostrel/FileManager.h"
#include "player/database/cCourseDB.h"
#include "race/camera/cCameraChannel.h"
#include "race/camera/cCameraInterface.h"
#include "race/camera/cXsiCamera.h"
#include "render/cRenderer.h"
#include "tests/carmodel/GeneratedCarDB.h"
#include "tests/engine/gl/GlTestSupport.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/render/gl/RenderGlSupport.h"
#include "tools/coursegen/CourseGen.h"
#include "tools/gamedbgen/GameDbGen.h"
#include "tools/scenegen/CarSceneGen.h"

namespace loop_all_gl {

using Loop = seqLoopAllCourseAndCar;

// Packed as 0xAARRGGBB (red 0x30, green 0x80, blue 0xC0), the same layout glReadPixels fills in
// drawn(), so the pass's clear colour and the pixels read back compare directly.
constexpr uint32_t kBACKGROUND = 0xFF3080C0u;

// The car folder's car as car 0x0000, with its default spec.
class LoopCarDB : public carfoldertest::GeneratedCarDB
{
public:
    // Needs the base class to have already filled makers[0].cars[0]. carId is set after init(), so
    // the id holds whatever init() writes.
    LoopCarDB()
    {
        cCarData& car = makers[0].cars[0];
        car.defaultSpec = std::make_unique<cCarSpec>();
        car.defaultSpec->init();
        car.defaultSpec->carId = 0x0000;
    }
};

// Snapshot of the buffer and texture names GL knows, taken by probing 1 to 5999; a name of 6000 or
// above is not seen. Buffers and textures are numbered separately, so each name is paired with a
// kind: buffer 7 and texture 7 become {0, 7} and {1, 7} and do not merge in the set.
std::set<std::pair<int, GLuint>> liveNames()
{
    std::set<std::pair<int, GLuint>> out;
    for (GLuint name = 1; name < 6000; ++name) {
        if (glIsBuffer(name))
            out.insert({0, name});
        if (glIsTexture(name))
            out.insert({1, name});
    }
    return out;
}

// The renderer is shared by the whole suite, while the folder, the databases, the job threads, the
// timers and the cameras belong to one test. SetUp points global instances at these members, so
// TearDown must detach them before the fixture is destroyed.
class LoopAllGl : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_suite = new rendergl::RendererSuite({0.0f, 2.0f, 8.0f}, {0.0f, 0.3f, 0.0f}, 0.8f, 1.0f,
                                              0.5f, 200.0f);
    }
    static void TearDownTestSuite()
    {
        delete s_suite;
        s_suite = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(s_suite->made);
        // The subfolder is formed as root + "data" with no separator, so folder() has to end in a
        // slash for the data to land inside it.
        const std::string root = folder.folder();
        ASSERT_TRUE(scenegen::writeCarFolder(root, scenegen::CarFolder()));
        const gamedbgen::Model model = gamedbgen::makeModel(gamedbgen::SetSize::Small);
        std::string error;
        ASSERT_TRUE(gamedbgen::writeDataFolder(model, root + "data", &error)) << error;
        ASSERT_TRUE(coursegen::writeCourseFiles(model, root + "data", &error)) << error;
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        // Stored before the chdir. An empty string tells TearDown that SetUp stopped before this
        // point and there is no folder to go back to.
        savedCwd = cwd;
        ASSERT_EQ(chdir(root.c_str()), 0);
        savedCourses = cCourseDB::_pInstance;
        // prepare() is given no path, so it comes after the data is written and the working folder
        // is changed.
        courses.prepare();
        cCourseDB::_pInstance = &courses;
        ASSERT_FALSE(courses.records.empty());
        cCourseModel::installHooks();
        files = ostrel::FileManager::create(nullptr, 1, nullptr);
        ASSERT_NE(files, nullptr);
        cJobThread::_pInstance = &jobs;
        jobs.initialize(2);
        cTimer::_pInstance = &timers;
        cameras = new cCameraInterface;
        cCameraInterface::_pInstance = cameras;
        ASSERT_GE(cameras->attachMainChannel(), 0);
        // Both combiner flags are off for the test; TearDown sets them to the fixed values 10 and
        // 20, not to values read here.
        r().setCombinerFlag(0);
        r().setStretchCombinerFlag(0);
        // Read before clearing is switched on below, since the pass belongs to the shared renderer
        // and outlives this test.
        savedClear = r().getPass(12)->isEnableClearColor();
        r().getPass(12)->setBackgroundColor(_sSerial::_sColor8(kBACKGROUND));
        r().getPass(12)->setEnableClearColor(true);
    }
    void TearDown() override
    {
        r().getPass(12)->setBackgroundColor(_sSerial::_sColor8(0xE6000000u));
        r().getPass(12)->setEnableClearColor(savedClear);
        r().setCombinerFlag(10);
        r().setStretchCombinerFlag(20);
        delete cameras;
        cCameraInterface::_pInstance = nullptr;
        cTimer::_pInstance = nullptr;
        cJobThread::_pInstance = nullptr;
        ostrel::FileManager::destroy();
        cCourseModel::uninstallHooks();
        cCourseDB::_pInstance = savedCourses;
        // A failed assertion in SetUp still leads to TearDown, so the folder may never have been
        // changed.
        if (!savedCwd.empty()) {
            EXPECT_EQ(chdir(savedCwd.c_str()), 0);
        }
        _sRender::initializeRenderStatus();
    }

    cRenderer& r() { return s_suite->rig.renderer; }

    // One frame as the sequence manager runs the tool; Escape given to the tick when asked.
    void frame(Loop& loop, bool escape = false)
    {
        // The order matters: the frame count and the file manager advance before the tick, update
        // and draw each run between their renderer brackets, and the scene executes only after
        // endDraw() has closed the queue. glFinish() then waits for the GPU, so a readback sees
        // the finished frame.
        ++_sSystem::ulCount;
        files->execute();
        if (escape)
            loop.tick(true);
        else
            loop.stubTick(nullptr);
        r().beginUpdate();
        loop.stubUpdate(nullptr);
        r().endUpdate();
        r().beginDraw();
        loop.stubDraw(nullptr);
        r().endDraw();
        _sScene::execute();
        glFinish();
    }
    // Counts the pixels of the 256 x 256 window that differ from the background by more than the
    // tolerance of 8. It reads whatever framebuffer is bound, so it belongs straight after
    // frame(). An empty picture gives 0.
    static size_t drawn()
    {
        std::vector<uint32_t> px(256 * 256);
        glReadPixels(0, 0, 256, 256, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, px.data());
        size_t n = 0;
        for (uint32_t v : px)
            n += gltest::colourNear(v, kBACKGROUND, 8) ? 0 : 1;
        return n;
    }

    static inline rendergl::RendererSuite* s_suite = nullptr;
    rendertest::TempFolder folder;
    std::string savedCwd;
    cCourseDB_Dynamic courses;
    cCourseDB* savedCourses = nullptr;
    ostrel::FileManager* files = nullptr;
    cJobThread jobs;
    cTimer timers;
    cCameraInterface* cameras = nullptr;
    bool savedClear = false;
    LoopCarDB db;
};

TEST_F(LoopAllGl, BuildsTheCarOnTheFirstCourseDrawsItAndLeavesNothingBehind)
{
    // Taken after SetUp, so objects made by the renderer and the fixture are part of the baseline
    // and do not count as left behind.
    const std::set<std::pair<int, GLuint>> namesBefore = liveNames();
    const int32_t timersBefore = cTimer::_nCounter;
    cCameraChannel* channel = cameras->getMainChannel();
    // Probes slots 0 to 15 of the main channel; the channel pointer is captured by value and stays
    // good until TearDown deletes the cameras.
    auto usedSlots = [channel] {
        int n = 0;
        for (long i = 0; i < 16; ++i)
            n += channel->getCamera(i) ? 1 : 0;
        return n;
    };
    const int slotsBefore = usedSlots();
    {
        // The inner scope destroys the loop before the timers, slots and GL names are compared
        // below, so what its destructor releases is counted as released.
        Loop loop;
        int frames = 0;
        // An error state ends the wait early, and the assertion after it then prints errorText.
        // The limit of 3000 frames keeps a load that never finishes from hanging the test.
        while (loop.nextState != Loop::STATE_SHOW && loop.nextState != Loop::STATE_ERROR && frames < 3000) {
            _sRender::setRenderTarget(nullptr, true, true);
            frame(loop);
            ++frames;
            // Gives the job threads time to work between frames; at 300 microseconds each, the
            // full 3000 frames sleep for at least 0.9 seconds.
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        ASSERT_EQ(loop.nextState, Loop::STATE_SHOW) << loop.errorText;
        EXPECT_EQ(usedSlots(), slotsBefore + 1) << "the loop's camera";
        EXPECT_TRUE(channel->getCurrent() == loop.camera);
        ASSERT_NE(loop.carModel, nullptr);
        EXPECT_TRUE(loop.carModel->hasValidCar());
        ASSERT_NE(loop.textureCombiner, nullptr);
        EXPECT_NE(loop.carModel->getCombinedObject(), nullptr) << "the parts are combined";
        ASSERT_NE(loop.course, nullptr);
        EXPECT_NE(loop.course->getModel(), nullptr) << "the course model of the hooks";
        EXPECT_TRUE(loop.course->isModelCreated());
        _sRender::setRenderTarget(nullptr, true, true);
        frame(loop); // point 0: the car 0.31 above the path's start, in the rig's view
        EXPECT_EQ(loop.pathPoint, 1);
        EXPECT_GT(drawn(), 100u) << "the car is drawn";

        // Escape goes through tick(true) for this one frame; the frames after it use the ordinary
        // stubTick().
        frame(loop, true);
        EXPECT_EQ(loop.nextState, Loop::STATE_KILL);
        // The kill state is not yet the end of the sequence: further frames carry it to LIFE_DEAD,
        // and ten are allowed. The pointers checked next must be null while the loop object itself
        // still exists.
        for (int i = 0; i < 10 && loop.life != cSequence::LIFE_DEAD; ++i)
            frame(loop);
        EXPECT_EQ(loop.life, cSequence::LIFE_DEAD);
        EXPECT_EQ(loop.carModel, nullptr);
        EXPECT_EQ(loop.course, nullptr);
        EXPECT_EQ(loop.textureCombiner, nullptr);
    }
    _sRender::setRenderTarget(nullptr, true, true);
    EXPECT_EQ(cTimer::_nCounter, timersBefore);
    EXPECT_EQ(usedSlots(), slotsBefore) << "the camera slot is given back";
    const std::set<std::pair<int, GLuint>> namesAfter = liveNames();
    size_t left = 0;
    // Only names missing from the first snapshot count. With {0, 3} and {1, 3} before and {0, 3}
    // and {1, 9} after, left is 1: texture 9 is new, and the vanished texture 3 is ignored.
    for (const auto& n : namesAfter)
        left += namesBefore.count(n) ? 0 : 1;
    EXPECT_EQ(left, 0u) << "GL objects left behind";
}

} // namespace loop_all_gl
