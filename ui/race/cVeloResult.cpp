/*
 * Runs the result screen in two halves: a text layout chosen by the mode, and the player's car
 * posed on its own display course. initialize creates at most one of vira and net, and layout()
 * passes the common setters to whichever exists. initializeCar borrows the car model and loads the
 * display course's renderer settings; after that tickCar turns the pose, updateCar applies it and
 * drawCar draws it. initialize has to come before initializeCar, because it begins with destroy,
 * which drops the car and the course.
 */
#include "ui/race/cVeloResult.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "car/cActor.h"
#include "carmodel/model/cCarModel.h"
#include "carmodel/spec/cCarSpec.h"
#include "core/nuvoset/Platform.h"
#include "course/cCourse.h"
#include "course/model/cCourseModel.h"
#include "engine/scene/math/sMath.h"
#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sSceneManager.h"
#include "player/database/cCarDB.h"
#include "player/database/cCarData.h"
#include "player/database/cCourseDB.h"
#include "race/base/cRace.h"
#include "race/camera/cCamera.h"
#include "race/camera/cCameraChannel.h"
#include "race/camera/cCameraInterface.h"
#include "render/cRenderer.h"
#include "ui/layout/cVeloData.h"
#include "ui/layout/cVeloObject.h"
#include "ui/race/HudCounter.h"
#include "ui/race/cVeloResultVIRA.h"
#include "ui/screens/cVeloBackGround.h"

namespace {

// createPointString writes into the last bytes of a buffer of at least 12.
constexpr unsigned int kPOINT_BUFFER = 16;

float carParameter(const cCarData& record, int i)
{
    // A NaN or infinite value in the record becomes 0, so it can't spread into the tyre offsets
    // and matrices.
    return std::isfinite(record.parameters[i]) ? record.parameters[i] : 0.0f;
}

// The display course's record and its index, or null.
const cCourseData* displayCourseRecord(size_t* index)
{
    const cCourseDB* courses = cCourseDB::_pInstance;
    if (!courses)
        return nullptr;
    // The comparison is bounded by the size of the name field, so a name that fills it without a
    // terminator is not read past its end.
    for (size_t i = 0; i < courses->records.size(); ++i)
        if (std::strncmp(courses->records[i].name, cVeloResult::kDISPLAY_COURSE,
                         sizeof courses->records[i].name) == 0) {
            *index = i;
            return &courses->records[i];
        }
    // *index is left alone here, so the caller's kNO_COURSE stays in place when no record matches.
    return nullptr;
}

// Null when the interface, its main channel or a current camera is missing; initializeCar then
// leaves the view as it is.
cCamera* currentCamera()
{
    const cCameraInterface* cameras = cCameraInterface::_pInstance;
    const cCameraChannel* channel = cameras ? cameras->getMainChannel() : nullptr;
    return channel ? channel->getCurrent() : nullptr;
}

} // namespace

cVeloResult::cVeloResult()
{
    displayCar.init();
}

cVeloResult::~cVeloResult()
{
    // destroy also restores the race course's look, so this happens even if the owner never called
    // it.
    destroy();
}

unsigned long cVeloResult::displayCourseCode(size_t recordIndex)
{
    // Record 3 gives 0x10000003 and kNO_COURSE gives 0x100000FF. The mask keeps the index out of
    // the higher bits, where the flag for no path files sits.
    return (recordIndex & 0xFFu) | kNO_PATHS;
}

