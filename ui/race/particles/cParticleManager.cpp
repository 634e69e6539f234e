/*
 * Turns the state of the cars in a race into sparks, smoke, thrown leaves, rain, lamp shafts and
 * tyre marks. Either initialize() loads what is needed and creates an executor, or attach()
 * borrows one. update() takes an sCar snapshot per actor, rebuilds the collision planes around it,
 * emits, and records tyre marks; draw() adds rain and lamp shafts, which depend on the camera,
 * before drawing. Smoke must precede tyre marks within update(), because emitCarSmoke() advances
 * the smoothed slip that getTyreMark() reads. Digits packed in courseCode choose between dry and
 * wet, day and night effects.
 */
#include "ui/race/particles/cParticleManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/base/cFileUtil.h"
#include "app/cPathUtil.h"
#include "cabinet/sInterface.h"
#include "car/cActor.h"
#include "car/cCarProgram.h"
#include "carmodel/model/cCarModel.h"
#include "carmodel/spec/cCarSpec.h"
#include "carmodel/state/cCarState.h"
#include "course/cCourse.h"
#include "engine/database/common/sSceneDatabase.h"
#include "engine/render/gl/sViewport.h"
#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sSceneManager.h"
#include "engine/system/sSystem.h"
#include "player/cCharacter.h"
#include "player/database/cCarDB.h"
#include "player/database/cCourseDB.h"
#include "race/base/cRace.h"
#include "render/cRenderer.h"
#include "ui/race/particles/ParticleMath.h"
#include "ui/race/particles/cBlackMark.h"
#include "ui/race/particles/cLightGlareSprite.h"
#include "ui/race/particles/cParticleConfig.h"
#include "ui/race/particles/cParticleExecutor.h"

using _sSerial::_sMatrix34;
using _sSerial::_sVector3d;
using particle_math::column;

// Listed in the order setGroundCorners() reads. These values place corner 0 at (-0.75, -0.3, 1.3)
// and corner 2 at (0.75, -0.3, -1.3) in body space.
const float cParticleManager::s_afDefaultCorners[6] = {0.75f, 0.75f, 1.3f, 1.3f, 0.6f, 0.6f};

namespace {

constexpr uint32_t kMANAGER_FRAME = 12;
// Takes the place of kMANAGER_FRAME as the transparent manager in draw() when the digit in bits 24
// to 27 of courseCode is not zero.
constexpr uint32_t kMANAGER_WET_TRANSPARENT = 6;
constexpr uint32_t kMANAGER_SMOKE = 7;
const _sVector3d kGRAVITY{0.0f, -0.026f, 0.0f};

// Builds a rotation about one coordinate axis, angle in radians. The two other axes follow
// cyclically, so axis 2 fills rows and columns 0 and 1, while the unit matrix supplies the rest
// and a zero translation.
_sMatrix34 rotation(int axis, float angle)
{
    _sMatrix34 m = _sMatrix34::unit;
    const float c = std::cos(angle), s = std::sin(angle);
    const int a = (axis + 1) % 3, b = (axis + 2) % 3;
    m.m[a][a] = c;
    m.m[a][b] = -s;
    m.m[b][a] = s;
    m.m[b][b] = c;
    return m;
}

uint32_t surfaceKind(uint32_t attribute)
{
    // The surface kind is the low four bits, so attributes that differ higher up share a kind: 27
    // (0x1B) gives 11 and 0x800E gives 14.
    return attribute & 0xF;
}

} // namespace

cParticleManager::~cParticleManager()
{
    // release() nulls what it frees, so destruction after an explicit terminate() finds nothing
    // left to free.
    terminate();
}

// Returns red, green and blue with the top byte clear, because emitLightShafts() ORs its own alpha
// into that byte. Kind 0, used there when a model has too few colour entries, falls to white.
uint32_t cParticleManager::lampColour(int32_t kind)
{
    switch (kind) {
    case 1:
        return 0xFFF2CC;
    case 2:
        return 0xCCF2FF;
    case 3:
        return 0xFFE54C;
    default:
        return 0xFFFFFF;
    }
}

// Derives the name of the particle side path from the course's own side path: "abc.pa4" becomes
// "abc_ptcl.pa4", and a name without a dot is copied as it is. Index 0 is the left side and 1 the
// right; a larger index fails.
bool cParticleManager::getSidePathFileName(const cCourseData* data, unsigned long index, char* out,
                                           size_t outSize)
{
    // Cleared before the checks, so a failed call leaves an empty string rather than old contents.
    if (out != nullptr && outSize != 0)
        out[0] = '\0';
    if (data == nullptr || index > 1 || out == nullptr || outSize == 0)
        return false;
    const char* path = index == 0 ? data->sidePathL : data->sidePathR;
    // The scan is bounded by the array size, so strrchr() below runs only once a terminator is
    // known to exist.
    const size_t n = strnlen(path, sizeof data->sidePathL);
    if (n == sizeof data->sidePathL)
        return false; // not terminated
    const char* dot = std::strrchr(path, '.');
    const size_t stem = dot != nullptr ? size_t(dot - path) : n;
    static const char kSUFFIX[] = "_ptcl.pa4";
    // sizeof kSUFFIX counts the terminator, hence the -1. A stem of 7 characters gives 7 + 10 - 1
    // = 16, so the buffer needs at least 17 bytes.
    const size_t total = dot != nullptr ? stem + sizeof kSUFFIX - 1 : n;
    if (total + 1 > outSize)
        return false;
    std::memcpy(out, path, stem);
    // The suffix copy brings its own terminator along; the plain copy has to add one.
    if (dot != nullptr)
        std::memcpy(out + stem, kSUFFIX, sizeof kSUFFIX);
    else
        out[stem] = '\0';
    return true;
}

// Runs the emitters on an executor and a configuration that the caller keeps owning. race stays
// null after terminate(), so update() and draw() return at once and work comes through the
// overloads that take an sCar.
void cParticleManager::attach(cParticleExecutor* e, const cParticleConfig* c, uint32_t code,
                              uint32_t carCount)
{
    terminate();
    executor = e;
    // Keeps release() from disposing of the borrowed executor. The configuration needs no such
    // flag, since release() deletes ownConfig and merely forgets config.
    ownsExecutor = false;
    config = c;
    courseCode = code;
    planeSetCount = std::min(carCount, kMAX_CARS);
    if (planeSetCount != 0) {
        planeSets = new cPlanes[planeSetCount];
        for (uint32_t i = 0; i < planeSetCount; ++i) {
            // Six is the number of slots buildPlanes() fills, 0 to 5.
            planeSets[i].initialize(6);
            setGroundCorners(i, s_afDefaultCorners);
        }
    }
    // Slip is smoothed from frame to frame, so values from an earlier run would otherwise show up
    // as smoke and tyre marks in the new one.
    std::memset(smoothedSlip, 0, sizeof smoothedSlip);
    carsTouchedLastFrame = false;
    resetCounter = 0;
}

// Stores four body-space points in a ring: front at -x, front at +x, rear at +x, rear at -x, with
// +z forward. emitCarsTouching() relies on this order when it pairs corner 0 with 3 and 1 with 2
// to form a flank. The height is half the tyre value below the body origin.
void cParticleManager::setGroundCorners(uint32_t car, const float c[6])
{
    if (car >= kMAX_CARS)
        return;
    // front half track, rear half track, front axle, rear axle, front tyre, rear tyre
    wheelGroundPoints[car][0] = {-c[0], -c[4] * 0.5f, c[2]};
    wheelGroundPoints[car][1] = {c[0], -c[4] * 0.5f, c[2]};
    wheelGroundPoints[car][2] = {c[1], -c[5] * 0.5f, -c[3]};
    wheelGroundPoints[car][3] = {-c[1], -c[5] * 0.5f, -c[3]};
}

