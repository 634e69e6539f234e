// The attract movie under a test parent: the first picture makes the three plane textures, the
// window shows the bars as the composing preset makes them from the planes (against our own
// studio-range BT.601 of the planes), later pictures move; the exits (end, missing file, a
// relayed signal before any picture, the 110 s limit); the frame pass and the lamp bit put back;
// and the movie's sound silent with the attract sound off.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/base/cTimer.h"
#include "app/cSequenceManager.h"
#include "cabinet/cUi.h"
#include "core/nuvoset/HostFile.h"
#include "engine/database/opengl/sTexture.h"
#include "engine/database/sState.h"
#include "engine/scene/scene/sAttribute.h"
#include "engine/scene/scene/sSceneManager.h"
#include "media/audio/caAppAudio.h"
#include "media/audio/caManager.h"
#include "media/audio/caPlaySFD.h"
#include "platform/soundkit/Adxm.h"
#include "platform/soundkit/KitLayers.h"
#include "platform/soundkit/TestHooks.h"
#include "seq/attract/seqGameAdvertise.h"
#include "tests/engine/gl/GlTestSupport.h"
#include "tests/engine/gl/PixelCheck.h"
#include "tests/engine/gl/SceneFrame.h"
#include "tests/engine/gl/ShaderScope.h"
#include "tests/platform/soundkit/WavSamples.h"
#include "tests/render/gl/RendererRig.h"
#include "tools/moviegen/MovieGen.h"

namespace {

namespace hooks = soundkit::test;

constexpr uint32_t kW = 1360, kH = 768;
constexpr uint32_t kSHIFT = 8;
constexpr uint32_t kBACKGROUND = 0xFF404040u;

class TestParent : public cSequence
{
public:
    int ended = 0;
    long childResult = -1;
    void childTerminationHandler(long, long code) override
    {
        ++ended;
        childResult = code;
    }
    void makeName() override { setName("TestParent"); }
};

// The test's own colour of one pixel of the planes: studio-range BT.601, rounded and clamped.
uint32_t composed(uint8_t y, uint8_t u, uint8_t v)
{
    const double l = 1.164383 * (y - 16.0), cb = u - 128.0, cr = v - 128.0;
    const auto byte = [](double c) { return uint32_t(std::clamp(std::lround(c), 0L, 255L)); };
    return 0xFF000000u | byte(l + 1.596027 * cr) << 16 | byte(l - 0.391762 * cb - 0.812968 * cr) << 8
           | byte(l + 2.017232 * cb);
}

// The colour a window column shows of picture `picture`: the planes at the texel the column's
// centre samples (nearest), the picture stretched over the window's width.
uint32_t expectedAt(const std::string& planes, uint32_t column)
{
    const double s = (column + 0.5) / double(gltest::kWindowWidth);
    const uint32_t yx = uint32_t(s * kW), cx = uint32_t(s * (kW / 2));
    const auto* p = reinterpret_cast<const uint8_t*>(planes.data());
    const uint8_t* u = p + size_t(kW) * kH;
    const uint8_t* v = u + size_t(kW / 2) * (kH / 2);
    const uint32_t row = kH / 2, crow = kH / 4;
    return composed(p[size_t(row) * kW + yx], u[size_t(crow) * (kW / 2) + cx],
                    v[size_t(crow) * (kW / 2) + cx]);
}

// Every column of the window's middle row against the planes, within 2/255; columns where the
// expected colour changes to a neighbour's (a bar's edge, where the sampled texel may fall either
// side) are left out. The number of columns compared.
int compareRow(const std::string& planes, std::string* failure)
{
    int compared = 0;
    const int y = int(gltest::kWindowHeight) / 2;
    for (uint32_t x = 1; x + 1 < gltest::kWindowWidth; ++x) {
        const uint32_t want = expectedAt(planes, x);
        if (want != expectedAt(planes, x - 1) || want != expectedAt(planes, x + 1))
            continue;
        ++compared;
        const uint32_t got = gltest::readPixel(int(x), y);
        if (!gltest::colourNear(got, want, 2) && failure->empty()) {
            char text[96];
            std::snprintf(text, sizeof(text), "column %u: got %08X, want %08X", x, got, want);
            *failure = text;
        }
    }
    return compared;
}

class GameAdvertiseGlTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { gltest::SuiteShaders::startSuite(); }
    static void TearDownTestSuite() { gltest::SuiteShaders::endSuite(); }

