#pragma once
// The race HUD on the GL race rig: the race pack current over the game's generated layouts
// (layoutgen --game: digits and patterns drawn as cells of their own solid colours), the
// renderer's whole frame on an 800 x 600 window that shows the layouts' screen plane one to one;
// the cells, markers and the needle read back by the layouts' own places.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "tests/race/frame_gl/RaceGlRig.h"
#include "tools/layoutgen/LayoutGenGame.h"
#include "tools/scenegen/RendererSceneGen.h"
#include "ui/race/cNavimap.h"
#include "ui/layout/cVeloEffectManager.h"
#include "ui/layout/cVeloManager.h"
#include "ui/layout/cVeloPackManager.h"
#include "ui/layout/cVeloResident.h"
#include "ui/race/HudCounter.h"
#include "ui/race/cVelo2DLeftBlock.h"
#include "ui/race/cVelo2DRightBlock.h"
#include "ui/race/cVelo2DTacho.h"
#include "ui/race/cVeloGamePack.h"
#include "ui/race/cVeloResult.h"
#include "ui/race/cVeloStart.h"
#include "ui/race/cVeloWrongWay.h"

namespace race_hud_gl {

constexpr int kW = 800;
constexpr int kH = 600;
constexpr const char* kBLOCK = "RAC000_info_LR_block_m";
constexpr const char* kMETER = "RAC000_meter_l";
constexpr const char* kINTRO = "RAC010_pre_l";
constexpr const char* kWRONG_WAY = "RAC000_notice_wrongway_m";
constexpr const char* kFINISH = "RAC040_finish_l";
constexpr const char* kNAVIMAP = "game_info_navigation_map_m";
constexpr const char* kRESULT = "Mode_result_m";

// The player's car: held on the centre path as the rig's cars are, at a set speed, engine speed
// and gear; backwards it turns round and drives against the road.
class HudProgram : public race_gl::PathProgram
{
public:
    float kmh = 0.0f;
    float tacho = 0.0f;
    int32_t gear = 0;
    bool backward = false;

    void tick(unsigned long clockMs) override
    {
        race_gl::PathProgram::tick(clockMs);
        cCarState* s = getCarState();
        if (s == nullptr)
            return;
        if (backward)
            s->yaw += 3.14159265f;
        s->speed = kmh;
        s->tacho = tacho;
        s->gear = gear;
    }
};

inline uint32_t pixelAt(int x, int y)
{
    return gltest::readPixel(x, kH - 1 - y);
}

// Every colour channel within tolerance.
inline bool near(uint32_t a, uint32_t b, int tolerance = 10)
{
    for (int shift = 0; shift < 24; shift += 8) {
        const int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        if (d > tolerance || d < -tolerance)
            return false;
    }
    return true;
}

// A cell's colour multiplied by a digit colour of the layout (r, g, b as 0 to 1, clamped).
inline uint32_t tinted(uint32_t cell, float r, float g, float b)
{
    auto ch = [](uint32_t c, float f) {
        const float v = float(c) * std::min(1.0f, std::max(0.0f, f));
        return uint32_t(v + 0.5f);
    };
    return 0xFF000000u | ch((cell >> 16) & 0xFF, r) << 16 | ch((cell >> 8) & 0xFF, g) << 8
           | ch(cell & 0xFF, b);
}

// The window column and row (from the top) of a world point through the main frame's camera,
// and whether it lies in front of the camera.
struct WindowPoint
{
    float x = -1.0f, y = -1.0f;
    bool ahead = false;
};
inline WindowPoint windowPoint(const _sSerial::_sVector3d& p)
{
    const _sSceneManager* frame = _sSceneManager::get(12);
    const _sCamera* c = frame != nullptr ? frame->getAttachedCamera() : nullptr;
    WindowPoint out;
    if (c == nullptr)
        return out;
    float v[4];
    for (int r = 0; r < 3; ++r)
        v[r] = c->mView.m[r][0] * p.x + c->mView.m[r][1] * p.y + c->mView.m[r][2] * p.z
               + c->mView.m[r][3];
    v[3] = 1.0f;
    float clip[4];
    for (int r = 0; r < 4; ++r)
        clip[r] = c->mProjection.m[r][0] * v[0] + c->mProjection.m[r][1] * v[1]
                  + c->mProjection.m[r][2] * v[2] + c->mProjection.m[r][3] * v[3];
    if (!(clip[3] > 0.0f))
        return out;
    out.ahead = true;
    out.x = (clip[0] / clip[3] * 0.5f + 0.5f) * float(kW);
    out.y = (0.5f - clip[1] / clip[3] * 0.5f) * float(kH);
    return out;
}

// Pixels of the window that differ by more than `margin` in some channel.
inline size_t differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int margin,
                        long* sumX = nullptr, long* sumY = nullptr)
{
    size_t n = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (!near(a[i], b[i], margin)) {
            ++n;
            if (sumX)
                *sumX += long(i % kW);
            if (sumY)
                *sumY += long(kH - 1 - int(i / kW));
        }
    return n;
}

