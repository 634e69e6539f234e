/*
 * Owns the effects around one car and drives them from its state. initialize builds the aura,
 * muffler flames and wheel records, then either a splash (wet) or tire mark rings (dry), and at
 * night the lamp glare. update feeds the car's matrices, speed and flags to the aura, wheel
 * records, splash and flames, while draw handles the tire marks and computes the glare for the
 * current camera. The owner must call destroy before deleting the box, since the destructor
 * releases nothing.
 */
#include "ui/race/cVeloEffectBox.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/base/cFileUtil.h"
#include "car/cActor.h"
#include "carmodel/model/cCarModel.h"
#include "carmodel/model/cCarModelParts.h"
#include "carmodel/state/cCarState.h"
#include "engine/database/common/sSceneDatabase.h"
#include "engine/render/gl/sViewport.h"
#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sSceneManager.h"
#include "layout/VlkDataInst.h"
#include "layout/momentum/VlmList.h"
#include "render/cRenderer.h"
#include "render/objects/cCarObject.h"
#include "render/objects/cResourceStorage.h"
#include "ui/layout/cVeloEffect.h"
#include "ui/modules/vlmCustomParticle.h"
#include "ui/race/cVeloAfterFire.h"
#include "ui/race/cVeloSplashLarge.h"
#include "ui/race/particles/ParticleMath.h"
#include "ui/race/particles/cLightGlareSprite.h"
#include "ui/race/particles/cParticleManager.h"
#include "ui/race/particles/cTireMarkManager.h"

using _sSerial::_sMatrix34;
using _sSerial::_sVector3d;

// ---- Drive records ----

void cVeloDriveperf::initialize(cActor* car, long wheelIndex)
{
    actor = car;
    wheel = wheelIndex;
}

void cVeloDriveperf::setDensity(long mode, float value)
{
    // Mode 3 writes both densities; a mode outside 1 to 3 changes nothing.
    if (mode == 1 || mode == 3)
        densityMode1 = value;
    if (mode == 2 || mode == 3)
        densityMode2 = value;
}

float cVeloDriveperf::NonlinearMix(float value, float reference, float power)
{
    // A power curve in percent, capped at 100: with reference 200 and power 2, a value of 100
    // gives 25 and 300 gives 100 instead of 225.
    return std::min(100.0f, 100.0f * std::pow(value / reference, power));
}

void cVeloDriveperf::update(float, bool isPlayerCar)
{
    if (actor == nullptr || wheel < 0 || wheel >= cCarState::kTIRES)
        return;
    const cCarState& s = actor->carState;
    const _sVector3d now = s.tireMatrix[wheel].getTranslation();
    // The distance must be taken before centre is overwritten, as centre still holds the wheel's
    // place from the previous update.
    moved = (now - centre).length();
    centre = now;
    skidLevel = isPlayerCar ? NonlinearMix(tireSpeed, 200.0f, 2.0f) : 0.0f;
    wallContact = false;
    // Looks at the results of all corners, not just this wheel's, so one wall hit sets the flag in
    // the record of every wheel.
    for (int k = 0; k < cCarState::kTIRES; ++k) {
        const cCrsColliResult& r = s.colliResult[cCarState::kCOLLI_CORNER + k];
        wallContact = wallContact || (r.bHit && (r.ulAttribute & 0x8000u) != 0);
    }
    // The thresholds differ: a mode 2 density has to exceed 0.2, while any positive mode 1 density
    // is enough.
    smoking = densityMode2 > 0.2f || densityMode1 > 0.0f;
}

// ---- Effect box ----

cVeloEffectBox::cVeloEffectBox() = default;

// The effects themselves are released by destroy.
cVeloEffectBox::~cVeloEffectBox() = default;

uint32_t cVeloEffectBox::glareColour(int32_t kind)
{
    // The colour starts opaque; updateHeadLightGlare later replaces only the top byte and keeps
    // the lamp's own colour.
    return 0xFF000000u | cParticleManager::lampColour(kind);
}

