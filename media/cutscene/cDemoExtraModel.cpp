/*
 * Turns a scene file into drawable models and, in the animated class, moves them and sets state
 * opacity from two frame tracks. Loading builds one model per shape header, then prepare matches
 * track entries to models and states by name once, so playing a frame only follows two index
 * tables. update seeks when asked for a frame out of turn, applies it and steps on, so between
 * calls frame holds the one to show next. The tables refer to models and database states, so all
 * are torn down together.
 */
#include "media/cutscene/cDemoExtraModel.h"

#include <cstring>
#include <string>

#include "app/base/cFileUtil.h"
#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/sShape.h"
#include "engine/database/sShapeHeader.h"
#include "engine/database/sState.h"
#include "engine/scene/scene/sModel.h"
#include "engine/scene/scene/sSceneManager.h"
#include "render/cRenderer.h"
#include "render/shaders/cShaderGroupManager.h"

cDemoExtraModel::~cDemoExtraModel()
{
    cDemoExtraModel::terminate();
}

bool cDemoExtraModel::initialize(const char* modelFile)
{
    // Named outright because the animated class has already run its own terminate before coming
    // here; a virtual call would run it a second time.
    cDemoExtraModel::terminate();
    database = modelFile != nullptr ? cFileUtil::createSceneDatabaseFromFile(modelFile) : nullptr;
    if (database == nullptr)
        return false;
    database->deleteTextureFile();
    cShaderGroupManager* groups = cRenderer::shaderGroupManager();
    for (int32_t i = 0; i < database->getStateNumber(); ++i) {
        _sSerial::_sState* state = database->getState(i);
        if (state == nullptr)
            continue;
        // One filled slot is enough: slots of null, texture, null count as textured and take
        // cstmPT_A.
        bool textured = false;
        for (int32_t t = 0; t < state->texture.getSize(); ++t)
            textured = textured || state->texture[t] != nullptr;
        state->shaderName.set(textured ? "cstmPT_A" : "cstmP_A");
        state->fillType = 2;
        state->blendMode = 0;
        state->blendSrc = 4;
        state->blendDst = 5;
        // Paired with the detach in terminate, which walks the same states while the database
        // still holds them.
        if (groups != nullptr)
            groups->attachShaderGroup(state, nullptr);
    }
    // A negative count would become a huge size_t in reserve, so it is taken as zero.
    const int32_t headers = database->getShapeHeaderNumber();
    models.reserve(size_t(headers > 0 ? headers : 0));
    for (int32_t i = 0; i < headers; ++i) {
        // Owned by models and deleted in terminate. One is pushed per header, so model i belongs
        // to shape header i.
        auto* model = new _sStandardModel;
        model->initialize(database, i);
        model->setWorldMatrix(_sSerial::_sMatrix34::unit);
        model->enableForcedAlpha(true);
        model->setTransparency(1.0f);
        models.push_back(model);
    }
    return true;
}

// An index out of range gives null, which plainUpdate relies on for nodes mapped to -1.
_sModel* cDemoExtraModel::getModel(int32_t i) const
{
    return i >= 0 && i < int32_t(models.size()) ? models[size_t(i)] : nullptr;
}

void cDemoExtraModel::draw(_sSceneManager* manager) const
{
    if (manager == nullptr)
        return;
    for (_sModel* m : models)
        manager->addModel(m);
}

// Models go before the database they were built from, and states are detached before destroy takes
// them away. A second call finds an empty list and a null database and does nothing.
void cDemoExtraModel::terminate()
{
    for (_sModel* m : models)
        delete m;
    models.clear();
    if (database == nullptr)
        return;
    if (cShaderGroupManager* groups = cRenderer::shaderGroupManager()) {
        for (int32_t i = 0; i < database->getStateNumber(); ++i) {
            if (_sSerial::_sState* state = database->getState(i))
                groups->detachShaderGroup(state);
        }
    }
    database->destroy();
    database = nullptr;
}

// ---- animated ----

cDemoExtraModelAnimated::~cDemoExtraModelAnimated()
{
    cDemoExtraModelAnimated::terminate();
}

// The node track is loaded even when the model fails, and whatever did load stays held until
// terminate. The material track's result does not affect the answer.
bool cDemoExtraModelAnimated::initialize(const char* modelFile, const char* animFile,
                                         const char* materialFile)
{
    terminate();
    const bool modelOk = cDemoExtraModel::initialize(modelFile);
    const bool animOk = anim.initialize(animFile);
    if (materialFile != nullptr && materialFile[0] != '\0')
        material.initialize(materialFile);
    return prepare(modelOk, animOk);
}

