// The race's effects drawn while the race pack is current, together with its HUD: the pack's own
// particle manager (the generated particle files) and its cars' effect boxes (layoutgen's car
// effect layouts), fed and drawn by the pack from the race's car states, two scripted cars on the
// small set's generated road. Each case reads frames back against the same run with that part of
// the pack taken away (the rest of the pack, its HUD included, running alike): the effect's
// pixels where it stands, in its colours, and the HUD's digits of the values the race pushed,
// unchanged over them.
#include "tests/race/frame_gl/RaceHudRig.h"
#include "tools/scenegen/ParticleSceneGen.h"
#include "ui/race/particles/cParticleExecutor.h"

using race_hud_gl::kH;
using race_hud_gl::kMETER;
using race_hud_gl::kW;

namespace {

// The HUD's car, which may also scrape the right-hand wall with its front right corner; its
// tyres stand on plain road.
class ScrapingProgram : public race_hud_gl::HudProgram
{
public:
    bool scrape = false;

    void tick(unsigned long clockMs) override
    {
        HudProgram::tick(clockMs);
        cCarState* s = getCarState();
        if (s == nullptr)
            return;
        s->updateMatrix();
        for (int k = 0; k < 4; ++k) {
            cCrsColliResult& r = s->colliResult[cCarState::kCOLLI_CORNER + k];
            r.bHit = scrape && k == 1;
            r.bMarkedWall = r.bHit;
            r.ulAttribute = r.bHit ? 0x8000u : 0u;
            r.vContact = scrapePoint(*s);
        }
        for (int w = 0; w < 4; ++w) {
            cCrsColliResult& r = s->colliResult[cCarState::kCOLLI_TIRE + w];
            const _sSerial::_sVector3d t = s->tireMatrix[w].getTranslation();
            r.bHit = true;
            r.ulAttribute = 0;
            r.vNormal = {0.0f, 1.0f, 0.0f};
            r.vContact = {t.x, s->position.y + 0.02f, t.z};
            r.fDistance = 0.0f;
        }
    }
    static _sSerial::_sVector3d scrapePoint(const cCarState& s)
    {
        const _sSerial::_sMatrix34& B = s.bodyMatrix;
        const _sSerial::_sVector3d side{B.m[0][0], B.m[1][0], B.m[2][0]};
        const _sSerial::_sVector3d fwd{B.m[0][2], B.m[1][2], B.m[2][2]};
        return s.position - side * 0.9f + fwd * 2.0f;
    }
};

// What a run takes out of the pack right after its initialize.
enum class Without { PARTICLES, BOXES };

struct Shot
{
    std::vector<uint32_t> window;
    race_hud_gl::WindowPoint car, scrape;
    long totalTime = 0;
};

// The pixels where the run with the effect differs from the run without by more than 8 in a
// channel: their count, the summed channels of both runs, their mean place (top-down rows).
struct Change
{
    size_t pixels = 0;
    long r = 0, g = 0, b = 0, offR = 0, offG = 0, offB = 0;
    float x = 0.0f, y = 0.0f;
    // The changed pixels that no channel darkens.
    size_t brighter = 0;
};
Change changeOf(const std::vector<uint32_t>& on, const std::vector<uint32_t>& off)
{
    Change c;
    double sx = 0, sy = 0;
    for (size_t i = 0; i < on.size() && i < off.size(); ++i) {
        int d[3], most = 0, least = 255;
        for (int k = 0; k < 3; ++k) {
            d[k] = int((on[i] >> (16 - 8 * k)) & 0xFF) - int((off[i] >> (16 - 8 * k)) & 0xFF);
            most = std::max(most, std::abs(d[k]));
            least = std::min(least, d[k]);
        }
        if (most <= 8)
            continue;
        ++c.pixels;
        c.brighter += least >= 0 ? 1 : 0;
        c.r += long((on[i] >> 16) & 0xFF);
        c.g += long((on[i] >> 8) & 0xFF);
        c.b += long(on[i] & 0xFF);
        c.offR += long((off[i] >> 16) & 0xFF);
        c.offG += long((off[i] >> 8) & 0xFF);
        c.offB += long(off[i] & 0xFF);
        sx += double(i % kW);
        sy += double(kH - 1 - int(i / kW));
    }
    if (c.pixels > 0) {
        c.x = float(sx / double(c.pixels));
        c.y = float(sy / double(c.pixels));
    }
    return c;
}

// Changed pixels within `radius` of a window point (top-down).
size_t changedNear(const std::vector<uint32_t>& on, const std::vector<uint32_t>& off,
                   const race_hud_gl::WindowPoint& at, int radius)
{
    const int cx = int(std::lround(at.x)), cy = int(std::lround(at.y));
    size_t n = 0;
    for (int y = std::max(cy - radius, 0); y <= std::min(cy + radius, kH - 1); ++y)
        for (int x = std::max(cx - radius, 0); x <= std::min(cx + radius, kW - 1); ++x) {
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) > radius * radius)
                continue;
            const size_t i = size_t(kH - 1 - y) * kW + size_t(x);
            n += race_hud_gl::near(on[i], off[i], 8) ? 0 : 1;
        }
    return n;
}