// Sets up everything for one race. Whatever was there is torn down first, so a null race leaves
// the manager empty, and update() and draw() then do nothing.
void cParticleManager::initialize(cRace* r)
{
    terminate();
    if (r == nullptr)
        return;
    cParticleExecutor::collectRetired();
    race = r;
    const cCourse* course = race->getCourse();
    courseCode = course != nullptr ? uint32_t(course->getCourseCode()) : 0;
    // The per-car arrays hold kMAX_CARS entries, so further actors get no effects and a negative
    // count becomes zero.
    const uint32_t cars = uint32_t(std::clamp(race->getActorCount(), 0, int32_t(kMAX_CARS)));

    // Counts one shaft slot per head or tail lamp. emitLightShafts() hands out indices in the same
    // car order with the same counts: two cars with 2 head and 2 tail lamps need 8 slots, and the
    // second car starts at 4. By day the count stays 0, as draw() emits shafts at night only.
    uint32_t lamps = 0;
    if (isNight())
        for (uint32_t i = 0; i < cars; ++i) {
            const cActor* a = race->getActor(long(i));
            if (a != nullptr && a->carModel != nullptr)
                lamps += uint32_t(a->carModel->glareMatrices.size()
                                  + a->carModel->tailLampEffectMatrices.size());
        }

    // The three databases stay loaded as long as the executor and tyre marks that were given their
    // textures. If a database is null, its textures are passed on as null.
    particleScene = cFileUtil::createSceneDatabaseFromFile("./data/EFFECT/Particle.efo");
    carParticleScene = cFileUtil::createSceneDatabaseFromFile("./data/CAR/Particle.efo");
    rainScene = cFileUtil::createSceneDatabaseFromFile("./data/DEMO/char_rain_drop_m.efo");
    for (_sSerial::_sSceneDatabase* db : {particleScene, carParticleScene, rainScene})
        if (db != nullptr)
            for (int32_t t = 0; t < db->getTextureNumber(); ++t)
                if (db->getTexture(t) != nullptr)
                    cRenderer::cacheTexture(db->getTexture(t));
    _sSerial::_sTexture* particle =
        particleScene != nullptr ? particleScene->getTextureByName("Particle") : nullptr;
    _sSerial::_sTexture* leaf =
        carParticleScene != nullptr && carParticleScene->getTextureNumber() > 0
            ? carParticleScene->getTexture(0)
            : nullptr;
    _sSerial::_sTexture* drop =
        rainScene != nullptr && rainScene->getTextureNumber() > 0 ? rainScene->getTexture(0) : nullptr;

    executor = new cParticleExecutor();
    ownsExecutor = true;
    // Sparks, smoke and lamp shafts share the "Particle" texture, while leaves and rain have their
    // own. The car count passed is at least 1, even for a race without actors.
    executor->initialize(kSPARKS, particle, kSMOKE, particle, kWAYSIDE, leaf, kRAIN, drop, lamps,
                         particle, std::max(cars, 1u));
    executor->start();

    planeSetCount = cars;
    if (cars != 0) {
        planeSets = new cPlanes[cars];
        for (uint32_t i = 0; i < cars; ++i)
            planeSets[i].initialize(6);
    }
    std::memset(smoothedSlip, 0, sizeof smoothedSlip);

    // config is the pointer the emitters read, whoever owns it; ownConfig records that release()
    // has to delete this one.
    ownConfig = new cParticleConfig();
    ownConfig->initialize();
    ownConfig->deserialize("./data/EFFECT/ParticleConfig.dat");
    config = ownConfig;

    const cCourseData* data = course != nullptr ? course->getCourseData() : nullptr;
    for (unsigned long i = 0; i < 2; ++i) {
        // Created even when no file name can be derived, because update() builds planes only if
        // both pointers are set. buildPlanes() itself turns down a path without points.
        sidePaths[i] = new cPathUtil();
        char name[256];
        if (getSidePathFileName(data, i, name, sizeof name))
            sidePaths[i]->load(name);
    }

    tyreMarks = new cBlackMark();
    tyreMarks->initialize(particleScene != nullptr ? particleScene->getTextureByName("TireMark")
                                                   : nullptr);

    for (uint32_t i = 0; i < cars; ++i) {
        const cActor* a = race->getActor(long(i));
        cCharacter* driver = a != nullptr ? a->character : nullptr;
        cCarSpec* spec = driver != nullptr ? driver->getCurrentCar() : nullptr;
        // Any missing link between actor and database record (driver, car, database, entry) ends
        // in a null record, and the car falls back to the default corners with a warning.
        const cCarData* record = spec != nullptr && cCarDB::_pInstance != nullptr
                                     ? cCarDB::_pInstance->getCar(spec->carId)
                                     : nullptr;
        if (record != nullptr) {
            // Reads six consecutive values, parameters[4] to parameters[9], in the order
            // setGroundCorners() expects.
            setGroundCorners(i, &record->parameters[4]);
        } else {
            nuvo::Platform::diagnosis(
                nuvo::LEVEL_WARNING,
                "cParticleManager: car %u is not in the car database; default corners\n",
                unsigned(i));
            setGroundCorners(i, s_afDefaultCorners);
        }
    }
    carsTouchedLastFrame = false;
    resetCounter = 0;
}

// Frees in dependency order: the tyre marks and the executor were given textures from the scene
// databases, so those go last. Pointers are nulled on the way, which lets attach() and
// initialize() start from here whatever the earlier state.
void cParticleManager::release()
{
    if (tyreMarks != nullptr) {
        tyreMarks->destroy();
        delete tyreMarks;
        tyreMarks = nullptr;
    }
    for (cPathUtil*& p : sidePaths) {
        delete p;
        p = nullptr;
    }
    if (ownConfig != nullptr) {
        ownConfig->destroy();
        delete ownConfig;
        ownConfig = nullptr;
    }
    // Cleared in both cases: an owned configuration has just been deleted, and a borrowed one is
    // no longer ours to read.
    config = nullptr;
    if (planeSets != nullptr) {
        // planeSetCount must still hold the allocated size here, so it is zeroed only after this
        // loop.
        for (uint32_t i = 0; i < planeSetCount; ++i)
            planeSets[i].destroy();
        delete[] planeSets;
        planeSets = nullptr;
    }
    planeSetCount = 0;
    // A borrowed executor is only forgotten, not disposed of.
    if (executor != nullptr && ownsExecutor)
        cParticleExecutor::dispose(executor);
    executor = nullptr;
    ownsExecutor = false;
    for (_sSerial::_sSceneDatabase** db : {&rainScene, &carParticleScene, &particleScene}) {
        if (*db != nullptr)
            (*db)->destroy();
        *db = nullptr;
    }
}

void cParticleManager::terminate()
{
    release();
    // The race is borrowed, so it is dropped without being deleted.
    race = nullptr;
}

void cParticleManager::resetLocus()
{
    if (executor != nullptr)
        executor->resetLocus();
}

// Gathers borrowed pointers into an actor's state, history and model. They hold only while those
// objects stay put, so update() and draw() make fresh snapshots instead of keeping them. For a
// missing actor the sCar keeps its default values, and the emitters test now before using it.
cParticleManager::sCar cParticleManager::carOf(uint32_t slot) const
{
    sCar car;
    const cActor* a = race != nullptr ? race->getActor(long(slot)) : nullptr;
    if (a == nullptr)
        return car;
    car.id = slot;
    car.controllerKind = a->carProgram != nullptr ? a->carProgram->kind : 0;
    car.hidden = a->modelHidden != 0;
    car.now = &a->carState;
    const cCarState* prev = a->getHistory(0);
    // Without history the current state stands in for the previous one. Displacements then come
    // out as zero, and a wall contact counts as one that goes on rather than a new one.
    car.prev = prev != nullptr ? prev : &a->carState;
    if (const cCarModel* m = a->carModel) {
        car.headLamps = m->glareMatrices.data();
        car.headLampColours = m->glareColorTypes.data();
        car.headLampCount = uint32_t(m->glareMatrices.size());
        // A colour list shorter than the lamp list is dropped whole, since emitLightShafts()
        // indexes both with the same counter and would read past its end.
        if (m->glareColorTypes.size() < m->glareMatrices.size())
            car.headLampColours = nullptr;
        car.tailLamps = m->tailLampEffectMatrices.data();
        car.tailLampCount = uint32_t(m->tailLampEffectMatrices.size());
    }
    return car;
}