float cVeloEffectBox::columnScale(float speed)
{
    // Grows linearly with speed up to the cap: 50 gives 0.6, and from 110 on it stays at 1.2.
    return std::min(1.2f, 0.01f * speed + 0.1f);
}

bool cVeloEffectBox::throwsDroplets(float speed, const _sVector3d& forward,
                                    const _sVector3d& displacement)
{
    const float d = displacement.length();
    // Both tests are negated so that NaN is refused too, and a car that has not moved never
    // reaches the division by d.
    if (!(speed > 30.0f) || !(d > 0.0f))
        return false;
    // For a unit forward vector, a cosine below 0.8 means the car moves more than about 37 degrees
    // off its axis. The absolute value makes reversing straight count like driving straight.
    return std::fabs(forward.dot(displacement * (1.0f / d))) < 0.8f;
}

_sMatrix34 cVeloEffectBox::splashMatrix(const _sMatrix34& body, const _sVector3d& wheelCentre)
{
    _sMatrix34 m = body;
    const _sVector3d up = particle_math::column(body, 1);
    // The drop follows the body's own up axis, so on a banked or tilted car the splash shifts
    // along the tilt and not straight down the world.
    m.setTranslation(wheelCentre - up * kSPLASH_DROP);
    return m;
}

void cVeloEffectBox::initialize(cActor* car, bool isWet, bool night)
{
    // Releases the effects of an earlier initialize, whose pointers would otherwise be overwritten
    // and leaked.
    destroy();
    actor = car;
    cCarModel* model = car != nullptr ? car->carModel : nullptr;

    cResourceList list;
    list.initialize();
    list.appendFile(kAURA_STEM, cResourceList::kTYPE_VELOTRA);
    list.appendFile(kTAIL_LAMP_LINE, cResourceList::kTYPE_SCENE_DATA_BASE);
    resources = new cResourceStorage;
    resources->initialize(&list);
    list.destroy();
    // The aura and the line textures below are fetched from this storage, so it has to be loaded
    // first.
    resources->load(true);

    aura = new cRawVeloEffect();
    aura->initialize(resources->getVlkDataInst(kAURA_STEM), 0, 1.0f);
    aura->active = 0;
    aura->visible = 0;
    auraEnabled = false;

    if (_sSerial::_sSceneDatabase* lines = resources->getSceneDatabase(kTAIL_LAMP_LINE))
        for (int32_t t = 0; t < lines->getTextureNumber(); ++t)
            if (lines->getTexture(t) != nullptr)
                cRenderer::cacheTexture(lines->getTexture(t));

    const unsigned long mufflers = model != nullptr ? model->getMufflerLocatorNumber() : 0;
    for (unsigned long i = 0; i < mufflers; ++i) {
        auto* flame = new cVeloAfterFire();
        flame->initialize();
        flame->lifeTime = -1.0f;
        flame->autoRelease = 1;
        // Must follow flame->initialize, which resets the local matrix to unit. A null locator
        // leaves the flame at the muffler object's origin.
        if (const cCarModelParts* locator = model->getMufflerLocator(i))
            flame->setLocalMatrix(locator->localMatrix);
        // The flame stays hidden until update sees one of the flame flags and calls emit.
        flame->active = 0;
        flame->visible = 0;
        afterFires.push_back(flame);
    }

    for (uint32_t w = 0; w < kWHEELS; ++w) {
        drivePerf[w] = new cVeloDriveperf();
        drivePerf[w]->initialize(car, long(w));
    }

    wet = isWet;
    // Only one of the two sets is created; update and draw test wet and the pointers before using
    // either.
    if (wet) {
        splash = new cVeloSplashLarge();
        splash->initialize(kWHEELS);
    } else {
        for (cTireMarkManager*& ring : tireMarkRings) {
            ring = new cTireMarkManager();
            ring->initialize();
        }
    }

    // By day glareSprites stays null, which makes draw return right after the tire marks.
    if (!night)
        return;
    glareEnabled = true;
    glareScene = cFileUtil::createSceneDatabaseFromFile(kGLARE_SCENE);
    _sSerial::_sTexture* texture =
        glareScene != nullptr && glareScene->getTextureNumber() > 0 ? glareScene->getTexture(0)
                                                                    : nullptr;
    if (texture != nullptr)
        cRenderer::cacheTexture(texture);
    const uint32_t lamps = model != nullptr ? uint32_t(model->glareMatrices.size()) : 0;
    if (lamps == 0)
        return;
    glareSprites = new cLightGlareSprite();
    glareSprites->initialize(texture, lamps);
    for (uint32_t i = 0; i < lamps; ++i) {
        cLightGlareSprite::sSprite& sprite = glareSprites->getSprite(i);
        // A lamp without an entry in the shorter type list takes kind 0 instead of reading past
        // its end.
        const int32_t kind = i < model->glareColorTypes.size() ? model->glareColorTypes[i] : 0;
        sprite.colour = glareColour(kind);
        sprite.halfSize = kGLARE_SIZE;
        sprite.uMin = 0.0f;
        sprite.vMin = 0.0f;
        sprite.uMax = 1.0f;
        sprite.vMax = 1.0f;
    }
}

