/*
 * Carries a cut scene from loading through play to clean-up. beginInitialization sets up screen,
 * scene and pack; doInitialization is then called repeatedly, with drawInitialization between
 * calls, until it returns true, and endInitialization hands the loaded cuts to the playback.
 * During play, tick chooses the cut, update moves it and draw shows it. The flags field records
 * how far this got, and terminate reads it to know what to undo.
 */
#include "media/cutscene/cDemoController.h"

#include "app/base/cTimer.h"
#include "app/cPrimitive.h"
#include "core/nuvoset/Platform.h"
#include "engine/scene/scene/sSceneManager.h"
#include "engine/system/sSystem.h"
#include "media/cutscene/cDemoDatabase.h"
#include "media/cutscene/cDemoScenario.h"
#include "race/camera/cCameraInterface.h"
#include "render/cRenderer.h"
#include "render/characters/cRivalScene.h"
#include "ui/layout/cVeloManager.h"
#include "ui/layout/cVeloPackManager.h"
#include "ui/race/cVeloRivalPack.h"

const char* cDemoController::characterDataPath = "./data/CHARACTER/CHARACTER_DATA.ini";
const char* cDemoController::edgeTransparencyPath = "./data/CHARACTER/EdgeTransparency.dat";

namespace {

cCameraChannel* controllerChannel()
{
    cCameraInterface* cameras = cCameraInterface::_pInstance;
    return cameras != nullptr ? cameras->getMainChannel() : nullptr;
}

void controllerFadeReset()
{
    if (cVeloManager* layouts = cVeloManager::get())
        layouts->FadeReset();
}

float controllerWindowW()
{
    return float(_sSystem::ulWindowSizeX);
}
float controllerWindowH()
{
    return float(_sSystem::ulWindowSizeY);
}

// The glare's flash: the rival pack's, while the cut scene runs; without the pack the glare
// fires nothing, not even its white wash.
bool controllerFlash(const _sSerial::_sMatrix34& where)
{
    // Installed as the glare's hook by beginInitialization and taken out again by terminate.
    cVeloPackManager* packs = cVeloPackManager::get();
    cVeloRivalPack* pack = packs != nullptr ? packs->getRivalPack() : nullptr;
    if (pack == nullptr)
        return false;
    pack->flash(&where);
    return true;
}

} // namespace

cDemoController::cDemoController() = default;

cDemoController::~cDemoController()
{
    // Covers a run dropped halfway: flags is set once the pack is started, and load exists while
    // loading goes on.
    if (flags != 0 || load != nullptr)
        terminate();
}

cDemoGameClock cDemoController::gameClock()
{
    cDemoGameClock clock;
    clock.now = float(cTimer::now());
    // While the game is paused no frame time passes, although now is still read from the timer.
    clock.frameTime = cTimer::_bIsPaused ? 0.0f : float(cTimer::_nFrameTime - cTimer::_nPrev);
    return clock;
}

uint32_t cDemoController::currentFlags() const
{
    // Until endInitialization sets kHELD the controller's own flags are the answer; from then on
    // the playback's are.
    return (flags & cDemoPlayback::kHELD) != 0 ? playback.flags : flags;
}

cDemoCut* cDemoController::currentCut() const
{
    return (flags & cDemoPlayback::kHELD) != 0 ? cuts.get(playback.cutIndex) : nullptr;
}

int32_t cDemoController::boxCount() const
{
    return scenario != nullptr ? scenario->boxCount : 0;
}

void cDemoController::selectBox(int32_t box)
{
    // An index outside the scenario's boxes selects null instead of reading past boxNames. nextCut
    // depends on this when it steps beyond the last box.
    pack.setCurrentBox(scenario != nullptr && box >= 0 && box < boxCount()
                           ? scenario->boxNames[box]
                           : nullptr);
}

void cDemoController::beginInitialization(const char* rivalKey, cDemoScenario* chosen,
                                          const char* courseName)
{
    // A previous run must be ended with terminate before this, because the flags that tell it what
    // to undo are cleared here.
    flags = 0;
    playback = cDemoPlayback();
    // The cast drops the fraction of the line width. A bar of 60 in a window 720 high gives 60 and
    // 660 as the vertical viewport values.
    const float bar = float(int32_t(cDemoDatabase::trimLineWidth));
    cRenderer* renderer = cRenderer::_pInstance;
    if (renderer != nullptr) {
        renderer->setStretchViewport(0, uint32_t(bar), uint32_t(controllerWindowW()),
                                     uint32_t(controllerWindowH() - bar));
        const _sSerial::_sVector3d& v = renderer->getLightScatteringLightVector();
        // Saved so that terminate can put the light vector back after the cuts.
        savedScattering[0] = v.x;
        savedScattering[1] = v.y;
        savedScattering[2] = v.z;
    }
    if (cCameraChannel* channel = controllerChannel())
        channel->setAspect(cDemoDatabase::screenAspectRatio);
    controllerFadeReset();
    cDemoDatabase::loadCommonResource();
    cDemoVelotraGlare::flash = controllerFlash;
    scene = std::make_unique<cRivalScene>();
    scene->initialize(characterDataPath);
    scene->deserializeEdgeTransparency(edgeTransparencyPath);
    // The preloaders make their models through this scene, so it has to be set up first.
    for (cDemoCharacterPreloader& p : preloaders)
        p.initialize(scene.get());
    cuts.initialize();
    // Set before the pack starts, so that a terminate at any later point of loading also restores
    // the screen and the shared resources.
    flags |= cDemoPlayback::kPACK;
    pack.initialize();
    pack.attachRival(rivalKey);
    scenario = chosen;
    load = std::make_unique<LOADRECORD>();
    load->groundHeight = cDemoDatabase::getGroundHeight(courseName);
    cutTotal = 0;
    snapshotsAsked = 0;
    selectBox(0);
}