    void SetUp() override
    {
        ASSERT_TRUE(gltest::SuiteShaders::started());
        shaders.lend();
        ASSERT_TRUE(rig.startGroups(RC_RENDER_DATA, rendergl::RendererRig::kEFFECT, true))
            << "the data folder " << RC_RENDER_DATA << " is missing";
        gltest::startWorkBuffer(1 << 16, 256);
        ASSERT_TRUE(screen.start(cRenderer::kSCENE_MANAGER_SCREEN));
        screen.clearTo(kBACKGROUND);
        ASSERT_TRUE(frame.initialize(cRenderer::kSCENE_MANAGER_FRAME));
        frame.setBackgroundColor(_sSerial::_sColor8(0xFF112233u));
        frame.setEnableClearColor(false);
        cUi::lightPatternMask[0] = 0x1;
        cUi::lightPatternMask[1] = 0x2;

        folder = (std::filesystem::temp_directory_path()
                  / ("game_advertise_" + std::to_string(::getpid())))
                     .string();
        std::filesystem::create_directories(folder + "/data/ADVERTISE");
        ASSERT_TRUE(getcwd(oldCwd, sizeof(oldCwd)) != nullptr);
        ASSERT_EQ(chdir(folder.c_str()), 0);

        hooks::reset();
        caManager::forgetManagerForTests();
        hooks::setManualPacing(true);
        // The game clock starts at 0 on the host's clock; the test steps it from there.
        timers = std::make_unique<cTimer>();
        cTimer::_pInstance = timers.get();
        clock = startClock = uint32_t(cTimer::_nFrameTime);
        sequences = std::make_unique<cSequenceManager>();
        cSequenceManager::_pInstance = sequences.get();
        g_caAppAudio = caAppAudio{};
        g_caAppAudio.getVolMovie = [] { return s_level; };
        s_level = 100;
        gltest::clearGlErrors();
    }

    void startAudio(const char* device)
    {
        soundkit::setOutputDevice(device);
        audio = std::make_unique<caManager>(8, 1 << 20, 6, 0, nullptr, true);
        ASSERT_TRUE(audio->isWorking());
        g_caAppAudio.manager = audio.get();
        g_caAppAudio.moviePlayer = &movie;
    }

    void TearDown() override
    {
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "drawing left a GL error";
        sequences.reset();
        cSequenceManager::_pInstance = nullptr;
        movie.destroy();
        audio.reset();
        caManager::forgetManagerForTests();
        soundkit::setOutputDevice(nullptr);
        hooks::setManualPacing(false);
        hooks::reset();
        g_caAppAudio = caAppAudio{};
        cTimer::_pInstance = nullptr;
        timers.reset();
        cUi::lightPatternMask[0] = cUi::lightPatternMask[1] = 0;
        frame.terminate();
        screen.end();
        gltest::endWorkBuffer();
        rig.terminate();
        _sRender::initializeRenderStatus();
        shaders.giveBack();
        if (oldCwd[0] != '\0') {
            EXPECT_EQ(chdir(oldCwd), 0);
        }
        std::filesystem::remove_all(folder);
    }

    void writeMovie(uint32_t pictures)
    {
        const std::string bytes = moviegen::barMovie(kW, kH, pictures, 30000, kSHIFT);
        ASSERT_EQ(nuvo::HostFile::replace(seqGameAdvertise::kMOVIE_PATH, bytes.data(), bytes.size(),
                                          false),
                  nuvo::HostFile::RESULT_OK);
    }

    // The test parent with the movie under it.
    void start()
    {
        parent = new TestParent();
        parentSlot = sequences->regist(parent, -1);
        ASSERT_GE(parentSlot, 0);
        advertise = new seqGameAdvertise();
        ASSERT_GE(sequences->regist(advertise, parentSlot), 0);
    }

