// A generated two-box talk played by the controller on the GL race rig (the small set's road,
// wet, by night, with the race's two cars): the pack and its cuts in the cut-scene archive, two
// people of the generated cast (tools/scenegen), loading one unit a tick, then the cuts on the
// game clock with the fade-in, letterbox bars, rain and the fade-out to black, read back, its
// voice and effect heard on ALSA's WAV file device. The talk runs as the child of a test parent
// under the sequence manager, in the rival talk's place.
#include "tests/media/cutscene/race_gl/TalkRig.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/base/cFileUtil.h"
#include "engine/database/common/sSceneDatabase.h"
#include "engine/scene/node/sNode.h"
#include "engine/scene/node/sTree.h"
#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sModel.h"
#include "engine/scene/scene/sSceneManager.h"
#include "media/cutscene/cDemoController.h"
#include "media/cutscene/cDemoDatabase.h"
#include "media/cutscene/cDemoRain.h"
#include "media/cutscene/cDemoScenario.h"
#include "media/cutscene/cDemoVsRival.h"
#include "render/characters/cCharacterModel.h"
#include "tests/engine/gl/PixelCheck.h"
#include "tests/media/cutscene/race_gl/TalkAudio.h"
#include "tests/media/cutscene/DemoCutFixtures.h"
#include "tests/media/cutscene/DemoFixtures.h"
#include "text/sOlfFont.h"
#include "text/sOlfFontManager.h"
#include "tools/fontgen/FontGen.h"
#include "tools/olfgen/OlfGen.h"
#include "tools/scenegen/DemoSceneGen.h"
#include "tools/scenegen/SceneGenCharacter.h"
#include "tools/xafgen/XafWriter.h"

