#pragma once
// The race's particles on the GL race rig: the generated particle files (tools/scenegen's scenes
// and configuration, tools/coursegen's particle side paths) loaded by the particle manager, which
// runs from the race frame's car states (emission after the race's update, then its drawing, then
// the frame's callbacks), read back against the same run with the manager off.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

#include "carmodel/model/cCarModelParts.h"
#include "engine/database/common/sSceneDatabase.h"
#include "render/objects/cCarObject.h"
#include "tests/race/frame_gl/RaceGlRig.h"
#include "tools/layoutgen/LayoutGenCarEffects.h"
#include "tools/scenegen/ParticleSceneGen.h"
#include "ui/layout/cVeloEffectManager.h"
#include "ui/layout/cVeloManager.h"
#include "ui/modules/vlmParticleEmitter.h"
#include "ui/race/cVeloAfterFire.h"
#include "ui/race/cVeloEffectBox.h"
#include "ui/race/particles/cBlackMark.h"
#include "ui/race/particles/cParticleConfig.h"
#include "ui/race/particles/cParticleExecutor.h"
#include "ui/race/particles/cParticleManager.h"
#include "ui/race/particles/cSparkParticles.h"

namespace particle_gl {

using _sSerial::_sVector3d;

// A car held on the centre path that moves step points a tick whatever the race's state, at a
// fixed speed, scraping the right-hand wall with its front right corner and sliding on its
// tyres from the frames the test chooses.
class ScriptProgram : public race_gl::PathProgram
{
public:
    float kmh = 0.0f;
    bool scrape = false;
    bool slide = false;
    bool afterFire = false;
    float brake = 0.0f;

