/*
 * Runs an endless show of cars driving courses as a state machine: onTick passes each tick to the
 * handler of the current state, which moves on with changeState. The handlers choose a condition,
 * load the course, load the car, drive it and release both, then return to the choice. courseCode
 * and carId are settled at the choice and stay unchanged until the release. Loading is polled tick
 * by tick, and onUpdate and onDraw work with whatever exists at that moment, so they test the
 * pointers first.
 */
#include "devtools/seqLoopAllCourseAndCar.h"

#include <cmath>
#include <set>

#include "app/cPathUtil.h"
#include "carmodel/model/cCarModel.h"
#include "carmodel/model/cTextureCombiner.h"
#include "carmodel/state/cCarState.h"
#include "course/cCourse.h"
#include "course/model/cCourseModel.h"
#include "course/model/cCourseRain.h"
#include "devtools/DevCamera.h"
#include "devtools/DevInput.h"
#include "devtools/DevToolRegistry.h"
#include "player/database/cCarDB.h"
#include "player/database/cCarData.h"
#include "player/database/cCourseDB.h"
#include "race/camera/cCameraChannel.h"
#include "race/camera/cXsiCamera.h"
#include "render/cRenderer.h"

namespace {

// The menu row "Loop Course & Car".
const DevToolRegistrar kLoopAllTool(14, "seqLoopAllCourseAndCar",
                                    []() -> cSequence* { return new seqLoopAllCourseAndCar; });

// The car record's geometry: front and rear half track, front and rear axle distance.
constexpr int kFRONT_TREAD = 4, kREAR_TREAD = 5, kFRONT_AXLE = 6, kREAR_AXLE = 7;
// The light-scattering light sits this far below the line of sight at night.
constexpr float kNIGHT_LIGHT_DROP = 0.2f;

// NaN or infinity becomes 0, so that a bad value cannot spread through the wheel offsets into the
// matrices.
float carParameter(const cCarData& record, int i)
{
    return std::isfinite(record.parameters[i]) ? record.parameters[i] : 0.0f;
}

int32_t makerCount()
{
    const cCarDB* db = cCarDB::_pInstance;
    return db ? int32_t(db->makers.size()) : 0;
}

int32_t carsOf(int32_t maker)
{
    const cCarDB* db = cCarDB::_pInstance;
    return db && maker >= 0 && maker < int32_t(db->makers.size()) ? int32_t(db->makers[size_t(maker)].cars.size())
                                                                   : 0;
}

bool courseExists(uint32_t code)
{
    const cCourseDB* db = cCourseDB::_pInstance;
    return db && (code & cCourse::kINDEX_MASK) < db->records.size();
}

} // namespace

seqLoopAllCourseAndCar::seqLoopAllCourseAndCar()
{
    changeState(STATE_INIT);
}

// Works with or without a preceding onExit, which leaves the released pointers and the camera
// null. The rain object and the car state are deleted only here.
seqLoopAllCourseAndCar::~seqLoopAllCourseAndCar()
{
    releaseCourseAndCar();
    if (courseRain) {
        courseRain->terminate();
        delete courseRain;
    }
    delete carState;
    if (cameraSlot < 0)
        delete camera;
}

void seqLoopAllCourseAndCar::makeName()
{
    setName("seqLoopAllCourseAndCar");
}

// For n = 13 (binary 1101) the direction bit gives 0x10000000, the weather bit 0, the night bit
// 0x00100000 and 13 / 8 the index 1. Together that is 0x10100001: course 1 in reverse, dry, at
// night.
uint32_t seqLoopAllCourseAndCar::codeOf(int32_t n)
{
    const uint32_t u = uint32_t(n);
    return (u & 1) << 28 | ((u >> 1) & 1) << 24 | ((u >> 2) & 1) << 20 | (u >> 3);
}

void seqLoopAllCourseAndCar::onCreate(void*)
{
    camera = new cXsiCamera;
    cameraSlot = -1;
    if (cCameraChannel* channel = DevCamera::mainChannel()) {
        // A negative slot means the channel did not take the camera, so the tool still has to
        // delete it.
        cameraSlot = channel->add(camera);
        if (cameraSlot >= 0)
            channel->setCurrent(cameraSlot);
    }
    if (!courseRain)
        courseRain = new cCourseRain;
    conditionCounter = 0;
    courseCode = 0;
    pathPoint = startPoint = endPoint = 0;
    carMakerCounter = carCounter = 0;
    // The first car with a record: 0x0000 unless maker 0 has none.
    if (settleOnCar())
        carId = uint16_t(carMakerCounter << 8 | carCounter);
    if (!carState)
        carState = new cCarState;
    carState->init();
    changeState(STATE_INIT);
}

