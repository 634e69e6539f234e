/*
 * Records a run of driver input for car 0, loops it by feeding the stored frames back into the
 * input device, and lets a tabbed panel edit the curves and export the motion. onTick drives the
 * states of replayState: 0 idle, 1 recording, 2 playback. onUpdate then handles the panel, updates
 * the models and captures export frames, and onDraw shows the result. To repeat the recording, a
 * pass begins with a new car object, the stored start and the same random seed. Course, cars,
 * camera and panel point at one another, so they are torn down in a set order.
 */
#include "devtools/seqPartReplayEdit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "app/base/cWavelet.h"
#include "app/cPathUtil.h"
#include "app/cPrimitive.h"
#include "cabinet/cUi.h"
#include "cabinet/sInterface.h"
#include "carmodel/model/cCarModel.h"
#include "carmodel/spec/cCarSpec.h"
#include "course/cCourse.h"
#include "course/model/cCourseModel.h"
#include "devtools/DevCamera.h"
#include "devtools/DevToolRegistry.h"
#include "devtools/editors/GuiBuild.h"
#include "devtools/gui/cButtonGUI.h"
#include "devtools/gui/cCheckBoxGUI.h"
#include "devtools/gui/cGUIControl.h"
#include "devtools/gui/cRadioButtonGUI.h"
#include "devtools/gui/cSliderGUI.h"
#include "devtools/gui/cStaticGUI.h"
#include "devtools/gui/cTabGUI.h"
#include "engine/render/sFix.h"
#include "engine/scene/scene/sSceneManager.h"
#include "engine/system/sSystem.h"
#include "player/cGameSession.h"
#include "player/database/cCarDB.h"
#include "player/database/cCarData.h"
#include "player/database/cCourseDB.h"
#include "player/database/cRivalDB.h"
#include "race/base/cRace.h"
#include "race/camera/cCameraChannel.h"
#include "race/view/cMultiViewCamera.h"
#include "render/cRenderer.h"

namespace {

const DevToolRegistrar kPartReplayEditTool(22, "seqPartReplayEdit",
                                           []() -> cSequence* { return new seqPartReplayEdit; });

using _sSerial::_sColor8;
using _sSerial::_sMatrix34;
using _sSerial::_sVector3d;
using guibuild::make;
namespace pr = partreplay;

constexpr const char* kWIN32_ONLY = "Win32限定機能です";
constexpr const char* kNO_COURSE_FIRST = "クルマより先にコースをロードしてください";
constexpr const char* kNO_CAR_RECORD = "車種データがありません";
// The velocity slider gives km/h and the physics take m/s: 90 becomes 25.
constexpr float kKMH_TO_MS = 1.0f / 3.6f;
constexpr int32_t kNAME_WIDTH_PAD = 2;

cButtonGUI* button(cGUIControl* page, const char* name, long column, long row, float w = 64.0f,
                   float h = 18.0f)
{
    return make<cButtonGUI>(page, name, column, row, w, h);
}

// "name width": 8 pixels a character and two more.
cButtonGUI* namedButton(cGUIControl* page, const char* name, long column, long row)
{
    // "Path+" has 5 characters, so its button is 8 * (5 + 2) = 56 pixels wide.
    return button(page, name, column, row, float(8 * (std::strlen(name) + kNAME_WIDTH_PAD)));
}

cCheckBoxGUI* checkBox(cGUIControl* page, const char* name, long column, long row)
{
    cCheckBoxGUI* box = make<cCheckBoxGUI>(page, name, column, row);
    box->setEnableCheck(true);
    return box;
}

cSliderGUI* slider(cGUIControl* page, const char* name, long column, long row, float lo, float hi,
                   float snap)
{
    cSliderGUI* s = make<cSliderGUI>(page, name, column, row, 400.0f, 6.0f);
    s->setRange(lo, hi);
    s->setEnableSnapping(true, snap);
    return s;
}

cRadioButtonGUI* radio(cGUIControl* page, const char* name, long column, long row)
{
    return make<cRadioButtonGUI>(page, name, column, row);
}

bool released(const cButtonGUI* b)
{
    return b != nullptr && b->isOnReleased();
}

// The fallback covers both a missing radio and a radio with nothing selected, so callers can read
// settings even when the panel has been torn down.
int32_t selectedValue(const cRadioButtonGUI* r, int32_t fallback)
{
    const cRadioButtonGUI::Item* item = r ? r->getSelectedItem() : nullptr;
    return item ? item->value : fallback;
}

// The name given here is also the key: initGui fetches the radio back from its page with
// getControl("PathOnCamStep"). Change both together. Two pages use this helper, and the lookup
// goes through the page, so the shared name doesn't clash.
void stepRadio(cGUIControl* page, long column, long row)
{
    cRadioButtonGUI* r = radio(page, "PathOnCamStep", column, row);
    r->appendItem("100", 100, true);
    r->appendItem(" 50", 50, true);
    r->appendItem(" 10", 10, true);
    r->appendItem("  1", 1, true);
    r->setSelectedItem(100);
}

bool drawable()
{
    return cPrimitive::pInstance != nullptr;
}

void line3(float x, float y, float z)
{
    cPrimitive::setVertex(x, y, z);
}

// A tyre circle under its matrix: the centre, then 17 points round the axle.
void tyreCircle(_sSceneManager* manager, const _sMatrix34& m, float radius, const _sColor8& colour,
                bool blend)
{
    cPrimitive::begin(cPrimitive::kPRIMITIVE_LINE);
    cPrimitive::setColor(colour);
    cPrimitive::enableAlphaBlend(blend);
    cPrimitive::setMatrix(m);
    line3(0.0f, 0.0f, 0.0f);
    // Steps of 22.5 degrees; k = 16 lands on the k = 0 point again and closes the circle. The line
    // from the centre to the first point is a spoke, which makes the wheel's rotation visible. x
    // stays 0, so the circle lies across the axle.
    for (int k = 0; k <= 16; ++k) {
        const float a = 2.0f * 3.14159265f * float(k) / 16.0f;
        line3(0.0f, radius * std::sin(a), radius * std::cos(a));
    }
    cPrimitive::end(manager);
}

// A rectangle at height y in the matrix's own space, from +f in front to -r behind. r is passed as
// a positive distance, and w is half the width. The first corner is repeated at the end to close
// the shape.
void outline(_sSceneManager* manager, const _sMatrix34& m, float w, float f, float r, float y,
             const _sColor8& colour, bool blend)
{
    cPrimitive::begin(cPrimitive::kPRIMITIVE_LINE);
    cPrimitive::setColor(colour);
    cPrimitive::enableAlphaBlend(blend);
    cPrimitive::setMatrix(m);
    line3(w, y, f);
    line3(-w, y, f);
    line3(-w, y, -r);
    line3(w, y, -r);
    line3(w, y, f);
    cPrimitive::end(manager);
}

_sVector3d normalised(const _sVector3d& v)
{
    const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // Written as a negated test so that a NaN length also gives the zero vector instead of
    // spreading through the division.
    if (!(l > 0.0f))
        return _sVector3d(0.0f, 0.0f, 0.0f);
    return _sVector3d(v.x / l, v.y / l, v.z / l);
}

} // namespace

// ---- cCar ----

seqPartReplayEdit::cCar::cCar() : cTolvaCar(CAR_DRIVE_PLAYER, nullptr)
{
    carStateOwn.init();
}

seqPartReplayEdit::cCar::~cCar()
{
    terminate();
}

// Tyres 0 and 1 are the front pair at +z, 2 and 3 the rear pair at -z, with the +x tyre first in
// each pair. Parameters 0 and 1 are the sideways distances of the two pairs, 2 and 3 their
// distances ahead and behind. carRecord must be set before the call.
void seqPartReplayEdit::cCar::placeTyres()
{
    const float* v = carRecord->parameters;
    carStateOwn.tireMountOffset[0] = _sVector3d(v[0], 0.0f, v[2]);
    carStateOwn.tireMountOffset[1] = _sVector3d(-v[0], 0.0f, v[2]);
    carStateOwn.tireMountOffset[2] = _sVector3d(v[1], 0.0f, -v[3]);
    carStateOwn.tireMountOffset[3] = _sVector3d(-v[1], 0.0f, -v[3]);
}

// Connects the base class to this car's own state, course and spec. It fails when there is no car
// database, no spec or no record for the spec's car. The pose is wiped as well, so callers must
// place the car after it, as initialize and reset do.
bool seqPartReplayEdit::cCar::bind()
{
    // A fresh car state: what the previous run left in it (road results that seed the next
    // collision queries, the path tracker) would make a playback pass differ from the recording.
    carStateOwn = cCarState();
    carStateOwn.init();
    carStateOwn.resetColliResults();
    carStateRef = &carStateOwn;
    const cCarDB* db = cCarDB::_pInstance;
    carRecord = (db && spec) ? db->getCar(spec->carId) : nullptr;
    if (carRecord == nullptr)
        return false;
    placeTyres();
    carStateOwn.updateMatrix();
    course = courseRef;
    // The base gets the address of the pointer, not of the state itself, so carStateRef has to
    // stay set for as long as the base is running; terminate clears both.
    carState = &carStateRef;
    carSpec = spec;
    userWord = 0;
    engineSoundKind = 0;
    // The record is looked up again through the car set-up the base now holds.
    carRecord = db->getCar(carSpec->carId);
    if (carRecord == nullptr)
        return false;
    placeTyres();
    slot = startSlot;
    return true;
}