    // One frame: the screen pass begun, the sequences' passes, the draw phase over a cleared
    // window, the kit pumped and `blocks` of sound mixed; the clock moves on by stepMs.
    void runFrame(uint32_t blocks = 0, uint32_t stepMs = 33)
    {
        screen.beginUpdate();
        sequences->routine(false);
        gltest::drawPhase();
        ADXM_ExecMain();
        if (blocks > 0)
            hooks::renderBlocks(blocks);
        clock += stepMs;
        cTimer::advanceFrame(clock);
    }

    // Frames until the parent saw its child end (at most `frames`).
    bool runToEnd(int frames, uint32_t blocks = 0, uint32_t stepMs = 33)
    {
        for (int i = 0; i < frames && parent->ended == 0; ++i)
            runFrame(blocks, stepMs);
        return parent->ended == 1;
    }

    void expectPutBack()
    {
        EXPECT_EQ(frame.getBackgroundColor(), _sSerial::_sColor8(0xFF112233u));
        EXPECT_FALSE(frame.isEnableClearColor());
        EXPECT_EQ(cUi::lightPatternMask[0], 0x1u);
        EXPECT_EQ(cUi::lightPatternMask[1], 0x2u);
    }

    static inline uint8_t s_level = 100;
    gltest::SuiteShaders shaders;
    rendergl::RendererRig rig;
    gltest::SceneFrame screen;
    _sSceneManager frame;
    std::unique_ptr<cTimer> timers;
    std::unique_ptr<cSequenceManager> sequences;
    std::unique_ptr<caManager> audio;
    caPlaySFD movie;
    TestParent* parent = nullptr;
    seqGameAdvertise* advertise = nullptr;
    int32_t parentSlot = -1;
    uint32_t clock = 0;
    uint32_t startClock = 0;
    std::string folder;
    char oldCwd[4096] = {};
};

TEST_F(GameAdvertiseGlTest, ShowsTheComposedBarsFullWindowAndLaterPicturesMove)
{
    ASSERT_NO_FATAL_FAILURE(startAudio("none"));
    ASSERT_NO_FATAL_FAILURE(writeMovie(3));
    start();
    runFrame();
    ASSERT_EQ(parent->ended, 0);
    EXPECT_STREQ(advertise->name, "GameAdvertise");
    EXPECT_EQ(cUi::lightPatternMask[1], 0x42u);
    EXPECT_EQ(frame.getBackgroundColor(), _sSerial::_sColor8::zero);
    EXPECT_TRUE(frame.isEnableClearColor());

    // Three luminance textures, Y, U, V; the attribute samples Y.
    ASSERT_NE(advertise->attribute, nullptr);
    _sSerial::_sState* table = advertise->attribute->pState;
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->texture.getSize(), 3);
    EXPECT_EQ(advertise->attribute->pTexture, table->texture[0]);
    EXPECT_STREQ(table->shaderName.getText(), "YUVComposer");
    const GLint sizes[3][2] = {{1360, 768}, {680, 384}, {680, 384}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        _sSerial::_sTexture* texture = table->texture[i];
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->width, sizes[i][0]);
        EXPECT_EQ(texture->height, sizes[i][1]);
        EXPECT_EQ(texture->format, 5);
        EXPECT_EQ(texture->wrapU, 2);
        EXPECT_EQ(texture->minFilter, 0);
        EXPECT_EQ(texture->mipFilter, 3);
        EXPECT_NE(texture->textureFlags & _sTextureGL::TEXTURE_FLAG_OWN_GL_TEXTURE, 0);
        glBindTexture(GL_TEXTURE_2D, texture->glTextureName);
        GLint w = 0, h = 0, format = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
        EXPECT_EQ(w, sizes[i][0]);
        EXPECT_EQ(h, sizes[i][1]);
        EXPECT_EQ(format, GL_LUMINANCE);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    _sRender::initializeRenderStatus();
    EXPECT_FLOAT_EQ(advertise->lumaExtent, 1.0f);
    EXPECT_FLOAT_EQ(advertise->chromaExtent, 1.0f);

    std::string failure;
    const std::string first = moviegen::barPlanes(kW, kH, 0, kSHIFT);
    EXPECT_GT(compareRow(first, &failure), 200);
    EXPECT_EQ(failure, "");
    std::vector<uint32_t> before(gltest::kWindowWidth);
    for (uint32_t x = 0; x < gltest::kWindowWidth; ++x)
        before[x] = gltest::readPixel(int(x), int(gltest::kWindowHeight) / 2);
    // The whole window is covered: the corners show the picture, not the cleared grey.
    EXPECT_FALSE(gltest::colourNear(gltest::readPixel(0, 0), kBACKGROUND, 2));
    EXPECT_FALSE(gltest::colourNear(
        gltest::readPixel(int(gltest::kWindowWidth) - 1, int(gltest::kWindowHeight) - 1),
        kBACKGROUND, 2));

    // Pictures at 30 a second on a display of 59.94: the second picture shows at the third update.
    runFrame();
    runFrame();
    const std::string second = moviegen::barPlanes(kW, kH, 1, kSHIFT);
    failure.clear();
    EXPECT_GT(compareRow(second, &failure), 200);
    EXPECT_EQ(failure, "");
    int moved = 0;
    for (uint32_t x = 0; x < gltest::kWindowWidth; ++x)
        moved += gltest::readPixel(int(x), int(gltest::kWindowHeight) / 2) != before[x];
    EXPECT_GT(moved, 0) << "the second picture's bars stand where the first's did";
}