bool cDemoController::nextCut()
{
    // cut counts within the box, serial across all boxes. With boxes of 2 and 3 cuts, the step
    // after box 0, cut 1 leads to box 1, cut 0, serial 2. The result is false once the last box is
    // passed.
    ++load->cut;
    ++load->serial;
    if (uint32_t(load->cut) < pack.getCutCount())
        return true;
    load->cut = 0;
    ++load->box;
    selectBox(load->box);
    return load->box < boxCount();
}

bool cDemoController::doInitialization()
{
    if (load == nullptr)
        return true;
    // Each call does a small piece of work so that frames can be drawn in between. Resetting the
    // record at a change of step carries the ground height along, as step 1 needs it.
    LOADRECORD& r = *load;
    switch (r.step) {
    case 0: {
        // One cut's preload list a call; boxes without cuts are passed over.
        while (r.box < boxCount() && pack.getCutCount() == 0) {
            ++r.box;
            selectBox(r.box);
        }
        // Also taken at once when there is no scenario, as the box count is then 0.
        if (r.box >= boxCount()) {
            r = LOADRECORD{1, 0, 0, 0, r.groundHeight};
            break;
        }
        cDemoPack::PRELOADCHARACTER list;
        if (pack.initPreloadCharacter(list, uint32_t(r.cut))) {
            char name[cDemoPack::kNAME_BYTES];
            for (int32_t n = 0;
                 n < kPRELOAD_PER_CUT && cDemoPack::getPreloadCharacterName(list, name, sizeof name);
                 ++n)
                preloaders[r.serial % 2].create(name);
        }
        // Moves on even when the cut had no preload list, which keeps serial counting every cut,
        // as it does in step 2.
        if (!nextCut())
            r = LOADRECORD{1, 0, 0, 0, r.groundHeight};
        break;
    }
    case 1:
        cutTotal = 0;
        // The number of cuts must be known before they are created, so all boxes are counted
        // first; box 0 is selected again for the loading pass.
        for (int32_t b = 0; b < boxCount(); ++b) {
            selectBox(b);
            cutTotal += int32_t(pack.getCutCount());
        }
        cuts.create(cutTotal, scene.get(), preloaders, r.groundHeight);
        r = LOADRECORD{2, 0, 0, 0, r.groundHeight};
        selectBox(0);
        break;
    case 2: {
        while (r.box < boxCount() && pack.getCutCount() == 0) {
            ++r.box;
            selectBox(r.box);
        }
        cDemoCut* cut = cuts.get(r.serial);
        if (r.box >= boxCount() || cut == nullptr) {
            r = LOADRECORD{3, 0, 0, 0, r.groundHeight};
            break;
        }
        // A negative status means this cut's load has not begun. Beginning it, advancing it and
        // ending it take separate calls.
        if (cut->getBgLoadStatus() < 0) {
            cut->beginBgLoad(&pack, r.cut);
            break;
        }
        const int32_t step = cut->getBgLoadStatus();
        if (step == 15 || step == cDemoCut::kBG_PACK_END) {
            cut->endBgLoad();
            if (!nextCut())
                r = LOADRECORD{3, 0, 0, 0, r.groundHeight};
        } else {
            cut->doBgLoad();
        }
        break;
    }
    case 3:
        // Here box counts drawn frames, and drawInitialization is what raises it. Loading cannot
        // finish if that method is not called.
        if (r.box > 1)
            r = LOADRECORD{4, 0, 0, 0, r.groundHeight};
        break;
    default:
        return true;
    }
    return false;
}

void cDemoController::drawInitialization()
{
    if (load != nullptr && load->step == 3) {
        // The first call in step 3 raises the count to 1 and still paints the black screen; the
        // second raises it to 2 and returns without painting, and doInitialization can then go on.
        if (load->box <= 1) {
            // The race's cars are drawn once each before play, so that their programs and
            // textures are ready on the first frame; the count lets loading go on.
            ++load->box;
            if (load->box > 1)
                return;
        } else {
            return;
        }
    }
    _sSceneManager* screen = _sSceneManager::get(cDemoDatabase::kSCREEN_MANAGER);
    if (screen == nullptr || cPrimitive::pInstance == nullptr)
        return;
    cPrimitive::begin(cPrimitive::kPRIMITIVE_POLYGON_2D);
    cPrimitive::setSortGroup(1);
    // Opaque black without blending covers the whole window, whatever was drawn there before.
    cPrimitive::enableAlphaBlend(false);
    cPrimitive::setColor(_sSerial::_sColor8(0, 0, 0, 255));
    cPrimitive::setRectangle(0.0f, 0.0f, controllerWindowW(), controllerWindowH(), kBLACK_DEPTH);
    cPrimitive::end(screen);
}