void cVeloEffectBox::setTireSpeed(long wheel, float speed)
{
    // A wheel out of range, or a call before initialize, is ignored.
    if (wheel >= 0 && wheel < long(kWHEELS) && drivePerf[wheel] != nullptr)
        drivePerf[wheel]->setTireSpeed(speed);
}

void cVeloEffectBox::setDensity(long wheel, SMOKE_MODE mode, float value)
{
    if (wheel >= 0 && wheel < long(kWHEELS) && drivePerf[wheel] != nullptr)
        drivePerf[wheel]->setDensity(mode, value);
}

void cVeloEffectBox::updateAura()
{
    if (aura == nullptr)
        return;
    if (!auraEnabled) {
        aura->active = 0;
        aura->visible = 0;
        return;
    }
    aura->active = 1;
    aura->visible = 1;
    if (actor != nullptr) {
        _sMatrix34 m = actor->carState.bodyMatrix;
        // Scales only the 3x3 part, so the aura grows around the body's position instead of moving
        // away from it.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                m.m[r][c] *= auraSizeFactor;
        aura->setMatrix(m);
    }
    _vlkMomBase* emitter = aura->getMomOfKind(kAURA_EMITTER, _vlmCustomParticle::GetId());
    VlkDataInst* inst = aura->getDataInst();
    if (emitter == nullptr || inst == nullptr)
        return;
    // The colours are written into the layout's data on each update while the aura is on, so
    // changes to auraColourA and auraColourB show without a restart. All keys receive the same
    // range.
    const VlmList keys = VlmList::at(emitter->param(), kWORD_COLOUR_KEYS);
    const float lo[3] = {auraColourA.x, auraColourA.y, auraColourA.z};
    const float hi[3] = {auraColourB.x, auraColourB.y, auraColourB.z};
    for (uint32_t i = 0; i < keys.count(); ++i) {
        // The key's words in the loaded layout's own memory: five head words, then the red,
        // green and blue pairs.
        uint32_t* key = inst->NativeRecord<uint32_t>(keys.itemRef(i).offset(), kCOLOUR_KEY_WORDS);
        if (key == nullptr)
            continue;
        // Channel c takes words 5 + 2c and 6 + 2c: red 5 and 6, green 7 and 8, blue 9 and 10.
        // memcpy stores the float bits in the integer words unchanged.
        for (int c = 0; c < 3; ++c) {
            std::memcpy(&key[5 + 2 * c], &lo[c], sizeof(float));
            std::memcpy(&key[6 + 2 * c], &hi[c], sizeof(float));
        }
    }
}