TEST_F(GameAdvertiseGlTest, EndsWithZeroAtTheMoviesEndAndPutsTheFramePassBack)
{
    ASSERT_NO_FATAL_FAILURE(startAudio("none"));
    ASSERT_NO_FATAL_FAILURE(writeMovie(2));
    start();
    // Two pictures at 30 a second and their sound: a few frames of 10 ms blocks.
    ASSERT_TRUE(runToEnd(200, 4));
    EXPECT_EQ(parent->childResult, 0);
    EXPECT_LT(clock - startClock, 110000u);
    EXPECT_FALSE(movie.created) << "the kit player is destroyed at the end";
    expectPutBack();
}

TEST_F(GameAdvertiseGlTest, ASmallerMovieIsReadOnlyWithinItsPlanes)
{
    ASSERT_NO_FATAL_FAILURE(startAudio("none"));
    const std::string bytes = moviegen::barMovie(64, 32, 2, 30000, kSHIFT);
    ASSERT_EQ(nuvo::HostFile::replace(seqGameAdvertise::kMOVIE_PATH, bytes.data(), bytes.size(),
                                      false),
              nuvo::HostFile::RESULT_OK);
    start();
    runFrame();
    ASSERT_NE(advertise->attribute, nullptr);
    _sSerial::_sState* table = advertise->attribute->pState;
    ASSERT_EQ(table->texture.getSize(), 3);
    EXPECT_EQ(table->texture[0]->width, 64);
    EXPECT_EQ(table->texture[0]->height, 768);
    EXPECT_EQ(table->texture[1]->width, 32);
    EXPECT_FLOAT_EQ(advertise->lumaExtent, 1360.0f / 64.0f);
    EXPECT_FLOAT_EQ(advertise->chromaExtent, 680.0f / 32.0f);
    ASSERT_TRUE(runToEnd(200, 4));
    EXPECT_EQ(parent->childResult, 0);
}

TEST_F(GameAdvertiseGlTest, AMissingMovieEndsAtOnceWithZeroAndDrawsNothing)
{
    ASSERT_NO_FATAL_FAILURE(startAudio("none"));
    start();
    runFrame();
    EXPECT_EQ(advertise->attribute, nullptr);
    EXPECT_TRUE(gltest::colourNear(gltest::readPixel(128, 128), kBACKGROUND, 1));
    // It exits at its next tick; the parent hears of it in the frame after.
    runFrame();
    runFrame();
    ASSERT_EQ(parent->ended, 1);
    EXPECT_EQ(parent->childResult, 0);
    EXPECT_FALSE(movie.created);
    expectPutBack();
}