// ---- Sparks ----

bool cParticleManager::emitSpark(cActor* actor)
{
    // Looks the actor up by pointer, because the emitters need its slot number to index the
    // per-car arrays. An actor outside the first kMAX_CARS slots emits nothing and gives false.
    if (actor == nullptr || race == nullptr)
        return false;
    for (int32_t i = 0; i < race->getActorCount() && i < int32_t(kMAX_CARS); ++i)
        if (race->getActor(i) == actor)
            return emitSpark(carOf(uint32_t(i)));
    return false;
}

// Emits sparks from at most one wall corner, then possibly from the underside. The result is true
// for an accepted wall contact even on a frame where its spark count is zero.
bool cParticleManager::emitSpark(const sCar& car)
{
    if (executor == nullptr || config == nullptr || car.now == nullptr || car.prev == nullptr)
        return false;
    const cCarState& s = *car.now;
    const cCarState& p = *car.prev;
    const _sMatrix34& B = s.bodyMatrix;
    const _sVector3d side = column(B, 0), up = column(B, 1), fwd = column(B, 2);
    // The negated comparisons also turn away NaN. up.y must be positive because the ground height
    // below is found by dividing by it, so a car on its side or roof makes no sparks.
    if (car.controllerKind == cCarProgram::KIND_OTHER || car.hidden || !(s.speed > 0.0f)
        || !(up.y > 0.0f))
        return false;
    // Movement since the previous state; the sparks inherit part of it, so they travel along with
    // the car.
    const _sVector3d disp = B.getTranslation() - p.bodyMatrix.getTranslation();

    bool emitted = false;
    const cParticleConfig::sSparkConfig& wall = config->getSparkConfig(cParticleConfig::SPARK_WALL);
    // Goes through the corner probes until one is accepted; the break at the end limits a frame to
    // one wall burst, however many corners touch.
    for (int k = 0; k < 4; ++k) {
        const cCrsColliResult& r = s.colliResult[cCarState::kCOLLI_CORNER + k];
        if (!r.bHit || !(r.ulAttribute & 0x8000)
            || !(r.bMarkedWall || surfaceKind(r.ulAttribute) == 14))
            continue;
        const _sVector3d O = B.getTranslation();
        // Treats the road as the plane through the point s_fCarCenterToGround below the body
        // origin, with the car's up as normal. The next lines solve that plane for the height at
        // the contact's x and z. For a level car this is simply the origin height minus
        // s_fCarCenterToGround.
        const float d = -up.dot(O - up * s_fCarCenterToGround);
        _sVector3d base{r.vContact.x, 0.0f, r.vContact.z};
        base.y = (-up.x * base.x - up.z * base.z - d) / up.y;
        // Lifts the source off the road along the car's up: 0.6 for a marked wall, 0.2 for surface
        // kind 14 alone.
        base += up * (r.bHit && r.bMarkedWall ? 0.6f : 0.2f);
        const float f = std::min(1.0f, s.speed / 120.0f);
        const cCrsColliResult& q = p.colliResult[cCarState::kCOLLI_CORNER + k];
        uint32_t count = 0;
        float spread = 0.0f;
        // The same corner in the previous state tells a continuing scrape from a first strike.
        if (q.bHit && (q.ulAttribute & 0x8000)) {
            // A scrape that goes on: every other frame, fewer.
            count = (_sSystem::ulCount & 1) ? particle_math::truncU32(float(R(64) + 1) * f) : 0;
            spread = f * wall.spread;
        } else {
            // A first strike at speed 60 gives 32 sparks, and from 120 upwards the full 64, thrown
            // 2.5 times as wide as in a continuing scrape.
            count = particle_math::truncU32(64.0f * f);
            spread = 2.5f * f * wall.spread;
        }
        for (uint32_t n = 0; n < count; ++n) {
            // Scatters the start by up to 0.0625 in each direction, so the burst does not leave
            // from a single point.
            const float px = float(int32_t(R(1000)) - 500) / 8000.0f;
            const float py = float(int32_t(R(1000)) - 500) / 8000.0f;
            const float pz = float(int32_t(R(1000)) - 500) / 8000.0f;
            const float vx = float(int32_t(R(150)) - 75) * spread;
            const float vy = float(int32_t(R(150)) - 75) * spread;
            const float vz = float(int32_t(R(150)) - 75) * spread;
            // Random spread with a small upward bias, plus a share of the car's movement, minus a
            // constant push that makes sparks trail behind.
            const _sVector3d v =
                _sVector3d{vx, vy + 0.1f, vz} + disp * wall.inheritance - fwd * 0.07f;
            const float size = (0.6f + float(R(400)) / 1000.0f) * wall.size;
            const float decay = (0.6f + float(R(400)) / 1000.0f) * wall.sizeDecay;
            executor->emitSpark(car.id, base + _sVector3d{px, py, pz}, v, kGRAVITY, size,
                                wall.restitution, wall.bounceSizeFactor, wall.bounceAlphaFactor,
                                decay, wall.alphaDecay, wall.headColour, wall.tailColour);
        }
        emitted = true;
        break;
    }

    // The underside striking the road after a jump, or the developer's burst key.
    const cCrsColliResult& body = s.colliResult[cCarState::kCOLLI_BODY];
    const cCrsColliResult& bodyPrev = p.colliResult[cCarState::kCOLLI_BODY];
    // A missing hit counts as distance 0. A miss now therefore counts as low, while a miss in the
    // previous state leaves no height to fall from.
    const float h = body.bHit ? body.fDistance : 0.0f;
    const bool low = !body.bHit || h < 0.5f;
    const float hPrev = bodyPrev.bHit ? bodyPrev.fDistance : 0.0f;
    // The body must have dropped by more than 0.3 and now be close to the road. Going from 0.9 to
    // 0.4 fires; 0.9 to 0.55 does not, because 0.55 is not below 0.5. The key skips this test but
    // not the checks at the top of the method.
    if (!((low && hPrev - h > 0.3f) || _sInterface::checkKeyboardTrg(kKEY_BURST)))
        return emitted;
    const cParticleConfig::sSparkConfig& under =
        config->getSparkConfig(cParticleConfig::SPARK_UNDERSIDE);
    // Spread starts at half and is full from speed 120; at 60 it is 0.75 of the configured value.
    const float a = std::min(1.0f, s.speed / 240.0f + 0.5f) * under.spread;
    for (int n = 0; n < 24; ++n) {
        const float f = float(int32_t(R(2400)) - 1200), g = float(int32_t(R(1200)) - 600);
        // Scatters the sources under the car, up to 1.2 along it and 0.6 across, and lowers them
        // by the measured distance to the road.
        const _sVector3d pos =
            s.position + _sVector3d{0.0f, 0.25f - h, 0.0f} + (fwd * f + side * g) * 0.001f;
        const float vx = float(int32_t(R(150)) - 75) * a;
        // Vertical speed is a quarter of the sideways range, so the sparks fan out flat.
        const float vy = 0.25f * float(int32_t(R(150)) - 75) * a;
        const float vz = float(int32_t(R(150)) - 75) * a;
        const _sVector3d v = _sVector3d{vx, vy, vz} + disp * under.inheritance - fwd * 0.07f;
        const float size = (0.6f + float(R(400)) / 1000.0f) * under.size;
        const float decay = (0.6f + float(R(400)) / 1000.0f) * under.sizeDecay;
        executor->emitSpark(car.id, pos, v, kGRAVITY, size, under.restitution,
                            under.bounceSizeFactor, under.bounceAlphaFactor, decay,
                            under.alphaDecay, under.headColour, under.tailColour);
    }
    return true;
}

// Moves the stored corners into world space, keeping their ring order. car.now must not be null.
void cParticleManager::cornersOf(const sCar& car, _sVector3d out[4]) const
{
    for (int i = 0; i < 4; ++i)
        out[i] = car.now->bodyMatrix.transformPoint(wheelGroundPoints[car.id % kMAX_CARS][i]);
}

