#include "devtools/cRewindCar.h"

#include <algorithm>

#include "cabinet/cUi.h"

namespace {

constexpr float kPI = 3.14159265358979f;

uint32_t frameTime(int32_t frame)
{
    return uint32_t(int64_t(frame) * 1000 / 60);
}

} // namespace

cResetGhostCar::cResetGhostCar() : cTolvaCar(CAR_DRIVE_PLAYER, nullptr)
{
    // Value-initialised: every stored car state starts as a fresh one.
    _frames = std::make_unique<sResetFrame[]>(size_t(kFRAMES));
}

cResetGhostCar::~cResetGhostCar() = default;

void cResetGhostCar::init(unsigned long)
{
    timeOffset = 0;
    cTolvaCar::init(0);
}

void cResetGhostCar::exit()
{
    cTolvaCar::exit();
}

uint32_t cResetGhostCar::tickTime() const
{
    return frameTime(frameCounter + _framesPastCap) + uint32_t(timeOffset);
}

int32_t cResetGhostCar::storedFrames() const
{
    return std::clamp(frameCounter, 0, kFRAMES);
}

const sResetFrame& cResetGhostCar::frame(int32_t i) const
{
    return _frames[size_t(std::clamp(i, 0, kFRAMES - 1))];
}

void cResetGhostCar::tick(unsigned long)
{
    switch (mode) {
    case MODE_RECORD:
        cTolvaCar::tick(tickTime());
        record();
        if (recording)
            advanceCounter();
        break;
    case MODE_LEAD_IN: tickLeadIn(); break;
    case MODE_REPLAY: tickReplay(); break;
    default: break;
    }
}

void cResetGhostCar::advanceCounter()
{
    if (frameCounter < kFRAMES)
        ++frameCounter;
    else
        ++_framesPastCap;
}

void cResetGhostCar::record()
{
    if (frameCounter < 0 || frameCounter >= kFRAMES)
        return;
    sResetFrame& f = _frames[size_t(frameCounter)];
    f.frameNumber = uint32_t(frameCounter);
    f.time = tickTime();
    if (const cUi* ui = cUi::pInstance) {
        f.accel = ui->getAccel();
        f.brake = ui->getBrake();
        f.steer = ui->getSteer();
    }
    if (const cCarState* cs = getCarState())
        f.carState = *cs;
    snapshot(f.physics);
}

void cResetGhostCar::tickLeadIn()
{
    if (leadInCountdown <= 0) {
        mode = MODE_RECORD;
        advanceCounter();
        return;
    }
    // Only stored frames lead in; the owner starts a lead-in inside the run.
    const sResetFrame& f = frame(frameCounter);
    if (cUi* ui = cUi::pInstance)
        ui->setAnalog(f.accel, f.brake, f.steer);
    cTolvaCar::tick(tickTime());
    if (cCarState* cs = getCarState())
        *cs = f.carState;
    restore(f.physics);
    if (--leadInCountdown <= 0) {
        leadInCountdown = 0;
        mode = MODE_RECORD;
    }
    if (recording)
        advanceCounter();
}

void cResetGhostCar::tickReplay()
{
    const int32_t stored = storedFrames();
    if (stored <= 0) {
        changeCondition(10);
        return;
    }
    if (cCarState* cs = getCarState())
        *cs = frame(std::min(replayIndex, stored - 1)).carState;
    if (!recording)
        return;
    ++replayIndex;
    if (replayIndex >= stored) {
        changeCondition(10);
        replayIndex = stored;
    }
}

void cResetGhostCar::restartAt(int32_t n, int32_t clockBaseMs)
{
    // The owner sets the counter to n first, so only the buffer bounds n.
    n = std::clamp(n, 0, kFRAMES - 1);
    // exit leaves the binding to the actor alone; it is kept around it all the same, since the
    // reset and init below must see the actor's course, state and set-up.
    cCourse* const keptCourse = course;
    cCarState** const keptState = carState;
    cCarSpec* const keptSpec = carSpec;
    const int32_t keptSlot = slot;
    const int32_t keptSoundKind = engineSoundKind;
    const bool keptSoundWanted = engineSoundWanted;
    exit();
    course = keptCourse;
    carState = keptState;
    carSpec = keptSpec;
    slot = keptSlot;
    engineSoundKind = keptSoundKind;
    engineSoundWanted = keptSoundWanted;

    const sResetFrame& f = frame(n);
    if (cCarState* cs = getCarState()) {
        // The whole record, with its tyre mounts as the actor set them from the car database.
        *cs = f.carState;
        // init reads the heading in the physics car's convention, which the car state's is
        // turned from by pi.
        cs->pitch = f.carState.pitch;
        cs->yaw = f.carState.yaw + kPI;
        cs->roll = f.carState.roll;
    }
    reset();
    init(frameTime(n));
    supplyInitializationForStandalone(0xFFFFFFFFul, cGameSession::SESSION_MODE_TEST,
                                      CAR_DRIVE_PLAYER, clockBaseMs);
    physics().speed = f.carState.speed / 3.6f;
    _framesPastCap = 0;
    changeCondition(9);
}