TEST_F(GameAdvertiseGlTest, WithoutAMoviePlayerItEndsWithZero)
{
    start();
    ASSERT_TRUE(runToEnd(3));
    EXPECT_EQ(parent->childResult, 0);
    expectPutBack();
}

TEST_F(GameAdvertiseGlTest, ARelayedSignalEndsItWithItsNumber)
{
    ASSERT_NO_FATAL_FAILURE(startAudio("none"));
    ASSERT_NO_FATAL_FAILURE(writeMovie(3));
    struct Case
    {
        const char* when;
        int framesBefore;
        long signal;
    };
    for (const Case& c : {Case{"before the first tick", 0, 4}, Case{"after the first picture", 1, 6}}) {
        SCOPED_TRACE(c.when);
        start();
        for (int i = 0; i < c.framesBefore; ++i)
            runFrame();
        ASSERT_EQ(parent->ended, 0);
        // A sender that is not the parent is not taken.
        sequences->relaySignal(advertise->slot, parentSlot, 2, nullptr);
        sequences->relaySignal(parentSlot, parentSlot, c.signal, nullptr);
        runFrame();
        if (c.framesBefore == 0) {
            EXPECT_TRUE(gltest::colourNear(gltest::readPixel(128, 128), kBACKGROUND, 1))
                << "nothing drawn";
        }
        ASSERT_TRUE(runToEnd(3));
        EXPECT_EQ(parent->childResult, c.signal);
        expectPutBack();
        sequences->_doTerminate(parentSlot);
    }
}

TEST_F(GameAdvertiseGlTest, TheTimeLimitEndsItAfter110Seconds)
{
    ASSERT_NO_FATAL_FAILURE(startAudio("none"));
    ASSERT_NO_FATAL_FAILURE(writeMovie(2));
    start();
    runFrame(0, 0); // the timer starts at this clock
    const uint32_t started = clock;
    // No blocks are mixed: the movie's sound never runs out, so only the clock can end it.
    cTimer::advanceFrame(clock = started + 110000u);
    runFrame(0, 0);
    EXPECT_EQ(parent->ended, 0) << "110,000 ms is not past the limit";
    EXPECT_EQ(advertise->elapsed, 110000);
    cTimer::advanceFrame(clock = started + 110001u);
    ASSERT_TRUE(runToEnd(3, 0, 0));
    EXPECT_EQ(parent->childResult, 0);
    expectPutBack();
}

TEST_F(GameAdvertiseGlTest, WithTheAttractSoundOffTheMovieIsSilent)
{
    for (const uint8_t level : {uint8_t(0), uint8_t(100)}) {
        SCOPED_TRACE(int(level));
        s_level = level;
        const std::string wav = folder + "/out" + std::to_string(level) + ".wav";
        ASSERT_NO_FATAL_FAILURE(startAudio(("file:'" + wav + "',wav").c_str()));
        ASSERT_NO_FATAL_FAILURE(writeMovie(2));
        start();
        ASSERT_TRUE(runToEnd(200, 4));
        EXPECT_EQ(parent->childResult, 0);
        sequences->_doTerminate(parentSlot);
        audio.reset(); // closes the device: the file is written out
        caManager::forgetManagerForTests();
        g_caAppAudio.manager = nullptr;
        const std::vector<int16_t> samples = soundkit_test::readWav(wav);
        ASSERT_GT(samples.size(), 2u * 441u) << "the movie's sound reached the device";
        const int peak = std::abs(int(*std::max_element(samples.begin(), samples.end(),
            [](int16_t a, int16_t b) { return std::abs(int(a)) < std::abs(int(b)); })));
        if (level == 0) {
            EXPECT_EQ(peak, 0);
        } else {
            EXPECT_GT(peak, 1000) << "the tone at the movie level";
        }
        hooks::reset();
        hooks::setManualPacing(true);
    }
}

} // namespace