// Tests whether the facing flanks of two cars cross when seen from above, and emits sparks at the
// crossing point. carsTouchedLastFrame separates the first contact, a wide burst, from the trickle
// that follows; each way of finding the cars apart clears it.
void cParticleManager::emitCarsTouching(const sCar& player, const sCar& other)
{
    if (executor == nullptr || config == nullptr || player.now == nullptr || other.now == nullptr
        || player.prev == nullptr || other.prev == nullptr)
        return;
    const cCarState& a = *player.now;
    const cCarState& b = *other.now;
    // Cars 1.2 or more apart in height, such as one passing above the other, do not count as
    // touching even if they overlap from above.
    if (!(std::fabs(a.position.y - b.position.y) < 1.2f)) {
        carsTouchedLastFrame = false;
        return;
    }
    _sVector3d ca[4], cb[4];
    cornersOf(player, ca);
    cornersOf(other, cb);
    // The flank of each car that faces the other.
    const auto flank = [](const _sVector3d c[4], const _sVector3d& toward, _sVector3d& p,
                          _sVector3d& q) {
        // Compares the two front corners only; the nearer one decides the side, and 3 - side is
        // the rear corner on that same side. Past the cap on the squared distance, side 0 is used.
        const float d0 = std::min((toward - c[0]).lengthSquared(), 100000.0f);
        const int side = (toward - c[1]).lengthSquared() < d0 ? 1 : 0;
        p = c[side];
        q = c[3 - side];
    };
    _sVector3d a0, a1, b0, b1;
    flank(ca, b.position, a0, a1);
    flank(cb, a.position, b0, b1);
    const auto cross2 = [](const _sVector3d& o, const _sVector3d& p, const _sVector3d& q) {
        return (p.x - o.x) * (q.z - o.z) - (p.z - o.z) * (q.x - o.x);
    };
    // cross2() gives the side of a line on which a point lies, by its sign. The flanks cross when
    // the ends of each lie on opposite sides of the other; an end exactly on the line gives zero
    // and counts as no contact.
    const bool crosses = cross2(a0, a1, b0) * cross2(a0, a1, b1) < 0.0f
                         && cross2(b0, b1, a0) * cross2(b0, b1, a1) < 0.0f;
    if (!crosses) {
        carsTouchedLastFrame = false;
        return;
    }
    // The crossing point of the two lines in the ground plane.
    _sVector3d X{0.0f, a.position.y + 0.2f, 0.0f};
    const float dax = a1.x - a0.x, daz = a1.z - a0.z, dbx = b1.x - b0.x, dbz = b1.z - b0.z;
    constexpr float eps = particle_math::kEPSILON;
    // A flank with constant x has no slope dz/dx, so these cases take x straight from that flank
    // and z from the other line.
    if (std::fabs(dax) <= eps) {
        X.x = a0.x;
        X.z = std::fabs(dbx) <= eps ? a0.z : b0.z + (X.x - b0.x) * dbz / dbx;
    } else if (std::fabs(dbx) <= eps) {
        X.x = b0.x;
        X.z = a0.z + (X.x - a0.x) * daz / dax;
    } else {
        // Example with a from (0, 0) to (2, 2) and b from (0, 2) to (2, 0): ma = 1, mb = -1, x =
        // (2 - 0 + 0 - 0) / 2 = 1, z = 0 + 1 * 1 = 1.
        const float ma = daz / dax, mb = dbz / dbx;
        // Nearly equal slopes would divide by almost zero, so the front corner of the first car is
        // used instead.
        X.x = std::fabs(ma - mb) > eps ? (b0.z - a0.z + ma * a0.x - mb * b0.x) / (ma - mb) : a0.x;
        X.z = a0.z + (X.x - a0.x) * ma;
    }
    const cParticleConfig::sSparkConfig& k = config->getSparkConfig(cParticleConfig::SPARK_CARS);
    // Strength follows the difference in speed and is full from 20. A difference of 10 gives 10
    // sparks on first contact, then 0 to 9 on odd frames; cars at equal speed make none.
    const float o = std::min(1.0f, std::fabs(a.speed - b.speed) / 20.0f);
    uint32_t count = 0;
    float spread = 0.0f;
    if (carsTouchedLastFrame) {
        count = (_sSystem::ulCount & 1) ? R(particle_math::truncU32(18.0f * o) + 1) : 0;
        spread = o * k.spread;
    } else {
        count = particle_math::truncU32(20.0f * o);
        spread = 2.5f * o * k.spread;
    }
    const _sVector3d disp =
        a.bodyMatrix.getTranslation() - player.prev->bodyMatrix.getTranslation();
    // The movement of both cars together; a small part of it is subtracted from the spark
    // velocity, so sparks fall behind the pair.
    const _sVector3d both =
        (a.position - player.prev->position) + (b.position - other.prev->position);
    for (uint32_t n = 0; n < count; ++n) {
        const float px = float(int32_t(R(1000)) - 500) / 8000.0f;
        const float py = float(int32_t(R(1000)) - 500) / 4000.0f;
        const float pz = float(int32_t(R(1000)) - 500) / 8000.0f;
        const float vx = float(int32_t(R(150)) - 75) * spread;
        const float vy = float(int32_t(R(150)) - 75) * spread;
        const float vz = float(int32_t(R(150)) - 75) * spread;
        const _sVector3d v = _sVector3d{vx, vy + 0.06f, vz} + disp * k.inheritance - both * 0.035f;
        const float decay = (0.8f + float(R(200)) / 1000.0f) * k.sizeDecay;
        executor->emitSpark(player.id, X + _sVector3d{px, py, pz}, v, kGRAVITY, k.size,
                            k.restitution, k.bounceSizeFactor, k.bounceAlphaFactor, decay,
                            k.alphaDecay, k.headColour, k.tailColour);
    }
    // Set even if no spark was emitted, so a contact at equal speed still counts as begun and does
    // not burst later when the speeds part.
    carsTouchedLastFrame = true;
}

// ---- Smoke, dust, spray and leaves ----