// Sets up a car from one rival record and puts it on the start grid. It returns false before a
// model is made if the rival or its car record can't be found; loadCar then deletes the object.
bool seqPartReplayEdit::cCar::initialize(cCourse* c, long rivalIndex, long s, unsigned long clk,
                                         CAR_DRIVE_MODE mode)
{
    courseRef = c;
    startSlot = int32_t(s);
    driveMode = mode;
    std::memset(driverName, 0, sizeof driverName);
    spec = nullptr;
    const cRivalDB* rivals = cRivalDB::_pInstance;
    // Just the low byte of the rival number counts, so 256 selects record 0 and -1 becomes 255. An
    // index past the end leaves spec null, which bind reports as a failure.
    const size_t index = size_t(rivalIndex & 0xFF);
    if (rivals && index < rivals->records.size()) {
        cRivalData& rival = const_cast<cRivalData&>(rivals->records[index]);
        std::snprintf(driverName, sizeof driverName, "%s", rival.name);
        // spec points into the rival database's own record and is not a copy, so that database has
        // to outlive the car. renew hands the same pointer on to the next car object.
        spec = &rival.carSpec;
    }
    if (!bind())
        return false;
    delete model;
    model = new cCarModel(spec);
    model->create(startSlot, uint8_t(startSlot), true, false, false, true, nullptr, nullptr, 0, false);
    _sVector3d position, rotation;
    if (courseRef)
        courseRef->getStartPosition(startSlot, position, rotation);
    carStateOwn.position = position;
    carStateOwn.pitch = rotation.x;
    carStateOwn.yaw = rotation.y;
    carStateOwn.roll = rotation.z;
    // The pose and its matrix must be complete before the base reset below, because that reset
    // settles the car on the road from where it stands.
    carStateOwn.updateMatrix();
    cTolvaCar::reset();
    cTolvaCar::init(clk);
    supplyInitializationForStandalone(0xFFFFFFFFu, cGameSession::SESSION_MODE_TEST, mode, 0);
    return true;
}

// Puts the car at a position with the given heading, level in pitch and roll, and keeps its model.
// Spec, course and start slot are those stored by initialize or copied by renew, so one of these
// must have come first.
void seqPartReplayEdit::cCar::reset(const _sVector3d& position, float yaw, unsigned long clk,
                                    CAR_DRIVE_MODE mode)
{
    driveMode = mode;
    if (!bind())
        return;
    cTolvaCar::exit();
    carStateOwn.position = position;
    carStateOwn.pitch = 0.0f;
    carStateOwn.yaw = yaw;
    carStateOwn.roll = 0.0f;
    carStateOwn.updateMatrix();
    cTolvaCar::reset();
    cTolvaCar::init(clk);
    supplyInitializationForStandalone(0xFFFFFFFFu, cGameSession::SESSION_MODE_TEST, mode, 0);
}

// Speed and condition are set after reset, since reset rebuilds the car state and runs the base
// initialisation, which would otherwise come after them. Condition 9 is the one the Control check
// box selects when ticked; unticking it selects 10.
void seqPartReplayEdit::cCar::startReplay(const _sVector3d& position, float yaw, float speed,
                                          unsigned long clk, CAR_DRIVE_MODE mode)
{
    reset(position, yaw, clk, mode);
    physics().speed = speed * kKMH_TO_MS;
    changeCondition(9);
}

void seqPartReplayEdit::cCar::tick(unsigned long clk, bool carLights)
{
    cTolvaCar::tick(clk);
    // Bit 0 carries the car lights and is rewritten after each base tick; the other flag bits are
    // kept.
    carStateOwn.flags = (carStateOwn.flags & ~1u) | (carLights ? 1u : 0u);
}

void seqPartReplayEdit::cCar::update()
{
    carStateOwn.updateMatrix();
    customUpdate();
    // Cleared after customUpdate, so flags raised during the tick are still present while it runs.
    eventFlags = 0;
    if (model)
        model->update(&carStateOwn);
}

void seqPartReplayEdit::cCar::draw()
{
    if (model)
        model->draw(nullptr);
}

// Makes an unbound copy of the set-up and moves the model into it. Clearing the old pointer is
// what passes ownership on: the old car's terminate would otherwise delete the model the new car
// draws. The new car can't run until startReplay or reset has bound and placed it.
seqPartReplayEdit::cCar* seqPartReplayEdit::cCar::renew()
{
    auto* fresh = new cCar;
    fresh->courseRef = courseRef;
    fresh->spec = spec;
    fresh->startSlot = startSlot;
    fresh->driveMode = driveMode;
    std::memcpy(fresh->driverName, driverName, sizeof driverName);
    fresh->model = model;
    model = nullptr;
    return fresh;
}

// This runs twice for a car that is removed, once called directly and once from the destructor.
// The pointers are therefore nulled, and the second delete of the model does nothing.
void seqPartReplayEdit::cCar::terminate()
{
    cTolvaCar::exit();
    carStateRef = nullptr;
    carState = nullptr;
    delete model;
    model = nullptr;
}

// ---- cMsgBox ----

seqPartReplayEdit::cMsgBox::~cMsgBox()
{
    terminate();
}

// Keeps its own copy of the text, so the caller's buffer may go away afterwards. A null text
// becomes an empty string, and a text from an earlier call is freed first.
void seqPartReplayEdit::cMsgBox::initialize(const char* t, long l)
{
    terminate();
    const size_t n = t ? std::strlen(t) : 0;
    text = new char[n + 1];
    if (n)
        std::memcpy(text, t, n);
    text[n] = '\0';
    life = int32_t(l);
}

void seqPartReplayEdit::cMsgBox::onUpdate()
{
    // The test comes before the decrement, so a life of 2 lasts two updates and the third one,
    // which sees 0, asks for deletion.
    if (life-- <= 0)
        requestDelete();
}

void seqPartReplayEdit::cMsgBox::onDelete()
{
    terminate();
}

void seqPartReplayEdit::cMsgBox::terminate()
{
    delete[] text;
    text = nullptr;
}

// ---- cWireCar ----

void seqPartReplayEdit::cWireCar::initialize()
{
    frame = 0.0f;
    step = 0.0f;
    clip.terminate();
    state.init();
}

void seqPartReplayEdit::cWireCar::terminate()
{
    clip.terminate();
}

// The old clip is dropped before the new one is read, so after a failed load the car has no clip
// and update and draw skip it.
bool seqPartReplayEdit::cWireCar::load(const char* path)
{
    clip.terminate();
    return clip.initialize(path);
}

void seqPartReplayEdit::cWireCar::update()
{
    if (!clip.isLoaded())
        return;
    const float last = float(clip.frameCount() - 1);
    // Past the end the car holds its last pose: in a clip of 960 frames, 959.5 becomes 959. The
    // negated tests also catch NaN. They must run in this order, because a clip with no frames
    // makes last -1 and the second test brings the frame back to 0.
    if (!(frame < last))
        frame = last;
    if (!(frame >= 0.0f))
        frame = 0.0f;
    clip.update(frame, &state);
    // Advanced after sampling, so the first update after a restart shows exactly the chosen start
    // frame.
    frame += step;
}

// The body is shown as two flat rectangles, at heights 0 and 0.8, with fixed dimensions, since a
// clip can be shown with no car loaded to take them from.
void seqPartReplayEdit::cWireCar::draw(const _sColor8& colour)
{
    if (!clip.isLoaded() || !drawable())
        return;
    _sSceneManager* manager = _sSceneManager::get(12);
    outline(manager, state.bodyMatrix, kCAR_HALF_WIDTH, kCAR_FRONT, kCAR_REAR, 0.0f, colour, false);
    outline(manager, state.bodyMatrix, kCAR_HALF_WIDTH, kCAR_FRONT, kCAR_REAR, 0.8f, colour, false);
    for (int t = 0; t < 4; ++t)
        tyreCircle(manager, state.tireMatrix[t], kWIRE_TYRE_RADIUS, _sColor8::white, false);
}

// ---- The sequence ----

seqPartReplayEdit::seqPartReplayEdit(int32_t rate, bool visible)
    : panelVisible(visible), frameRate(rate > 0 ? rate : 60)
{
    for (cWireCar& w : wireCars)
        w.initialize();
}