void cVeloResult::initializeCar()
{
    delete displayCourse;
    displayCourse = nullptr;
    size_t index = kNO_COURSE;
    const cCourseData* record = displayCourseRecord(&index);
    if (!record)
        nuvo::Platform::printf(
            "[cVeloResult] no \"%s\" course record; the display course stays empty\n",
            kDISPLAY_COURSE);
    // Created even without a record, so updateCar, drawCar and the loading check still have a
    // course object to ask.
    displayCourse = new cCourseModel();
    displayCourse->initialize(record, nullptr, nullptr, displayCourseCode(index), 0, false);

    cRenderer* renderer = cRenderer::_pInstance;
    if (record && renderer) {
        // Each changes only the renderer's own state; a missing file keeps the previous one.
        const cCourseModelSet& files = record->modelSets[0];
        renderer->loadSorvelShaderSetting(files.files[kSORVEL_SHADER]);
        renderer->loadLightScatteringSetting(files.files[kLIGHT_SCATTERING]);
        renderer->loadCarFogSetting(files.files[kCAR_FOG]);
        renderer->loadEffectShaderSetting(files.files[kEFFECT_SHADER]);
    }

    const cRace* race = hud::currentRace();
    const cActor* player = race ? race->getActor(race->getPlayerIndex()) : nullptr;
    // Without a race or a player this is null: the posing below is skipped and
    // isCompletedLoadingCar stays false.
    carModel = player ? player->carModel : nullptr;
    if (carModel) {
        const cCarData* car = carModel->carSpec && cCarDB::_pInstance
                                  ? cCarDB::_pInstance->getCar(carModel->carSpec->carId)
                                  : nullptr;
        if (car) {
            const float wf = carParameter(*car, kFRONT_TREAD), wr = carParameter(*car, kREAR_TREAD);
            const float lf = carParameter(*car, kFRONT_AXLE), lr = carParameter(*car, kREAR_AXLE);
            // Offsets 0 and 1 are the front pair, 2 and 3 the rear. Each pair is mirrored in x,
            // and the rear distance is negated because that axle lies behind the origin. Half
            // treads of 0.7 and a rear distance of 1.3 put offset 3 at (-0.7, 0, -1.3). Without a
            // car record the offsets keep their earlier values.
            displayCar.tireMountOffset[0] = {wf, 0.0f, lf};
            displayCar.tireMountOffset[1] = {-wf, 0.0f, lf};
            displayCar.tireMountOffset[2] = {wr, 0.0f, -lr};
            displayCar.tireMountOffset[3] = {-wr, 0.0f, -lr};
        }
        // Turned a sixth of a turn, standing on the display course; the body matrix is built
        // from the pose, and the tyre matrices with it.
        displayCar.yaw += _sMath::PI / 3.0f;
        displayCar.position = {0.0f, 0.8f, 0.0f};
        displayCar.updateMatrix();
        if (cCamera* camera = currentCamera()) {
            camera->position = {1.2f, 1.8f, 5.5f};
            camera->interest = {0.6f, 1.0f, 0.0f};
        }
        carModel->updateAttachedMaterial();
        carModel->setEnableDrawHumanModel(false);
        carModel->setEnableCombinedObject(false);
        carModel->setEnableDrawShadow(true);
        carModel->setEnableClipShadow(true);
    }

    for (uint32_t pass : kSHADOW_MAP_PASSES)
        if (_sSceneManager* manager = _sSceneManager::get(pass)) {
            // The colour is read first and only its alpha replaced, so red, green and blue
            // survive.
            _sSerial::_sColor8 colour = manager->getBackgroundColor();
            colour.setA(255);
            manager->setBackgroundColor(colour);
        }
}

void cVeloResult::tickCar()
{
    // One degree a call, so a full turn takes 360 calls. The matrix has to be rebuilt after the
    // change, or updateCar would pass on the old pose.
    displayCar.yaw += _sMath::PI / 180.0f;
    displayCar.updateMatrix();
}

void cVeloResult::updateCar()
{
    if (carModel)
        carModel->update(&displayCar);
    if (displayCourse)
        displayCourse->update();
}

