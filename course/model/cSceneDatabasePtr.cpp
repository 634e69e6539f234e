/*
 * Copies the materials, shape headers and skeletons of a shared database for one owner and
 * attaches renderer shader groups to the materials. Cloning runs in dependency order: headers look
 * up cloned materials, and skeletons look up cloned headers. setShader then swaps each material
 * for its clone where there is one, collects it in aShadedState and attaches it. That list is what
 * the detaching methods work from, so a material missing from it is not detached here.
 */
#include "course/model/cSceneDatabasePtr.h"

#include "core/morvane/ClassObject.h"
#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/sBone.h"
#include "engine/database/sShape.h"
#include "engine/database/sShapeHeader.h"
#include "engine/database/sSkeleton.h"
#include "engine/database/sState.h"
#include "render/cRenderer.h"
#include "render/shaders/cShaderGroupManager.h"
#include "render/shaders/cShaderUtility.h"

using _sSerial::_sShapeHeader;
using _sSerial::_sSkeleton;
using _sSerial::_sState;

template <class T>
cSceneDatabasePtr::Clones<T>::Clones::~Clones()
{
    // Clones are reference-counted objects, so they are given up through unlink and not deleted.
    // The keys are only looked at as map keys and are not released.
    for (auto& [source, clone] : map)
        if (clone)
            clone->unlink();
    map.clear();
}

// The destructor template is defined in this source file, so each element type needs an explicit
// instantiation here to link elsewhere. A new kind of clone needs its own line.
template class cSceneDatabasePtr::Clones<_sState>;
template class cSceneDatabasePtr::Clones<_sShapeHeader>;
template class cSceneDatabasePtr::Clones<_sSkeleton>;

namespace {

// Returns the recorded clone or makes one, with made telling the two apart so the caller resets
// only fresh clones. A failed clone is not recorded, so the next call tries it again.
template <class T>
T* cloneOf(cSceneDatabasePtr::Clones<T>& clones, const T* source, bool* made)
{
    *made = false;
    if (T* existing = clones.find(source))
        return existing;
    T* clone = T::dynamicCast(morvane::ClassObject::clone(source, true));
    if (clone) {
        clones.map[source] = clone;
        *made = true;
    }
    return clone;
}

// The shader-state link a shader group leaves on a material it took over.
bool isAttached(const _sState* state)
{
    return state->userObject != nullptr;
}

} // namespace

cSceneDatabasePtr::~cSceneDatabasePtr()
{
    // Has to come first: aShadedState points at clones that the member destructors are about to
    // release.
    detachAll();
    setNoShader.clear();
    // Members die in reverse order: skeleton, shape-header, then material clones.
}

void cSceneDatabasePtr::createClones(_sSerial::_sSceneDatabase* database)
{
    if (!database)
        return;
    bool made = false;
    for (int i = 0; i < database->state.getSize(); ++i) {
        const _sState* source = database->state[i];
        if (!source)
            continue;
        _sState* clone = cloneOf(clonesState, source, &made);
        // A fresh copy must not carry over the source's shader link, or isAttached would report it
        // as taken and setShader would skip it. Clones from an earlier call keep theirs, as they
        // may be attached already.
        if (clone && made) {
            clone->userObject = nullptr;
            clone->shader = nullptr;
        }
    }
    for (int i = 0; i < database->shapeHeader.getSize(); ++i) {
        const _sShapeHeader* source = database->shapeHeader[i];
        if (!source)
            continue;
        _sShapeHeader* clone = cloneOf(clonesShapeHeader, source, &made);
        if (!clone)
            continue;
        // Opaque first, then punch-through, then transparent, each in source order.
        std::vector<const _sSerial::_sShape*> order;
        // One pass per draw group keeps source order within a group. Source shapes with fill types
        // 2, 0, 1 come out as shapes 1, 2, 0. A shape without a material counts as opaque, and
        // null shapes are left out, so the clone may have fewer shapes than its source.
        for (int bucket = 0; bucket < 3; ++bucket)
            for (int s = 0; s < source->shape.getSize(); ++s) {
                const _sSerial::_sShape* shape = source->shape[s];
                const int fill = shape && shape->state ? shape->state->fillType % 3 : 0;
                if (shape && fill == bucket)
                    order.push_back(shape);
            }
        clone->createShape(uint32_t(order.size()));
        for (size_t s = 0; s < order.size() && int(s) < clone->shape.getSize(); ++s) {
            _sSerial::_sShape* shape = clone->shape[int(s)];
            if (!shape)
                continue;
            _sState* material = order[s]->state;
            // A material with no clone stays the database's own, so the shape still has one to
            // draw with.
            if (_sState* cloned = material ? clonesState.find(material) : nullptr)
                material = cloned;
            shape->state = material;
            shape->displayList = order[s]->displayList;
            shape->BSphere = order[s]->BSphere;
            shape->BBoxCenter = order[s]->BBoxCenter;
            shape->BBoxSize = order[s]->BBoxSize;
        }
        clone->initialize();
    }
    for (int i = 0; i < database->skeleton.getSize(); ++i) {
        const _sSkeleton* source = database->skeleton[i];
        if (!source)
            continue;
        _sSkeleton* clone = cloneOf(clonesSkeleton, source, &made);
        if (!clone)
            continue;
        aCloneSkeleton.push_back(clone);
        for (int b = 0; b < clone->bone.getSize(); ++b) {
            _sSerial::_sBone* bone = clone->bone[b];
            if (!bone || !bone->shapeHeader)
                continue;
            // The lookup goes from source header to clone. A bone re-pointed by an earlier call
            // already holds a clone, which is not a key, so it is left as it is.
            if (_sShapeHeader* header = clonesShapeHeader.find(bone->shapeHeader))
                bone->shapeHeader = header;
        }
    }
}