// Covers much the same ground as onExit, for a sequence deleted without it; whatever onExit has
// already released is null or empty by then. The cars go before the course they stand on. The
// export buffer and the loaded clip are not freed in onExit, only here or in a later onCreate.
seqPartReplayEdit::~seqPartReplayEdit()
{
    for (cWireCar& w : wireCars)
        w.terminate();
    messages.terminate();
    termGui();
    deleteCars();
    delete course;
    course = nullptr;
    delete[] exportBuffer;
    delete exportedClip;
}

// Without the check box the mode is the player's. The box is read each time a car is loaded, reset
// or started, so ticking it affects the next start and not a car that is already running.
CAR_DRIVE_MODE seqPartReplayEdit::autoDriveMode() const
{
    return panel.autoDrive && panel.autoDrive->isChecked() ? CAR_DRIVE_PATH : CAR_DRIVE_PLAYER;
}

void seqPartReplayEdit::onCreate(void*)
{
    g_pCarStateRef[0] = g_pCarStateRef[1] = nullptr;
    cCameraChannel* channel = DevCamera::mainChannel();
    // A slot left from an earlier onCreate is given back first, so that creating twice doesn't
    // leave two cameras in the channel.
    if (cameraSlot >= 0) {
        long s = cameraSlot;
        DevCamera::remove(channel, s);
        cameraSlot = -1;
    }
    if (channel) {
        auto* made = new cMultiViewCamera;
        made->mode = cMultiViewCamera::MODE_STILL;
        made->interest = _sVector3d(0.0f, 0.0f, 0.0f);
        made->position = _sVector3d(0.0f, 0.0f, 10.0f);
        made->course = nullptr;
        made->carState = nullptr;
        const long added = channel->add(made);
        // A negative slot means the channel didn't take the camera, so it is still ours to delete.
        // After a successful add it is removed by slot, and the camera member is a borrowed
        // pointer. It stays null on failure, which is why its users test it.
        if (added < 0) {
            delete made;
        } else {
            channel->setCurrent(added);
            camera = made;
            cameraSlot = int32_t(added);
        }
    }
    // Loading a slot that was never saved therefore plays frames without input, started from the
    // origin at speed 0.
    std::memset(static_cast<void*>(slots), 0, sizeof slots);
    exportState = 0;
    delete[] exportBuffer;
    exportBuffer = nullptr;
    exportDrawing = false;
    delete exportedClip;
    exportedClip = nullptr;
    for (cWireCar& w : wireCars)
        w.initialize();
    messages.initialize();
    // Built after the camera, because the SelCamera radio takes its first selection from the
    // camera's mode.
    initGui();
    mouseDrag.initialize();
    pacer.start(*realClock);
}

void seqPartReplayEdit::waitFrame()
{
    pacer.wait(*realClock, frameRate);
}

// The order inside a tick matters: a start request is handled first, then input is recorded or
// played, and the cars tick last, so they act on the same frame's input in both states.
void seqPartReplayEdit::onTick(void*)
{
    waitFrame();
    mouseDrag.evaluate();
    messages.tick();
    cUi* ui = cUi::pInstance;
    if ((ui && ui->checkTrg(cUi::KEY_EXIT)) || exitRequested) {
        kill();
        return;
    }
    if (camera) {
        // The view matrix's third row points backwards out of the camera; negated, it is the
        // direction of view. updateCourseDrawingState passes it to the renderer at night.
        viewDirection = normalised(_sVector3d(-camera->view.m[2][0], -camera->view.m[2][1],
                                              -camera->view.m[2][2]));
    }
    if (_sInterface::checkTrgOn(_sInterface::PORT_KEYBOARD_MOUSE, kKEY_CONTROL)
        || _sInterface::checkTrgOn(_sInterface::PORT_JOYSTICK, kPORT2_START) || startRequested) {
        // The Record button is read in updateGui, after the tick, so its request is kept in this
        // flag until the next tick. The wire cars restart even if startReplay finds no course or
        // car and returns.
        startRequested = false;
        startReplay();
        restartWireCars();
    }
    if (ui && ui->checkTrg(cUi::KEY_VIEW_CHANGE) && camera && camera->mode >= 2 && camera->mode <= 4) {
        // Steps through modes 2, 3 and 4 in a ring: 2 gives 3, 3 gives 4, and 4 gives (4 - 1) % 3
        // + 2 = 2. Other modes are left alone by the test above.
        camera->mode = (camera->mode - 1) % 3 + 2;
        camera->modeChanged = true;
    }
    if (replayState == 1) {
        REPLAYNODE& n = replay[replayFrame];
        n.accel = ui ? ui->getAccel() : 0;
        n.brake = ui ? ui->getBrake() : 0;
        n.steer = ui ? ui->getSteer() : 0;
        // Shift is stored as one signed value: 1 up, -1 down, 0 none, with up winning if both come
        // in one tick. Playback turns the sign back into the two triggers.
        n.shift = (ui && ui->checkTrg(cUi::KEY_SHIFT_UP)) ? 1 : (ui && ui->checkTrg(cUi::KEY_SHIFT_DOWN)) ? -1 : 0;
        if (ui && ui->checkTrg(cUi::KEY_START))
            lights[0] = !lights[0];
        n.flags = lights[0] ? pr::kNODE_LIGHTS : 0;
        // When the last frame has been stored the state turns to playback at once, so the next
        // tick begins the first pass.
        if (++replayFrame > pr::kLAST_FRAME) {
            replayState = 2;
            replayFrame = 0;
        }
    } else if (replayState == 2) {
        // The frame's inputs go into the device first: the car's reset below settles it on the
        // road with steps that read the device, as the recording's reset read the driver's.
        const REPLAYNODE& n = replay[replayFrame];
        if (ui) {
            ui->setAnalog(n.accel, n.brake, n.steer);
            ui->setShiftTrg(n.shift < 0, n.shift > 0);
        }
        lights[0] = (n.flags & pr::kNODE_LIGHTS) != 0;
        // Each pass begins here with a new car object, the stored seed and the stored start.
        // Without any one of them the car could drift away from the recorded run although its
        // inputs are the same.
        if (replayFrame == 0) {
            if (cars[0]) {
                renewCar1();
                std::srand(replayStart.seed);
                const _sVector3d p(replayStart.position[0], replayStart.position[1], replayStart.position[2]);
                cars[0]->startReplay(p, replayStart.yaw, replayStart.speed, clock, autoDriveMode());
                // A requested export is armed (1) and starts capturing (2) at frame 0 only, so the
                // clip holds a whole pass and not the rest of the one in progress.
                if (exportState == 1 && exportBuffer)
                    exportState = 2;
            }
            restartWireCars();
        }
        if (++replayFrame > pr::kLAST_FRAME) {
            replayFrame = 0;
            // The last frame is captured in the update after this tick; the write follows it.
            if (exportState == 2)
                exportFlushPending = true;
        }
    }
    for (int c = 0; c < 2; ++c)
        if (cars[c])
            cars[c]->tick(clock, lights[c]);
    // The step is a whole number of milliseconds: at 60 frames a second it is 16, so 60 ticks
    // advance the clock by 960. The constructor replaces a rate of 0 or less with 60, which keeps
    // this from dividing by zero.
    clock += uint32_t(1000 / frameRate);
}

// Works out a start pose from the course's centre path, stores it for later playback passes, and
// starts recording with car 0 already moving at the slider's speed. It does nothing without a path
// or a car 0.
void seqPartReplayEdit::startReplay()
{
    cPathUtil* path = course ? course->getCenterPath() : nullptr;
    if (!path || path->pointCount <= 0 || !cars[0])
        return;
    const float speed = panel.initialVelocity ? panel.initialVelocity->getValue() : 0.0f;
    // The heading is taken between two points 16 apart, which evens out small bends in the path;
    // the sign follows the StartDirection radio.
    const long d = 16L * selectedValue(panel.startDirection, 1);
    const long n = path->pointCount;
    long a = replayStartPoint, b = a + d;
    if (b < 0) {
        a = 1;
        b = 1 + d;
    } else if (b >= n) {
        // Near the end of the path both points move back. With 1000 points, start 990 and d 16, b
        // would be 1006; it becomes 982 and a becomes 966.
        b = n - 2 - d;
        a = b - d;
    }
    const _sVector3d p0 = path->getPoint(a), p1 = path->getPoint(b);
    const float dx = p0.x - p1.x, dz = p0.z - p1.z;
    const float len = std::sqrt(dx * dx + dz * dz);
    float yaw = 0.0f;
    if (len > 0.0f) {
        // The difference runs from the point ahead back to the start, so yaw 0 means driving
        // towards -z. acos gives 0 to pi and the sign of dx picks the side: driving towards -x
        // gives +pi/2. The clamp keeps a ratio rounded just above 1 from making acos return NaN.
        yaw = std::acos(std::fmax(-1.0f, std::fmin(1.0f, dz / len)));
        if (dx / len < 0.0f)
            yaw = -yaw;
    }
    const _sVector3d u = normalised(_sVector3d(p1.x - p0.x, p1.y - p0.y, p1.z - p0.z));
    // (0, 1, 0) x u
    const _sVector3d s = normalised(_sVector3d(u.z, 0.0f, -u.x));
    // s is a horizontal unit vector across the path, so the offset moves the start sideways
    // without changing its height.
    const _sVector3d position(p0.x + s.x * replayStartOffset, p0.y + s.y * replayStartOffset,
                              p0.z + s.z * replayStartOffset);
    // Ticks the box to match condition 9, which startReplay below puts the car into.
    if (panel.control)
        panel.control->setCheck(true);
    if (camera) {
        camera->mode = cMultiViewCamera::MODE_GAME_ONBOARD;
        camera->modeChanged = true;
    }
    replayStart.position[0] = position.x;
    replayStart.position[1] = position.y;
    replayStart.position[2] = position.z;
    replayStart.yaw = yaw;
    replayStart.speed = speed;
    replayStart.seed = pr::kSEED;
    replayState = 1;
    replayFrame = 0;
    renewCar1();
    std::srand(pr::kSEED);
    cars[0]->startReplay(position, yaw, speed, clock, autoDriveMode());
}

