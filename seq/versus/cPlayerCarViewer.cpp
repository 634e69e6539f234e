/*
 * Shows the player's current car turning in front of a backdrop course. create sets up the camera,
 * course, car, wheel positions and renderer switches separately, so one missing piece does not
 * stop the others. draw is meant for every frame: besides drawing, it turns the car, updates both
 * models and applies the car's display settings once both have loaded. The destructor frees the
 * models and takes the camera off the main channel.
 */
#include "seq/versus/cPlayerCarViewer.h"

#include <cmath>
#include <cstring>

#include "carmodel/model/cCarModel.h"
#include "carmodel/spec/cCarSpec.h"
#include "core/nuvoset/Platform.h"
#include "course/model/cCourseModel.h"
#include "player/cPlayer.h"
#include "player/database/cCarDB.h"
#include "player/database/cCarData.h"
#include "player/database/cCourseDB.h"
#include "race/camera/cCamera.h"
#include "race/camera/cCameraChannel.h"
#include "race/camera/cCameraInterface.h"
#include "render/cRenderer.h"

namespace {

cCameraChannel* viewerChannel()
{
    cCameraInterface* cameras = cCameraInterface::_pInstance;
    return cameras ? cameras->getMainChannel() : nullptr;
}

// A parameter that is not finite counts as 0, which keeps NaN and infinity out of the wheel
// positions.
float carParameter(const cCarData& record, int i)
{
    return std::isfinite(record.parameters[i]) ? record.parameters[i] : 0.0f;
}

// Compares only the first kBACKDROP_COMPARE characters and takes the first match. The index is
// written only on a match, and the record returned still belongs to the database.
const cCourseData* findBackdrop(size_t* index)
{
    const cCourseDB* courses = cCourseDB::_pInstance;
    if (!courses)
        return nullptr;
    for (size_t i = 0; i < courses->records.size(); ++i) {
        if (std::strncmp(courses->records[i].name, cPlayerCarViewer::kBACKDROP,
                         cPlayerCarViewer::kBACKDROP_COMPARE) == 0) {
            *index = i;
            return &courses->records[i];
        }
    }
    return nullptr;
}

} // namespace

cPlayerCarViewer::cPlayerCarViewer()
{
    carState.init();
    carState.init();
}

unsigned long cPlayerCarViewer::backdropCode(size_t recordIndex)
{
    // The low byte carries the record index, so the code identifies a record only below 256: index
    // 5 gives 5 with the kREVERSE bits set.
    return (recordIndex & 0xFFu) | kREVERSE;
}