void cParticleManager::emitCarSmoke(const sCar& car)
{
    // Makes one puff per wheel, one cloud behind the car and, at speed, leaves from the wheels.
    // Meant to run once per car and frame, since a second call would advance the slip smoothing
    // again.
    if (executor == nullptr || config == nullptr || car.now == nullptr || car.prev == nullptr)
        return;
    const cCarState& s = *car.now;
    const cCarState& p = *car.prev;
    const _sMatrix34& B = s.bodyMatrix;
    const _sVector3d side = column(B, 0), up = column(B, 1), fwd = column(B, 2);
    const uint32_t c = car.id % kMAX_CARS;
    float mean = 0.0f;
    for (int w = 0; w < 4; ++w) {
        // Follows a rise quickly and lets a skid fade over a few frames: a wheel going from 0 to
        // full slip reads 0.75, then 0.9375, and after it grips again drops to a quarter per
        // frame. The input is capped at 1, which keeps the smoothed value from exceeding 1.
        smoothedSlip[c][w] = 0.25f * smoothedSlip[c][w] + 0.75f * std::min(s.skidSmoke[w], 1.0f);
        mean += smoothedSlip[c][w];
    }
    mean *= 0.25f;
    // Scales the configured fade: half of it at a standstill, all of it from speed 4 on.
    const float speedFactor = std::min(1.0f, 0.5f + 0.125f * s.speed);
    const _sVector3d posDisp = s.position - p.position;
    const uint32_t index = getCourseIndex();
    const bool fast = s.speed > 10.0f;

    for (int w = 0; w < 4; ++w) {
        const cCrsColliResult& r = s.colliResult[cCarState::kCOLLI_TIRE + w];
        const uint32_t k = surfaceKind(r.ulAttribute);
        cParticleConfig::SMOKE_CONFIG_ID id = cParticleConfig::SMOKE_WHEEL_ROAD;
        // On a dry road the base alpha stays 0, so a wheel without slip gives an invisible puff.
        // Dirt and wet add a base above speed 10, where dust and spray rise without any skid.
        float alphaBase = 0.0f, rotationBase = 0.0f, sizeFactor = 1.0f;
        float uvMin[2] = {0.5f, 0.0f}, uvMax[2] = {0.75f, 0.5f};
        // Checked before the wet case, so loose ground throws dust on a wet course too. Kind 11
        // counts as loose only on course index 4.
        if (r.bHit && (k == 2 || k == 9 || k == 10 || k == 15 || (k == 11 && index == 4))) {
            id = cParticleConfig::SMOKE_WHEEL_DIRT;
            alphaBase = fast ? 0.5f : 0.0f;
        } else if (isWet()) {
            id = cParticleConfig::SMOKE_WHEEL_WET;
            alphaBase = fast ? 0.25f : 0.0f;
            // Picks a smaller texture cell, u 0.375 to 0.5 and v 0 to 0.25, turned a quarter turn.
            // Wheels 2 and 3 get spray of less than half the size and growth.
            uvMin[0] = 0.375f;
            uvMax[0] = 0.5f;
            uvMax[1] = 0.25f;
            rotationBase = 1.570796f;
            sizeFactor = w < 2 ? 1.0f : 0.45f;
        }
        const cParticleConfig::sSmokeConfig& cfg = config->getSmokeConfig(id);
        // The slip was updated before this loop, so a disabled effect does not stop the cloud or
        // the tyre marks from using it.
        if (!cfg.enabled)
            continue;
        const float sl = smoothedSlip[c][w];
        // The six draws in the order of their uses below.
        uint32_t d[6];
        particle_math::drawAhead(random, d, 6);
        // Starts 0.10 to 0.24 below the wheel centre along the car's down direction.
        const _sVector3d pos =
            s.tireMatrix[w].getTranslation() - up * (0.1f + float(d[0] % 15) / 100.0f);
        // Slip enlarges only the random part; a rolling wheel gives puffs of exactly baseSize
        // times sizeFactor.
        const float size =
            (float(d[1] % 1000) / 1000.0f * cfg.sizeRange * sl + cfg.baseSize) * sizeFactor;
        const float rot = float(d[2] % 628) * cfg.rotationRange + rotationBase;
        const float spin = float(d[3] % 628) * cfg.spinRange;
        const float growth = sizeFactor * (0.6f + float(d[4] % 400) / 1000.0f) * cfg.growth;
        const float alpha = (0.6f + float(d[5] % 400) / 1000.0f) * sl * cfg.alphaScale + alphaBase;
        executor->emitSmoke(pos, posDisp * cfg.inheritance, cfg.damping, size, rot, spin, growth,
                            alpha, speedFactor * cfg.fade, uvMin, uvMax, cfg.litColour,
                            cfg.shadedColour);
    }

    // The cloud behind the car.
    {
        const cCrsColliResult& r = s.colliResult[cCarState::kCOLLI_BODY];
        const uint32_t k = surfaceKind(r.ulAttribute);
        cParticleConfig::SMOKE_CONFIG_ID id = cParticleConfig::SMOKE_CLOUD_ROAD;
        float alphaBase = 0.0f;
        float uvMin[2] = {0.5f, 0.0f}, uvMax[2] = {0.75f, 0.5f};
        // Kind 15 makes dust at the wheels but is not in this list, so the cloud then falls
        // through to the wet or road setting.
        if (r.bHit && (k == 2 || k == 9 || k == 10 || (k == 11 && index == 4))) {
            id = cParticleConfig::SMOKE_CLOUD_DIRT;
            alphaBase = fast ? 0.5f : 0.0f;
        } else if (((courseCode >> 24) & 0xF) != 0) {
            id = cParticleConfig::SMOKE_CLOUD_WET;
            alphaBase = fast ? 0.5f : 0.0f;
            // Chooses between two neighbouring texture cells, u 0 to 0.25 or 0.25 to 0.5. The
            // upper bounds are derived afterwards so that they match the chosen cell.
            uvMin[0] = R(2) != 0 ? 0.25f : 0.0f;
            uvMin[1] = 0.5f;
            uvMax[0] = uvMin[0] + 0.25f;
            uvMax[1] = uvMin[1] + 0.5f;
        }
        const cParticleConfig::sSmokeConfig& cfg = config->getSmokeConfig(id);
        if (cfg.enabled) {
            // The seven draws in the rule's order: across, down, alpha, growth, spin, rotation,
            // size (drawn inside one expression, the first two would come in whichever order
            // the compiler picks).
            uint32_t d[7];
            particle_math::drawAhead(random, d, 7);
            // Two units behind the car, up to 0.75 to either side and up to 0.39 down. One cloud
            // stands for the whole car, so size and alpha use the mean slip of the four wheels.
            const _sVector3d pos = s.position - fwd * 2.0f
                                   + side * (float(d[0] % 150) / 100.0f - 0.75f)
                                   - up * (0.01f * float(d[1] % 40));
            const float alpha =
                (0.6f + float(d[2] % 400) / 1000.0f) * mean * cfg.alphaScale + alphaBase;
            const float growth = (0.6f + float(d[3] % 400) / 1000.0f) * cfg.growth;
            const float spin = float(d[4] % 628) * cfg.spinRange;
            const float rot = float(d[5] % 628) * cfg.rotationRange;
            const float size = float(d[6] % 1000) / 1000.0f * cfg.sizeRange * mean + cfg.baseSize;
            executor->emitSmoke(pos, posDisp * cfg.inheritance, cfg.damping, size, rot, spin,
                                growth, alpha, speedFactor * cfg.fade, uvMin, uvMax, cfg.litColour,
                                cfg.shadedColour);
        }
    }

    // Leaves and grass thrown up by the wheels.
    if (!fast)
        return;
    for (int w = 0; w < 4; ++w) {
        const cCrsColliResult& r = s.colliResult[cCarState::kCOLLI_TIRE + w];
        if (!r.bHit)
            continue;
        // a keeps the low byte because one case below needs more than the kind: 27 is kind 11 with
        // bit 4 set, and other attributes of kind 11 throw nothing.
        const uint32_t a = r.ulAttribute & 0xFF, k = a & 0xF;
        cParticleConfig::WAYSIDE_CONFIG_ID id;
        uint32_t mask = 0;
        float kick = 0.0f, vLow = 0.0f, vHigh = 0.2f;
        if (k == 2 || (a == 27 && index == 4)) {
            // A nonzero digit in bits 20 to 23 selects another configuration and another strip of
            // the leaf texture, v 0.4 to 0.6 instead of 0 to 0.2.
            const bool notDay = ((courseCode >> 20) & 0xF) != 0;
            id = notDay ? cParticleConfig::WAYSIDE_NIGHT : cParticleConfig::WAYSIDE_DAY;
            mask = 15;
            kick = 0.000335f;
            if (notDay) {
                vLow = 0.4f;
                vHigh = 0.6f;
            }
        } else if (k == 9 || k == 1) {
            id = cParticleConfig::WAYSIDE_GRASS;
            mask = 3;
            kick = 0.00033f;
        } else {
            // Other surfaces throw nothing; past this point id has been assigned.
            continue;
        }
        const cParticleConfig::sWaysideConfig& cfg = config->getWaysideConfig(id);
        // One frame in 16 (one in 4 on grass) throws leaves high and outwards; the frames between
        // give a low scatter with a much smaller shrink value. The upward speed reaches about
        // 0.117 against 0.052.
        const bool lively = (_sSystem::ulCount & mask) == 0;
        const float lateral = lively ? 0.036f : 0.0f;
        if (!lively)
            kick = 0.00015f;
        const float shrink = lively ? 0.995f : 0.5f;
        const _sVector3d wheel = s.tireMatrix[w].getTranslation();
        const _sVector3d wheelPrev = p.tireMatrix[w].getTranslation();
        // The sideways part of the wheel's place relative to the car, so leaves fly out on the
        // wheel's own side. A wheel 0.75 out adds 0.75 * 0.036 = 0.027 to the velocity.
        const _sVector3d offset = side * (wheel - s.position).dot(side);
        // Each colour byte drawn between the two ends, inclusive.
        const auto between = [&](uint32_t x, uint32_t y) {
            uint32_t out = 0;
            for (int b = 0; b < 32; b += 8) {
                const uint32_t lo = std::min((x >> b) & 0xFF, (y >> b) & 0xFF);
                const uint32_t hi = std::max((x >> b) & 0xFF, (y >> b) & 0xFF);
                // Channels are drawn separately, so colours mix freely between the two ends, which
                // may come in either order. Bytes 0x10 and 0x30 give 16 + R(33), that is 16 to 48;
                // equal bytes use up no random number.
                out |= (lo == hi ? lo : lo + R(hi - lo + 1)) << b;
            }
            return out;
        };
        for (int n = 1; n <= 8; ++n) {
            // Spreads the eight leaves along the wheel's path since the previous state, ending at
            // its present place. At speed they would otherwise appear in separate clumps, one per
            // frame.
            const float t = float(n) / 8.0f;
            // Angles run to almost 30 radians, several full turns, so the starting attitude is
            // close to uniform.
            const float az = float(R(3000)) * 0.01f, ay = float(R(3000)) * 0.01f,
                        ax = float(R(3000)) * 0.01f;
            _sMatrix34 placement = rotation(2, az) * rotation(1, ay) * rotation(0, ax);
            placement.setTranslation(wheelPrev * (1.0f - t) + wheel * t
                                     - _sVector3d{0.0f, 0.22f, 0.0f});
            const uint32_t shaded = between(cfg.shadedColourA, cfg.shadedColourB);
            const uint32_t lit = between(cfg.litColourA, cfg.litColourB);
            const float t1 = float(R(1001)) / 1000.0f, t2 = float(R(1001)) / 1000.0f;
            // A weight of 1 gives the minimum and 0 the maximum; width and length use separate
            // draws, so the proportions vary as well.
            const float hw = t2 * cfg.halfWidthMin + (1.0f - t2) * cfg.halfWidthMax;
            const float hl = t1 * cfg.halfLengthMin + (1.0f - t1) * cfg.halfLengthMax;
            const float sz = float(R(1000)) * 0.001f, sx = float(R(1000)) * 0.001f;
            const _sMatrix34 spin = rotation(2, sz) * rotation(0, sx);
            const float accX = float(int32_t(R(50)) - 25) * 0.00001f,
                        accZ = float(int32_t(R(50)) - 25) * 0.00001f;
            const float vx = float(int32_t(R(1000)) - 500) * 0.000075f;
            const float vy = float(R(350)) * kick;
            const float vz = float(int32_t(R(1000)) - 500) * 0.000075f;
            // 40 percent of the car's movement, the outward throw, and a random part with vy never
            // negative.
            const _sVector3d v = posDisp * 0.4f + offset * lateral + _sVector3d{vx, vy, vz};
            const float drag = 0.03f + float(R(30)) * 0.0001f;
            const float uvMin[2] = {0.0f, vLow}, uvMax[2] = {1.0f, vHigh};
            executor->emitDeadLeaf(car.id, placement, v, {accX, -0.005f, accZ}, spin,
                                   cfg.restitution, drag, shrink, uvMin, uvMax, hw, hl, 0.04f, lit,
                                   shaded);
        }
    }
}