class RaceHudEffectsGl : public race_hud_gl::RaceHudGl
{
public:
    static bool writeData(const gamedbgen::Model& model, std::string& why)
    {
        if (!writeLayouts(model, why))
            return false;
        if (!scenegen::writeParticleFiles(".")) {
            why = "the particle files";
            return false;
        }
        return true;
    }
    static void SetUpTestSuite()
    {
        s_extraData = writeData;
        s_windowWidth = kW;
        s_windowHeight = kH;
        RaceGlRig::SetUpTestSuite();
    }

protected:
    race_gl::PathProgram* makeProgram(int) override { return new ScrapingProgram(); }
    // High behind the player's car, looking down on it: its wheels and front corners in view.
    void chase() override
    {
        const cPathUtil* centre = race->getCourse()->getCenterPath();
        const float at = programs[0]->pathPos;
        const _sSerial::_sVector3d behind = centre->getPointEx(at - 3.0f);
        const _sSerial::_sVector3d ahead = centre->getPointEx(at + 2.0f);
        viewer->position = {behind.x, behind.y + 6.0f, behind.z};
        viewer->interest = {ahead.x, ahead.y, ahead.z};
    }
    ScrapingProgram& scraper() { return *static_cast<ScrapingProgram*>(programs[0]); }

    // A race of the in-shop versus with the pack current, from the same clock, frame count and
    // particle seed each time (what blinks or alternates by them is in step in the runs
    // compared): standing, racing at 123 km/h in fourth, 70 frames on (the go and the HUD's
    // fade-in over) the player's car scraping the wall from frame scrapeFrom (-1: never); the
    // frames listed (0 the first drawn) read back.
    std::vector<Shot> runRace(Without without, int scrapeFrom, const std::vector<int>& frames)
    {
        std::vector<Shot> shots;
        clock = 100000;
        cTimer::advanceFrame(clock);
        _sSystem::ulCount = 0;
        stopLayouts();
        startLayouts();
        makeRace(210.0f, 200.0f);
        if (HasFatalFailure())
            return shots;
        packs->resetCurrent();
        packs->setCurrent(cVeloPackManager::AP_GAME);
        cVeloGamePack* pack = packs->getGamePack();
        EXPECT_NE(pack, nullptr);
        if (pack == nullptr)
            return shots;
        pack->initialize(5);
        pack->initRace(2);
        pack->particleManager.setRandomSeed(7);
        EXPECT_NE(pack->getEffectBox(0), nullptr);
        EXPECT_NE(pack->getEffectBox(1), nullptr);
        if (without == Without::BOXES) {
            pack->destroyEffectBox();
        } else {
            pack->particleManager.terminate();
            // Live smoke (a moving car always feeds it, clear unless it slides) turns the
            // reduced pass on: the run without the manager turns it on as well.
            const std::function<void()> frame = onUpdate;
            onUpdate = [this, frame] {
                frame();
                r().setEnableUseReducedPass(true, wet);
            };
        }
        pack->onDrawStanding(false);
        ready(-48);
        for (int i = 0; i < 20 && race->getState() != cRace::RACE_STATE_RACE; ++i)
            quietStep();
        EXPECT_EQ(race->getState(), cRace::RACE_STATE_RACE);
        for (int slot = 0; slot < 2; ++slot) {
            auto* car = static_cast<race_hud_gl::HudProgram*>(programs[slot]);
            car->kmh = 123.0f;
            car->tacho = 3000.0f;
            car->gear = 4;
            car->step = 0.5f;
        }
        // The go and the HUD's fade-in run out before the frames read.
        for (int i = 0; i < 70; ++i)
            quietStep();
        const int last = frames.empty() ? -1 : frames.back();
        for (int i = 0; i <= last; ++i) {
            scraper().scrape = scrapeFrom >= 0 && i >= scrapeFrom;
            step();
            if (std::find(frames.begin(), frames.end(), i) == frames.end())
                continue;
            Shot shot;
            shot.totalTime = pack->leftBlock != nullptr ? pack->leftBlock->totalTime : -1;
            SCOPED_TRACE(i);
            expectHud(shot);
            shot.window = race_hud_gl::readWindow();
            const cCarState& s = actor(0).carState;
            shot.car = race_hud_gl::windowPoint(s.position);
            shot.scrape = race_hud_gl::windowPoint(ScrapingProgram::scrapePoint(s));
            shots.push_back(std::move(shot));
        }
        packs->resetCurrent();
        // As at shut-down: the executors retired after a drawn frame are freed.
        cParticleExecutor::collectRetired(true);
        session.destroyRace();
        race = nullptr;
        return shots;
    }