// Only the state is reset. The recorded frames stay in the buffer, but quickSaveReplayToSlot
// refuses them until a new recording ends or a slot is loaded.
void seqPartReplayEdit::forgetReplay()
{
    replayState = 0;
    replayFrame = 0;
}

// Needs a complete recording, so nothing is saved while idle or half way through a take. The start
// pose and seed are saved with the frames, since the inputs alone can't reproduce the run.
void seqPartReplayEdit::quickSaveReplayToSlot(long s)
{
    if (replayState != 2 || s < 0 || s >= pr::kSLOTS)
        return;
    slots[s].start = replayStart;
    copyReplayBuf(replay, slots[s].frames);
}

// Replaces the working recording, even one still being made, and goes straight to playback; frame
// 0 on the next tick rebuilds the car from the slot's start.
void seqPartReplayEdit::quickLoadReplayFromSlot(long s)
{
    if (s < 0 || s >= pr::kSLOTS)
        return;
    replayStart = slots[s].start;
    copyReplayBuf(slots[s].frames, replay);
    replayState = 2;
    replayFrame = 0;
}

void seqPartReplayEdit::copyReplayBuf(const REPLAYNODE* from, REPLAYNODE* to)
{
    std::memmove(to, from, sizeof(REPLAYNODE) * size_t(kFRAMES));
}

long seqPartReplayEdit::getReplay(long curve, long frame) const
{
    return pr::get(replay, curve, frame);
}

void seqPartReplayEdit::setReplay(long curve, long frame, long value)
{
    pr::set(replay, curve, frame, value);
}

long seqPartReplayEdit::getCalc(long curve, long frame) const
{
    return pr::get(calc, curve, frame);
}

void seqPartReplayEdit::setCalc(long curve, long frame, long value)
{
    pr::set(calc, curve, frame, value);
}

void seqPartReplayEdit::copyMatrix(_sMatrix34& to, const _sMatrix34& from)
{
    std::memcpy(to.m, from.m, sizeof to.m);
}

void seqPartReplayEdit::endCar(int c)
{
    if (!cars[c])
        return;
    cars[c]->terminate();
    // The camera follows car 0 through a pointer into that car's state, so the pointer must be
    // cleared before the car is deleted. Car 1 isn't followed.
    if (c == 0 && camera)
        camera->carState = nullptr;
    delete cars[c];
    cars[c] = nullptr;
}

// The new car must take over the model before the old one is terminated. The camera is then
// pointed at the new car's state, because its old pointer led into the deleted object.
void seqPartReplayEdit::renewCar1()
{
    if (!cars[0])
        return;
    cCar* fresh = cars[0]->renew();
    cars[0]->terminate();
    delete cars[0];
    cars[0] = fresh;
    if (camera)
        camera->carState = &fresh->carStateOwn;
}

void seqPartReplayEdit::deleteCars()
{
    endCar(0);
    endCar(1);
}

void seqPartReplayEdit::loadCourse()
{
    if (!panel.root)
        return;
    // The cars hold the course they were placed on: they go with it.
    deleteCars();
    // Cleared before the delete, because the camera holds a plain pointer to the course. If no
    // course is found below, it is left without one.
    if (camera)
        camera->course = nullptr;
    delete course;
    course = nullptr;
    const cCourseDB* db = cCourseDB::_pInstance;
    const cRadioButtonGUI::Item* item = panel.selCourse ? panel.selCourse->getSelectedItem() : nullptr;
    int32_t index = -1;
    // The course is found by the radio item's text rather than its value, and the first record
    // with that name wins.
    if (db && item)
        for (size_t i = 0; i < db->records.size() && i < size_t(cCourseDB::kMAX_COURSES); ++i)
            if (std::strcmp(db->records[i].name, item->text) == 0) {
                index = int32_t(i);
                break;
            }
    if (index < 0) {
        postMessage("コースがありません");
        return;
    }
    // The code packs the index in bits 0 to 15, then four bits each for type, day or night,
    // weather and direction. Course 3 of type 1 at night, wet and backward is 0x11110003.
    // updateCourseDrawingState reads the night field back from bit 20.
    const uint32_t code = uint32_t(index) | (uint32_t(db->records[size_t(index)].courseType) & 0xF) << 16
                          | (uint32_t(selectedValue(panel.dayNight, 0)) & 0xF) << 20
                          | (uint32_t(selectedValue(panel.weather, 0)) & 0xF) << 24
                          | (uint32_t(selectedValue(panel.direction, 0)) & 0xF) << 28;
    course = new cCourse;
    course->create(code, true);
    _sVector3d p, r;
    course->getStartPosition(0, p, r);
    if (camera) {
        camera->interest = p;
        camera->position = _sVector3d(p.x, p.y + 5.0f, p.z + 10.0f);
        camera->course = course;
    }
    cameraPathPosition = 0;
    const bool night = selectedValue(panel.dayNight, 0) == 1;
    lights[0] = lights[1] = night;
}

void seqPartReplayEdit::loadCar(long c)
{
    if (c < 0 || c > 1)
        return;
    if (!course) {
        postMessage(kNO_COURSE_FIRST);
        return;
    }
    // The old car is removed before the new one is tried, so a failed load leaves the place empty.
    // Loading car 0 also hands its state to the camera.
    endCar(int(c));
    auto* car = new cCar;
    const long rival = selectedValue(panel.carList[c], 0);
    if (!car->initialize(course, rival, c, clock, autoDriveMode())) {
        delete car;
        postMessage(kNO_CAR_RECORD);
        return;
    }
    cars[c] = car;
    if (c == 0 && camera)
        camera->carState = &car->carStateOwn;
}

// Called from onDraw, it adjusts the picture for night or day and then decides which of the two
// cars gets the higher drawing priority.
void seqPartReplayEdit::updateCourseDrawingState()
{
    if (!course)
        return;
    const bool night = ((course->getCourseCode() >> 20) & 0xF) != 0;
    if (night) {
        if (cRenderer* renderer = cRenderer::_pInstance) {
            renderer->setLightScatteringLightVector(viewDirection);
            cCourseModel* model = course->getModel();
            if (model && course->isModelCreated() && model->isEnableShaderParamBlender()) {
                model->updateCurrentParamBlenderDirectly(1.0f);
                renderer->setScreenBrightness(255);
            }
        }
        float a = 0.0f;
        for (int c = 0; c < 2; ++c) {
            if (!cars[c] || !cars[c]->model)
                continue;
            _sSceneManager* m = _sSceneManager::get(18u + cars[c]->model->getShadowMapIndex());
            if (!m)
                continue;
            _sColor8 colour = m->getBackgroundColor();
            const uint32_t g = (colour.color >> 8) & 0xFF;
            // At night the byte in bits 8 to 15 is scaled by 0.84, and the second car adds 0.16 of
            // the first car's scaled value. If both start at 255, the first becomes 214 and the
            // second (0.84 + 0.1344) * 255, cut to 248. With no first car a stays 0.
            const float v = float(g) * 0.84f / 255.0f;
            const float out = c == 0 ? v : v + 0.16f * a;
            if (c == 0)
                a = v;
            const uint32_t ng = uint32_t(std::fmin(255.0f, std::fmax(0.0f, out * 255.0f)));
            colour.color = (colour.color & ~0xFF00u) | ng << 8;
            m->setBackgroundColor(colour);
        }
    } else {
        for (uint32_t id : {18u, 19u})
            if (_sSceneManager* m = _sSceneManager::get(id)) {
                _sColor8 colour = m->getBackgroundColor();
                colour.color |= 0xFF00u;
                m->setBackgroundColor(colour);
            }
    }
    if (!camera)
        return;
    const _sVector3d f(-camera->view.m[2][0], -camera->view.m[2][1], -camera->view.m[2][2]);
    const _sVector3d e = camera->position;
    float depth[2] = {1e8f, 1e8f};
    for (int c = 0; c < 2; ++c)
        if (cars[c] && cars[c]->model) {
            const _sMatrix34& m = cars[c]->model->carMatrix;
            // Distance along the direction of view, not straight-line distance: the car's
            // translation, column 3 of its matrix, minus the eye, projected on f. A car without a
            // model keeps 1e8 and so counts as farther than any real one; on a tie the first car
            // gets priority.
            depth[c] = (m.m[0][3] - e.x) * f.x + (m.m[1][3] - e.y) * f.y + (m.m[2][3] - e.z) * f.z;
        }
    depth[0] = std::fmin(depth[0], 1e8f);
    const bool secondNearer = cars[1] && depth[1] < depth[0];
    if (cars[0] && cars[0]->model)
        cars[0]->model->setDrawingPriority(secondNearer ? 0 : 1);
    if (cars[1] && cars[1]->model)
        cars[1]->model->setDrawingPriority(secondNearer ? 1 : 0);
}