bool cSceneDatabasePtr::setShader(_sSerial::_sSceneDatabase* database, const cShaderConfig* config,
                                  const char* fallback)
{
    pShaderConfig = config;
    for (int i = 0; database && i < database->state.getSize(); ++i) {
        _sState* material = database->state[i];
        // The exclusion tests the source material's name, not the clone's. A fallback name written
        // to a clone further down therefore does not affect which materials are excluded on later
        // calls.
        if (!material || setNoShader.count(material->shaderName.getText()))
            continue;
        if (_sState* clone = clonesState.find(material))
            material = clone;
        if (!isAttached(material))
            aShadedState.push_back(material);
    }
    cShaderGroupManager* groups = cRenderer::shaderGroupManager();
    if (!groups)
        return true;
    // Walks the whole list, not just the materials added by this call, so those collected earlier
    // are attached again with the configuration given now.
    for (_sState* material : aShadedState) {
        if (!groups->getShaderGroupByName(material->shaderName.getText())) {
            material->shaderName.set(fallback ? fallback : "");
            cShaderUtility::setShaderState(material, "nuvoSA_air", {0.0f, 0.0f, 0.0f, 0.0f});
        }
        groups->attachShaderGroup(material, pShaderConfig);
    }
    return true;
}

bool cSceneDatabasePtr::setShader(const cShaderConfig* config, const char* fallback)
{
    return setShader(pDatabase, config, fallback);
}

bool cSceneDatabasePtr::resetShader()
{
    // Emptying the list first lets setShader collect from the whole database again, so materials
    // dropped by detachShader become candidates once more.
    detachAll();
    return setShader(pDatabase, pShaderConfig, "bg");
}

bool cSceneDatabasePtr::clearShader()
{
    // pShaderConfig is kept, so resetShader can attach again afterwards with the same
    // configuration.
    detachAll();
    return true;
}

void cSceneDatabasePtr::detachShader(const std::string& prefix)
{
    cShaderGroupManager* groups = cRenderer::shaderGroupManager();
    std::vector<_sState*> kept;
    for (_sState* material : aShadedState) {
        // A name shorter than the prefix compares unequal and is kept: with prefix "road",
        // "road_01" is detached and "ro" is not. An empty prefix matches every name. The kept
        // materials stay in their order.
        if (std::string(material->name.getText()).compare(0, prefix.size(), prefix) != 0) {
            kept.push_back(material);
            continue;
        }
        if (groups)
            groups->detachShaderGroup(material);
    }
    aShadedState.swap(kept);
}

void cSceneDatabasePtr::detachAll()
{
    cShaderGroupManager* groups = cRenderer::shaderGroupManager();
    if (groups)
        for (_sState* material : aShadedState)
            groups->detachShaderGroup(material);
    aShadedState.clear();
}