    void tick(unsigned long clockMs) override
    {
        cCarProgram::tick(clockMs);
        pathPos += step;
        place();
        cCarState* s = getCarState();
        if (s == nullptr)
            return;
        s->speed = kmh;
        s->brake = brake;
        s->flags = afterFire ? s->flags | cCarState::kFLAG_AFTERFIRE
                             : s->flags & ~cCarState::kFLAG_AFTERFIRE;
        s->updateMatrix();
        const _sSerial::_sMatrix34& B = s->bodyMatrix;
        const _sVector3d side{B.m[0][0], B.m[1][0], B.m[2][0]};
        const _sVector3d fwd{B.m[0][2], B.m[1][2], B.m[2][2]};
        for (int k = 0; k < 4; ++k) {
            cCrsColliResult& r = s->colliResult[cCarState::kCOLLI_CORNER + k];
            r.bHit = scrape && k == 1;
            r.bMarkedWall = r.bHit;
            r.ulAttribute = r.bHit ? 0x8000u : 0u;
            r.vContact = s->position - side * 0.9f + fwd * 2.0f;
        }
        for (int w = 0; w < 4; ++w) {
            cCrsColliResult& r = s->colliResult[cCarState::kCOLLI_TIRE + w];
            const _sVector3d t = s->tireMatrix[w].getTranslation();
            r.bHit = true;
            r.ulAttribute = 0; // plain road
            r.vNormal = {0.0f, 1.0f, 0.0f};
            r.vContact = {t.x, s->position.y + 0.02f, t.z};
            r.fDistance = 0.0f;
            s->skidSmoke[w] = slide && w >= 2 ? 1.0f : 0.0f;
        }
    }
};

class ParticleRaceGl : public race_gl::RaceGlRig
{
public:
    static bool writeParticles(const gamedbgen::Model&, std::string& why)
    {
        if (!scenegen::writeParticleFiles(".")) {
            why = "the particle files";
            return false;
        }
        // The car effects' layouts, as layoutgen --game writes them.
        for (const char* dir : {"data/VELOTRA", "data/VELOTRA/EFX"})
            if (mkdir(dir, 0755) != 0 && errno != EEXIST) {
                why = dir;
                return false;
            }
        for (const layoutgen::GameLayoutFile& f : layoutgen::carEffectLayouts("data"))
            if (!scenegen::writeFile(f.stem + ".vld", f.vld) || !scenegen::writeFile(f.stem + ".vlr", f.vlr)) {
                why = f.stem;
                return false;
            }
        return true;
    }
    static void SetUpTestSuite()
    {
        s_extraData = writeParticles;
        RaceGlRig::SetUpTestSuite();
    }

protected:
    ParticleRaceGl() { night = false; }
    race_gl::PathProgram* makeProgram(int) override { return new ScriptProgram(); }
    // High behind the player's car, looking down on it: its front corners, where a scrape
    // throws its sparks, are in view above the body.
    void chase() override
    {
        const cPathUtil* centre = race->getCourse()->getCenterPath();
        const float at = programs[0]->pathPos;
        if (fixedView && viewPlaced)
            return;
        viewPlaced = true;
        if (rear) {
            // Behind the car, low, looking at its tail: the muffler, below the high view's
            // lower edge, is in view.
            const _sVector3d behind = centre->getPointEx(at - 6.0f);
            const _sVector3d car = actor(0).carState.position;
            viewer->position = {behind.x, behind.y + 1.5f, behind.z};
            viewer->interest = {car.x, car.y, car.z};
            return;
        }
        if (front) {
            // Ahead of the car, low, looking back into its head lamps.
            const _sVector3d ahead = centre->getPointEx(at + 6.0f);
            const _sVector3d car = actor(0).carState.position;
            viewer->position = {ahead.x, ahead.y + 1.2f, ahead.z};
            viewer->interest = {car.x, car.y + 0.5f, car.z};
            return;
        }
        const _sVector3d behind = centre->getPointEx(at - 3.0f);
        const _sVector3d ahead = centre->getPointEx(at + 2.0f);
        viewer->position = {behind.x, behind.y + 6.0f, behind.z};
        viewer->interest = {ahead.x, ahead.y, ahead.z};
    }
    // The window column and row (from the top) of a world point through the main scene
    // manager's camera; (-1, -1) without one.
    static _sVector3d windowPoint(const _sVector3d& point)
    {
        const _sSceneManager* frame = _sSceneManager::get(12);
        const _sCamera* c = frame != nullptr ? frame->getAttachedCamera() : nullptr;
        if (c == nullptr)
            return {-1.0f, -1.0f, 0.0f};
        _sSerial::_sMatrix44 VP;
        VP.setMul(c->mProjection, c->mView);
        _sVector3d out;
        iParticles::getScreenPosition(point, 0.0f, VP, c->mProjection, float(gltest::kWindowWidth),
                                      float(gltest::kWindowHeight), out);
        return out;
    }
    static float windowX(const _sVector3d& point) { return windowPoint(point).x; }
    // The window pixels that a metre across the view at a world point covers (0 without a
    // camera).
    static float windowMetre(const _sVector3d& point)
    {
        const _sSceneManager* frame = _sSceneManager::get(12);
        const _sCamera* c = frame != nullptr ? frame->getAttachedCamera() : nullptr;
        if (c == nullptr)
            return 0.0f;
        const _sVector3d right{c->mView.m[0][0], c->mView.m[0][1], c->mView.m[0][2]};
        const _sVector3d a = windowPoint(point), b = windowPoint(point + right);
        return std::hypot(b.x - a.x, b.y - a.y);
    }
    // Where the player's first flame sits: the muffler object's matrix times the locator's.
    _sVector3d mufflerPoint()
    {
        const cCarModel* model = actor(0).carModel;
        if (model == nullptr || model->getMufflerObject() == nullptr
            || model->getMufflerLocatorNumber() == 0 || model->getMufflerLocator(0) == nullptr)
            return actor(0).carState.position;
        const _sSerial::_sMatrix34& object = *model->getMufflerObject()->getWorldMatrixPtr();
        return (object * model->getMufflerLocator(0)->localMatrix).getTranslation();
    }

    typedef std::vector<uint32_t> Frame;