void cDemoController::endInitialization()
{
    load.reset();
    std::vector<cDemoPlayCut*> list;
    for (int32_t i = 0; i < cuts.count; ++i)
        list.push_back(cuts.get(i));
    const uint32_t fades = scenario != nullptr ? scenario->fadeFlags : 0;
    // A close asked for while loading is kept for the first ticks of play.
    const uint32_t asked = playback.flags & cDemoPlayback::kCLOSE_REQUEST;
    playback.begin(list, (fades & cDemoScenario::kFADE_IN) != 0,
                   (fades & cDemoScenario::kFADE_OUT) != 0);
    playback.flags |= asked;
    cuts.current = 0;
    // kHELD makes currentCut and currentFlags follow the playback; kACTIVE lets tick and update
    // work.
    flags |= cDemoPlayback::kHELD | cDemoPlayback::kACTIVE;
}

void cDemoController::tick()
{
    if ((flags & cDemoPlayback::kACTIVE) == 0)
        return;
    // The playback asks for a snapshot by raising a counter. Comparing it before and after gives
    // one capture per tick, even if it rose by more than one.
    const int32_t before = playback.snapshots;
    playback.tick(gameClock());
    cuts.current = playback.cutIndex;
    if (playback.snapshots != before) {
        ++snapshotsAsked;
        if (cRenderer* renderer = cRenderer::_pInstance)
            renderer->snapshotToTexture();
    }
}

void cDemoController::update()
{
    if ((flags & cDemoPlayback::kACTIVE) == 0)
        return;
    // The cut goes first, so that the scene's update comes after this frame's changes.
    if (cDemoCut* cut = currentCut())
        cut->update();
    if (scene != nullptr)
        scene->update();
}

void cDemoController::draw()
{
    cDemoCut* cut = currentCut();
    if (cut != nullptr)
        cut->draw();
    if (scene != nullptr) {
        // Either a course weather other than 0 or a running aura sends the characters to the wet
        // scene manager. The trim line is drawn last, after cut and scene.
        const bool wet = cDemoDatabase::courseWeather != 0 || (cut != nullptr && cut->isAuraActive());
        scene->draw(wet ? kSCENE_MANAGER_WET : kSCENE_MANAGER_FRAME);
    }
    cDemoDatabase::drawTrimLine();
}

void cDemoController::requestClose()
{
    // May come while loading is still going on; endInitialization carries it into play.
    playback.requestClose();
}

void cDemoController::terminate()
{
    // In step 2 a cut may be loading in the background, so that is stopped before the record
    // naming it is dropped and the cuts are destroyed.
    if (load != nullptr && load->step == 2) {
        if (cDemoCut* cut = cuts.get(load->serial))
            cut->stopBgLoad();
    }
    load.reset();
    if ((flags & cDemoPlayback::kHELD) != 0) {
        for (int32_t i = 0; i < cuts.count; ++i)
            cuts.get(i)->inactivate();
        cuts.current = -1;
    }
    // The playback was given pointers to the cuts, so it is reset before they are destroyed.
    playback = cDemoPlayback();
    cuts.destroy();
    if ((flags & cDemoPlayback::kPACK) != 0) {
        pack.terminate();
        scenario = nullptr;
    }
    // The models are released to the scene, so this must come before the scene is destroyed.
    for (cDemoCharacterPreloader& p : preloaders)
        p.clear();
    if (scene != nullptr)
        scene->destroy();
    scene.reset();
    // Without kPACK, beginInitialization never changed these settings, and restoring them would
    // write values that were not saved.
    if ((flags & cDemoPlayback::kPACK) != 0) {
        cDemoVelotraGlare::flash = nullptr;
        cDemoDatabase::unloadCommonResource();
        if (cRenderer* renderer = cRenderer::_pInstance) {
            renderer->setLightScatteringLightVector(
                _sSerial::_sVector3d(savedScattering[0], savedScattering[1], savedScattering[2]));
            renderer->setStretchViewport(0, 0, uint32_t(controllerWindowW()), uint32_t(controllerWindowH()));
            // A screen shake cut short by the end leaves no margin or offset behind.
            renderer->setScreenMargin(_sSerial::_sVectorStruct2d{0.0f, 0.0f});
            renderer->setScreenOffset(_sSerial::_sVectorStruct2d{0.0f, 0.0f});
        }
        controllerFadeReset();
        if (cCameraChannel* channel = controllerChannel())
            channel->setAspect(controllerWindowH() > 0.0f ? controllerWindowW() / controllerWindowH() : 1.0f);
    }
    // Cleared last, because the steps above still test it; a second call then skips them.
    flags = 0;
}