// Finds the actor's slot as emitSpark() does and passes its snapshot on; an actor that is not in
// the race emits nothing.
void cParticleManager::emitTireDust(cActor* actor, unsigned long wheel)
{
    if (actor == nullptr || race == nullptr)
        return;
    for (int32_t i = 0; i < race->getActorCount() && i < int32_t(kMAX_CARS); ++i)
        if (race->getActor(i) == actor)
            emitTireDust(carOf(uint32_t(i)), wheel);
}

// Throws four tiny leaf particles from one wheel. It uses fixed values instead of the
// configuration and tests neither surface nor speed, so the caller decides when dust is due.
void cParticleManager::emitTireDust(const sCar& car, unsigned long wheel)
{
    if (executor == nullptr || car.now == nullptr || car.prev == nullptr)
        return;
    // Masks the wheel number into 0 to 3, so 5 means wheel 1.
    const int w = int(wheel & 3);
    const _sVector3d wheelNow = car.now->tireMatrix[w].getTranslation();
    const _sVector3d wheelPrev = car.prev->tireMatrix[w].getTranslation();
    const _sVector3d posDisp = car.now->position - car.prev->position;
    for (int n = 1; n <= 4; ++n) {
        // Quarter steps along the wheel's path, the last at its present place, to avoid gaps
        // between frames.
        const float t = float(n) / 4.0f;
        const float az = float(R(3000)) * 0.01f, ax = float(R(3000)) * 0.01f;
        _sMatrix34 placement = rotation(2, az) * rotation(0, ax);
        placement.setTranslation(wheelPrev * (1.0f - t) + wheelNow * t
                                 - _sVector3d{0.0f, 0.22f, 0.0f});
        const float sz = float(R(1000)) * 0.001f, sx = float(R(1000)) * 0.001f;
        const _sMatrix34 spin = rotation(2, sz) * rotation(0, sx);
        const float accX = float(int32_t(R(50)) - 25) * 0.00001f,
                    accZ = float(int32_t(R(50)) - 25) * 0.00001f;
        const float vx = float(int32_t(R(1000)) - 500) * 0.0001f;
        const float vy = float(R(350)) * 0.0002f;
        const float vz = float(int32_t(R(1000)) - 500) * 0.0001f;
        const float drag = 0.03f + float(R(30)) * 0.0001f;
        const float uvMin[2] = {0.0f, 0.0f}, uvMax[2] = {1.0f, 0.2f};
        executor->emitDeadLeaf(car.id, placement, posDisp * 0.4f + _sVector3d{vx, vy, vz},
                               {accX, -0.001f, accZ}, spin, 0.95f, drag, 0.85f, uvMin, uvMax,
                               0.005f, 0.005f, 0.04f, 0xFF7F7F4F, 0xFF0F0F00);
    }
}

// Finds where a wheel marks the road and how strongly. Both outputs are written on each path, with
// strength 0 where no mark is due. car.now must not be null, and the slip is that of the last
// emitCarSmoke() call.
void cParticleManager::getTyreMark(const sCar& car, uint32_t wheel, _sVector3d& point,
                                   float& strength) const
{
    const cCarState& s = *car.now;
    const int w = int(wheel & 3);
    const cCrsColliResult& r = s.colliResult[cCarState::kCOLLI_TIRE + w];
    strength = 0.0f;
    // A wheel off the ground still yields a point, just under the tyre, so its trail follows the
    // wheel while the strength stays 0.
    if (!r.bHit) {
        point = s.tireMatrix[w].getTranslation() + _sVector3d{0.0f, -0.23f, 0.0f};
        return;
    }
    _sVector3d n = r.vNormal;
    const float l2 = n.lengthSquared();
    // A zero normal is left alone, as scaling it would divide by zero; the point is then the
    // contact itself.
    if (l2 > 0.0f)
        n *= 1.0f / std::sqrt(l2);
    point = r.vContact - n * (0.01f + r.fDistance);
    const uint32_t k = surfaceKind(r.ulAttribute), index = getCourseIndex();
    // Surface kinds that take no mark. Kinds 11 and 13 are excluded only on certain course
    // indices.
    const bool none = k == 1 || k == 2 || k == 9 || k == 10 || k == 12 || k == 14 || k == 15
                      || (k == 13 && index == 5) || (k == 11 && (index == 4 || index == 5));
    // Strength is twice the slip with a ceiling of 0.4: slip 0.1 gives 0.2, and from 0.2 on it
    // grows no further.
    if (!none)
        strength = std::clamp(2.0f * smoothedSlip[car.id % kMAX_CARS][w], 0.0f, 0.4f);
    // Drops faint marks, those from a slip of 0.01 or less, and contacts too far below the wheel.
    if (r.fDistance > 0.75f || !(strength > 0.02f))
        strength = 0.0f;
}