bool cDemoExtraModelAnimated::initialize(const char* modelFile, const uint8_t* animBytes,
                                         size_t animLength, const uint8_t* materialBytes,
                                         size_t materialLength)
{
    terminate();
    const bool modelOk = cDemoExtraModel::initialize(modelFile);
    const bool animOk = anim.initialize(animBytes, animLength);
    if (materialBytes != nullptr)
        material.initialize(materialBytes, materialLength);
    return prepare(modelOk, animOk);
}

bool cDemoExtraModelAnimated::prepare(bool modelOk, bool animOk)
{
    frame = 0;
    flags = 0;
    iterator.initialize(&anim, 0);
    // Starts at -1 so that a node without a model is still walked. Node "door" looks for
    // "door_Shape"; with two models of that name the first is taken.
    nodeMap.assign(size_t(anim.nodeCount), -1);
    for (int32_t n = 0; n < anim.nodeCount; ++n) {
        const std::string shape = std::string(anim.getNodeName(n)) + "_Shape";
        for (size_t m = 0; m < models.size(); ++m) {
            const char* name = models[m]->getName();
            if (name != nullptr && shape == name) {
                nodeMap[size_t(n)] = int32_t(m);
                break;
            }
        }
    }
    states.assign(size_t(material.materialCount), nullptr);
    for (int32_t t = 0; t < material.materialCount; ++t) {
        const char* wanted = material.getMaterialName(t);
        // The break below leaves only the shape loop; the null test here is what ends the search
        // over models. So one state per material receives the opacity, the first that matches.
        for (size_t m = 0; m < models.size() && states[size_t(t)] == nullptr; ++m) {
            _sSerial::_sShapeHeader* header = models[m]->getShapeHeader();
            for (int32_t s = 0; header != nullptr && s < header->shape.getSize(); ++s) {
                _sSerial::_sShape* shape = header->shape[s];
                _sSerial::_sState* state = shape != nullptr ? shape->state : nullptr;
                if (state != nullptr && std::strcmp(state->name.getText(), wanted) == 0) {
                    states[size_t(t)] = state;
                    break;
                }
            }
        }
    }
    return modelOk && animOk;
}

// Clamps to the track: with 100 frames, -5 gives 0, while 99 and 150 both give 99 and set kENDED.
void cDemoExtraModelAnimated::setFrame(int32_t f)
{
    if (!anim.isValid())
        return;
    const int32_t last = anim.frameCount - 1;
    frame = f < 0 ? 0 : f >= last ? last : f;
    if (f >= last)
        flags |= kENDED;
    else
        flags &= ~kENDED;
    iterator.setFrame(frame);
}

void cDemoExtraModelAnimated::resetFrame()
{
    frame = 0;
    flags &= ~kENDED;
    iterator.setFrame(0);
}

int32_t cDemoExtraModelAnimated::update(int32_t showFrame)
{
    if (!anim.isValid())
        return showFrame;
    // plainUpdate has already moved frame and iterator on, so frames asked for in order need no
    // seek.
    if (showFrame != frame) {
        frame = anim.clampFrame(showFrame);
        iterator.setFrame(frame);
    }
    // Kept before plainUpdate advances frame: on a 10-frame track update(3) returns 3 and leaves
    // frame at 4.
    const int32_t shown = frame;
    plainUpdate();
    return shown;
}

void cDemoExtraModelAnimated::plainUpdate()
{
    for (int32_t n = 0; n < anim.nodeCount; ++n) {
        if (_sModel* model = getModel(nodeMap[size_t(n)])) {
            _sSerial::_sMatrix34 m;
            iterator.createMatrix(m);
            model->setWorldMatrix(m);
        }
        // Steps for nodes without a model too; otherwise the next model would get this node's
        // matrix.
        iterator.step();
    }
    if (material.isValid()) {
        for (int32_t t = 0; t < material.materialCount; ++t) {
            // Built afresh at the current frame, so a seek needs no extra work for materials. A
            // negative opacityIndex leaves the state's opacity as it was.
            cDemoMaterialIterator it;
            it.initialize(&material, t, frame);
            if (it.opacityIndex >= 0 && states[size_t(t)] != nullptr)
                states[size_t(t)]->opacity = cDemoMaterialIterator::float2u8(it.getOpacity());
        }
    }
    // Holds on the last frame: of 10 frames, showing 9 leaves frame at 9 and sets kENDED.
    if (frame + 1 >= anim.frameCount) {
        frame = anim.frameCount - 1;
        flags |= kENDED;
    } else {
        ++frame;
    }
}

void cDemoExtraModelAnimated::terminate()
{
    // This frees the database that states points into, so the pointers are stale until states is
    // cleared below.
    cDemoExtraModel::terminate();
    anim.terminate();
    iterator.current = nullptr;
    nodeMap.clear();
    material.terminate();
    states.clear();
    frame = 0;
    flags = 0;
}