void cVeloEffectBox::updateSplash(const cCarState& s)
{
    // The matrices are kept current even for a hidden car, so emission resumes at the right wheels
    // when it is shown again.
    for (uint32_t w = 0; w < kWHEELS; ++w)
        splash->setWorldMatrix(w, splashMatrix(s.bodyMatrix, s.tireMatrix[w].getTranslation()));
    if (actor->modelHidden != 0) {
        splash->setEnableEmitColumn(false);
        splash->setEnableEmitDroplet(false);
        return;
    }
    splash->setColumnScale(columnScale(s.speed));
    splash->setEnableEmitColumn(true);
    const cCarState* prev = actor->getHistory(0);
    // Without a history entry the displacement is zero, which throwsDroplets refuses, so no
    // droplets come from an unknown direction.
    const _sVector3d moved = prev != nullptr ? s.bodyMatrix.getTranslation()
                                                   - prev->bodyMatrix.getTranslation()
                                             : _sVector3d{0.0f, 0.0f, 0.0f};
    splash->setEnableEmitDroplet(
        throwsDroplets(s.speed, particle_math::column(s.bodyMatrix, 2), moved));
}

void cVeloEffectBox::update(float frameTime)
{
    // Runs ahead of the actor test, so the aura's switch and colours take effect even without a
    // car; only its matrix needs one.
    updateAura();
    for (cVeloDriveperf* d : drivePerf)
        if (d != nullptr)
            d->update(frameTime, isPlayerCar);
    if (actor == nullptr)
        return;
    const cCarState& s = actor->carState;
    if (wet && splash != nullptr)
        updateSplash(s);
    if (actor->modelHidden == 0
        && (s.flags & (cCarState::kFLAG_AFTERFIRE | cCarState::kFLAG_MISFIRE_FLAME)) != 0)
        for (cVeloAfterFire* flame : afterFires)
            flame->emit();
    const cCarModel* model = actor->carModel;
    // Comes after emit, whose restart keeps the muffler matrix; the flame combines both matrices
    // later in its onUpdate.
    if (model != nullptr && model->getMufflerObject() != nullptr)
        for (cVeloAfterFire* flame : afterFires)
            flame->setMufflerMatrix(*model->getMufflerObject()->getWorldMatrixPtr());
}