    // The race on the mountain road with scripted cars (the other far ahead, out of the way),
    // the manager initialised when on and driven from the rig's frame.
    void start(bool on)
    {
        // Every run from the same clock and frame count: what blinks or alternates by them
        // (lamps, every-other-frame emission) is in step in the runs compared.
        clock = 100000;
        cTimer::advanceFrame(clock);
        _sSystem::ulCount = 0;
        ASSERT_NO_FATAL_FAILURE(makeRace(200.0f, 260.0f));
        for (int slot = 0; slot < 2; ++slot)
            script[slot] = static_cast<ScriptProgram*>(programs[slot]);
        script[0]->kmh = 100.0f;
        script[0]->step = 0.5f;
        ready(-100000);
        for (int i = 0; i < 3; ++i)
            step();
        if (boxes) {
            startBoxes(on);
            return;
        }
        if (on) {
            particles.initialize(race);
            particles.setRandomSeed(7);
            onUpdate = [this] { particles.update(); };
            onDraw = [this] { particles.draw(); };
        } else {
            // A moving car always feeds smoke (clear while it does not slide), and live smoke
            // turns the renderer's reduced pass on: the run without the manager turns it on as
            // well, so that the frames differ by the particles alone.
            onUpdate = [this] { r().setEnableUseReducedPass(true, wet); };
            onDraw = nullptr;
        }
    }
    // The race pack's share of a frame, with the particle manager always on: each car's effect
    // box (when on) fed from its car state and updated after the race, the layouts updated; the
    // boxes drawn, then the particles, then the layouts.
    void startBoxes(bool on)
    {
        cVeloEffectManager::create();
        cVeloManager::initialize();
        if (boxParticles) {
            particles.initialize(race);
            particles.setRandomSeed(7);
        }
        for (int slot = 0; slot < 2 && on; ++slot) {
            effectBox[slot] = std::make_unique<cVeloEffectBox>();
            effectBox[slot]->initialize(&actor(slot), wet, night);
            effectBox[slot]->isPlayerCar = slot == 0;
            effectBox[slot]->setEnableAuraEffect(false);
        }
        onUpdate = [this] {
            if (boxParticles)
                particles.update();
            for (auto& box : effectBox) {
                if (box == nullptr)
                    continue;
                const cCarState& s = box->actor->carState;
                box->setEnableGushTest(false);
                box->setEnableDrawHeadLightGlare(true);
                for (long w = 0; w < 4; ++w) {
                    box->setTireSpeed(w, s.speed);
                    box->setDensity(w, cVeloEffectBox::SMOKE_MODE_2, s.skidDust[w]);
                    box->setDensity(w, cVeloEffectBox::SMOKE_MODE_1, s.skidSmoke[w]);
                }
                box->update(1.0f);
            }
            cVeloManager::update();
        };
        onDraw = [this] {
            for (auto& box : effectBox)
                if (box != nullptr)
                    box->draw();
            if (boxParticles)
                particles.draw();
            cVeloManager::begin();
            cVeloManager::draw();
            cVeloManager::end();
        };
    }
    void finish()
    {
        onUpdate = nullptr;
        onDraw = nullptr;
        for (auto& box : effectBox) {
            if (box != nullptr)
                box->destroy();
            box.reset();
        }
        if (boxes) {
            cVeloManager::destroy();
            cVeloEffectManager::destroy();
        }
        particles.terminate();
        // As at shut-down: the executors retired after a drawn frame are freed.
        cParticleExecutor::collectRetired(true);
        session.destroyRace();
        race = nullptr;
    }
    static Frame readFrame()
    {
        Frame f(size_t(gltest::kWindowWidth) * gltest::kWindowHeight);
        glReadPixels(0, 0, GLsizei(gltest::kWindowWidth), GLsizei(gltest::kWindowHeight), GL_BGRA,
                     GL_UNSIGNED_INT_8_8_8_8_REV, f.data());
        return f;
    }
    // The frames listed (0 the first after start), with the scrape and the slide from the frames
    // given (-1: never).
    std::vector<Frame> runFrames(bool on, int scrapeFrom, int slideFrom, const std::vector<int>& read)
    {
        std::vector<Frame> out;
        carX.clear();
        sparkVertices.clear();
        liveSmoke.clear();
        reducedPass.clear();
        flameLive.clear();
        mufflerAt.clear();
        mufflerMetre.clear();
        viewPlaced = false;
        start(on);
        if (HasFatalFailure())
            return out;
        const int last = read.empty() ? 0 : read.back();
        for (int i = 0; i <= last; ++i) {
            script[0]->scrape = scrapeFrom >= 0 && i >= scrapeFrom;
            script[0]->slide = slideFrom >= 0 && i >= slideFrom;
            script[0]->afterFire =
                std::find(afterFireAt.begin(), afterFireAt.end(), i) != afterFireAt.end();
            script[0]->brake = brakeFrom >= 0 && i >= brakeFrom ? 1.0f : 0.0f;
            step();
            if (std::find(read.begin(), read.end(), i) != read.end()) {
                out.push_back(readFrame());
                carX.push_back(windowX(actor(0).carState.position));
                sparkVertices.push_back(on && particles.getExecutor() != nullptr ? particles.getExecutor()->getSparks()->getValidVertexNumber() : 0u);
                liveSmoke.push_back(on && particles.getExecutor() != nullptr ? particles.getExecutor()->getSmokeNumber() : 0u);
                reducedPass.push_back(r().isEnableUseReducedPass());
                flameLive.push_back(liveFlameParticles());
                mufflerAt.push_back(windowPoint(mufflerPoint()));
                mufflerMetre.push_back(windowMetre(mufflerPoint()));
            }
        }
        finish();
        return out;
    }

