#include "devtools/seqShowCourse.h"

#include <algorithm>
#include <cmath>

#include "app/base/cTimer.h"
#include "app/cPathUtil.h"
#include "cabinet/cUi.h"
#include "cabinet/sArcadeManager.h"
#include "cabinet/sInterface.h"
#include "course/cCourse.h"
#include "course/model/cCourseModel.h"
#include "devtools/DevToolRegistry.h"
#include "engine/system/sSystem.h"
#include "player/database/cCourseDB.h"
#include "race/camera/cCameraInterface.h"
#include "race/camera/cXsiCamera.h"

namespace {

// The menu row "Show Course".
const DevToolRegistrar kShowCourseTool(13, "seqShowCourse", []() -> cSequence* { return new seqShowCourse; });

constexpr unsigned long kSHOW_PORT_ESCAPE = 0x10;

cCameraChannel* mainChannel()
{
    return cCameraInterface::_pInstance != nullptr ? cCameraInterface::_pInstance->getMainChannel()
                                                   : nullptr;
}

} // namespace

seqShowCourse::~seqShowCourse()
{
    delete course;
    if (cameraSlot < 0)
        delete camera;
}

void seqShowCourse::makeName()
{
    setName("seqShowCourse");
}

void seqShowCourse::onCreate(void*)
{
    delete course;
    course = nullptr;
    courseIndex = -1;
    courseCode = 0;
    camera = new cXsiCamera;
    cameraSlot = -1;
    if (cCameraChannel* channel = mainChannel()) {
        cameraSlot = channel->add(camera);
        if (cameraSlot >= 0)
            channel->setCurrent(cameraSlot);
    }
    current = -1;
    next = STATE_INIT;
}

void seqShowCourse::onTick(void*)
{
    const bool escape = (cUi::pInstance != nullptr && cUi::pInstance->checkTrg(cUi::KEY_EXIT)) ||
                        _sInterface::checkTrgOn(_sInterface::PORT_KEYBOARD_MOUSE, kSHOW_PORT_ESCAPE);
    tick(escape);
}

void seqShowCourse::tick(bool escape)
{
    leaving = leaving || escape;
    if (leaving) {
        // A course still loading is let finish before it goes.
        if (course != nullptr && !course->waitCreateAsyncModel())
            return;
        delete course;
        course = nullptr;
        kill();
        return;
    }
    current = next;
    switch (current) {
    case STATE_INIT:
        tickInit();
        break;
    case STATE_START_LOAD:
        tickStartLoad();
        break;
    case STATE_WAIT_LOAD:
        tickWaitLoad();
        break;
    case STATE_SHOW:
        tickShowCourse();
        break;
    case STATE_DESTROY:
        tickDestroyCourse();
        break;
    case STATE_WAIT:
        tickWait();
        break;
    default:
        break;
    }
}

void seqShowCourse::tickInit()
{
    courseIndex = (courseIndex + 1) % kCOURSES;
    courseCode = uint32_t(courseIndex);
    next = STATE_START_LOAD;
}

void seqShowCourse::tickStartLoad()
{
    course = new cCourse;
    course->create(courseCode, false);
    next = STATE_WAIT_LOAD;
}

void seqShowCourse::tickWaitLoad()
{
    if (course == nullptr || !course->waitCreateAsyncModel())
        return;
    const cPathUtil* centre = course->getCenterPath();
    flightRange(course->getCourseData(), centre != nullptr ? centre->pointCount : 0, &startPoint, &endPoint);
    pathPoint = startPoint;
    next = STATE_SHOW;
}

void seqShowCourse::flightRange(const cCourseData* record, int32_t pointCount, int32_t* start, int32_t* end)
{
    *start = 0;
    *end = 1;
    if (record == nullptr || pointCount <= 0)
        return;
    // The checkpoint is a float of the course file: bounded before it becomes a path index.
    const float first = record->checkpoints[0];
    *start = std::isfinite(first) && first > 0.0f ? int32_t(std::min(first, float(pointCount))) : 0;
    *end = pointCount - kEND_MARGIN;
}

void seqShowCourse::tickShowCourse()
{
    if (const cPathUtil* centre = course != nullptr ? course->getCenterPath() : nullptr) {
        const _sSerial::_sVector3d here = centre->getPoint(pathPoint);
        const _sSerial::_sVector3d ahead = centre->getPoint(pathPoint + kLOOK_AHEAD);
        camera->position = _sSerial::_sVector3d(2.0f * here.x - ahead.x,
                                                2.0f * here.y - ahead.y + kCAMERA_HEIGHT,
                                                2.0f * here.z - ahead.z);
        camera->interest = here;
    }
    pathPoint += courseIndex == 0 ? 3 : 6;
    if (pathPoint >= endPoint)
        next = STATE_DESTROY;
}

void seqShowCourse::tickDestroyCourse()
{
    delete course;
    course = nullptr;
    waitStart = cTimer::now();
    next = STATE_WAIT;
}

void seqShowCourse::tickWait()
{
    if (cTimer::now() - waitStart <= int32_t(kWAIT_MS))
        return;
    for (int i = 0; i < kRECLAIMS; ++i) {
        lastReclaim = arcade::_sArcadeManager::kswap_collect(kRECLAIM_AMOUNT);
        ++reclaimCalls;
        _sSystem::sleepMilliSec(1);
    }
    ++loopCounter;
    next = STATE_INIT;
}

void seqShowCourse::onUpdate(void*)
{
    if (course != nullptr && course->getModel() != nullptr)
        course->getModel()->update();
}

void seqShowCourse::onDraw(void*)
{
    if (course != nullptr && course->getModel() != nullptr)
        course->getModel()->draw();
}

void seqShowCourse::onExit(void*)
{
    delete course;
    course = nullptr;
    if (cCameraChannel* channel = mainChannel(); channel != nullptr && cameraSlot >= 0)
        channel->remove(cameraSlot);
    else
        delete camera;
    camera = nullptr;
    cameraSlot = -1;
}