namespace {

using talk_gl::kBLOCK;
using talk_gl::TalkAudio;

constexpr const char* kRIVAL = "RIVAL_08";
constexpr const char* kPACK = "TERVO01";
constexpr int32_t kCUT_FRAMES = 45;

// A person's track: "root" at (x, 0, 0) turning 0.02 rad a frame about y, "head" still; and a
// face track of one key.
DemoBytes personTrack(float x)
{
    DemoBytes d;
    d.i32(kCUT_FRAMES).i32(2).u32(0).name("root", 64).name("head", 64);
    for (int f = 0; f < kCUT_FRAMES; ++f) {
        const float half = 0.01f * float(f);
        d.floats({x, 0.0f, 0.0f, 0.0f, std::sin(half), 0.0f, std::cos(half)});
        d.floats({0.0f, 1.2f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f});
    }
    return d;
}

DemoBytes faceTrack()
{
    DemoBytes d;
    d.i32(kCUT_FRAMES).i32(1).i32(0x00000002).i32(0).i32(0);
    return d;
}

// A glare cue on frame 10: with a rival pack the white wash would follow on frames 12 to 14.
DemoBytes glareTrack()
{
    DemoBytes d;
    d.i32(kCUT_FRAMES).i32(1).u32(12).i32(1);
    for (int f = 0; f < kCUT_FRAMES; ++f)
        d.floats({0, 1, 0, 0, 0, 0, 1, 1, 1, 1}).u32(f == 10 ? 1 : 0);
    return d;
}

// The balloon picture: a 32-pixel magenta square, loaded as a scene's texture.
constexpr uint32_t kBALLOON_COLOUR = 0xFFFF00FFu;
// As it shows: tinted by the course light's balloon colour, blue 240.
constexpr uint32_t kBALLOON_SHOWN = 0xFFFF00F0u;
_sSerial::_sSceneDatabase* balloonPicture()
{
    scenegen::SceneSpec spec;
    spec.textures = 1;
    spec.textureSize = 32;
    spec.mipLevels = 1;
    spec.textureFormat = scenegen::TEXTURE_RGBA8;
    spec.textureTexels = {std::vector<uint32_t>(32 * 32, kBALLOON_COLOUR)};
    if (!scenegen::writeFile("balloon.efo", scenegen::writeScene(spec)))
        return nullptr;
    return cFileUtil::createSceneDatabaseFromFile("balloon.efo");
}

// The versus texture: 256 x 256, the 48-pixel band of row 3 (rows 144 to 192 from the top) and
// its mirror (64 to 112) green, every other texel red; the band of row 3 is green whichever way
// the image runs, the other rows are not.
constexpr uint32_t kVERSUS_ROW = 0xFF00FF00u;
constexpr uint32_t kVERSUS_OTHER = 0xFFFF0000u;
_sSerial::_sSceneDatabase* versusPicture()
{
    std::vector<uint32_t> texels(256 * 256, kVERSUS_OTHER);
    for (int y = 0; y < 256; ++y) {
        if ((y >= 144 && y < 192) || (y >= 64 && y < 112))
            std::fill(texels.begin() + y * 256, texels.begin() + (y + 1) * 256, kVERSUS_ROW);
    }
    scenegen::SceneSpec spec;
    spec.textures = 1;
    spec.textureSize = 256;
    spec.mipLevels = 1;
    spec.textureFormat = scenegen::TEXTURE_RGBA8;
    spec.textureTexels = {texels};
    if (!scenegen::writeFile("versus.efo", scenegen::writeScene(spec)))
        return nullptr;
    return cFileUtil::createSceneDatabaseFromFile("versus.efo");
}

// The player's race car, its lamps from the track: frame f at (0.5, 0.3, 1 + 0.01 f) facing
// +z, lamps off and the brake on.
DemoBytes playerCarTrack()
{
    DemoBytes d;
    d.i32(kCUT_FRAMES).i32(1).name("PLAYER_CAR", 64).u32(1);
    for (int f = 0; f < kCUT_FRAMES; ++f)
        d.floats({0.5f, 0.3f, 1.0f + 0.01f * float(f), 0, 0, 0, 1}).u32(2);
    return d;
}

// The balloon font: one 12 x 12 solid glyph standing on its baseline (ascent 12, margin 1),
// advancing 14. Written vertically its quad runs from the pen x - 13 to x + 1 across and from
// the pen y down 14, its ink one pixel inside: x - 12 .. x, y + 1 .. y + 13. The plain advance
// down the column is 2 x (14 / 2) + 0.2 = 14.2.
constexpr uint16_t kINK_CODE = 0x3042;
bool writeBalloonFont(const char* path)
{
    fontgen::FontSpec spec;
    spec.name = "balloon";
    spec.maxAscent = 12;
    spec.maxDescent = 0;
    spec.pageSize = 64;
    fontgen::GlyphSpec g;
    g.code = kINK_CODE;
    g.advance = 14;
    g.advanceY = 14;
    g.originX = 1;
    g.originY = 12;
    g.width = 12;
    g.height = 12;
    g.alpha.assign(12 * 12, 0xFF);
    spec.glyphs = {g};
    return fontgen::writeFile(path, fontgen::writeFont(spec));
}

// The talk's one balloon: frames 5 to 40 at (20, 100), its text origin 24 across and 2 down
// from the picture's corner (44, 102). Column 0 (cell 12) lies at x -6, a plain character 6
// left of it at -12: the first character, shown from frame 10, inks x 20..32, y 103..115; the
// second, from frame 30, the same columns at y 117.2..129.2.
DemoBytes talkBalloon()
{
    return demogen::balloonRecordOf(5, 40, "BLN_A", 20.0f, 100.0f,
                                    {{10, kINK_CODE}, {30, kINK_CODE}}, 24.0f, 2.0f);
}

// The first box's voice: one clip starting on frame 12, heard from frame 14, its caption
// (index 1, from the name's last digits) shown from frame 9, three frames ahead; its cue
// "VOICE:V_TALK_001". The second box's effect, "SE:SE_TALK_01", heard from its frame, 20.
constexpr int32_t kVOICE_HEARD = 14;
constexpr int32_t kEFFECT_HEARD = 20;
DemoBytes voiceTrack()
{
    return demogen::audioTrack({{12, "V_TALK_001.aif"}});
}
DemoBytes effectTrack()
{
    return demogen::audioTrack({{kEFFECT_HEARD, "SE_TALK_01.aif"}});
}

// The pack's English captions: caption 1 of two lines, "ABCDEFGH" over "ABCD".
constexpr const char* kCAPTION_LINES[2] = {"ABCDEFGH", "ABCD"};
std::vector<uint8_t> captionFile()
{
    return demogen::captionFile({{}, {kCAPTION_LINES[0], kCAPTION_LINES[1]}});
}

// The outline font of the captions: for 'A' to 'Z' a square 10 pixels wide and 14 tall at 32
// pixels per em (8 font units a pixel), advancing 12; the space advances 12 as well. At the
// captions' 22 pixels the squares are about 7 wide and 10 tall, 8.25 apart.
std::vector<uint8_t> captionFont()
{
    olfgen::FontSpec spec = olfgen::normalSpec();
    spec.name = "caption squares";
    olfgen::Glyph space;
    space.code = 0x20;
    space.advance = 96;
    spec.glyphs.push_back(space);
    for (uint16_t c = 'A'; c <= 'Z'; ++c)
        spec.glyphs.push_back(olfgen::squareGlyph(c, 8, 0, 88, 112, 96));
    std::vector<uint8_t> file;
    std::string error;
    if (!olfgen::build(spec, &file, &error))
        ADD_FAILURE() << error;
    return file;
}

// The rows [92, 130) and [130, 160) from the top, where the caption's two lines start on the
// 256-pixel window: 256 - 96 (the bar) - 64 - 4, and 16 + 22 further down, to the bar.
constexpr int kCAPTION_BANDS[3] = {92, 130, 160};

uint32_t luminance(uint32_t argb)
{
    return ((argb >> 16) & 0xFF) + ((argb >> 8) & 0xFF) + (argb & 0xFF);
}

class TalkRaceGl : public talk_gl::TalkRig
{
protected:
    TalkRaceGl()
    {
        night = true;
        wet = true;
    }
    void TearDown() override
    {
        stopSequences();
        audio.close();
        TalkRig::TearDown();
    }
    talk_gl::TalkAudio audio;