void seqLoopAllCourseAndCar::onTick(void*)
{
    tick(DevInput::keyWentDown(kPORT_ESCAPE));
}

// Escape is handled ahead of the state, so it also leaves the error state. The kill handler first
// runs on a later tick.
void seqLoopAllCourseAndCar::tick(bool escape)
{
    if (escape) {
        changeState(STATE_KILL);
        return;
    }
    switch (state) {
    case STATE_INIT:
        tickInit();
        break;
    case STATE_COURSE_LOAD_START:
        tickCourseLoadStart();
        break;
    case STATE_COURSE_LOAD_WAIT:
        tickCourseLoadWait();
        break;
    case STATE_CAR_LOAD_START:
        tickCarLoadStart();
        break;
    case STATE_CAR_LOAD_WAIT:
        tickCarLoadWait();
        break;
    case STATE_SHOW:
        tickShow();
        break;
    case STATE_DESTROY:
        tickDestroy();
        break;
    case STATE_KILL:
        tickKill();
        break;
    default: // the error state waits for Escape
        break;
    }
}

void seqLoopAllCourseAndCar::fail(const char* text)
{
    errorText = text;
    changeState(STATE_ERROR);
}

// Gives each maker at most one try, so the search ends even with an empty database. With car
// counts 0 and 3, maker 0 car 0 becomes maker 1 car 0. On failure both counters are 0.
bool seqLoopAllCourseAndCar::settleOnCar()
{
    const int32_t makers = makerCount();
    for (int32_t tried = 0; tried < makers; ++tried) {
        if (carMakerCounter < 0 || carMakerCounter >= makers)
            carMakerCounter = 0;
        if (carCounter < carsOf(carMakerCounter))
            return true;
        carCounter = 0;
        ++carMakerCounter;
    }
    carMakerCounter = 0;
    carCounter = 0;
    return false;
}

// Wraps to maker 0 after the last maker. With makers of 2 and 1 cars, successive calls give the
// ids 0x0000, 0x0001, 0x0100 and then 0x0000 again.
void seqLoopAllCourseAndCar::advanceCar()
{
    // The id is taken before the counters move: the first car runs two cycles.
    carId = uint16_t(carMakerCounter << 8 | carCounter);
    ++carCounter;
    if (carCounter >= carsOf(carMakerCounter)) {
        carCounter = 0;
        ++carMakerCounter;
        if (carMakerCounter >= makerCount())
            carMakerCounter = 0;
    }
    settleOnCar();
}

void seqLoopAllCourseAndCar::tickInit()
{
    // Conditions whose course is missing are passed over; a whole round of them means there is
    // no course to show.
    for (int32_t skipped = 0; skipped < kCONDITIONS; ++skipped) {
        // The code is taken before the counter moves, and the wrap is handled before the course is
        // looked up. The car therefore changes as condition 47 is picked, even if that condition
        // is then skipped.
        courseCode = codeOf(conditionCounter);
        ++conditionCounter;
        if (conditionCounter >= kCONDITIONS) {
            conditionCounter = 0;
            advanceCar();
        }
        if (courseExists(courseCode)) {
            changeState(STATE_COURSE_LOAD_START);
            return;
        }
    }
    fail(kNO_COURSE);
}

void seqLoopAllCourseAndCar::tickCourseLoadStart()
{
    course = new cCourse;
    course->create(courseCode, true);
    if (!course->isCreated()) {
        delete course;
        course = nullptr;
        fail(kNO_COURSE);
        return;
    }
    changeState(STATE_COURSE_LOAD_WAIT);
}

void seqLoopAllCourseAndCar::tickCourseLoadWait()
{
    // Without a model (none made for the condition) there is nothing to wait for.
    if (!course || !course->waitCreateAsyncModel())
        return;
    if (isWet(courseCode) && courseRain)
        courseRain->initialize(course);
    const cPathUtil* centre = course->getCenterPath();
    const int32_t count = centre ? centre->pointCount : 0;
    // With 100 points a forward run goes from 0 to 99 and a reverse run from 99 to 0. A count of 0
    // puts one end at -1; tickShow tests the count itself and goes straight to the release.
    if (isReverse(courseCode)) {
        startPoint = count - 1;
        endPoint = 0;
    } else {
        startPoint = 0;
        endPoint = count - 1;
    }
    pathPoint = startPoint;
    changeState(STATE_CAR_LOAD_START);
}