void cVeloResult::drawCar()
{
    if (carModel) {
        carModel->draw(nullptr);
        // The car's specular map looks from the car towards the main camera.
        const _sSceneManager* main = _sSceneManager::get(kMAIN_FRAME);
        const _sCamera* eye = main ? main->getAttachedCamera() : nullptr;
        // The map index selects the pass: index 2 uses scene manager 15. If that pass or its
        // camera is missing, the specular camera is simply not set.
        _sSceneManager* pass =
            _sSceneManager::get(kSPECULAR_PASS + carModel->getSpecularMapIndex());
        _sCamera* specular = pass ? pass->getAttachedCamera() : nullptr;
        if (eye && specular) {
            // The camera sits at the origin and only the direction matters. With the main eye at
            // (1.2, 1.8, 5.5) and the car at (0, 0.8, 0) the target becomes (1.2, 1.0, 5.5).
            // setLookAt comes last because it works from the three vectors.
            specular->vEye = _sSerial::_sVector3d::zero;
            specular->vTarget =
                _sSerial::_sVector3d(eye->vEye) - carModel->carMatrix.getTranslation();
            specular->vUp = _sSerial::_sVector3d::unitPY;
            specular->setLookAt();
        }
    }
    if (displayCourse)
        displayCourse->draw();
}

bool cVeloResult::isCompletedLoadingCar() const
{
    return carModel && carModel->isCompletedLoading() && displayCourse
           && displayCourse->isCreated();
}

void cVeloResult::destroyCar()
{
    // Only forgotten, not deleted, since the model belongs to the player. restoreShaderSetting has
    // to run before this, as it does nothing once carModel is null.
    carModel = nullptr;
    delete displayCourse;
    displayCourse = nullptr;
}

void cVeloResult::restoreShaderSetting() const
{
    // carModel is set only by initializeCar, so a result screen that never showed the car changes
    // nothing here.
    const cRace* race = hud::currentRace();
    if (!carModel || !race)
        return;
    // The car is borrowed from the race it was taken from; under another race it may be gone.
    const cActor* player = race->getActor(race->getPlayerIndex());
    if (!player || player->carModel != carModel)
        return;
    const cCourse* course = race->getCourse();
    cCourseModel* model = course ? course->getModel() : nullptr;
    if (model) {
        model->updateCurrentParamBlender(model->getCurrentPathPoint());
        const cCourseData* record = model->_pCourseData;
        // Weather and time combine into one block number: weather 1 at time 1 gives 1 + 2 * 1 = 3.
        // The range check below keeps an unexpected combination from indexing outside modelSets.
        const int32_t block = model->getWeather() + 2 * model->getTime();
        cRenderer* renderer = cRenderer::_pInstance;
        if (record && renderer && block >= 0 && block < cCourseData::kMODEL_SETS) {
            const char* name = record->modelSets[block].files[cCourseModel::kSLOT_DIFFUSE_MAP];
            // An empty name means there is no file to load, and the renderer keeps the diffuse map
            // it has.
            if (name[0])
                renderer->loadDiffuseMap(
                    cCourseModel::redirect(name, cCourseModel::archiveVolume()).c_str(), 0);
        }
    }
    // Comes last, after the blender and the diffuse map have been put back, and runs even when the
    // race has no course model.
    carModel->updateAttachedMaterial();
}

// Null in a mode without a layout, which is why each setter tests the result before using it.
cVeloResultLayout* cVeloResult::layout() const
{
    if (vira)
        return vira;
    return net;
}

void cVeloResult::initialize(long mode)
{
    // Clears a previous screen, so calling initialize again neither leaks effects nor leaves both
    // layouts in existence.
    destroy();
    background = new cVeloBackGround;
    background->initialize();
    background->setSceneManager(kMAIN_FRAME);
    background->setCarMode();
    background->visible = 1;
    background->active = 1;
    if (mode == hud::kMODE_STORY || mode == hud::kMODE_SHOP_VERSUS) {
        vira = new cVeloResultVIRA(VELO_GAMEPATH(cVeloResultLayout::kSTEM));
        vira->initialize();
        vira->start();
    } else if (mode == hud::kMODE_ONLINE) {
        net = new cVeloResultNET(VELO_GAMEPATH(cVeloResultLayout::kSTEM));
        net->initialize();
        net->start();
    }
}

void cVeloResult::destroy()
{
    // The order matters: the restore compares carModel with the race's car, and destroyCar clears
    // that pointer. A second destroy finds only null pointers and does nothing.
    restoreShaderSetting();
    destroyCar();
    // The casts bring three different types to their common base so that one loop can release
    // them; null entries are skipped.
    for (cVeloEffect* e : {static_cast<cVeloEffect*>(vira), static_cast<cVeloEffect*>(net),
                           static_cast<cVeloEffect*>(background)}) {
        if (!e)
            continue;
        e->destroy();
        delete e;
    }
    vira = nullptr;
    net = nullptr;
    background = nullptr;
}