void cPlayerCarViewer::create(cPlayer* player)
{
    if (cCameraChannel* channel = viewerChannel()) {
        auto* camera = new cCamera;
        camera->position = {0.0f, 2.0f, 5.0f};
        camera->interest = {0.0f, 0.0f, 0.0f};
        camera->fov = cCamera::kDEFAULT_FOV;
        camera->projectionChanged = true;
        const long slot = channel->add(camera);
        // A negative slot means the channel refused the camera, which is then still ours to
        // delete. Once accepted it is left to the channel, and only the slot is kept for removal.
        if (slot < 0) {
            nuvo::Platform::printf("[cPlayerCarViewer] no free camera slot; the car is not shown\n");
            delete camera;
        } else {
            // A second create adds a camera of its own; the one before stays with the channel.
            cameraSlot = slot;
            channel->setCurrent(slot);
        }
    }

    // Built once: a later create keeps the course already there, and the car model below follows
    // the same rule.
    if (!courseModel) {
        size_t index = 0;
        if (const cCourseData* record = findBackdrop(&index)) {
            courseModel = new cCourseModel();
            courseModel->initialize(record, nullptr, nullptr, backdropCode(index), 0, false);
        } else {
            nuvo::Platform::printf("[cPlayerCarViewer] no \"%s\" course record; nothing is shown\n",
                                   kBACKDROP);
        }
    }

    cCarSpec* spec = player ? player->getCurrentCar() : nullptr;
    const cCarData* record = spec && cCarDB::_pInstance ? cCarDB::_pInstance->getCar(spec->carId)
                                                          : nullptr;
    if (!carModel && spec && record) {
        carModel = new cCarModel(spec);
        // The team sticker is set before create(), and only on a model without a resource storage.
        // The player cannot be null here, since spec came from it.
        if (!carModel->resourceStorage && player->getTeamStickerTexture())
            carModel->teamStickerTexture = player->getTeamStickerTexture();
        carModel->create(0, 0, true, false, false, false, nullptr, nullptr, 0, false);
    } else if (!carModel) {
        nuvo::Platform::printf("[cPlayerCarViewer] no record of the player's car; it is not shown\n");
    }

    if (record) {
        // The record holds half treads and axle distances as positive numbers, and the signs place
        // the wheels: front pair first, then rear, +x before -x. A front tread of 0.75 and axle of
        // 1.25 give (0.75, 0, 1.25) and (-0.75, 0, 1.25); the rear pair takes -d along z.
        const float a = carParameter(*record, kFRONT_TREAD), b = carParameter(*record, kREAR_TREAD);
        const float c = carParameter(*record, kFRONT_AXLE), d = carParameter(*record, kREAR_AXLE);
        carState.tireMountOffset[0] = {a, 0.0f, c};
        carState.tireMountOffset[1] = {-a, 0.0f, c};
        carState.tireMountOffset[2] = {b, 0.0f, -d};
        carState.tireMountOffset[3] = {-b, 0.0f, -d};
    }

    if (cRenderer* renderer = cRenderer::_pInstance) {
        renderer->setEnableDrawSpecularMap(0, true);
        renderer->setEnableDrawSpecularMap(1, false);
        renderer->setEnableProjectionLightmap(0, false);
        renderer->setEnableProjectionLightmap(1, false);
        renderer->setEnableGammaControl(false);
        renderer->setEnableDrawBackMirror(false);
        renderer->setEnableBlendFrame(false);
    }
}

// Stays false for good when either model was never made, so draw then never reaches its one-time
// setup.
bool cPlayerCarViewer::modelsLoaded() const
{
    return courseModel && courseModel->isCreated() && carModel && carModel->isCompletedLoading();
}

void cPlayerCarViewer::draw()
{
    // The turn is a fixed step per call, so its speed follows the frame rate. The matrix is
    // rebuilt before the car model reads the state, or the car would lag a frame behind its yaw.
    carState.yaw += kTURN_PER_FRAME;
    carState.updateMatrix();
    if (courseModel)
        courseModel->update();
    if (carModel)
        carModel->update(&carState);
    // Set up in the frame the loading completes, so the car never shows with driver or shadow.
    if (!prepared && modelsLoaded()) {
        prepared = true;
        carModel->setEnableDrawHumanModel(false);
        carModel->setEnableCombinedObject(true);
        carModel->setEnableDrawShadow(false);
        carModel->setEnableClipShadow(false);
        carModel->updateAttachedMaterial();
    }
    if (courseModel)
        courseModel->draw();
    // The car waits for the course to be created, so it does not appear without its backdrop.
    if (courseModel && courseModel->isCreated() && carModel)
        carModel->draw(nullptr);
}

cPlayerCarViewer::~cPlayerCarViewer()
{
    if (carModel) {
        carModel->destroy();
        delete carModel;
    }
    delete courseModel;
    // Only the slot of the latest create is removed. The channel is looked up again because the
    // camera interface may be gone by now.
    if (cameraSlot >= 0) {
        if (cCameraChannel* channel = viewerChannel())
            channel->remove(cameraSlot);
    }
    // Turns off just these three switches; the others keep the values create gave them.
    if (cRenderer* renderer = cRenderer::_pInstance) {
        renderer->setEnableProjectionLightmap(0, false);
        renderer->setEnableProjectionLightmap(1, false);
        renderer->setEnableGammaControl(false);
    }
}