    // The pack of boxes "001" (cut 1, CAST00) and "002" (cut 2, CAST01), in the archive the
    // database mounts as "DEMO".
    bool writeTalk(std::string* why)
    {
        const std::string at = std::string("DEMO/") + kPACK + "/" + kPACK + "_1st_before_";
        xafgen::Spec spec;
        spec.entries.push_back({std::string("DEMO/") + kPACK + "/" + kPACK + ".dph",
                                demogen::packFile({{"1st_before", {{"001", {1}}, {"002", {2}}}}})});
        const char* keys[2] = {"CAST00", "CAST01"};
        for (int box = 0; box < 2; ++box) {
            demogen::CutSpec cut;
            cut.cameraFrames = kCUT_FRAMES;
            cut.people = {{keys[box], personTrack(box == 0 ? -0.3f : 0.3f), faceTrack()}};
            const std::string stem =
                at + "00" + std::to_string(box + 1) + "___00" + std::to_string(box + 1);
            if (box == 1) {
                cut.layouts = {glareTrack()};
                cut.sound = effectTrack();
            } else {
                cut.car = playerCarTrack();
                cut.voice = voiceTrack();
            }
            spec.entries.push_back({stem + ".dpc", demogen::cutFileOf(cut).b});
            if (box == 0)
                spec.entries.push_back(
                    {stem + ".bln", demogen::balloonFileOf({}, {}, {talkBalloon()}).b});
            spec.entries.push_back({stem + ".dcc", demogen::preloadList({keys[box]})});
        }
        spec.entries.push_back(
            {std::string("DEMO/") + kPACK + "/" + kPACK + ".eng", captionFile()});
        xafgen::Image image;
        if (!xafgen::build(spec, &image, why))
            return false;
        if (mkdir("data/DEMO", 0755) != 0 && errno != EEXIST) {
            *why = "data/DEMO";
            return false;
        }
        return xafgen::writeFiles(image, "data/DEMO/DEMO.xaf");
    }
    // The outline fonts as the layout manager sets them up, slot 0 the caption squares, on scene
    // manager 4 in the centred y-up space: an orthographic camera one unit a pixel.
    void startOutlineFonts()
    {
        olfImage = captionFont();
        _sOlfFontManager* olf =
            _sOlfFontManager::create(_sSceneManager::get(cDemoDatabase::kSCREEN_MANAGER), 1);
        ASSERT_NE(olf, nullptr);
        ASSERT_TRUE(olf->setupSlotFromMemory(0, 256, olfImage.data(),
                                             (unsigned long)olfImage.size(), nullptr, 0, nullptr, 0,
                                             nullptr, 0, 0));
        olf->setTransformMatrixMode(true);
        _sSceneManager* screen = _sSceneManager::get(cDemoDatabase::kSCREEN_MANAGER);
        ASSERT_NE(screen, nullptr);
        previousCamera = screen->getAttachedCamera();
        textCamera.vEye = {0, 0, 10};
        textCamera.vTarget = {0, 0, 0};
        textCamera.vUp = {0, 1, 0};
        textCamera.setLookAt();
        const float halfX = float(gltest::kWindowWidth) / 2,
                    halfY = float(gltest::kWindowHeight) / 2;
        textCamera.setOrtho(-halfY, halfY, -halfX, halfX, 1.0f, 100.0f);
        screen->attachCamera(&textCamera);
    }
    void stopOutlineFonts()
    {
        if (_sSceneManager* screen = _sSceneManager::get(cDemoDatabase::kSCREEN_MANAGER))
            screen->attachCamera(previousCamera);
        _sOlfFontManager::destroy();
    }
    // The near-white pixels (every channel at least 160) of the rows [y0, y1) from the top, read
    // in one go: the runs of columns holding any, [from, to), and the first and last such row.
    struct WhiteBand
    {
        std::vector<std::pair<int, int>> runs;
        int top = -1, bottom = -1;
    };
    static WhiteBand whiteBand(int y0, int y1)
    {
        const int w = int(gltest::kWindowWidth), h = int(gltest::kWindowHeight);
        std::vector<uint8_t> rgba(size_t(w) * size_t(y1 - y0) * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, h - y1, w, y1 - y0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        WhiteBand band;
        std::vector<bool> column(size_t(w), false);
        for (int y = y0; y < y1; ++y) {
            const uint8_t* row = rgba.data() + size_t(y1 - 1 - y) * size_t(w) * 4;
            for (int x = 0; x < w; ++x) {
                const uint8_t* p = row + size_t(x) * 4;
                if (p[0] < 160 || p[1] < 160 || p[2] < 160)
                    continue;
                column[size_t(x)] = true;
                band.top = band.top < 0 ? y : band.top;
                band.bottom = y;
            }
        }
        for (int x = 0; x < w; ++x) {
            if (column[size_t(x)] && (x == 0 || !column[size_t(x - 1)]))
                band.runs.push_back({x, x + 1});
            else if (column[size_t(x)])
                band.runs.back().second = x + 1;
        }
        return band;
    }
    std::vector<uint8_t> olfImage;
    _sCamera textCamera;
    _sCamera* previousCamera = nullptr;
    // Pixels of the rows [y0, y1) (from the top) darker than a luminance of `dark`.
    static int darkIn(int y0, int y1, uint32_t dark = 12)
    {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < int(gltest::kWindowWidth); x += 2)
                n += luminance(gltest::readPixelTopLeft(x, y)) <= dark ? 1 : 0;
        return n;
    }
    static int rowPixels(int y0, int y1) { return (y1 - y0) * int(gltest::kWindowWidth) / 2; }

    // The luminance of every pixel of the window, row by row from the top.
    static std::vector<uint32_t> windowLuminance()
    {
        const int w = int(gltest::kWindowWidth), h = int(gltest::kWindowHeight);
        std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        std::vector<uint32_t> out(size_t(w) * size_t(h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint8_t* p = rgba.data() + (size_t(h - 1 - y) * size_t(w) + size_t(x)) * 4;
                out[size_t(y) * size_t(w) + size_t(x)] = uint32_t(p[0]) + p[1] + p[2];
            }
        return out;
    }

    // The track's local matrix of a node at frame f (personTrack): "root" at (x, 0, 0) turned
    // 0.02 f about y, "head" 1.2 up and unturned.
    static _sSerial::_sMatrix34 trackLocal(bool root, float x, int32_t f)
    {
        _sSerial::_sMatrix34 m = _sSerial::_sMatrix34::unit;
        if (!root) {
            m.m[1][3] = 1.2f;
            return m;
        }
        const float angle = 0.02f * float(f), c = std::cos(angle), s = std::sin(angle);
        m.m[0][0] = c;
        m.m[0][2] = s;
        m.m[2][0] = -s;
        m.m[2][2] = c;
        m.m[0][3] = x;
        return m;
    }
    // Each node of the person's track on its track at the frame shown: its world matrix is the
    // tree's root matrix times the local matrices from the top of its chain down, the track's
    // for the track's nodes, the tree's own for the nodes between.
    static void expectNodesOnTheirTrack(const cDemoCharacter& person, float x)
    {
        ASSERT_NE(person.model, nullptr);
        EXPECT_TRUE(person.model->isEnableVisible());
        _sTree* tree = person.model->getTree();
        const int32_t shown = person.frame - 1;
        const char* const names[2] = {"root", "head"};
        _sNode* tracked[2] = {tree->getNodeByName(names[0]), tree->getNodeByName(names[1])};
        ASSERT_EQ(person.nodeTargets.size(), 2u);
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(names[i]);
            ASSERT_NE(tracked[i], nullptr) << "the cast's tree has the node";
            ASSERT_EQ(static_cast<_sNode*>(person.nodeTargets[size_t(i)]), tracked[i]);
            ASSERT_TRUE(tracked[i]->isType(_sNode::kTYPE_SCENE_NODE));
        }
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(names[i]);
            _sSerial::_sMatrix34 expected = _sSerial::_sMatrix34::unit;
            for (_sNode* n = tracked[i]; n != nullptr && n->isType(_sNode::kTYPE_SCENE_NODE);
                 n = n->getParent()) {
                const _sSerial::_sMatrix34 local =
                    n == tracked[0]   ? trackLocal(true, x, shown)
                    : n == tracked[1] ? trackLocal(false, x, shown)
                                      : static_cast<_sSceneNode*>(n)->getLocalMatrix();
                expected = local * expected;
            }
            expected = tree->mRootMatrix * expected;
            const _sSerial::_sMatrix34& world =
                static_cast<_sSceneNode*>(tracked[i])->getWorldMatrix();
            for (int row = 0; row < 3; ++row)
                for (int col = 0; col < 4; ++col)
                    EXPECT_NEAR(world.m[row][col], expected.m[row][col], 1e-5f)
                        << row << "," << col;
        }
    }
};