void seqLoopAllCourseAndCar::tickCarLoadStart()
{
    const cCarDB* db = cCarDB::_pInstance;
    const cCarData* record = db ? db->getCar(carId) : nullptr;
    if (!record) {
        fail(kNO_CAR);
        return;
    }
    // init covers a record without a default spec. carId is written after the copy, because the
    // copy overwrites the whole spec.
    carSpec.init();
    if (record->defaultSpec)
        carSpec = *record->defaultSpec;
    carSpec.carId = carId;
    carModel = new cCarModel(&carSpec);
    carModel->tailLampMode = lightingOf(courseCode);
    carModel->create(0, 0, true, true, false, true, nullptr, nullptr, 0, false);
    carModel->postCommand(cCarModel::kCOMMAND_ID_UPDATE_ATTACHED_MATERIAL, 0, 0);
    carModel->postCommand(cCarModel::kCOMMAND_ID_CREATE_CONE_LIGHT, (courseCode >> 24) & 0xF, 0);
    carModel->setEnableDrawShadow(true);

    carState->init();
    const float a = carParameter(*record, kFRONT_TREAD), b = carParameter(*record, kREAR_TREAD);
    const float c = carParameter(*record, kFRONT_AXLE), d = carParameter(*record, kREAR_AXLE);
    // Wheels 0 and 1 are the front pair, 2 and 3 the rear pair. The rear axle distance is negated:
    // with c = 1.2 and d = 1.3 the axles lie at z = 1.2 and z = -1.3.
    carState->tireMountOffset[0] = {a, 0.0f, c};
    carState->tireMountOffset[1] = {-a, 0.0f, c};
    carState->tireMountOffset[2] = {b, 0.0f, -d};
    carState->tireMountOffset[3] = {-b, 0.0f, -d};
    carState->updateMatrix();
    changeState(STATE_CAR_LOAD_WAIT);
}

void seqLoopAllCourseAndCar::tickCarLoadWait()
{
    // Finished loading is not enough: the commands posted by tickCarLoadStart must also be worked
    // off before the shapes are gathered and combined.
    if (!carModel || !carModel->isCompletedLoading() || carModel->getUnprocessedCommandNumber() != 0)
        return;
    textureCombiner = new cTextureCombiner;
    textureCombiner->initialize();
    // A set, so a shape reported more than once reaches the combiner only once.
    std::set<_sSerial::_sShape*> shapes;
    carModel->enumShape(shapes);
    for (_sSerial::_sShape* shape : shapes)
        textureCombiner->appendShape(shape);
    textureCombiner->combine(kATLAS_WIDTH, kATLAS_HEIGHT, kATLAS_MARGIN);
    carModel->combineCarObject(textureCombiner);
    carModel->cacheCombinedShapes();
    carModel->updateAttachedMaterial();
    carModel->setEnableDrawHumanModel(false);
    carModel->setEnableCombinedObject(true);
    if (isNight(courseCode)) {
        carModel->setEnableDrawShadow(false);
        carModel->setEnableClipShadow(false);
    }
    carModel->setPostSceneManager(isWet(courseCode) ? kSCENE_WET : kSCENE_DRY);
    carModel->enableDrawSpecularMap = true;
    changeState(STATE_SHOW);
}

