// The course model's path objects: the trees along the tree paths (main view and back mirror)
// and the spectators along the gallery paths. Each kind keeps its making, polling, drawing,
// switches and freeing here, apart from the course's own parts.
#include <string>
#include <vector>

#include "course/model/cCourseModel.h"
#include "course/model/cPathGalleryObject.h"
#include "course/model/cPathTreeObjectEx.h"
#include "engine/database/sState.h"
#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sSceneManager.h"
#include "player/database/cCourseDB.h"
#include "render/cRenderer.h"

namespace {

constexpr long kSORT_TREES = 4296;
constexpr long kSORT_TREES_BM = 4196;
constexpr long kSORT_GALLERY = 4196;

} // namespace

// "TreeModelData" with the tree paths: one object for the frame and one for the back mirror,
// each with the visibility of the record's "TreePath0" stem and the record's three distances.
void cCourseModel::createTrees()
{
    _sSerial::_sSceneDatabase* trees = slotDatabase(kSLOT_TREE);
    if (!trees || !_pCourseData)
        return;
    const cCourseData& record = *_pCourseData;
    _sSerial::_sSceneDatabase* model = slotDatabase(kSLOT_MODEL);
    _sSerial::_sSceneDatabase* mountain = slotDatabase(kSLOT_MOUNTAIN);
    // Without "ModelData" the mountains stand first: a visibility set-up without a first
    // database keeps no tables, and no tree would ever be drawn.
    _sSerial::_sSceneDatabase* first = model ? model : mountain;
    _sSerial::_sSceneDatabase* second = model ? mountain : nullptr;
    const auto make = [&](cRenderer::SCENE_MANAGER_ID id, long sortGroup) {
        auto* object = new cPathTreeObjectEx(id);
        object->initialize(trees, _ppTreePath, _pShaderConfig, sortGroup);
        object->initializeVisibleManager(record.treePaths[0], _pCenterPath, _ppTreePath, first,
                                         second);
        return object;
    };
    _pPathTreeObject = make(cRenderer::kSCENE_MANAGER_FRAME, kSORT_TREES);
    _pPathTreeObjectBM = make(cRenderer::kSCENE_MANAGER_BACKMIRROR, kSORT_TREES_BM);
    // The mirror draws the world flipped: its clones' front faces turn the other way.
    for (_sSerial::_sState* state : _pPathTreeObjectBM->pSceneDatabase.aShadedState)
        if (state && state->cullMode < 2)
            state->cullMode = uint8_t(1 - state->cullMode);
    for (cPathTreeObjectEx* object : {_pPathTreeObject, _pPathTreeObjectBM})
        for (int i = 0; i < 3; ++i)
            object->afLodBias[i] = record.treeLodBias[i];
}

// True when every present tree object has finished its creation.
bool cCourseModel::pollTrees()
{
    for (cPathTreeObjectEx* object : {_pPathTreeObject, _pPathTreeObjectBM})
        if (object && !object->createPolling())
            return false;
    return true;
}

void cCourseModel::drawTrees()
{
    if (_pPathTreeObject)
        _pPathTreeObject->draw();
    const cRenderer* renderer = cRenderer::_pInstance;
    if (_pPathTreeObjectBM && renderer && renderer->isEnableDrawBackMirror())
        _pPathTreeObjectBM->draw();
}

void cCourseModel::setTreeLayers(bool a, bool b, bool c)
{
    if (!_pPathTreeObject)
        return;
    _pPathTreeObject->abDrawLayer[0] = a;
    _pPathTreeObject->abDrawLayer[1] = b;
    _pPathTreeObject->abDrawLayer[2] = c;
}

void cCourseModel::destroyTrees()
{
    delete _pPathTreeObject;
    _pPathTreeObject = nullptr;
    delete _pPathTreeObjectBM;
    _pPathTreeObjectBM = nullptr;
}

// "GalleryModel" with the record's gallery paths, only when it lists one; drawn initially.
void cCourseModel::createGallery()
{
    _sSerial::_sSceneDatabase* gallery = slotDatabase(kSLOT_GALLERY);
    if (!gallery || !_pCourseData || _pCourseData->galleryPaths.empty())
        return;
    _pPathGalleryObject = new cPathGalleryObject(cRenderer::kSCENE_MANAGER_FRAME);
    const std::vector<std::string> paths = _pCourseData->galleryPaths;
    _pPathGalleryObject->initialize(gallery, paths, _pShaderConfig, kSORT_GALLERY);
    _pPathGalleryObject->setDrawFlag(true);
}

// The viewpoint is the eye of the camera attached to the frame's scene manager, or of the first
// specular map's while the back mirror is off. Without either camera nothing is queued.
void cCourseModel::drawGallery()
{
    if (!_pPathGalleryObject)
        return;
    const cRenderer* renderer = cRenderer::_pInstance;
    const bool backMirror = renderer && renderer->isEnableDrawBackMirror();
    const _sSceneManager* frame = _sSceneManager::get(cRenderer::kSCENE_MANAGER_FRAME);
    const _sSceneManager* specular = _sSceneManager::get(cRenderer::kSCENE_MANAGER_SPECULARMAP_0);
    const _sCamera* camera = frame ? frame->getAttachedCamera() : nullptr;
    if (!backMirror && specular && specular->getAttachedCamera())
        camera = specular->getAttachedCamera();
    if (camera)
        _pPathGalleryObject->draw(camera->vEye);
}

void cCourseModel::setGalleryDraw(bool on)
{
    if (_pPathGalleryObject)
        _pPathGalleryObject->setDrawFlag(on);
}

void cCourseModel::destroyGallery()
{
    delete _pPathGalleryObject;
    _pPathGalleryObject = nullptr;
}