// ---- Planes ----

bool cParticleManager::buildPlanes(const sCar& car, int32_t p, const cPathUtil& centre,
                                   const cPathUtil& side0, const cPathUtil& side1, bool closed,
                                   cPlanes& planes) const
{
    // Builds the planes around the car that update() hands to the executor: the road under it and
    // an upright wall along each side path, from the path point p. A false result leaves the
    // planes as they were.
    const _sMatrix34& B = car.now->bodyMatrix;
    const _sVector3d up = column(B, 1), fwd = column(B, 2);
    // An empty path would make every point zero: keep last frame's planes.
    if (!(up.y > 0.0f) || centre.pointCount < 2 || side0.pointCount < 1 || side1.pointCount < 1)
        return false;
    const int32_t count = centre.pointCount;
    // On an open course p must leave room for p + 1: with 10 points, p = 9 becomes 8.
    if (!closed)
        p = std::clamp(p, 0, count - 2);
    const _sVector3d step = centre.getPoint(p + 1) - centre.getPoint(p);
    // Steps along the path the way the car faces, so "ahead" stays ahead of a car driving against
    // the course direction.
    int32_t d = step.dot(fwd) >= 0.0f ? 1 : -1;
    // At the first point of an open path there is nothing before p, so the step goes forward even
    // for a car facing back.
    if (!closed && p + d < 0)
        d = 1;
    const _sVector3d next = centre.getPoint(p + d), here = centre.getPoint(p);
    // Half a path step, so the factors 10 and -15 below reach 5 steps ahead and 7.5 behind. With
    // points 2 apart that is 10 units ahead and 15 behind.
    const float hx = 0.5f * (next.x - here.x), hz = 0.5f * (next.z - here.z);
    const float dPlane = -up.dot(B.getTranslation() - up * s_fCarCenterToGround);
    const auto ground = [&](const _sVector3d& s, float k) {
        _sVector3d g{s.x + k * hx, 0.0f, s.z + k * hz};
        // Projects the point vertically onto the road plane under the car, the same plane as in
        // emitSpark(). The check on up.y above makes the division possible.
        g.y = (-up.x * g.x - up.z * g.z - dPlane) / up.y;
        return g;
    };
    const _sVector3d S0 = side0.getPoint(p), S1 = side1.getPoint(p);
    const _sVector3d G1 = ground(S0, 10.0f), G2 = ground(S0, -15.0f), G3 = ground(S1, 10.0f),
                     G4 = ground(S1, -15.0f);
    const _sVector3d L{0.0f, 0.75f, 0.0f};
    // Slots 0 and 1 are the two triangles of the road quad, sharing the edge G2 to G3. Slots 2 and
    // 3 are the wall on side 0, and 4 and 5 the one on side 1, made upright by the offset L.
    planes.setPlane(0, G1, G2, G3);
    planes.setPlane(1, G2, G3, G4);
    planes.setPlane(2, G1, G2, G2 + L);
    planes.setPlane(3, G1 + L, G1, G2 + L);
    planes.setPlane(4, G3, G4, G4 + L);
    planes.setPlane(5, G3 + L, G3, G4 + L);
    return true;
}

// ---- Frame ----

void cParticleManager::stepResetKey(bool held)
{
    // Acts once per press: the counter is zero only on the first held frame, and letting go arms
    // it again. Holding the key for three frames resets once.
    if (!held) {
        resetCounter = 0;
        return;
    }
    if (resetCounter++ == 0)
        resetLocus();
}

// Runs one frame of emission. Planes come before setCollision(), smoke before tyre marks, and the
// executor's own step after the emission calls, so each stage works with this frame's results.
void cParticleManager::update()
{
    if (race == nullptr)
        return;
    // Loops bounded by the array as well: the optimiser proves no index past it.
    const uint32_t cars = std::min(planeSetCount, uint32_t(std::max(race->getActorCount(), 0)));
    sCar car[kMAX_CARS];
    // One snapshot per car serves the whole frame, so the stages below see the same states.
    for (uint32_t i = 0; i < kMAX_CARS && i < cars; ++i)
        car[i] = carOf(i);
    const cCourse* course = race->getCourse();
    const cPathUtil* centre = course != nullptr ? course->getCenterPath() : nullptr;
    const cCourseData* data = course != nullptr ? course->getCourseData() : nullptr;
    // Without a centre path and both side paths nothing is rebuilt, and the sets go to the
    // executor as they are.
    if (planeSets != nullptr && centre != nullptr && sidePaths[0] != nullptr
        && sidePaths[1] != nullptr)
        for (uint32_t i = 0; i < kMAX_CARS && i < cars; ++i) {
            const cActor* a = race->getActor(long(i));
            if (car[i].now == nullptr || a == nullptr)
                continue;
            buildPlanes(car[i], int32_t(a->pathPosition), *centre, *sidePaths[0], *sidePaths[1],
                        data != nullptr && data->courseType == cCourseData::kCOURSE_TYPE_LAPS,
                        planeSets[i]);
        }
    if (executor == nullptr)
        return;
    const uint32_t player = uint32_t(std::max(race->getPlayerIndex(), 0));
    if (player < cars)
        emitSpark(car[player]);
    // The other car makes sparks only in a race of exactly two; with more cars, just the player's
    // does.
    if (cars == 2)
        emitSpark(car[1 - player % 2]);
    // cars is capped by planeSetCount, so a set exists for each index used here.
    for (uint32_t i = 0; i < kMAX_CARS && i < cars; ++i)
        executor->setCollision(i, planeSets[i]);
    if (cars == 2 && player < 2)
        emitCarsTouching(car[player], car[1 - player]);
    for (uint32_t i = 0; i < kMAX_CARS && i < cars; ++i)
        if (car[i].now != nullptr)
            emitCarSmoke(car[i]);
    if (cRenderer* r = cRenderer::_pInstance) {
        // The reduced pass is switched on only while there is smoke, and off again on the first
        // frame without it.
        if (executor->getSmokeNumber() != 0)
            r->setEnableUseReducedPass(true, isWet());
        else
            r->setEnableUseReducedPass(false, false);
    }
    if (!isWet() && tyreMarks != nullptr) {
        _sSceneManager* frame = _sSceneManager::get(kMANAGER_FRAME);
        const _sCamera* camera = frame != nullptr ? frame->getAttachedCamera() : nullptr;
        for (uint32_t c = 0; c < cars; ++c)
            for (uint32_t w = 0; w < 4 && car[c].now != nullptr; ++w) {
                _sVector3d point;
                float strength = 0.0f;
                getTyreMark(car[c], w, point, strength);
                // A trail per wheel, numbered 4 * car + wheel: wheel 2 of car 1 is trail 6. Points
                // with strength 0 are appended too.
                tyreMarks->appendPoint(4 * c + w, point, strength, camera);
            }
    }
    if (tyreMarks != nullptr)
        tyreMarks->update();
    // An executor that has not been started is stepped here, after the emission, so that this
    // frame's particles are included.
    if (!executor->isStarted())
        executor->update();
    stepResetKey(_sInterface::checkKeyboardSts(kKEY_RESET));
}