    struct Difference
    {
        size_t pixels = 0;
        uint64_t r = 0, g = 0, b = 0;        // sums over the differing pixels of the run with
        uint64_t offR = 0, offG = 0, offB = 0; // the manager and of the run without
        long sumX = 0;
        long sumY = 0;
    };
    static Difference compare(const Frame& on, const Frame& off)
    {
        Difference d;
        for (size_t i = 0; i < on.size(); ++i) {
            const uint32_t a = on[i], b = off[i];
            const int dr = int((a >> 16) & 0xFF) - int((b >> 16) & 0xFF);
            const int dg = int((a >> 8) & 0xFF) - int((b >> 8) & 0xFF);
            const int db = int(a & 0xFF) - int(b & 0xFF);
            if (std::max({std::abs(dr), std::abs(dg), std::abs(db)}) <= 8)
                continue;
            ++d.pixels;
            d.r += (a >> 16) & 0xFF;
            d.g += (a >> 8) & 0xFF;
            d.b += a & 0xFF;
            d.offR += (b >> 16) & 0xFF;
            d.offG += (b >> 8) & 0xFF;
            d.offB += b & 0xFF;
            d.sumX += long(i % gltest::kWindowWidth);
            d.sumY += long(i / gltest::kWindowWidth);
        }
        return d;
    }

    cParticleManager particles;
    // Runs with the effect boxes: the run "on" has them, the run "off" not (the particle manager
    // and the layout manager run in both).
    bool boxes = false;
    // Whether those runs have the particle manager too (its lamp trails glare at the same lamps).
    bool boxParticles = true;
    // The frames whose car state asks for the after-fire, the frame the brake goes on (-1:
    // never), and the camera ahead of the car looking back.
    std::vector<int> afterFireAt;
    int brakeFrom = -1;
    bool front = false;
    // The camera behind the car, low, looking at its tail.
    bool rear = false;
    // The camera placed in the first drawn frame of a run and left there: the car drives away
    // in it.
    bool fixedView = false;
    bool viewPlaced = false;
    std::unique_ptr<cVeloEffectBox> effectBox[2];
    ScriptProgram* script[2] = {nullptr, nullptr};
    // Of the last runFrames, per frame read: the window column of the player's car and the
    // vertices of the sparks drawn (0 with the manager off).
    std::vector<float> carX;
    std::vector<uint32_t> sparkVertices;
    // And the live smoke particles and whether the renderer's reduced pass was on.
    std::vector<uint32_t> liveSmoke;
    std::vector<bool> reducedPass;
    // And the live particles of the player's muffler flames (0 without the boxes).
    std::vector<int32_t> flameLive;
    // And the window column and row (from the top) of the player's muffler.
    std::vector<_sVector3d> mufflerAt;
    // And the window pixels a metre across the view covers there.
    std::vector<float> mufflerMetre;
    int32_t liveFlameParticles() const
    {
        int32_t n = 0;
        if (effectBox[0] != nullptr)
            for (const cVeloAfterFire* f : effectBox[0]->getAfterFires())
                if (const auto* e = static_cast<const cVlmParticleEmitter*>(f->getMomOfKind(1, 2001)))
                    n += e->liveCount();
        return n;
    }
};

} // namespace particle_gl