// The task list takes over the box, which asks for its own deletion when its life runs out.
void seqPartReplayEdit::postMessage(const char* text)
{
    auto* box = new cMsgBox;
    box->initialize(text, kMESSAGE_LIFE);
    messages.addTail(box);
}

// Collects texts oldest first, as boxes are added at the tail. The pointers belong to the boxes
// and are good only until the list next ticks or updates; boxes waiting for deletion are left out.
int32_t seqPartReplayEdit::messageTexts(const char** out, int32_t max) const
{
    int32_t n = 0;
    for (cPetitTask* t = messages.head; t && n < max; t = t->next)
        if (!t->isDeleteRequested())
            out[n++] = static_cast<cMsgBox*>(t)->text;
    return n;
}

// The panel goes first because its handlers may load or delete cars and the course. captureExport
// must follow the cars' update, which rebuilds the matrices of the state that it stores.
void seqPartReplayEdit::onUpdate(void*)
{
    updateGui();
    for (cCar* c : cars)
        if (c)
            c->update();
    if (course) {
        if (!course->isModelCreated())
            course->waitCreateAsyncModel();
        else if (course->getModel())
            course->getModel()->update();
    }
    if (graphActive)
        updateGraph();
    updateCaretDrag();
    captureExport();
    for (cWireCar& w : wireCars)
        w.update();
    messages.update();
}

void seqPartReplayEdit::onDraw(void*)
{
    if (camera && camera->mode <= 2 && drawable()) {
        _sSceneManager* m = _sSceneManager::get(12);
        const _sVector3d& i = camera->interest;
        const _sColor8 axes[3] = {_sColor8::red, _sColor8::green, _sColor8::blue};
        for (int k = 0; k < 3; ++k) {
            cPrimitive::begin(cPrimitive::kPRIMITIVE_LINE);
            cPrimitive::setColor(axes[k]);
            // The comparisons count as 0 or 1, so each pass draws a line of two units along one
            // axis, centred on the point the camera looks at.
            line3(i.x - (k == 0), i.y - (k == 1), i.z - (k == 2));
            line3(i.x + (k == 0), i.y + (k == 1), i.z + (k == 2));
            cPrimitive::end(m);
        }
    }
    if (!camera || camera->mode != cMultiViewCamera::MODE_GAME_ONBOARD)
        for (cCar* c : cars)
            if (c)
                c->draw();
    if (exportDrawing)
        drawExportData();
    if (course) {
        if (course->getModel() && course->isModelCreated())
            course->getModel()->draw();
        updateCourseDrawingState();
    }
    if (panelVisible && graphActive)
        drawGraph();
    wireCars[0].draw(_sColor8(255, 160, 160, 255));
    wireCars[1].draw(_sColor8(160, 160, 255, 255));
    messages.draw();
    // The live messages, newest lowest.
    const char* texts[32];
    const int32_t n = messageTexts(texts, 32);
    // The newest text goes on row kMESSAGE_ROW and older ones one row higher each; the loop stops
    // at row 0.
    for (int32_t k = 0; k < n && k <= kMESSAGE_ROW; ++k)
        _sFix::putPlain(1, kMESSAGE_ROW - k, _sFix::FIX_COLOR_WHITE, texts[n - 1 - k]);
    if (panelVisible && panel.root)
        panel.root->draw(_sSceneManager::get(4));
}

// The cars go while the camera still exists, because endCar writes to it. The course goes after
// the camera has been removed from its channel, as the camera points at it.
void seqPartReplayEdit::onExit(void*)
{
    messages.terminate();
    for (cWireCar& w : wireCars)
        w.terminate();
    termGui();
    deleteCars();
    long s = cameraSlot;
    DevCamera::remove(DevCamera::mainChannel(), s);
    cameraSlot = -1;
    camera = nullptr;
    delete course;
    course = nullptr;
}

// ---- Curves ----

long seqPartReplayEdit::selectedCurve() const
{
    return selectedValue(panel.curveSelect, 0);
}

// The caret edits change the working recording in place, so playback picks them up when it reaches
// those frames. The save slots keep their old frames until the next quick save.
void seqPartReplayEdit::setCaretRange(long value)
{
    pr::setRange(replay, selectedCurve(), caretStart, caretEnd, value);
}

void seqPartReplayEdit::addCaretRange(long delta)
{
    pr::addRange(replay, selectedCurve(), caretStart, caretEnd, delta);
}

void seqPartReplayEdit::linearizeCaretRange()
{
    pr::linearize(replay, selectedCurve(), caretStart, caretEnd);
}

void seqPartReplayEdit::shiftCaretRange(long n)
{
    pr::shift(replay, selectedCurve(), caretStart, caretEnd, n);
}

void seqPartReplayEdit::smoothCaretRange()
{
    postMessage("スムージング未実装");
}

// Fills the handle only on success, so endWavelet must not be called after false. A bad range
// posts a message; other failures are silent. endWavelet reads the caret range again, so the range
// must not move between the two calls.
bool seqPartReplayEdit::beginWavelet(WAVELETHANDLE& handle, cWavelet& wavelet, long support)
{
    const long curve = selectedCurve();
    int32_t w = 0;
    const pr::WaveletResult begun = pr::beginWavelet(replay, curve, caretStart, caretEnd, support, wavelet, w);
    if (begun == pr::WAVELET_BAD_RANGE)
        postMessage("範囲が不正");
    if (begun != pr::WAVELET_DONE)
        return false;
    handle.windowStart = w;
    handle.curve = int32_t(curve);
    return true;
}

void seqPartReplayEdit::endWavelet(WAVELETHANDLE& handle, cWavelet& wavelet)
{
    pr::endWavelet(replay, handle.curve, caretStart, caretEnd, handle.windowStart, wavelet);
}

void seqPartReplayEdit::doWaveletCaretRange(long support)
{
    WAVELETHANDLE handle;
    cWavelet wavelet;
    if (beginWavelet(handle, wavelet, support))
        endWavelet(handle, wavelet);
}

void seqPartReplayEdit::addWaveletCaretRange(long support, float delta)
{
    WAVELETHANDLE handle;
    cWavelet wavelet;
    if (!beginWavelet(handle, wavelet, support))
        return;
    float* c = wavelet.getCoefficients();
    // Adds the same amount to every coefficient; the curve itself changes when endWavelet writes
    // the result back.
    for (int32_t k = 0; c && k < wavelet.coefficientCount; ++k)
        c[k] += delta;
    endWavelet(handle, wavelet);
}

void seqPartReplayEdit::updateGraph()
{
    if (panel.graphRange)
        graphStart = int32_t(panel.graphRange->getValue());
}

// Turns a window x into the nearest frame on show. With graphStart 100, an x 3.5 frame widths
// right of the left edge rounds to 104. Points left of the graph and NaN give the first frame,
// points to the right the last; these cases are settled before the cast, so the float always fits
// an int.
int32_t seqPartReplayEdit::graphFrameAt(float x) const
{
    const int32_t s = std::max<int32_t>(graphStart, 0);
    const int32_t e = std::min<int32_t>(graphStart + kGRAPH_FRAMES, pr::kLAST_FRAME);
    const float k = std::floor((x - float(kGRAPH_LEFT)) / float(kGRAPH_PIXELS_PER_FRAME) + 0.5f);
    const int32_t f = !(k >= 0.0f) ? s : k > float(e - s) ? e : s + int32_t(k);
    return std::clamp(f, s, std::max(s, e));
}