TEST_F(TalkRaceGl, AGeneratedTwoBoxTalkPlaysFromLoadingToItsFadeOut)
{
    makeRace(20.0f, 40.0f);
    ASSERT_FALSE(HasFatalFailure());
    std::string why;
    ASSERT_TRUE(writeTalk(&why)) << why;
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    ASSERT_EQ(mkdir("cast", 0755), 0);
    const scenegen::CastFiles cast = scenegen::writeCast(std::string(here) + "/cast/");
    ASSERT_TRUE(cast.ok);

    ASSERT_TRUE(cDemoDatabase::initialize()) << "the archive is mounted as DEMO";
    std::snprintf(cDemoDatabase::demoPath, sizeof cDemoDatabase::demoPath, "DEMO:DEMO");
    // The cues' prefixes of the generated profile: a voice's cue starts with "V".
    std::snprintf(cDemoDatabase::voicePathName, sizeof cDemoDatabase::voicePathName, "VOICE:");
    std::snprintf(cDemoDatabase::bgmsePathName, sizeof cDemoDatabase::bgmsePathName, "SE:");
    audio.start(here, "VOICE:V_TALK_001", "SE:SE_TALK_01");
    ASSERT_FALSE(HasFatalFailure());
    // Bars of 96 pixels on the 256-pixel window: the lower one covers the lit road before the
    // camera (rows 160 to 208 show it without bars), the picture keeps the person's rows.
    cDemoDatabase::computeTrimLine(256.0f, 256.0f, 256.0f, 256.0f);
    ASSERT_FLOAT_EQ(cDemoDatabase::trimLineWidth, 96.0f);
    cDemoController::characterDataPath = cast.settings.c_str();
    // The common resources nest: the talk's own take keeps the picture entered here.
    ASSERT_TRUE(writeBalloonFont("balloon.sfo"));
    std::snprintf(cDemoDatabase::balloonFontRfoName, sizeof cDemoDatabase::balloonFontRfoName,
                  "balloon.sfo");
    // The wet cuts' rain drop: a white quad 4 wide and 1 long, which the streak matrix makes a
    // streak 0.04 wide and eight frames of fall long.
    scenegen::SceneSpec drop;
    drop.bones = 0;
    drop.shapeLooks = {scenegen::flatQuad(-2.0f, 0.0f, 2.0f, 1.0f, false, 0xFFFFFFFFu)};
    ASSERT_TRUE(scenegen::writeFile("raindrop.efo", scenegen::writeScene(drop)));
    std::snprintf(cDemoDatabase::rainDrapEfoName, sizeof cDemoDatabase::rainDrapEfoName,
                  "raindrop.efo");
    cDemoDatabase::loadCommonResource();
    ASSERT_NE(cDemoDatabase::pSdbRainDrop, nullptr) << "the rain drop loads";
    ASSERT_NE(cDemoDatabase::font, nullptr) << "the balloon font loads";
    EXPECT_EQ(cDemoDatabase::maxGlyphWidth, 12);
    _sSerial::_sSceneDatabase* picture = balloonPicture();
    ASSERT_NE(picture, nullptr);
    ASSERT_GE(picture->getTextureNumber(), 1);
    cDemoDatabase::addBalloonTexture("BLN_A.dds", picture->getTexture(0));

    const std::string boxes[2] = {std::string(kPACK) + "_1st_before_001",
                                  std::string(kPACK) + "_1st_before_002"};
    cDemoScenario scenario;
    scenario.boxCount = 2;
    scenario.boxNames[0] = boxes[0].c_str();
    scenario.boxNames[1] = boxes[1].c_str();
    scenario.fadeFlags = cDemoScenario::kFADE_IN | cDemoScenario::kFADE_OUT;

    // An English cabinet: the pack's captions load with it.
    cDemoDatabase::flags |= cDemoDatabase::kFLAG_ENGLISH;
    startOutlineFonts();
    ASSERT_FALSE(HasFatalFailure());
    cDemoController c;
    // The talk under the test parent: registered on the parent's first tick, then loading one
    // unit a tick through steps 0 to 4, the screen black, until it plays. The drops' draws
    // are seeded, so the streaks fall the same way each run.
    std::srand(74);
    startSequences(c, kRIVAL, &scenario, "BorunLake");
    ASSERT_FALSE(HasFatalFailure());
    sequenceFrame();
    const int32_t talkSlot = parent->talkSlot;
    ASSERT_GE(talkSlot, 0) << "the parent started the talk";
    EXPECT_EQ(sequences->get(talkSlot)->parent, parentSlot);
    for (int i = 0; i < 400 && (c.flags & cDemoPlayback::kACTIVE) == 0; ++i)
        sequenceFrame();
    ASSERT_NE(c.flags & cDemoPlayback::kACTIVE, 0u) << "the talk has loaded";
    const std::vector<int32_t> steps = loadSteps;
    // The sound device's time 0 is the clock before the first tick of play.
    const uint32_t deviceStart = clock;
    // The picture is drawn between the bars.
    EXPECT_EQ(r().getStretchViewport().y, 96u);
    EXPECT_EQ(r().getStretchViewport().height, 256u - 2u * 96u);
    ASSERT_GE(steps.size(), 5u);
    EXPECT_EQ(steps.front(), 0);
    EXPECT_EQ(steps.back(), 4);
    for (size_t i = 1; i < steps.size(); ++i)
        EXPECT_LE(steps[i] - steps[i - 1], 1) << "one step at a time, tick " << i;
    EXPECT_EQ(c.preloaders[0].count(), 1) << "CAST00 for the even cut";
    EXPECT_EQ(c.preloaders[1].count(), 1) << "CAST01 for the odd cut";
    ASSERT_EQ(c.cuts.count, 2);
    for (int32_t i = 0; i < 2; ++i)
        EXPECT_EQ(c.cuts.get(i)->rainModels.size(), size_t(cDemoRain::kDROPS)) << "wet cut " << i;

    // Play: black for the fade-in's first ticks, then the picture between the bars.
    int ticks = 0;
    int pictureLit = 0, barDark = 0, barRows = 0;
    uint32_t balloonPixel = 0, outsideBalloon = 0;
    // The ink of the first and second character and the picture beside them, by cut frame.
    struct Ink
    {
        int32_t frame;
        uint32_t first, second, beside;
    };
    std::vector<Ink> inks;
    // The caption's white in the bands of its two lines, by frame of the first cut.
    struct CaptionRead
    {
        int32_t frame;
        WhiteBand first, second;
    };
    std::vector<CaptionRead> captionReads;
    std::vector<std::pair<int32_t, uint32_t>> washed; // (frame, centre luminance) of cut 2
    bool sawToggle = false;
    bool checkedMatrix = false, checkedSecondPerson = false;
    // The same moment of the second cut drawn without its rain, with it and without it again.
    std::vector<uint32_t> dry, wet, dryAgain;
    // Where the voice and the effect should reach the device, in its frames: from the tick that
    // first shows the clip's frame, and from the time that frame comes up (half a frame before
    // its own time, the play rounding to the nearest frame).
    struct Heard
    {
        int32_t cut, frame;
        double tickAt = -1.0, frameAt = -1.0;
    } clips[2] = {{0, kVOICE_HEARD}, {1, kEFFECT_HEARD}};
    for (; ticks < 600 && !c.isFinished(); ++ticks) {
        // The device is brought up to the coming tick, so a clip started in it sounds from the
        // next block.
        audio.catchUp(double(clock + 16 - deviceStart));
        ASSERT_FALSE(HasFatalFailure());
        sequenceFrame();
        for (Heard& clip : clips) {
            if (clip.tickAt < 0.0 && c.playback.cutIndex == clip.cut
                && c.playback.currentFrame >= clip.frame) {
                clip.tickAt = double(clock - deviceStart) * 44.1;
                clip.frameAt = (double(c.playback.startTime) - double(deviceStart)
                                + (clip.frame - 0.5) * 1000.0 / double(cDemoPlayback::kFPS))
                               * 44.1;
            }
        }
        if (ticks == 3) {
            EXPECT_GT(darkIn(100, 156), rowPixels(100, 156) * 95 / 100)
                << "the fade-in holds black";
        }
        cDemoCut* cut = c.currentCut();
        if (c.playback.cutIndex == 1) {
            sawToggle = true;
            // The darkest of five points across the sky: a streak crossing one does not
            // count, the wash covers them all.
            if (c.playback.currentFrame >= 8 && c.playback.currentFrame <= 16) {
                uint32_t darkest = 765;
                for (int x : {16, 64, 128, 192, 240})
                    darkest = std::min(darkest, luminance(gltest::readPixelTopLeft(x, 100)));
                washed.push_back({c.playback.currentFrame, darkest});
            }
            if (cut != nullptr && c.playback.currentFrame == 20 && !checkedSecondPerson) {
                checkedSecondPerson = true;
                ASSERT_EQ(cut->characters.size(), 1u);
                expectNodesOnTheirTrack(*cut->characters[0], 0.3f);
            }
            if (cut != nullptr && c.playback.currentFrame >= 24 && wet.empty()) {
                std::vector<std::unique_ptr<_sModel>> drops;
                std::swap(cut->rainModels, drops);
                sequenceFrame(true);
                dry = windowLuminance();
                std::swap(cut->rainModels, drops);
                sequenceFrame(true);
                wet = windowLuminance();
                std::swap(cut->rainModels, drops);
                sequenceFrame(true);
                dryAgain = windowLuminance();
                std::swap(cut->rainModels, drops);
            }
        }
        // Once a frame, from before the caption to well into it.
        if (c.playback.cutIndex == 0 && c.playback.currentFrame <= 24
            && (captionReads.empty() || captionReads.back().frame != c.playback.currentFrame))
            captionReads.push_back({c.playback.currentFrame,
                                    whiteBand(kCAPTION_BANDS[0], kCAPTION_BANDS[1]),
                                    whiteBand(kCAPTION_BANDS[1], kCAPTION_BANDS[2])});
        // From frame 8 the talk's fade-in has cleared the picture.
        if (c.playback.cutIndex == 0 && c.playback.currentFrame >= 8
            && c.playback.currentFrame <= 39)
            inks.push_back({c.playback.currentFrame, gltest::readPixelTopLeft(26, 109),
                            gltest::readPixelTopLeft(26, 123), gltest::readPixelTopLeft(35, 109)});
        if (cut != nullptr && c.playback.currentFrame == 20 && !checkedMatrix
            && c.playback.cutIndex == 0) {
            checkedMatrix = true;
            ASSERT_EQ(cut->characters.size(), 1u);
            expectNodesOnTheirTrack(*cut->characters[0], -0.3f);
            // The player's race car stands where the car track has it, its brake lamps lit;
            // the race's own state is left where the race put it.
            ASSERT_EQ(cut->car.carCount, 1);
            EXPECT_EQ(cut->car.cars[0].actor, race->playerSlot());
            const float carZ = 1.0f + 0.01f * float(cut->car.frame - 1);
            const _sSerial::_sMatrix34& body = model(race->playerSlot()).carMatrix;
            const float expected[3][4] = {{1, 0, 0, 0.5f}, {0, 1, 0, 0.3f}, {0, 0, 1, carZ}};
            for (int row = 0; row < 3; ++row)
                for (int col = 0; col < 4; ++col)
                    EXPECT_NEAR(body.m[row][col], expected[row][col], 1e-5f) << row << "," << col;
            EXPECT_FLOAT_EQ(model(race->playerSlot()).brakeLightLevel, 1.0f);
            EXPECT_GT(
                std::fabs(actor(race->playerSlot()).currentCarState->bodyMatrix.m[2][3] - carZ),
                0.01f);
            // Between the bars the night road and the person show; the bars stay black.
            pictureLit = int(rowPixels(98, 158)) - darkIn(98, 158);
            barDark = darkIn(0, 94) + darkIn(162, 256);
            barRows = rowPixels(0, 94) + rowPixels(162, 256);
            balloonPixel = gltest::readPixelTopLeft(36, 116);
            outsideBalloon = gltest::readPixelTopLeft(80, 116);
        }
    }
    EXPECT_TRUE(c.isFinished()) << "after " << ticks << " ticks";
    // The last frame drawn: black all over after the fade-out.
    EXPECT_GT(darkIn(0, 256), rowPixels(0, 256) * 98 / 100) << "the talk ends black";
    // A shake the end cut short: the talk's exit, at the next tick, terminates the controller,
    // which takes the shake's margin and offset off the picture.
    r().setScreenMargin(_sSerial::_sVectorStruct2d{4.0f, 3.0f});
    r().setScreenOffset(_sSerial::_sVectorStruct2d{-4.0f, 3.0f});
    sequenceFrame();
    EXPECT_EQ(r().getScreenMargin().x, 0.0f);
    EXPECT_EQ(r().getScreenMargin().y, 0.0f);
    EXPECT_EQ(r().getScreenOffset().x, 0.0f);
    EXPECT_EQ(r().getScreenOffset().y, 0.0f);
    EXPECT_EQ(r().getStretchViewport().y, 0u) << "the whole window again";
    EXPECT_EQ(r().getStretchViewport().height, gltest::kWindowHeight);
    EXPECT_EQ(parent->ends, 0) << "removed at the frame after its exit";
    sequenceFrame();
    // The parent heard the talk's start, each of its steps as the story's mode reads them (one
    // tick behind: beginning, loading, playing, and its exit tick), and its end with 0.
    EXPECT_EQ(parent->ends, 1);
    EXPECT_EQ(parent->endedSlot, talkSlot);
    EXPECT_EQ(parent->endResult, 0);
    EXPECT_EQ(sequences->get(talkSlot), nullptr);
    std::vector<int32_t> heard = {2};
    heard.insert(heard.end(), steps.size() + 1, 3);
    heard.insert(heard.end(), size_t(ticks) + 1, iStoryTalk::kSTEP_PLAYING);
    EXPECT_EQ(parent->talkSteps, heard);

    // The voice and the effect reached the sound device within a block of the tick that showed
    // their frames, and so within a tick and a block of the frames' own time; each clip as
    // written, silence before and between.
    const uint64_t rendered = audio.rendered;
    const std::vector<int16_t> samples = audio.close();
    ASSERT_EQ(samples.size(), rendered);
    ASSERT_GE(clips[0].tickAt, 0.0);
    ASSERT_GE(clips[1].tickAt, 0.0);
    const int64_t voiceOnset = TalkAudio::onset(samples, 0);
    ASSERT_GE(voiceOnset, 0) << "the voice never reached the device";
    const size_t voiceEnd = size_t(voiceOnset) + 8820 + kBLOCK;
    ASSERT_LT(double(voiceEnd), clips[1].tickAt);
    const int64_t effectOnset = TalkAudio::onset(samples, voiceEnd);
    ASSERT_GE(effectOnset, 0) << "the effect never reached the device";
    const int64_t onsets[2] = {voiceOnset, effectOnset};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i == 0 ? "voice" : "effect");
        EXPECT_GE(double(onsets[i]), clips[i].tickAt);
        EXPECT_LT(double(onsets[i]), clips[i].tickAt + kBLOCK);
        EXPECT_GE(double(onsets[i]), clips[i].frameAt);
        EXPECT_LT(double(onsets[i]), clips[i].frameAt + 16.0 * 44.1 + kBLOCK);
    }
    EXPECT_GT(samples[size_t(voiceOnset)], 0);
    EXPECT_LT(samples[size_t(voiceOnset) + 20], 0) << "the voice's square of 40";
    EXPECT_LT(samples[size_t(effectOnset) + 8], 0) << "the effect's square of 16";
    EXPECT_EQ(TalkAudio::onset(samples, size_t(effectOnset) + 8820 + kBLOCK), -1)
        << "nothing after the effect";
    // The English caption from frame 9, three frames before its voice: the page's two lines,
    // each centred across the window, the second 16 + 22 pixels below the first; nothing
    // before.
    EXPECT_FLOAT_EQ(cDemoCaptionPlayer::yTxt[0], float(kCAPTION_BANDS[0]));
    EXPECT_FLOAT_EQ(cDemoCaptionPlayer::yTxt[1], float(kCAPTION_BANDS[1]));
    int captionShown = 0;
    for (const CaptionRead& read : captionReads) {
        SCOPED_TRACE("frame " + std::to_string(read.frame));
        if (read.frame < 9) {
            EXPECT_TRUE(read.first.runs.empty() && read.second.runs.empty());
            continue;
        }
        ++captionShown;
        ASSERT_EQ(read.first.runs.size(), std::strlen(kCAPTION_LINES[0]));
        ASSERT_EQ(read.second.runs.size(), std::strlen(kCAPTION_LINES[1]));
        for (const WhiteBand* line : {&read.first, &read.second}) {
            const float middle = 0.5f * float(line->runs.front().first + line->runs.back().second);
            EXPECT_NEAR(middle, 128.0f, 2.0f);
        }
        EXPECT_EQ(read.second.top - read.first.top, 38);
        EXPECT_GE(read.first.top, kCAPTION_BANDS[0]) << "the line hangs from its pen";
        EXPECT_LT(read.first.top, kCAPTION_BANDS[0] + 22);
    }
    EXPECT_EQ(captionShown, 16) << "frames 9 to 24";
    EXPECT_TRUE(checkedMatrix);
    EXPECT_TRUE(checkedSecondPerson);
    EXPECT_TRUE(sawToggle) << "the second box's cut played";
    // The rain: faint streaks in the picture between the bars, adding light only, and nothing
    // else changed; drawn twice without it, the moment reads the same.
    ASSERT_EQ(wet.size(), size_t(gltest::kWindowWidth) * gltest::kWindowHeight);
    EXPECT_EQ(dry, dryAgain) << "the same moment drawn twice";
    int brighter = 0, darker = 0, barChanged = 0, longestRun = 0;
    const int width = int(gltest::kWindowWidth);
    for (int x = 0; x < width; ++x) {
        int column = 0;
        for (int y = 0; y < int(gltest::kWindowHeight); ++y) {
            const size_t i = size_t(y) * size_t(width) + size_t(x);
            const bool between = y >= 96 && y < 160;
            if (!between) {
                barChanged += wet[i] != dry[i] ? 1 : 0;
                continue;
            }
            const bool lit = wet[i] > dry[i] + 6;
            brighter += lit ? 1 : 0;
            darker += wet[i] + 6 < dry[i] ? 1 : 0;
            column += lit ? 1 : 0;
        }
        longestRun = std::max(longestRun, column);
    }
    EXPECT_GT(brighter, 100) << "streaks show";
    EXPECT_LT(brighter, 64 * width / 2) << "thin streaks, not a wash";
    EXPECT_EQ(darker, 0);
    EXPECT_EQ(barChanged, 0) << "the bars cover the rain";
    EXPECT_GE(longestRun, 32) << "a streak runs down half the picture or more";
    EXPECT_GT(pictureLit, 100) << "the picture shows between the bars";
    EXPECT_EQ(barDark, barRows) << "black letterbox bars";
    EXPECT_TRUE(gltest::colourNear(balloonPixel, kBALLOON_SHOWN, 8)) << std::hex << balloonPixel;
    EXPECT_FALSE(gltest::colourNear(outsideBalloon, kBALLOON_COLOUR, 60));
    // The balloon's text in black ink on its picture, each character from its appear frame:
    // none before frame 10, the first from 10, the second from 30.
    ASSERT_FALSE(inks.empty());
    for (const Ink& ink : inks) {
        const bool first = ink.frame >= 11, second = ink.frame >= 31;
        const bool unsure = ink.frame == 10 || ink.frame == 30; // the frame a character comes
        EXPECT_TRUE(gltest::colourNear(ink.beside, kBALLOON_SHOWN, 16))
            << "frame " << ink.frame << std::hex << " " << ink.beside;
        if (ink.frame < 10 || first) {
            EXPECT_EQ(luminance(ink.first) <= 12, first)
                << "frame " << ink.frame << std::hex << " " << ink.first;
        }
        if (!unsure && (ink.frame < 30 || second)) {
            EXPECT_EQ(luminance(ink.second) <= 12, second)
                << "frame " << ink.frame << std::hex << " " << ink.second;
        }
        if (!second && !unsure) {
            EXPECT_TRUE(gltest::colourNear(ink.second, kBALLOON_SHOWN, 16))
                << "frame " << ink.frame << std::hex << " " << ink.second;
        }
    }
    // The glare's cue on frame 10 finds no rival pack here: it fires nothing, so no white wash
    // follows on frames 12 to 14 either (the wash itself: tests/media/cutscene/gl).
    ASSERT_FALSE(washed.empty());
    for (const auto& [f, lum] : washed)
        EXPECT_LE(lum, 6u) << "frame " << f;
    EXPECT_EQ(c.snapshotsAsked, 0) << "a fade-out end asks for no snapshot";
    stopSequences();
    cDemoDatabase::unloadCommonResource();
    cDemoDatabase::rainDrapEfoName[0] = '\0';
    cDemoDatabase::voicePathName[0] = cDemoDatabase::bgmsePathName[0] = '\0';
    picture->destroy();
    stopOutlineFonts();
    cDemoDatabase::flags &= ~cDemoDatabase::kFLAG_ENGLISH;

    // The versus strip of row 3 (Japanese cabinet: 72 pixels above the bottom): it slides in
    // over 15 frames, stays 120 and fades out over 30.
    _sSerial::_sSceneDatabase* versus = versusPicture();
    ASSERT_NE(versus, nullptr);
    cDemoDatabase::pTexVsRival = versus->getTexture(0);
    cDemoVsRival strip(3, float(gltest::kWindowHeight));
    const cDemoVsRival::Quad q = strip.quad(256.0f, 256.0f);
    EXPECT_FLOAT_EQ(q.v0, 0.5625f);
    EXPECT_FLOAT_EQ(q.v1, 0.75f);
    onUpdate = [&strip] { strip.update(); };
    onDraw = [&strip] { strip.draw(); };
    std::vector<std::pair<int, uint32_t>> inside, left;
    for (int f = 1; f <= 170; ++f) {
        manager->execute();
        step();
        if (f == 2 || f == 60 || f == 100 || f == 170) {
            inside.push_back({f, gltest::readPixelTopLeft(150, 208)});
            left.push_back({f, gltest::readPixelTopLeft(40, 208)});
        }
    }
    EXPECT_FALSE(gltest::colourNear(inside[0].second, kVERSUS_ROW, 60)) << "still sliding in";
    for (size_t i : {size_t(1), size_t(2)}) {
        EXPECT_TRUE(gltest::colourNear(inside[i].second, kVERSUS_ROW, 8))
            << "frame " << inside[i].first << std::hex << " " << inside[i].second;
        EXPECT_FALSE(gltest::colourNear(left[i].second, kVERSUS_ROW, 60))
            << "the strip starts at x 64";
    }
    EXPECT_TRUE(strip.isDone());
    EXPECT_FALSE(gltest::colourNear(inside[3].second, kVERSUS_ROW, 60)) << "faded out";
    cDemoDatabase::pTexVsRival = nullptr;
    versus->destroy();

    // The generated strips: once slid in, row 0 spells its title upright on its bar, every dot
    // of its first letter where scenegen put it and no other.
    const std::vector<scenegen::RendererFile> strips = scenegen::versusFiles({"R"});
    ASSERT_EQ(strips.size(), 2u);
    ASSERT_TRUE(scenegen::writeFile("vsrival.efo", strips[0].bytes));
    _sSerial::_sSceneDatabase* titled = cFileUtil::createSceneDatabaseFromFile("vsrival.efo");
    ASSERT_NE(titled, nullptr);
    cDemoDatabase::pTexVsRival = titled->getTexture(0);
    cDemoVsRival named(0, float(gltest::kWindowHeight));
    onUpdate = [&named] { named.update(); };
    onDraw = [&named] { named.draw(); };
    for (int f = 1; f <= 60; ++f) {
        manager->execute();
        step();
    }
    const uint32_t dot = scenegen::versusDotOf("R");
    const float letterTop = float(gltest::kWindowHeight) - 72.0f + float(scenegen::kVersusBarTop) +
                      float(scenegen::kVersusBarBottom - scenegen::kVersusBarTop - 7 * dot) / 2.0f;
    const float letterLeft = cDemoVsRival::xEnd + float(scenegen::kVersusBarLeft + dot);
    const uint8_t* letter = scenegen::versusLetterRows('R');
    ASSERT_NE(letter, nullptr);
    int wrong = 0;
    for (uint32_t row = 0; row < 7; ++row)
        for (uint32_t column = 0; column < 5; ++column) {
            const int x = int(letterLeft + float(column * dot) + float(dot) / 2.0f);
            const int y = int(letterTop + float(row * dot) + float(dot) / 2.0f);
            const bool ink = gltest::colourNear(gltest::readPixelTopLeft(x, y),
                                                scenegen::kVersusLetter, 40);
            wrong += ink != ((letter[row] >> (4 - column) & 1u) != 0);
        }
    EXPECT_EQ(wrong, 0) << "R upright on row 0's bar";
    onUpdate = [] {};
    onDraw = [] {};
    cDemoDatabase::pTexVsRival = nullptr;
    titled->destroy();

    // A Japanese cabinet: the same first box shows no caption.
    startOutlineFonts();
    ASSERT_FALSE(HasFatalFailure());
    cDemoScenario firstBox;
    firstBox.boxCount = 1;
    firstBox.boxNames[0] = boxes[0].c_str();
    cDemoController japanese;
    startSequences(japanese, kRIVAL, &firstBox, "BorunLake");
    ASSERT_FALSE(HasFatalFailure());
    for (int i = 0; i < 400 && (japanese.flags & cDemoPlayback::kACTIVE) == 0; ++i)
        sequenceFrame();
    ASSERT_NE(japanese.flags & cDemoPlayback::kACTIVE, 0u) << "the talk has loaded";
    // Frames 9 to 16 read, then the parent ends the talk where it stands.
    int japaneseReads = 0;
    size_t japaneseRuns = 0;
    for (int t = 0; t < 100 && japaneseReads < 16 && !japanese.isFinished(); ++t) {
        sequenceFrame();
        if (japanese.playback.cutIndex == 0 && japanese.playback.currentFrame >= 9) {
            ++japaneseReads;
            japaneseRuns += whiteBand(kCAPTION_BANDS[0], kCAPTION_BANDS[2]).runs.size();
        }
    }
    EXPECT_EQ(japaneseReads, 16);
    EXPECT_EQ(japaneseRuns, 0u);
    ASSERT_GE(parent->talkSlot, 0);
    sequences->get(parent->talkSlot)->kill();
    sequenceFrame();
    EXPECT_EQ(japanese.cuts.count, 0) << "the talk's exit terminated the controller";
    sequenceFrame();
    EXPECT_EQ(parent->ends, 1);
    stopSequences();
    stopOutlineFonts();
    cDemoController::characterDataPath = "./data/CHARACTER/CHARACTER_DATA.ini";
    cDemoDatabase::terminate();
}

} // namespace
