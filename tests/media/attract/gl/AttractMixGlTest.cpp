// The attract mix on the generated night mountain road (the GL race rig's course and its two
// generated cars), drawn through the renderer's whole frame on Xvfb and read back: two recorded
// cars along the road, the chase and then a recorded camera, a fade from black, an opaque
// polygon and textured ones over the picture, and a song whose end ends the mix once: a clip of
// an archive sheet played by the kit's stream player to ALSA's WAV file device under manual
// pacing, its end the one the device hears.
#define GL_GLEXT_PROTOTYPES 1
#include "tests/race/frame_gl/RaceGlRig.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/morvane/MemoryStream.h"
#include "core/morvane/Serializer.h"
#include "core/nuvoset/HostFile.h"
#include "media/audio/CACueSheet.h"

#include "media/attract/cAdvMixer.h"
#include "media/attract/cAdvTask.h"
#include "race/view/cMultiViewCamera.h"
#include "media/audio/caAppAudio.h"
#include "media/audio/caCueSheetADX.h"
#include "media/audio/caManager.h"
#include "media/audio/caPlay.h"
#include "platform/soundkit/Adxm.h"
#include "platform/soundkit/Formats.h"
#include "platform/soundkit/KitLayers.h"
#include "platform/soundkit/TestHooks.h"
#include "platform/soundkit/adx_talk.h"
#include "tests/platform/soundkit/WavSamples.h"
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

namespace kit = soundkit::test;

// The song: two seconds of a square wave at 44.1 kHz, mono, in blocks of 441 frames.
constexpr uint32_t kSONG_FRAMES = 88200;
constexpr uint32_t kBLOCK = 441;

// An archive sheet's description: one cue, the archive's first file.
std::string describeSheet(const char* cue, const char* archive)
{
    CAudio::CACueSheet* sheet = CAudio::CACueSheet::_create();
    if (sheet == nullptr)
        return std::string();
    sheet->_afsname.set(archive);
    sheet->addCue(cue, 0);
    morvane::Serializer serializer;
    morvane::MemoryStream memory;
    memory.initializeWriteBuffer(0);
    std::string out;
    if (serializer.serialize(sheet, "mix_song.qko", "cue", &memory)) {
        const auto& buffer = memory.getWriteBuffer();
        if (buffer.getSize() > 0)
            out.assign(reinterpret_cast<const char*>(buffer.getPtr(0)), size_t(buffer.getSize()));
    }
    sheet->unlink();
    return out;
}

// The application's audio as the mix plays its song: the manager writing to ALSA's WAV file
// device under manual pacing, so the mixer renders only the blocks the test asks for; an archive
// sheet holding the song's cue; the music player reserved.
class SongAudio
{
public:
    ~SongAudio() { close(); }
    void start(const std::string& folder, const std::string& cue)
    {
        wav = folder + "/mix_device.wav";
        kit::reset();
        kit::setManualPacing(true);
        caManager::forgetManagerForTests();
        soundkit::setOutputDevice(("file:'" + wav + "',wav").c_str());
        manager = std::make_unique<caManager>(8, 1 << 20, 6, 0, nullptr, true);
        ASSERT_TRUE(manager->isWorking());
        std::vector<int16_t> samples(kSONG_FRAMES);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = (i / 50) % 2 == 0 ? 12000 : -12000;
        const std::string sheetText = describeSheet(cue.c_str(), "mix_song.afs");
        const std::string archive =
            soundkit::writeArchive({soundkit::writeClip(1, 44100, samples)});
        const struct
        {
            const char* name;
            const std::string& bytes;
        } files[] = {{"/mix_song.qko", sheetText}, {"/mix_song.afs", archive}};
        for (const auto& file : files)
            ASSERT_EQ(nuvo::HostFile::replace((folder + file.name).c_str(), file.bytes.data(),
                                              file.bytes.size(), false),
                      nuvo::HostFile::RESULT_OK);
        sheet = std::make_unique<caCueSheetADX>(manager.get());
        ASSERT_EQ(sheet->load((folder + "/mix_song.qko").c_str(), 3, 0), 3);
        saved = g_caAppAudio;
        g_caAppAudio = caAppAudio();
        g_caAppAudio.adxCueSheet = sheet.get();
        ASSERT_EQ(sheet->reserveHandles(1, &g_caAppAudio.musicPlayer), 1);
        reserved = true;
    }
    // The kit's frame: reads finished, statuses moved.
    static void pump()
    {
        ASSERT_TRUE(kit::waitForTransfers(5000));
        ADXM_ExecMain();
    }
    // The device brought up to `ms` of play, each block followed by the kit's frame.
    void catchUp(double ms)
    {
        pump();
        while (double(rendered) < ms * 44.1) {
            kit::renderBlocks(1);
            rendered += kBLOCK;
            pump();
        }
    }
    // What reached the device (mono: the left channel); closing the manager writes the file.
    std::vector<int16_t> close()
    {
        if (reserved) {
            sheet->unreserveHandles(1, &g_caAppAudio.musicPlayer);
            g_caAppAudio = saved;
            reserved = false;
        }
        if (manager == nullptr)
            return {};
        sheet.reset();
        manager.reset();
        caManager::forgetManagerForTests();
        soundkit::setOutputDevice(nullptr);
        kit::setManualPacing(false);
        kit::reset();
        const std::vector<int16_t> both = soundkit_test::readWav(wav);
        std::vector<int16_t> left;
        for (size_t i = 0; i < both.size(); i += 2)
            left.push_back(both[i]);
        return left;
    }
    // The first frame at or after `from` louder than silence, -1 when none.
    static int64_t onset(const std::vector<int16_t>& samples, size_t from)
    {
        for (size_t i = from; i < samples.size(); ++i)
            if (std::abs(int(samples[i])) > 200)
                return int64_t(i);
        return -1;
    }