inline std::vector<uint32_t> readWindow()
{
    std::vector<uint32_t> f(size_t(kW) * kH);
    glReadPixels(0, 0, kW, kH, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, f.data());
    return f;
}

class RaceHudGl : public race_gl::RaceGlRig
{
public:
    static bool writeLayouts(const gamedbgen::Model&, std::string& why)
    {
        if (layoutgen::writeGameLayouts("data") != 0) {
            why = "the game's layouts";
            return false;
        }
        // The result screen's display course.
        if (!coursegen::writeSelectorObjects("data", &why))
            return false;
        for (const scenegen::RendererFile& file : scenegen::rendererFiles())
            if (file.path == "data/CAR/NaviIcon.efo" && !scenegen::writeFiles(".", {file})) {
                why = "the map icons";
                return false;
            }
        return true;
    }
    static void SetUpTestSuite()
    {
        s_extraData = writeLayouts;
        s_windowWidth = kW;
        s_windowHeight = kH;
        RaceGlRig::SetUpTestSuite();
    }
    static void TearDownTestSuite()
    {
        RaceGlRig::TearDownTestSuite();
        s_extraData = nullptr;
        s_windowWidth = gltest::kWindowWidth;
        s_windowHeight = gltest::kWindowHeight;
    }

protected:
    RaceHudGl() { night = false; }
    race_gl::PathProgram* makeProgram(int) override { return new HudProgram(); }

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(RaceGlRig::SetUp());
        savedOffset = cTimer::_nBaseOffset;
        ASSERT_NO_FATAL_FAILURE(startLayouts());
    }
    void TearDown() override
    {
        stopLayouts();
        cTimer::_nBaseOffset = savedOffset;
        RaceGlRig::TearDown();
    }
    // The layouts' timer pool (which reads the machine's clock when made; the rig's clock stays
    // the frame clock and the game clock, no offset), the layout and pack managers and the race
    // sequence's frame: the race with its pushes into the HUD, then the pack and the layouts,
    // drawn after the race's own drawing.
    void startLayouts()
    {
        pool = std::make_unique<cTimer>();
        cTimer::_pInstance = pool.get();
        cTimer::_nBaseOffset = 0;
        cTimer::advanceFrame(clock);
        cVeloManager::setResidentSteps(velo_resident::steps());
        cVeloEffectManager::create();
        cVeloManager::initialize();
        cVeloPackManager::initialize();
        packs = cVeloPackManager::get();
        ASSERT_NE(packs, nullptr);
        onUpdate = [this] {
            race->drawVelo2D();
            packs->update();
            cVeloManager::update();
        };
        onDraw = [this] {
            packs->draw();
            cVeloManager::begin();
            cVeloManager::draw();
            cVeloManager::end();
        };
    }
    void stopLayouts()
    {
        onUpdate = nullptr;
        onDraw = nullptr;
        cVeloPackManager::destroy();
        packs = nullptr;
        cVeloManager::destroy();
        cVeloManager::setResidentSteps(nullptr);
        cVeloEffectManager::destroy();
        cTimer::_pInstance = nullptr;
        pool.reset();
    }

    // A frame of the sequence without drawing: the race, the pack and the layouts run on.
    void quietStep()
    {
        step(false);
        race->drawVelo2D();
        packs->update();
        cVeloManager::update();
    }

    // The result sequence's frame: the display car turned and updated, the pack and the
    // layouts; drawn once loaded, with the car (or the display course alone), without the race.
    void resultFrame(cVeloResult& result, bool withCar)
    {
        clock += 16;
        cTimer::advanceFrame(clock);
        manager->execute();
        r().beginUpdate();
        result.tickCar();
        result.updateCar();
        packs->update();
        cVeloManager::update();
        cCameraInterface::updateInstance(false);
        r().endUpdate();
        r().beginDraw();
        if (result.isCompletedLoadingCar()) {
            if (withCar)
                result.drawCar();
            else
                result.displayCourse->draw();
        }
        packs->draw();
        cVeloManager::begin();
        cVeloManager::draw();
        cVeloManager::end();
        r().endDraw();
        _sScene::execute();
        glFinish();
        _sRender::setRenderTarget(nullptr, true, true);
        ++_sSystem::ulCount;
    }

    HudProgram& player() { return *static_cast<HudProgram*>(programs[0]); }

    // The pixel at the middle of cell k (0 the first) of a drawn counter or list.
    static uint32_t cellPixel(const char* stem, uint32_t trunk, uint32_t branch, int32_t code, int k)
    {
        const layoutgen::GameCellPlace at = layoutgen::gameCellPlace(stem, trunk, branch, 0, code, kW, kH);
        EXPECT_TRUE(at.found) << stem << " " << code;
        return pixelAt(at.x + k * layoutgen::kGAME_CELL_WIDTH + layoutgen::kGAME_CELL_WIDTH / 2,
                       at.y + layoutgen::kGAME_CELL_HEIGHT / 2);
    }
    // The value's last `positions` decimal digits, each cell its digit's colour (times the
    // digits' tint), checked one by one.
    static void expectDigits(const char* stem, uint32_t trunk, uint32_t branch, int32_t code,
                             int positions, long value, float r = 1, float g = 1, float b = 1)
    {
        long v = std::labs(value);
        for (int k = positions - 1; k >= 0; --k, v /= 10) {
            const uint32_t want = tinted(layoutgen::gameCellColour(uint32_t(v % 10)), r, g, b);
            const uint32_t got = cellPixel(stem, trunk, branch, code, k);
            EXPECT_TRUE(near(got, want)) << stem << " code " << code << " value " << value
                                         << " position " << k << ": " << std::hex << got
                                         << " wanted " << want;
        }
    }
    static uint32_t markerPixel(const char* stem, uint32_t trunk)
    {
        const layoutgen::GameMarker m = layoutgen::gameListMarker(stem, trunk, 0, 0, kW, kH);
        return pixelAt(m.x, m.y);
    }
    static bool markerShows(const char* stem, uint32_t trunk, uint32_t momlist)
    {
        return near(markerPixel(stem, trunk), layoutgen::gameListColour(stem, trunk, 0, 0, momlist), 6);
    }
    // Whether the needle's bar covers the point at 3/4 of its length at that angle (degrees,
    // clockwise from pointing right).
    static bool needleAt(float degrees)
    {
        const float a = degrees * 3.14159265f / 180.0f;
        const float r = 0.75f * float(layoutgen::kGAME_NEEDLE_LENGTH);
        const int x = kW / 2 + layoutgen::kGAME_NEEDLE_X + int(std::lround(r * std::cos(a)));
        const int y = kH / 2 - layoutgen::kGAME_NEEDLE_Y + int(std::lround(r * std::sin(a)));
        return near(pixelAt(x, y), 0xFFFFFFFFu, 8);
    }

    std::unique_ptr<cTimer> pool;
    int32_t savedOffset = 0;
    cVeloPackManager* packs = nullptr;
};

} // namespace race_hud_gl