void seqPartReplayEdit::updateCaretDrag()
{
    // The caret range is dragged across the graph while it shows.
    if (!panelVisible || !graphActive || replayState != 2) {
        caretDragging = false;
        return;
    }
    const float h = float(_sSystem::ulWindowSizeY / 2);
    auto inside = [&](float x, float y) {
        return x >= float(kGRAPH_LEFT) && x <= float(kGRAPH_RIGHT) && y >= h - 256.0f && y <= h + 256.0f;
    };
    // Only where the drag began is tested. Once begun inside, it may leave the graph, and
    // graphFrameAt holds the caret at the edge.
    if (mouseDrag.flags & cMouseDrag::kBEGAN)
        caretDragging = inside(mouseDrag.startX, mouseDrag.startY);
    if (caretDragging && (mouseDrag.flags & (cMouseDrag::kDRAGGING | cMouseDrag::kENDED))) {
        const int32_t a = graphFrameAt(mouseDrag.startX), b = graphFrameAt(mouseDrag.currentX);
        // Sorted, so dragging to the left gives the same range as dragging to the right.
        caretStart = std::min(a, b);
        caretEnd = std::max(a, b);
    }
    // Cleared after the range is set, so the position at release still counts.
    if (mouseDrag.flags & cMouseDrag::kENDED)
        caretDragging = false;
}

void seqPartReplayEdit::drawGraph()
{
    if (replayState != 2 || !drawable())
        return;
    _sSceneManager* m = _sSceneManager::get(4);
    const float h = float(_sSystem::ulWindowSizeY / 2);
    const int32_t s = std::max<int32_t>(graphStart, 0);
    const int32_t e = std::min<int32_t>(graphStart + kGRAPH_FRAMES, pr::kLAST_FRAME);
    auto xOf = [&](int32_t k) { return float(kGRAPH_LEFT + kGRAPH_PIXELS_PER_FRAME * (k - s)); };
    cPrimitive::begin(cPrimitive::kPRIMITIVE_LINE_2D);
    cPrimitive::setColor(_sColor8::white);
    // The first five points close the frame; the last two go down the left side and across the
    // middle, which draws the zero line.
    const float box[7][2] = {{128, h - 257}, {128, h + 257}, {640, h + 257}, {640, h - 257},
                             {128, h - 257}, {128, h},       {640, h}};
    for (const auto& p : box)
        cPrimitive::setVertex(p[0], p[1], 0.0f);
    cPrimitive::end(m);
    const _sColor8 colours[3] = {_sColor8(255, 64, 64, 255), _sColor8(64, 255, 64, 255), _sColor8(64, 64, 255, 255)};
    const long selected = selectedCurve();
    for (long curve = 0; curve < 3; ++curve) {
        _sColor8 c = colours[curve];
        // The top byte is the alpha: the curve being edited is opaque and the other two are faint.
        c.color = (c.color & 0x00FFFFFFu) | uint32_t(curve == selected ? 255 : 0x60) << 24;
        cPrimitive::begin(cPrimitive::kPRIMITIVE_LINE_2D);
        cPrimitive::setColor(c);
        cPrimitive::enableAlphaBlend(true);
        // One pixel per unit with larger values higher, so 255 is drawn 255 pixels above the
        // middle line and -127 is 127 below it.
        for (int32_t k = s; k <= e; ++k)
            cPrimitive::setVertex(xOf(k), h - float(getReplay(curve, k)), 0.0f);
        cPrimitive::end(m);
    }
    const float mx = float(_sInterface::getMousePosX()), my = float(_sInterface::getMousePosY());
    if (mx >= 128.0f && mx <= 640.0f && my >= h - 256.0f && my <= h + 256.0f && caretStart > caretEnd)
        caretStart = caretEnd;
    auto vertical = [&](float x, const _sColor8& c) {
        cPrimitive::begin(cPrimitive::kPRIMITIVE_LINE_2D);
        cPrimitive::setColor(c);
        cPrimitive::setVertex(x, h - 256.0f, 0.0f);
        cPrimitive::setVertex(x, h + 256.0f, 0.0f);
        cPrimitive::end(m);
    };
    // Clamped to the frames on show, so a caret outside the view is drawn at the graph's edge. A
    // negative caret isn't drawn, and the band needs both carets.
    const float x1 = xOf(std::clamp(caretStart, s, e)), x2 = xOf(std::clamp(caretEnd, s, e));
    if (caretStart >= 0)
        vertical(x1, _sColor8::cyan);
    if (caretEnd >= 0)
        vertical(x2, _sColor8::cyan);
    if (caretStart >= 0 && caretEnd >= 0) {
        cPrimitive::begin(cPrimitive::kPRIMITIVE_POLYGON_2D);
        _sColor8 band = _sColor8::cyan;
        band.color = (band.color & 0x00FFFFFFu) | 0x40000000u;
        cPrimitive::setColor(band);
        cPrimitive::enableAlphaBlend(true);
        cPrimitive::setVertex(x1, h - 256.0f, 0.0f);
        cPrimitive::setVertex(x1, h + 256.0f, 0.0f);
        cPrimitive::setVertex(x2, h - 256.0f, 0.0f);
        cPrimitive::setVertex(x2, h + 256.0f, 0.0f);
        cPrimitive::end(m);
    }
    if (replayFrame >= s && replayFrame <= e)
        vertical(xOf(replayFrame), _sColor8::magenta);
}

// ---- Panel ----

void seqPartReplayEdit::initGui_carTab(long car)
{
    const char* pageName = car == 0 ? "Car1" : "Car2";
    cGUIControl* page = make<cGUIControl>(panel.tab, pageName, 0, 0);
    page->setEnableVisible(false);
    cRadioButtonGUI* list = radio(page, pageName, 1, 1);
    // m counts the listed rivals, so the buttons sit below the list: with 10 rivals, Load is on
    // row 12 and Control on row 14. An item's value is its record index, which loadCar passes on
    // to the car.
    long m = 0;
    if (const cRivalDB* rivals = cRivalDB::_pInstance)
        for (size_t i = 0; i < rivals->records.size() && i < size_t(cRivalDB::kMAX_RIVALS); ++i, ++m)
            list->appendItem(rivals->records[i].name, int32_t(i), true);
    list->setSelectedItem(0);
    panel.carList[car] = list;
    panel.carLoad[car] = button(page, "Load", 1, m + 2, 48.0f);
    panel.carResetAtCam[car] = namedButton(page, "Reset At Cam", 9, m + 2);
    if (car == 0)
        panel.control = checkBox(page, "Control", 1, m + 4);
}