void seqLoopAllCourseAndCar::tickShow()
{
    const cPathUtil* centre = course ? course->getCenterPath() : nullptr;
    const int32_t low = startPoint < endPoint ? startPoint : endPoint;
    const int32_t high = startPoint < endPoint ? endPoint : startPoint;
    // The run ends one step past the last point: with 100 points, pathPoint is then 100 going
    // forward or -1 in reverse. The count test also keeps the modulo below from dividing by zero.
    if (!centre || centre->pointCount <= 0 || pathPoint < low || pathPoint > high) {
        changeState(STATE_DESTROY);
        return;
    }
    const int32_t step = isReverse(courseCode) ? -1 : 1;
    const int32_t count = centre->pointCount;
    const _sSerial::_sVector3d p = centre->getPoint(pathPoint);
    // The neighbour index wraps: at point 0 in reverse the car faces the last point.
    const _sSerial::_sVector3d q = centre->getPoint(((pathPoint + step) % count + count) % count);
    _sSerial::_sVector3d f = q - p;
    if (f.lengthSquared() > 0.0f && std::isfinite(f.lengthSquared())) {
        f.normalize();
        heading[0] = f.x;
        heading[1] = f.y;
        heading[2] = f.z;
    } else {
        f = {heading[0], heading[1], heading[2]}; // coinciding points keep the last heading
    }
    // Builds a right-angled frame from the heading. For f = (0, 0, 1) side is (1, 0, 0) and up is
    // (0, 1, 0). They become columns 0 to 2 of the body matrix, and the position becomes column 3.
    _sSerial::_sVector3d side = _sSerial::_sVector3d(0.0f, 1.0f, 0.0f).cross(f);
    // A heading along the vertical has no side of its own: the world x stands in.
    side = side.lengthSquared() > 0.0f ? side.normalized() : _sSerial::_sVector3d(1.0f, 0.0f, 0.0f);
    const _sSerial::_sVector3d up = f.cross(side).normalized();
    _sSerial::_sMatrix34& body = carState->bodyMatrix;
    const _sSerial::_sVector3d axes[3] = {side, up, f};
    for (int col = 0; col < 3; ++col) {
        body.m[0][col] = axes[col].x;
        body.m[1][col] = axes[col].y;
        body.m[2][col] = axes[col].z;
    }
    body.m[0][3] = p.x;
    body.m[1][3] = p.y + kCAR_HEIGHT;
    body.m[2][3] = p.z;
    carState->updateTireMatrix();
    camera->position = p - f * kCAMERA_BEHIND + _sSerial::_sVector3d(0.0f, kCAMERA_HEIGHT, 0.0f);
    camera->interest = p + f * kLOOK_AHEAD;
    pathPoint += step;
    if (isWet(courseCode) && courseRain)
        courseRain->tick(pathPoint);
}

// Takes any mix of present and null objects, since Escape can cut the cycle short, and nulls each
// one so that a second call does nothing. The combiner is split and destroyed before the model but
// deleted after it.
void seqLoopAllCourseAndCar::releaseCourseAndCar()
{
    delete course;
    course = nullptr;
    if (textureCombiner) {
        // The shapes get their own textures back before the car goes.
        textureCombiner->split();
        textureCombiner->destroy();
    }
    if (carModel) {
        carModel->destroy();
        delete carModel;
        carModel = nullptr;
    }
    delete textureCombiner;
    textureCombiner = nullptr;
}

void seqLoopAllCourseAndCar::tickDestroy()
{
    // courseCode still names the condition just shown, so this test matches the one that started
    // the rain. The rain is terminated before its course is deleted.
    if (isWet(courseCode) && courseRain)
        courseRain->terminate();
    releaseCourseAndCar();
    changeState(STATE_INIT);
}

// Holds back while the course or the car is still loading and tries again on the next tick. The
// release itself is left to onExit.
void seqLoopAllCourseAndCar::tickKill()
{
    if (course && !course->waitCreateAsyncModel())
        return;
    if (carModel && (!carModel->isCompletedLoading() || carModel->getUnprocessedCommandNumber() != 0))
        return;
    kill();
}

void seqLoopAllCourseAndCar::onUpdate(void*)
{
    if (course && course->getModel())
        course->getModel()->update();
    if (carModel)
        carModel->update(carState);
}

void seqLoopAllCourseAndCar::onDraw(void*)
{
    const bool showing = state == STATE_SHOW;
    if (showing && course && isNight(courseCode)) {
        if (cRenderer* renderer = cRenderer::_pInstance) {
            // Row 2 of the view matrix, negated, serves as the line of sight. If that row is (0,
            // 0, 1), v is (0, -0.2, -1) before it is normalized.
            const float* back = camera->view.m[2];
            const _sSerial::_sVector3d v(-back[0], -kNIGHT_LIGHT_DROP - back[1], -back[2]);
            if (v.lengthSquared() > 0.0f)
                renderer->setLightScatteringLightVector(v.normalized());
        }
    }
    if (showing && isWet(courseCode) && courseRain)
        courseRain->draw();
    if (course && course->getModel())
        course->getModel()->draw();
    if (carModel) {
        carModel->draw(nullptr);
        carModel->drawSpecularObject(nullptr);
    }
}

void seqLoopAllCourseAndCar::onExit(void*)
{
    if (courseRain)
        courseRain->terminate();
    releaseCourseAndCar();
    // A camera held by the channel goes through remove; otherwise the tool deletes it. Clearing
    // both fields keeps the destructor from deleting it again.
    if (cCameraChannel* channel = DevCamera::mainChannel(); channel && cameraSlot >= 0)
        channel->remove(cameraSlot);
    else
        delete camera;
    camera = nullptr;
    cameraSlot = -1;
}