// Adds 16 drops per call, spread over the upper edge of the view close to the camera, so they fall
// through the picture wherever it looks.
void cParticleManager::emitRain(const _sCamera& camera)
{
    if (executor == nullptr)
        return;
    // The first two rows of the view matrix are the camera's right and up axes in world space.
    const _sVector3d right{camera.mView.m[0][0], camera.mView.m[0][1], camera.mView.m[0][2]};
    const _sVector3d up{camera.mView.m[1][0], camera.mView.m[1][1], camera.mView.m[1][2]};
    const _sVector3d D = particle_math::viewDirection(camera);
    // Limits the depth to the first hundredth of the view range: with near 1 and far 1001 the
    // drops start between 1 and 11.
    const float n = camera.fNear, f = n + 0.01f * (camera.fFar - camera.fNear);
    const float t = std::tan(camera.fFovY * 0.5f);
    const auto corner = [&](float dist, float sx, float sy) {
        const float hh = t * dist, hw = hh * camera.fAspect;
        return camera.vEye + D * dist + right * (sx * hw) + up * (sy * hh);
    };
    // Only the top corners are needed, right and left at both distances.
    const _sVector3d N0 = corner(n, 1, 1), N2 = corner(n, -1, 1), F0 = corner(f, 1, 1),
                     F2 = corner(f, -1, 1);
    for (int i = 0; i < 16; ++i) {
        const float t1 = float(random() & 0xFFF) / 4095.0f;
        const float t2 = float(random() & 0xFFF) / 4095.0f;
        const float t3 = float(random() & 0xFFF) / 4095.0f;
        // t1 runs from left to right and t2 from far to near, both ends included; t3 lifts a drop
        // by up to 1 so that they do not start in one sheet.
        const _sVector3d P = _sVector3d::lerp(F2, F0, t1) * (1.0f - t2)
                             + _sVector3d::lerp(N2, N0, t1) * t2 + _sVector3d{0.0f, t3, 0.0f};
        executor->emitRain(P, {0.0f, -1.65f, 0.0f}, 2.5f);
    }
}

// Feeds one trail point per lit lamp, or cuts the trail. Slots are taken from lightIndex, head
// lamps first and then tail lamps, so cars must be passed in the same order on each draw.
void cParticleManager::emitLightShafts(const sCar& car, const _sCamera& camera,
                                       float viewportHeight, uint32_t& lightIndex)
{
    const uint32_t first = lightIndex;
    // Advanced before the first return, so a skipped car still uses up its slots and the lamps of
    // later cars keep theirs.
    lightIndex += car.headLampCount + car.tailLampCount;
    if (executor == nullptr || car.now == nullptr)
        return;
    const cCarState& s = *car.now;
    const _sMatrix34& B = s.bodyMatrix;
    const float k = std::tan(0.5f * camera.fFovY);
    // The camera looks along negative z, hence the sign. The body origin stands for the whole car,
    // so its lamps share one depth; a car behind the camera or within 2.8 of it has its shafts
    // cut.
    const float depth = -(particle_math::viewRow(camera.mView, 2, B.getTranslation()));
    if (!(depth > 2.8f)) {
        for (uint32_t i = first; i < lightIndex; ++i)
            executor->cutLightShaft(i);
        return;
    }
    const _sVector3d view = particle_math::viewDirection(camera);
    const _sVector3d forward = column(B, 2);
    uint32_t i = first;
    for (uint32_t j = 0; j < car.headLampCount; ++j, ++i) {
        if (!(s.flags & cCarState::kFLAG_HEADLAMP)) {
            executor->cutLightShaft(i);
            continue;
        }
        const _sVector3d position = B.transformPoint(car.headLamps[j].getTranslation());
        // Size on screen, falling with distance: height 720, k = 0.5 and depth 10 give 720 * 0.045
        // / 5 = 6.48.
        const float sz = viewportHeight * 0.045f / (k * depth);
        const uint32_t rgb =
            lampColour(car.headLampColours != nullptr ? car.headLampColours[j] : 0);
        // Dims lamps that already look large: nothing is taken off up to size 5, 0.5 at 13 and 1
        // at 21.
        const float base = std::max(0.0f, (sz - 5.0f) * 0.0625f);
        const float n = float(executor->getLightPointNumber(i)),
                    m = float(executor->getMaxLightPointNumber(i));
        const float g = cLightGlareSprite::getAlpha(forward, view);
        // The factor rises from 1 for an empty trail to 3 for a full one. With g = 0.5, base =
        // 0.25 and a full trail, q = 3 * 0.25 * 255 = 191.25, so alpha is 191. A trail without
        // capacity gives 0 instead of a division by zero.
        const float q = m > 0.0f ? 2.0f * (n + 0.5f * m) / m * (g - base) * 255.0f : 0.0f;
        uint32_t alpha = q >= 255.0f ? 255 : particle_math::truncU32(q);
        // Size stops at 24. The last argument, 144, equals 0.25 * 24 * 24, so it joins the other
        // branch without a jump.
        if (sz >= 24.0f) {
            executor->emitLightShaft(i, position, alpha << 24 | rgb, 24.0f, -0.2f, 144.0f);
        } else {
            // Too small to see: the point is still added, but transparent, so the trail is
            // unbroken when the car comes nearer.
            if (!(sz > 0.5f))
                alpha = 0;
            executor->emitLightShaft(i, position, alpha << 24 | rgb, sz, -0.2f, 0.25f * sz * sz);
        }
    }
    // Brake lamps show only when the camera looks the way the car faces, that is, from behind it.
    const bool braking = view.dot(forward) > 0.0f && s.brake > 0.0f;
    const float brake = braking ? std::min(s.brake, 1.0f) : 0.0f;
    // A floor for the alpha, so a braking lamp shows at once while its trail is still empty.
    const uint32_t extra = braking ? 48 : 0;
    for (uint32_t j = 0; j < car.tailLampCount; ++j, ++i) {
        const _sVector3d position = B.transformPoint(car.tailLamps[j].getTranslation());
        const float sz = viewportHeight * 0.03f / (k * depth);
        if (!(sz > 0.5f)) {
            executor->emitLightShaft(i, position, 0x00FF0000, sz, -0.1f, 100.0f);
            continue;
        }
        const float n = float(executor->getLightPointNumber(i)),
                    m = float(executor->getMaxLightPointNumber(i));
        // Grows with trail length and brake pressure: a quarter-full trail at half brake gives
        // 0.25 * 0.5 * 512 = 64, or 112 with the floor. Without braking both parts are 0 and the
        // point is transparent.
        const uint32_t a = m > 0.0f ? particle_math::truncU32(n * brake * 512.0f / m) : 0;
        // The sum can pass 255, up to 560, so it is capped before the shift, which would otherwise
        // lose its upper bits.
        const uint32_t colour = a + extra > 254 ? 0xFFFF0000u : ((a + extra) << 24) | 0xFF0000u;
        executor->emitLightShaft(i, position, colour, std::min(sz, 24.0f), -0.1f, 100.0f);
    }
}

// Emits what depends on this frame's camera, then draws. Without a camera no rain or lamp shafts
// are added, but the existing particles and tyre marks are still drawn.
void cParticleManager::draw()
{
    if (race == nullptr || executor == nullptr)
        return;
    _sSceneManager* frame = _sSceneManager::get(kMANAGER_FRAME);
    const _sCamera* camera = frame != nullptr ? frame->getAttachedCamera() : nullptr;
    _sViewport viewport;
    if (frame != nullptr)
        frame->getViewport(&viewport);
    if (camera != nullptr && isWet())
        emitRain(*camera);
    if (camera != nullptr && isNight()) {
        // Starts at 0 on each draw and runs through the cars in slot order, matching the lamp
        // count made in initialize().
        uint32_t lightIndex = 0;
        const uint32_t cars = std::min(planeSetCount, uint32_t(std::max(race->getActorCount(), 0)));
        for (uint32_t i = 0; i < cars; ++i)
            emitLightShafts(carOf(i), *camera, float(viewport.height), lightIndex);
    }
    // Straight down unless the day digit is 0 and a renderer exists; then the renderer's own light
    // direction is used.
    _sVector3d light{0.0f, -1.0f, 0.0f};
    if (((courseCode >> 20) & 0xF) == 0 && cRenderer::_pInstance != nullptr)
        light = cRenderer::_pInstance->getLightScatteringLightVector();
    const uint32_t transparent =
        ((courseCode >> 24) & 0xF) == 0 ? kMANAGER_FRAME : kMANAGER_WET_TRANSPARENT;
    executor->draw(kMANAGER_FRAME, transparent, kMANAGER_SMOKE, light, kDRAW_TIMEOUT_MS);
    if (tyreMarks != nullptr)
        tyreMarks->draw(kMANAGER_FRAME);
}
