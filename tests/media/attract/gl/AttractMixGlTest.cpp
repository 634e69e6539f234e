// The attract mix on the generated night mountain road (the GL race rig's course and its two
// generated cars), drawn through the renderer's whole frame on Xvfb and read back: two recorded
// cars along the road, the chase and then a recorded camera, a fade from black, an opaque
// polygon and textured ones over the picture, and a song whose end ends the mix once.
#define GL_GLEXT_PROTOTYPES 1
#include "tests/race/frame_gl/RaceGlRig.h"

#include <cstdio>
#include <string>
#include <vector>

#include "media/attract/cAdvMixer.h"
#include "media/attract/cAdvTask.h"
#include "race/view/cMultiViewCamera.h"
#include "media/audio/caAppAudio.h"
#include "media/audio/caCueSheetADX.h"
#include "media/audio/caPlay.h"
#include "platform/soundkit/TestHooks.h"
#include "platform/soundkit/adx_talk.h"
#include "tools/demogen/DemoGen.h"

namespace {

bool writeBytes(const char* path, const std::string& bytes)
{
    FILE* f = std::fopen(path, "wb");
    if (f == nullptr)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

int brightness(uint32_t argb)
{
    return int((argb >> 16) & 0xFF) + int((argb >> 8) & 0xFF) + int(argb & 0xFF);
}

// The song plays on a player of the test's own; the kit reports its end at the status read the
// test sets.
constexpr uint32_t kSONG_READS = 70;
// A texture of the rig's data folder (race_gl::quarterTexels).
constexpr const char* kTEXTURE = "./data/EFFECT/RAC000_notice_time_extended_m.efo";

class AttractMixGl : public race_gl::RaceGlRig
{
protected:
    void SetUp() override
    {
        race_gl::RaceGlRig::SetUp();
        previousSheet = g_caAppAudio.adxCueSheet;
        previousMusic = g_caAppAudio.musicPlayer;
        music.handle = &talk;
        g_caAppAudio.adxCueSheet = &sheet;
        g_caAppAudio.musicPlayer = &music;
    }
    void TearDown() override
    {
        mixer.terminate();
        soundkit::test::setPlayEndAfter(0);
        g_caAppAudio.adxCueSheet = previousSheet;
        g_caAppAudio.musicPlayer = previousMusic;
        race_gl::RaceGlRig::TearDown();
    }

    // One frame of the scene that owns the mix, at its pace of 34 ms.
    void frame()
    {
        clock += cAdvMixer::kSTEP_MS;
        cTimer::advanceFrame(clock);
        ASSERT_TRUE(mixer.tickPaced(clock));
        r().beginUpdate();
        mixer.update();
        cCameraInterface::updateInstance(false);
        r().endUpdate();
        r().beginDraw();
        mixer.draw();
        r().endDraw();
        _sScene::execute();
        glFinish();
        _sRender::setRenderTarget(nullptr, true, true);
        ++_sSystem::ulCount;
    }

    using Vec = _sSerial::_sVector3d;

    std::vector<PATH_POINT> centre() const
    {
        const cPathUtil* path = race->getCourse()->getCenterPath();
        std::vector<PATH_POINT> points;
        for (int32_t i = 0; i < path->pointCount; ++i) {
            const Vec p = path->getPoint(i);
            points.push_back({p.x, p.y, p.z, 0.0f});
        }
        return points;
    }

    caCueSheetADX sheet;
    _adx_talk talk;
    caPlayADX music;
    caCueSheetADX* previousSheet = nullptr;
    caPlayADX* previousMusic = nullptr;
    cAdvMixer mixer;
};

} // namespace

TEST_F(AttractMixGl, PlaysOnTheGeneratedCourseAndEndsOnceWithItsSong)
{
    ASSERT_NO_FATAL_FAILURE(makeRace(30.0f, 20.0f));
    const std::vector<PATH_POINT> points = centre();
    ASSERT_TRUE(writeBytes("mix_car1.clip", demogen::carClip(points, 60.0f, 0.68f, -1.6f, 0.3f, 400)));
    ASSERT_TRUE(writeBytes("mix_car2.clip", demogen::carClip(points, 52.0f, 0.68f, 1.6f, 1.2f, 400)));
    ASSERT_TRUE(writeBytes("mix_camera.cam", demogen::cameraClip(points, 60.0f, 0.68f, 400)));
    ASSERT_TRUE(writeBytes("mix_song.wav", std::string(4096, '\0')));
    sheet.addCue("SONG:MIX", "mix_song.wav");
    ASSERT_TRUE(writeBytes("test.mix",
        "TIME INITIAL\n"
        "CAR1_BEGIN\nRESOURCE mix_car1.clip\nHEADLIGHT ON\nCAR1_END\n"
        "CAR2_BEGIN\nRESOURCE mix_car2.clip\nHEADLIGHT ON\nCAR2_END\n"
        "CAMERA_BEGIN\nMODE BACKVIEW_CAR1\nCAMERA_END\n"
        "FADEIN_BEGIN\nDURATION 340\nFADEIN_END\n"
        "TIME 0\nSOUND_BEGIN\nPLAYBGM SONG:MIX\nSOUND_END\n"
        "TIME 500\nCAMERA_BEGIN\nMODE ANIMATION\nRESOURCE mix_camera.cam\nSTARTFRAME 14\nCAMERA_END\n"
        "TIME 800\nPOLY2D_BEGIN\nCOLOR FIX 255 0 255 255\nPOSITION FIX 8 8\nWIDTH FIX 40\n"
        "HEIGHT FIX 30\nDURATION 600\nPOLY2D_END\n"
        // The rig's 4 x 4 quarter texture whole, in texels, and a corner of it by default.
        "POLY2D_BEGIN\nCOLOR FIX 255 255 255 255\nPOSITION FIX 180 8\nWIDTH FIX 64\nHEIGHT FIX 64\n"
        "TEXEFO " + std::string(kTEXTURE) + "\nTEXCOORD_UL FIX 0 0\nTEXCOORD_UR FIX 4 0\n"
        "TEXCOORD_LL FIX 0 4\nTEXCOORD_LR FIX 4 4\nDURATION 600\nPOLY2D_END\n"
        "POLY2D_BEGIN\nCOLOR FIX 255 255 255 255\nPOSITION FIX 180 120\nWIDTH FIX 32\nHEIGHT FIX 32\n"
        "TEXEFO " + std::string(kTEXTURE) + "\nDURATION 600\nPOLY2D_END\n"));
    soundkit::test::setPlayEndAfter(kSONG_READS);

    cCarModel* models[6] = {&model(0), &model(1), nullptr, nullptr, nullptr, nullptr};
    mixer.initialize("test.mix", race->getCourse(), models, 2, 0);
    mixer.start();
    ASSERT_GE(mixer.cameraSlot, 0) << "the mix camera takes a slot of the main channel";
    EXPECT_EQ(cameras->getMainChannel()->getCurrent(), static_cast<cCamera*>(mixer.camera));
    EXPECT_TRUE(mixer.players[0].isPlaying());
    EXPECT_TRUE(mixer.players[1].isPlaying());

    // The first frame: the song starts, the fade from black has barely begun.
    frame();
    EXPECT_EQ(mixer.music, &music);
    EXPECT_EQ(talk.starts, 1u);
    const uint32_t early = gltest::readPixelTopLeft(128, 160);
    EXPECT_LT(brightness(early), 3 * 48) << std::hex << early;
    const _sSerial::_sVector3d start = mixer.players[0].carState.position;

    // Past the fade the road shows; the polygon covers its corner from 800 ms to 1400 ms.
    for (int i = 0; i < 24; ++i)
        frame();
    EXPECT_EQ(mixer.camera->mode, cMultiViewCamera::MODE_ANIMATION);
    EXPECT_TRUE(gltest::colourNear(gltest::readPixelTopLeft(20, 20), 0xFFFF00FFu, 2))
        << std::hex << gltest::readPixelTopLeft(20, 20);
    EXPECT_FALSE(gltest::colourNear(gltest::readPixelTopLeft(128, 160), 0xFF000000u, 8))
        << std::hex << gltest::readPixelTopLeft(128, 160);
    // The textured rectangles: the quarters where the texels put them, and the default corner
    // of one texel stretched over the whole rectangle.
    const struct
    {
        int x, y, colour;
    } texels[] = {{196, 24, 0}, {228, 24, 1}, {196, 56, 2}, {228, 56, 3}, {188, 128, 0}, {204, 144, 0}};
    for (const auto& t : texels) {
        const uint32_t c = gltest::readPixelTopLeft(t.x, t.y);
        EXPECT_EQ(race_gl::dominant(c), t.colour) << t.x << ", " << t.y << ": " << std::hex << c;
    }
    const _sSerial::_sVector3d moved = mixer.players[0].carState.position;
    // A clip frame a tick: 25 frames drawn, frames 0 to 24 posed.
    const _sSerial::_sVector3d frame24 = mixer.players[0].clip.frame(24).body.getTranslation();
    EXPECT_FLOAT_EQ(moved.x, frame24.x);
    EXPECT_FLOAT_EQ(moved.z, frame24.z);
    EXPECT_GT((moved - start).length(), 16.0f) << "along the road";
    EXPECT_EQ(int(model(0).drawingPriority) + int(model(1).drawingPriority), 1)
        << "one car is in front";
    for (int i = 0; i < 20; ++i)
        frame();
    EXPECT_FALSE(gltest::colourNear(gltest::readPixelTopLeft(20, 20), 0xFFFF00FFu, 40))
        << "the polygon is gone after its 600 ms";

    // The song ends at its status read: the mix ends once, then never again.
    int ends = 0, endFrame = -1;
    for (int i = 0; i < int(kSONG_READS) + 30; ++i) {
        if (mixer.isEndAll()) {
            ++ends;
            endFrame = i;
        }
        if (ends == 0)
            frame();
    }
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(endFrame, int(kSONG_READS) - 1) << "ended at the status read the kit reports it";
    EXPECT_EQ(mixer.music, nullptr);
}