    // The HUD's digits in the frame drawn: the speed and gear the race pushed, the total time.
    static void expectHud(const Shot& shot)
    {
        expectDigits(kMETER, 0, 0, 1, 3, 123);
        expectDigits(kMETER, 0, 0, 2, 1, 4);
        EXPECT_GT(shot.totalTime, 0);
        expectDigits(race_hud_gl::kBLOCK, 0, 0, 5, 6, hud::timeDigits(shot.totalTime));
    }
};

} // namespace

TEST_F(RaceHudEffectsGl, ThePacksParticlesThrowSparksAtTheScrapeUnderTheHud)
{
    // The dry day, against the run without the pack's particle manager. The scrape begins in
    // frame 10; its streaks are drawn from the frame after, from the contact point on the car's
    // front corner, right of the car on the window. The sparks' yellow-white heads add some
    // green and blue over the day road, their red tails red alone: red leads.
    const std::vector<int> frames = {9, 12, 14};
    const std::vector<Shot> on = runRace(Without::BOXES, 10, frames);
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<Shot> off = runRace(Without::PARTICLES, 10, frames);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(on.size(), frames.size());
    ASSERT_EQ(off.size(), frames.size());
    EXPECT_EQ(changeOf(on[0].window, off[0].window).pixels, 0u)
        << "before the scrape the manager draws nothing: the frames are the same, HUD and all";
    for (size_t i = 1; i < frames.size(); ++i) {
        SCOPED_TRACE(frames[i]);
        const Change c = changeOf(on[i].window, off[i].window);
        ASSERT_GT(c.pixels, 1000u) << "the sparks";
        EXPECT_EQ(c.brighter, c.pixels) << "sparks only add light";
        const long red = c.r - c.offR, green = c.g - c.offG, blue = c.b - c.offB;
        EXPECT_GT(red, 8 * long(c.pixels)) << "more than 8 levels of red a pixel";
        EXPECT_GT(red, 2 * (std::labs(green) + std::labs(blue))) << "red leads";
        EXPECT_GT(c.x, on[i].car.x + 30.0f) << "right of the car";
    }
    // The first streaks, two frames after the scrape began, stand at the contact point.
    const Change first = changeOf(on[1].window, off[1].window);
    EXPECT_NEAR(first.x, on[1].scrape.x, 30.0f);
    EXPECT_NEAR(first.y, on[1].scrape.y, 30.0f);
    EXPECT_GT(changedNear(on[1].window, off[1].window, on[1].scrape, 40), first.pixels / 2);
}

TEST_F(RaceHudEffectsGl, ThePacksEffectBoxesThrowWaterAtTheWheelsUnderTheHud)
{
    // The wet night, against the run without the pack's effect boxes (the particle manager's
    // rain falls alike in both, from the same seed). The splash rises at the wheels while the
    // car moves: pale water over the dark road.
    night = true;
    wet = true;
    const std::vector<int> frames = {10, 20};
    const std::vector<Shot> on = runRace(Without::PARTICLES, -1, frames);
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<Shot> off = runRace(Without::BOXES, -1, frames);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(on.size(), frames.size());
    ASSERT_EQ(off.size(), frames.size());
    for (size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(frames[i]);
        const Change c = changeOf(on[i].window, off[i].window);
        ASSERT_GT(c.pixels, 500u) << "the splash";
        // Over the lamps' bright pools on the road the water darkens a little; over the whole
        // splash every channel rises, red (which the night road lacks most) by more than 8
        // levels a pixel.
        EXPECT_GT(c.r, c.offR + 8 * long(c.pixels)) << "pale water";
        EXPECT_GT(c.g, c.offG) << "pale water";
        EXPECT_GT(c.b, c.offB) << "pale water";
        EXPECT_NEAR(c.x, on[i].car.x, 120.0f) << "at the car";
        EXPECT_GT(changedNear(on[i].window, off[i].window, on[i].car, 30), 400u) << "at the wheels";
    }
}