// Rebuilds the whole panel after dropping the old one. The panel members are borrowed pointers to
// controls that hang under root, and updateGui polls them each frame.
void seqPartReplayEdit::initGui()
{
    termGui();
    cameraPathPosition = 0;
    replayStartPoint = 100;
    replayStartOffset = 0.0f;
    panel.root = new cGUIControl;
    panel.root->initialize();
    panel.root->setName("PartReplayEdit");
    panel.tab = make<cTabGUI>(panel.root, "All Tab", 100, 3, 512.0f, 512.0f);

    cGUIControl* system = make<cGUIControl>(panel.tab, "System", 0, 0);
    panel.exit = button(system, "Exit", 1, 1, 48.0f);

    cGUIControl* coursePage = make<cGUIControl>(panel.tab, "Course", 0, 0);
    panel.selCourse = radio(coursePage, "SelCourse", 1, 1);
    long n = 0;
    if (const cCourseDB* db = cCourseDB::_pInstance)
        for (size_t i = 0; i < db->records.size() && i < size_t(cCourseDB::kMAX_COURSES); ++i, ++n)
            panel.selCourse->appendItem(db->records[i].name, int32_t(i), true);
    panel.selCourse->setSelectedItem(0);
    panel.direction = radio(coursePage, "Direction", 1, n + 2);
    panel.direction->appendItem("Forward", 0, true);
    panel.direction->appendItem("Backward", 1, true);
    panel.direction->setSelectedItem(0);
    panel.weather = radio(coursePage, "Weather", 1, n + 5);
    panel.weather->appendItem("Dry", 0, true);
    panel.weather->appendItem("Wet", 1, true);
    panel.weather->setSelectedItem(0);
    panel.dayNight = radio(coursePage, "Day/Night", 1, n + 8);
    panel.dayNight->appendItem("Day", 0, true);
    panel.dayNight->appendItem("Night", 1, true);
    panel.dayNight->setSelectedItem(0);
    panel.courseLoad = button(coursePage, "Load", 1, n + 11, 48.0f);

    cGUIControl* cameraPage = make<cGUIControl>(panel.tab, "Camera", 0, 0);
    panel.selCamera = radio(cameraPage, "SelCamera", 1, 1);
    for (int32_t k = 0; k < cMultiViewCamera::kMODES; ++k)
        panel.selCamera->appendItem(cMultiViewCamera::modeName[k], k, true);
    panel.selCamera->setSelectedItem(camera ? camera->mode : 0);
    stepRadio(cameraPage, 1, 9);
    // The cast relies on stepRadio having just made a radio of this name on the page.
    panel.cameraStep = static_cast<cRadioButtonGUI*>(cameraPage->getControl("PathOnCamStep"));
    panel.cameraPathLabel = make<cStaticGUI>(cameraPage, "PATH: 0", 1, 14);
    panel.pathCamMinus = namedButton(cameraPage, "PathCam-", 1, 16);
    panel.pathCamPlus = namedButton(cameraPage, "PathCam+", 11, 16);

    initGui_carTab(0);
    initGui_carTab(1);

    cGUIControl* replayPage = make<cGUIControl>(panel.tab, "Replay", 0, 0);
    stepRadio(replayPage, 1, 1);
    panel.replayStep = static_cast<cRadioButtonGUI*>(replayPage->getControl("PathOnCamStep"));
    char text[64];
    std::snprintf(text, sizeof text, "PATH: %ld", long(replayStartPoint));
    panel.startLabel = make<cStaticGUI>(replayPage, text, 1, 6);
    std::snprintf(text, sizeof text, "OFFSET: %+.2f", double(replayStartOffset));
    panel.offsetLabel = make<cStaticGUI>(replayPage, text, 17, 6);
    panel.pathMinus = namedButton(replayPage, "Path-", 1, 8);
    panel.pathPlus = namedButton(replayPage, "Path+", 10, 8);
    panel.ofsPlus = namedButton(replayPage, "Ofs +", 19, 8);
    panel.ofsMinus = namedButton(replayPage, "Ofs -", 28, 8);
    panel.startDirection = radio(replayPage, "StartDirection", 1, 10);
    panel.startDirection->appendItem("+", 1, true);
    panel.startDirection->appendItem("-", -1, true);
    panel.startDirection->setSelectedItem(1);
    panel.initialVelocity = slider(replayPage, "Initial Velocity", 1, 13, 0.0f, 200.0f, 1.0f);
    panel.autoDrive = checkBox(replayPage, "Auto drive", 1, 15);
    panel.record = button(replayPage, "Record", 1, 17);
    panel.forget = button(replayPage, "Forget", 11, 17);
    panel.saveSlot = radio(replayPage, "ReplaySaveSlot", 1, 19);
    for (int32_t k = 0; k < pr::kSLOTS; ++k) {
        std::snprintf(text, sizeof text, "Slot %d", int(k));
        panel.saveSlot->appendItem(text, k, true);
    }
    panel.saveSlot->setSelectedItem(0);
    panel.qSave = button(replayPage, "Q-Save", 1, 24);
    panel.qLoad = button(replayPage, "Q-Load", 11, 24);
    panel.svSlot = button(replayPage, "Sv-Slt", 21, 24);
    panel.ldSlot = button(replayPage, "Ld-Slt", 31, 24);
    panel.exportButton = button(replayPage, "Export", 41, 24);
    panel.drawExport = checkBox(replayPage, "Drw-Exp", 1, 26);
    panel.drawExportIndex = slider(replayPage, "Draw exported index", 1, 28, 0.0f, 959.0f, 1.0f);

    cGUIControl* graphPage = make<cGUIControl>(panel.tab, "Graph", 0, 0);
    panel.graphActive = checkBox(graphPage, "Graph active", 1, 1);
    panel.curveSelect = radio(graphPage, "CurveSelect", 1, 3);
    panel.curveSelect->appendItem("Accel", 0, true);
    panel.curveSelect->appendItem("Brake", 1, true);
    panel.curveSelect->appendItem("Steer", 2, true);
    panel.curveSelect->setSelectedItem(0);
    panel.graphRange = slider(graphPage, "GraphRange", 1, 7, 0.0f, 833.0f, 1.0f);
    // graphStart survives a rebuild of the panel, so the slider is set to it; updateGraph would
    // otherwise overwrite it with the slider's first value.
    panel.graphRange->setValue(float(graphStart));
    panel.shiftMinus = button(graphPage, "Shift-", 1, 9);
    panel.shiftPlus = button(graphPage, "Shift+", 11, 9);
    panel.waveletSupport = radio(graphPage, "WaveletSupport", 1, 11);
    const char* supports[6] = {" 2", " 4", " 8", "16", "32", "64"};
    // The values are 2 << k: 2, 4, 8, 16, 32 and 64, in step with the labels.
    for (int k = 0; k < 6; ++k)
        panel.waveletSupport->appendItem(supports[k], 2 << k, true);
    panel.waveletSupport->setSelectedItem(4);
    panel.wavelet = button(graphPage, "Wavelet", 11, 12);
    panel.wvlPlus = button(graphPage, "Wvl+", 11, 14);
    panel.wvlMinus = button(graphPage, "Wvl-", 11, 15);
    const char* adds[4] = {"-8", "-1", "+1", "+8"};
    // The position in this array is what ties a button to its action: updateGui pairs add with
    // deltas and setValue with values by index, so labels and numbers must keep the same order.
    for (int k = 0; k < 4; ++k)
        panel.add[k] = button(graphPage, adds[k], 1 + 4 * k, 19, 24.0f);
    panel.linear = button(graphPage, "Linear", 17, 19);
    const char* sets[4] = {"Set 0", "Set 255", "Set -127", "Set +127"};
    for (int k = 0; k < 4; ++k)
        panel.setValue[k] = button(graphPage, sets[k], 1 + 10 * k, 21);

    cGUIControl* wirePage = make<cGUIControl>(panel.tab, "WireCar", 0, 0);
    panel.loadWire[0] = button(wirePage, "Load/Red", 1, 1);
    panel.wireStart[0] = slider(wirePage, "StartFrame", 1, 3, 0.0f, 959.0f, 1.0f);
    panel.wireStep[0] = slider(wirePage, "FrameStep", 1, 5, 0.0f, 4.0f, 0.001f);
    panel.loadWire[1] = button(wirePage, "Load/Blue", 1, 8);
    panel.wireStart[1] = slider(wirePage, "StartFrame", 1, 10, 0.0f, 959.0f, 1.0f);
    panel.wireStep[1] = slider(wirePage, "FrameStep", 1, 12, 0.0f, 4.0f, 0.001f);
    for (int k = 0; k < 2; ++k) {
        panel.wireStart[k]->setValue(0.0f);
        panel.wireStep[k]->setValue(1.0f);
    }
    panel.wireStartButton = button(wirePage, "Start", 1, 15);
    panel.tab->setEnableVisibleTab("System");
}

void seqPartReplayEdit::termGui()
{
    if (panel.root) {
        panel.root->destroy();
        delete panel.root;
    }
    // Drops the control pointers together with the tree they point into. updateGui tests root
    // first, and the small helpers accept null.
    panel = Panel();
}

void seqPartReplayEdit::updateGui()
{
    // Tested before the early return, or a hidden panel could not be brought back. While it is
    // hidden no button is handled, but recording and playback go on.
    if (_sInterface::checkTrgOn(_sInterface::PORT_KEYBOARD_MOUSE, kKEY_F5))
        panelVisible = !panelVisible;
    if (!panelVisible || !panel.root)
        return;
    // The controls are updated first, so the tests below see this frame's clicks.
    panel.root->update();
    if (released(panel.exit)) {
        // The sequence is killed in the next tick; returning here keeps the other buttons from
        // acting in this frame.
        exitRequested = true;
        return;
    }
    if (released(panel.courseLoad))
        loadCourse();
    if (panel.selCamera && panel.selCamera->isOnSelected() && camera) {
        camera->mode = selectedValue(panel.selCamera, camera->mode);
        camera->modeChanged = true;
    }
    cPathUtil* path = course ? course->getCenterPath() : nullptr;
    const long n = path ? path->pointCount : 0;
    char text[64];
    if (n > 0 && (released(panel.pathCamPlus) || released(panel.pathCamMinus))) {
        const long step = selectedValue(panel.cameraStep, 100);
        const long p = stepCameraPoint(cameraPathPosition, step, n, released(panel.pathCamPlus));
        cameraPathPosition = int32_t(p);
        if (camera)
            camera->moveOnPath(float(p));
        std::snprintf(text, sizeof text, "PATH: %ld", p);
        panel.cameraPathLabel->setName(text);
    }
    for (int c = 0; c < 2; ++c) {
        if (released(panel.carLoad[c]))
            loadCar(c);
        // Control belongs to car 0 alone. Ticking it also moves the camera on board, while
        // unticking changes the car's condition and leaves the camera where it is.
        if (c == 0 && panel.control && panel.control->isOnReleased() && cars[0]) {
            if (panel.control->isChecked()) {
                cars[0]->changeCondition(9);
                if (camera) {
                    camera->mode = cMultiViewCamera::MODE_GAME_ONBOARD;
                    camera->modeChanged = true;
                }
            } else {
                cars[0]->changeCondition(10);
            }
        }
        if (released(panel.carResetAtCam[c]) && cars[c] && camera)
            cars[c]->reset(camera->interest, 0.0f, clock, autoDriveMode());
    }
    if (n > 0 && (released(panel.pathPlus) || released(panel.pathMinus))) {
        const long step = selectedValue(panel.replayStep, 100);
        const long p = stepStartPoint(replayStartPoint, step, n, released(panel.pathPlus));
        replayStartPoint = int32_t(p);
        std::snprintf(text, sizeof text, "PATH: %ld", p);
        panel.startLabel->setName(text);
    }
    if (released(panel.ofsPlus) || released(panel.ofsMinus)) {
        replayStartOffset += released(panel.ofsPlus) ? 0.1f : -0.1f;
        std::snprintf(text, sizeof text, "OFFSET: %.2f", double(replayStartOffset));
        panel.offsetLabel->setName(text);
    }
    if (released(panel.record))
        startRequested = true;
    if (released(panel.forget))
        forgetReplay();
    if (released(panel.qSave))
        quickSaveReplayToSlot(selectedValue(panel.saveSlot, 0));
    if (released(panel.qLoad))
        quickLoadReplayFromSlot(selectedValue(panel.saveSlot, 0));
    if (released(panel.svSlot))
        fileSaveReplaySlots();
    if (released(panel.ldSlot))
        fileLoadReplaySlots();
    if (released(panel.exportButton))
        requestExport();
    if (panel.drawExport && panel.drawExport->isOnReleased()) {
        if (panel.drawExport->isChecked())
            loadExportData();
        else
            exportDrawing = false;
    }
    graphActive = panel.graphActive && panel.graphActive->isChecked();
    const long support = selectedValue(panel.waveletSupport, 4);
    if (released(panel.shiftPlus))
        shiftCaretRange(1);
    if (released(panel.shiftMinus))
        shiftCaretRange(-1);
    if (released(panel.wavelet))
        doWaveletCaretRange(support);
    if (released(panel.wvlPlus))
        addWaveletCaretRange(support, 8.0f);
    if (released(panel.wvlMinus))
        addWaveletCaretRange(support, -8.0f);
    const long deltas[4] = {-8, -1, 1, 8};
    const int order[4] = {2, 1, 3, 0}; // "+1", "-1", "+8", "-8"
    for (int k : order)
        if (released(panel.add[k]))
            addCaretRange(deltas[k]);
    if (released(panel.linear))
        linearizeCaretRange();
    const long values[4] = {0, 255, -127, 127};
    for (int k = 0; k < 4; ++k)
        if (released(panel.setValue[k]))
            setCaretRange(values[k]);
    for (int k = 0; k < 2; ++k)
        if (released(panel.loadWire[k]))
            loadWireCar(k);
    if (released(panel.wireStartButton))
        restartWireCars();
}