// Computes position, size and opacity of the lamp sprites for the camera of one scene manager.
// Returns false with the sprites cleared when there is nothing to show, so the caller draws only
// on true.
bool cVeloEffectBox::updateHeadLightGlare(cLightGlareSprite* sprites, float scale,
                                          uint32_t sceneManager)
{
    const _sSceneManager* manager = _sSceneManager::get(sceneManager);
    const _sCamera* camera = manager != nullptr ? manager->getAttachedCamera() : nullptr;
    const cCarModel* model = actor != nullptr ? actor->carModel : nullptr;
    if (sprites == nullptr)
        return false;
    if (camera == nullptr || model == nullptr) {
        sprites->clear();
        return false;
    }
    _sViewport viewport;
    // manager cannot be null here, because a null manager also gives a null camera and has already
    // returned.
    manager->getViewport(&viewport);
    const float H = float(viewport.height);
    const float k = std::tan(0.5f * camera->fFovY);
    const _sVector3d view = particle_math::viewDirection(*camera);
    const _sMatrix34& world = model->carMatrix;
    const _sVector3d forward = particle_math::column(world, 2);
    const _sVector3d eye = camera->vEye;
    // Pixels per world unit at the car's depth: with height 720, k 0.5 and depth 10 it is 72. A
    // car behind the camera gives a negative value, which the test on s below rejects.
    const float s = H / (2.0f * k * view.dot(world.getTranslation() - eye));
    // Fades the glare out close to the camera: up to 200 pixels per unit nothing is taken off, at
    // 225 half of the full alpha is.
    const float base = std::max(0.0f, (s - 200.0f) / 50.0f);
    const float a = cLightGlareSprite::getAlpha(forward, view) - base;
    const uint32_t alpha = particle_math::truncU32(255.0f * a);
    if (!(a > 0.0f) || alpha == 0 || !(s > 1.0f)) {
        sprites->clear();
        return false;
    }
    for (uint32_t i = 0; i < sprites->getMaxSpriteNumber(); ++i) {
        cLightGlareSprite::sSprite& sprite = sprites->getSprite(i);
        // The sprite count was fixed in initialize; if the model now has fewer lamps, the surplus
        // sprites are switched off instead of reading past the list.
        if (i >= model->glareMatrices.size()) {
            sprite.enabled = false;
            continue;
        }
        sprite.enabled = true;
        _sVector3d p = world.transformPoint(model->glareMatrices[i].getTranslation());
        // Depth is held at 1 or more, so a lamp beside or behind the camera cannot give a zero or
        // negative size.
        const float d = std::max(1.0f, view.dot(p - eye));
        const _sVector3d toEye = eye - p;
        // Moves the sprite 0.4 units toward the eye, in front of the lamp. The length test avoids
        // normalizing a zero vector when both coincide.
        if (toEye.lengthSquared() > 0.0f)
            p += toEye.normalized() * 0.4f;
        sprite.position = p;
        // At the car's own depth the first term cancels to 0.625 world units. The second caps the
        // size relative to the view height: with k 0.5 and scale 1, depth 10 allows 1.04 and keeps
        // 0.625, while depth 4 cuts it to about 0.42.
        sprite.halfSize = std::min(2.0f * k * d * s / H * 0.5f * 1.25f, k * d / 4.8f * scale);
        sprite.colour = (sprite.colour & 0x00FFFFFFu) | (std::min(alpha, 255u) << 24);
    }
    return true;
}

void cVeloEffectBox::draw()
{
    if (!wet)
        for (cTireMarkManager* ring : tireMarkRings)
            if (ring != nullptr)
                ring->draw();
    if (glareSprites == nullptr)
        return;
    const bool lit = actor != nullptr && (actor->carState.flags & cCarState::kFLAG_HEADLAMP) != 0;
    if (!glareEnabled || !lit) {
        glareSprites->clear();
        return;
    }
    const cCarModel* model = actor->carModel;
    // Scene manager 5 is tried first, with a size cap three times as large. The same sprites serve
    // both views, so a successful draw returns here; otherwise they are recomputed for manager 12.
    if (model != nullptr && model->isEnableDrawBackMirrorModel()
        && updateHeadLightGlare(glareSprites, 3.0f, 5)) {
        glareSprites->draw(5);
        return;
    }
    if (updateHeadLightGlare(glareSprites, 1.0f, 12))
        glareSprites->draw(12);
}

// Each pointer is nulled and the flame list emptied, so a second call finds nothing left to
// release.
void cVeloEffectBox::destroy()
{
    for (cVeloDriveperf*& d : drivePerf) {
        if (d != nullptr)
            d->destroy();
        delete d;
        d = nullptr;
    }
    for (cTireMarkManager*& ring : tireMarkRings) {
        if (ring != nullptr)
            ring->destroy();
        delete ring;
        ring = nullptr;
    }
    if (splash != nullptr)
        splash->destroy();
    delete splash;
    splash = nullptr;
    for (cVeloAfterFire* flame : afterFires) {
        flame->destroy();
        delete flame;
    }
    afterFires.clear();
    // The aura was built on a data instance from resources, so it has to go before them.
    if (aura != nullptr)
        aura->destroy();
    delete aura;
    aura = nullptr;
    if (resources != nullptr)
        resources->destroy();
    delete resources;
    resources = nullptr;
    // The sprites were given a texture of glareScene and are therefore released ahead of it.
    if (glareSprites != nullptr)
        glareSprites->destroy();
    delete glareSprites;
    glareSprites = nullptr;
    if (glareScene != nullptr)
        glareScene->destroy();
    glareScene = nullptr;
}