void cVeloResult::end()
{
    // The layout object stays allocated after this; only destroy deletes it.
    if (vira)
        vira->end();
    if (net)
        net->end();
}

void cVeloResult::setTotalPoint(long value)
{
    char buffer[kPOINT_BUFFER];
    // The digits sit at the end of the buffer, so the returned pointer is passed on and not the
    // buffer's start. It refers to this function's local storage and is good only during the call.
    // The other point setters work the same way.
    if (cVeloResultLayout* l = layout())
        l->setPointSum(cVeloObject::createPointString(value, buffer, sizeof buffer));
}

void cVeloResult::setWinPoint1(long value)
{
    char buffer[kPOINT_BUFFER];
    if (cVeloResultLayout* l = layout())
        l->setWinPoint1(cVeloObject::createPointString(value, buffer, sizeof buffer));
}

void cVeloResult::setWinPoint2(long value)
{
    char buffer[kPOINT_BUFFER];
    if (cVeloResultLayout* l = layout())
        l->setWinPoint2(cVeloObject::createPointString(value, buffer, sizeof buffer));
}

void cVeloResult::setAdvantageBonus(long value)
{
    char buffer[kPOINT_BUFFER];
    if (cVeloResultLayout* l = layout())
        l->setAdvantageBonus(cVeloObject::createPointString(value, buffer, sizeof buffer));
}

void cVeloResult::setBattlePoint(long value)
{
    char buffer[kPOINT_BUFFER];
    if (cVeloResultLayout* l = layout())
        l->setBattlePoint(cVeloObject::createPointString(value, buffer, sizeof buffer));
}

void cVeloResult::setTotalTime(const char* text)
{
    if (cVeloResultLayout* l = layout())
        l->setTotalTime(text);
}

void cVeloResult::setTime(long i, const char* text)
{
    if (cVeloResultLayout* l = layout())
        l->setTime(i, text);
}

void cVeloResult::setAdvantage(const char* text)
{
    if (cVeloResultLayout* l = layout())
        l->setAdvantage(text);
}

void cVeloResult::formatAdvantage(float metres, char* buffer, unsigned int size)
{
    // With no room at all not even a terminator can be written, so the buffer is left untouched.
    if (size == 0)
        return;
    // The number is padded to eight columns: 12.5 becomes four blanks followed by "12.5 m", ten
    // characters in all.
    std::snprintf(buffer, size, "%8.1f m", double(metres));
}

void cVeloResult::setAdvantage(float metres)
{
    char buffer[32];
    formatAdvantage(metres, buffer, sizeof buffer);
    setAdvantage(buffer);
}

void cVeloResult::setTimeMode(long value)
{
    // The two variants take this differently: vira stores a flag that its tick turns into the
    // caption, while net writes the caption at once and ignores values other than 0 and 1.
    if (vira)
        vira->timeMode = int32_t(value != 0);
    if (net)
        net->setTimeMode(value);
}

void cVeloResult::setResult(long value)
{
    // Values other than 0 and 1 become 2 here, which vira shows as a retirement; net leaves its
    // text alone for values outside 0 to 2.
    if (vira)
        vira->result = value == 0 || value == 1 ? int32_t(value) : 2;
    if (net)
        net->setResult(value);
}

void cVeloResult::setNowAvatorPoint(long value)
{
    if (net)
        net->setNowAvatorPoint(value);
}

void cVeloResult::setTgtAvatorPoint(long value)
{
    if (net)
        net->setTgtAvatorPoint(value);
}

void cVeloResult::setEnableBackGround(bool on)
{
    if (!background)
        return;
    // Both flags change together, as in initialize; the background object itself stays until
    // destroy.
    background->visible = on ? 1 : 0;
    background->active = on ? 1 : 0;
}