    uint64_t rendered = 0; // frames that reached the device

private:
    std::string wav;
    std::unique_ptr<caManager> manager;
    std::unique_ptr<caCueSheetADX> sheet;
    caAppAudio saved;
    bool reserved = false;
};

// A texture of the rig's data folder (race_gl::quarterTexels).
constexpr const char* kTEXTURE = "./data/EFFECT/RAC000_notice_time_extended_m.efo";

class AttractMixGl : public race_gl::RaceGlRig
{
protected:
    void SetUp() override
    {
        race_gl::RaceGlRig::SetUp();
        ASSERT_NO_FATAL_FAILURE(audio.start(".", "SONG:MIX"));
    }
    void TearDown() override
    {
        mixer.terminate();
        audio.close();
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
        audio.catchUp(double(clock - audioStart));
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

    SongAudio audio;
    uint32_t audioStart = 0; // the frame clock when the device starts, before the first frame
    cAdvMixer mixer;
};

} // namespace

TEST_F(AttractMixGl, PlaysOnTheGeneratedCourseAndEndsOnceWithItsSong)
{
    ASSERT_NO_FATAL_FAILURE(makeRace(30.0f, 20.0f));
    const std::vector<PATH_POINT> points = centre();
    // clang-format off
    ASSERT_TRUE(writeBytes("mix_car1.clip", demogen::carClip(points, 60.0f, 0.68f, -1.6f, 0.3f, 400)));
    ASSERT_TRUE(writeBytes("mix_car2.clip", demogen::carClip(points, 52.0f, 0.68f, 1.6f, 1.2f, 400)));
    ASSERT_TRUE(writeBytes("mix_camera.cam", demogen::cameraClip(points, 60.0f, 0.68f, 400)));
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
    // clang-format on

    audioStart = clock;
    cCarModel* models[6] = {&model(0), &model(1), nullptr, nullptr, nullptr, nullptr};
    mixer.initialize("test.mix", race->getCourse(), models, 2, 0);
    mixer.start();
    ASSERT_GE(mixer.cameraSlot, 0) << "the mix camera takes a slot of the main channel";
    EXPECT_EQ(cameras->getMainChannel()->getCurrent(), static_cast<cCamera*>(mixer.camera));
    EXPECT_TRUE(mixer.players[0].isPlaying());
    EXPECT_TRUE(mixer.players[1].isPlaying());

    // The first frame: the song starts, the fade from black has barely begun.
    frame();
    ASSERT_NE(g_caAppAudio.musicPlayer, nullptr);
    EXPECT_EQ(mixer.music, g_caAppAudio.musicPlayer);
    ASSERT_NE(mixer.music->handle, nullptr);
    EXPECT_EQ(ADXT_GetStat(static_cast<AdxtHandle>(mixer.music->handle)), ADXT_STAT_PLAYING);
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

    // The song ends when the device has had its last frame: the mix ends once, then never again.
    int ends = 0;
    uint64_t renderedAtEnd = 0, renderedBefore = 0;
    for (int i = 0; i < 200; ++i) {
        if (mixer.isEndAll()) {
            ++ends;
            renderedAtEnd = audio.rendered;
        } else if (ends == 0) {
            renderedBefore = audio.rendered;
        }
        if (ends == 0)
            frame();
    }
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(mixer.music, nullptr);
    const std::vector<int16_t> heard = audio.close();
    const int64_t onset = SongAudio::onset(heard, 0);
    ASSERT_GE(onset, 0) << "the song reached the device";
    EXPECT_LT(onset, int64_t(2 * cAdvMixer::kSTEP_MS * 44.1)) << "from the first frames";
    const uint64_t songEnd = uint64_t(onset) + kSONG_FRAMES;
    EXPECT_GE(renderedAtEnd, songEnd) << "not before the device had the song's last frame";
    EXPECT_LT(renderedBefore, songEnd + kBLOCK) << "at the first frame after it";
    for (uint64_t i = uint64_t(onset); i < songEnd && i < heard.size(); ++i)
        if (std::abs(int(heard[i])) <= 200) {
            ADD_FAILURE() << "a gap in the song at " << i;
            break;
        }
    EXPECT_EQ(SongAudio::onset(heard, size_t(songEnd)), -1) << "nothing after its end";
}