// Called when a recording starts, at frame 0 of each playback pass and from the Start button,
// which keeps the wire cars in step with the replay. Start frame and step are read from the
// sliders at that moment, so moving a slider takes effect on the next restart.
void seqPartReplayEdit::restartWireCars()
{
    for (int k = 0; k < 2; ++k)
        if (wireCars[k].isLoaded()) {
            wireCars[k].frame = panel.wireStart[k] ? panel.wireStart[k]->getValue() : 0.0f;
            wireCars[k].step = panel.wireStep[k] ? panel.wireStep[k]->getValue() : 1.0f;
        }
}

void seqPartReplayEdit::requestExport()
{
    // The next playback pass is captured into "partreplay.clp" in the working folder.
    if (!exportBuffer)
        exportBuffer = new (std::nothrow) uint8_t[pr::kCLIP_BYTES];
    if (!exportBuffer) {
        postMessage("エクスポートファイルのオープンに失敗");
        return;
    }
    pr::clearClip(exportBuffer, replayStartPoint);
    std::snprintf(exportFileName, sizeof exportFileName, "%s", pr::kCLIP_FILE);
    // Asking again during a capture returns the state from 2 to 1 and clears the buffer, so the
    // unfinished pass is given up and a new one starts at frame 0.
    exportState = 1;
}

void seqPartReplayEdit::loadExportData()
{
    auto* clip = new cAdvClip;
    if (!clip->initialize(pr::kCLIP_FILE)) {
        delete clip;
        exportDrawing = false;
        postMessage("エクスポートファイルがありません");
        return;
    }
    // The old clip is replaced only after the new one has loaded; a failed load hides the drawing
    // but keeps the old clip.
    delete exportedClip;
    exportedClip = clip;
    exportDrawing = true;
}

void seqPartReplayEdit::fileSaveReplaySlots()
{
    postMessage(kWIN32_ONLY);
}

void seqPartReplayEdit::fileLoadReplaySlots()
{
    postMessage(kWIN32_ONLY);
}

void seqPartReplayEdit::loadWireCar(long c)
{
    if (c < 0 || c > 1)
        return;
    // Both wire cars read the same file, so two runs are compared by loading one, exporting again
    // and then loading the other.
    if (!wireCars[c].load(pr::kCLIP_FILE)) {
        postMessage("エクスポートファイルがありません");
        return;
    }
    wireCars[c].frame = panel.wireStart[c] ? panel.wireStart[c]->getValue() : 0.0f;
    wireCars[c].step = panel.wireStep[c] ? panel.wireStep[c]->getValue() : 1.0f;
}

// Stores the car's state for the frame just played. It runs once per update while a pass is being
// captured, and writes the file after the last frame.
void seqPartReplayEdit::captureExport()
{
    if (exportState != 2 || !exportBuffer) {
        exportFlushPending = false;
        return;
    }
    // The tick has already advanced replayFrame, so the state belongs to the frame before: after
    // frame 0 is played the counter is 1 and the state goes to index 0. A counter of 0 means the
    // last frame only when the flush flag is set; after a quick load it means nothing has been
    // played.
    if (cars[0] && (replayFrame != 0 || exportFlushPending))
        pr::captureFrame(exportBuffer, replayFrame != 0 ? replayFrame - 1 : pr::kLAST_FRAME,
                         cars[0]->carStateOwn);
    if (exportFlushPending) {
        exportFlushPending = false;
        if (flushExportData())
            postMessage("エクスポートOK");
    }
}

// Moves round the closed path but keeps away from its ends. With 1000 points and a step of 100,
// 950 up gives 50 and 895 up gives 995, cut to 992; 50 down gives 950 and 103 down gives 3, raised
// to 8.
long seqPartReplayEdit::stepStartPoint(long p, long step, long n, bool up)
{
    if (n <= 0)
        return p;
    if (up) {
        p = (p + step) % n;
        return p > n - 8 ? n - 8 : p;
    }
    // In C++ the remainder of a negative number is negative, so n is added before the second
    // remainder: -50 becomes 950.
    p = ((p - step) % n + n) % n;
    return p <= 7 ? 8 : p;
}

long seqPartReplayEdit::stepCameraPoint(long p, long step, long n, bool up)
{
    if (n <= 0)
        return p;
    return up ? (p + step) % n : ((p - step) % n + n) % n;
}

// If the file can't be written, the buffer and state 2 are kept, so the next pass is captured and
// written again. Success frees the buffer and ends the export.
bool seqPartReplayEdit::flushExportData()
{
    if (!exportBuffer)
        return false;
    if (!pr::writeClip(exportFileName, exportBuffer)) {
        postMessage("エクスポートファイルのオープンに失敗");
        return false;
    }
    exportState = 0;
    delete[] exportBuffer;
    exportBuffer = nullptr;
    postMessage("エクスポート完了");
    return true;
}

// Draws the exported motion as a trail that runs backwards from the slider's frame. Dimensions
// come from car 0's record, so that car must be loaded.
void seqPartReplayEdit::drawExportData()
{
    if (!cars[0] || !cars[0]->carRecord || !exportedClip || !exportedClip->isLoaded() || !drawable())
        return;
    const float* v = cars[0]->carRecord->parameters;
    const float w = v[4], f = v[6], r = v[7], radius = v[8] * 0.25f;
    _sSceneManager* m = _sSceneManager::get(12);
    const float index = panel.drawExportIndex ? panel.drawExportIndex->getValue() : 0.0f;
    // Limited before the cast, since converting a float outside the int range is undefined. NaN
    // gives -1, which draws nothing, and an index past the end fails the loop's frame count test.
    int32_t i = std::isfinite(index) ? int32_t(std::fmax(-1.0f, std::fmin(index, 1e6f))) : -1;
    int32_t v8 = 256;
    // Every fourth frame, at most 32 of them: from index 100 it draws 100, 96 and so on down to 0,
    // 26 outlines. The first is white and the rest fade through blue, with c falling by 4 each
    // time from 252 to 132 at the 32nd.
    for (int drawn = 0; drawn < 32 && i >= 0 && i < exportedClip->frameCount(); ++drawn, i -= 4) {
        const uint8_t c = uint8_t(std::min(v8, 255));
        const _sColor8 colour = drawn == 0 ? _sColor8::white : _sColor8(c, c, 255, c);
        const cAdvClip::Frame& fr = exportedClip->frame(i);
        outline(m, fr.body, w, f, r, 0.0f, colour, true);
        for (int t = 0; t < 4; ++t)
            tyreCircle(m, fr.wheel[t], radius, colour, true);
        v8 -= 4;
    }
}
