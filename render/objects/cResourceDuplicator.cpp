/*
 * Makes private copies of shape headers and materials, so that one object can change how it draws
 * without touching the shared source. The duplicator remembers each copy under its source pointer;
 * a header request also runs its shapes through the material map, so shapes that shared a material
 * still share one. The cloned-material object builds everything in one load(): materials first,
 * then headers redirected to them, then a model for each source whose header was copied. Both give
 * their copies up in destroy(), which has to run while the maps still hold them.
 */
#include "render/objects/cResourceDuplicator.h"

#include <set>
#include <utility>
#include <vector>

#include "core/morvane/ClassObject.h"
#include "engine/database/sShape.h"
#include "engine/database/sShapeHeader.h"
#include "engine/database/sState.h"
#include "engine/scene/scene/sModel.h"
#include "render/cRenderer.h"
#include "render/shaders/cShaderGroupManager.h"
#include "render/shaders/cShaderUtility.h"

_sSerial::_sShapeHeader* cResourceDuplicator::cloneShapeHeader(
    const _sSerial::_sShapeHeader* source)
{
    if (!source)
        return nullptr;
    auto* copy =
        static_cast<_sSerial::_sShapeHeader*>(morvane::ClassObject::clone(source, true));
    if (!copy)
        return nullptr;
    // Without a hook, or when the hook has no texture to give, the copy is initialised as it
    // stands.
    _sSerial::_sTexture* spare = s_pSpareTextureHook ? s_pSpareTextureHook() : nullptr;
    if (!spare) {
        copy->initialize();
        return copy;
    }
    // The copy's shapes still name the source materials, so the padding goes into materials that
    // other objects draw, and is taken out again.
    std::set<_sSerial::_sState*> states;
    // A material used by several shapes enters the set once; shapes without a material add
    // nothing.
    for (int32_t i = 0; i < copy->shape.getSize(); ++i)
        if (copy->shape[i] && copy->shape[i]->state)
            states.insert(copy->shape[i]->state);
    PaddedSlots padded;
    for (_sSerial::_sState* state : states)
        padTextureSlots(state, spare, padded);
    copy->initialize();
    clearPaddedSlots(padded);
    return copy;
}

void cResourceDuplicator::padTextureSlots(_sSerial::_sState* material, _sSerial::_sTexture* spare,
                                          PaddedSlots& padded)
{
    // The null tests in the loop condition make a missing material or spare a no-op. For slots {A,
    // null, B, null} the spare goes into 1 and 3, and exactly those two pairs are recorded.
    for (int32_t i = 0; material && spare && i < material->texture.getSize(); ++i)
        if (!material->texture[i]) {
            material->texture.setItem(i, spare);
            padded.push_back({material, i});
        }
}

void cResourceDuplicator::clearPaddedSlots(const PaddedSlots& padded)
{
    // Each recorded slot was null when it was filled, so writing null restores it, provided nobody
    // changed the slot in between.
    for (const auto& [material, i] : padded)
        material->texture.setItem(i, nullptr);
}

_sSerial::_sShapeHeader* cResourceDuplicator::getDuplicatedShapeHeader(
    const _sSerial::_sShapeHeader* source)
{
    if (!source)
        return nullptr;
    // The key is the source's address, so a source has to outlive its entry; another header placed
    // at the same address would be answered with the old copy.
    if (auto found = m_headers.find(source); found != m_headers.end())
        return found->second;
    _sSerial::_sShapeHeader* copy = cloneShapeHeader(source);
    if (!copy)
        return nullptr;
    // The fresh copy still points at the source's materials. Going through getDuplicatedMaterial()
    // means that two headers using one material end up with the same copy of it.
    for (int32_t s = 0; s < copy->shape.getSize(); ++s)
        if (_sSerial::_sShape* shape = copy->shape[s])
            if (shape->state)
                shape->state = getDuplicatedMaterial(shape->state);
    m_headers[source] = copy;
    return copy;
}

_sSerial::_sState* cResourceDuplicator::getDuplicatedMaterial(const _sSerial::_sState* source)
{
    if (!source)
        return nullptr;
    if (auto found = m_materials.find(source); found != m_materials.end())
        return found->second;
    auto* copy = static_cast<_sSerial::_sState*>(morvane::ClassObject::clone(source, true));
    // A failed clone is not recorded, so the next request for this source tries again.
    if (copy)
        m_materials[source] = copy;
    return copy;
}

_sSerial::_sState* cResourceDuplicator::getExistingDuplicatedMaterial(
    const _sSerial::_sState* source) const
{
    // A null source is never stored as a key, so it gives null here without a test of its own.
    const auto found = m_materials.find(source);
    return found == m_materials.end() ? nullptr : found->second;
}

void cResourceDuplicator::destroy()
{
    // Afterwards both maps are empty, so pointers handed out earlier must no longer be used, and a
    // later request makes new copies.
    for (auto& [source, copy] : m_materials)
        copy->unlink();
    m_materials.clear();
    for (auto& [source, copy] : m_headers)
        copy->unlink();
    m_headers.clear();
    m_pSceneDatabase = nullptr;
}

void cResourceDuplicator::dumpDuplicatedMaterial() const
{
    for (const auto& [source, copy] : m_materials)
        cShaderUtility::dumpState(copy);
}

// ---- cClonedMaterialModelObject ----

cClonedMaterialModelObject::~cClonedMaterialModelObject()
{
    // The call is qualified because the base destructor can no longer reach this override, and the
    // two maps it empties are gone by then.
    cClonedMaterialModelObject::destroy();
}

_sSerial::_sState* cClonedMaterialModelObject::createClonedMaterial(
    const _sSerial::_sState* source) const
{
    if (!source)
        return nullptr;
    auto* copy = static_cast<_sSerial::_sState*>(morvane::ClassObject::clone(source, true));
    // The group attached here is detached again in destroy(). Without a shader group manager the
    // plain clone is still returned.
    if (copy)
        if (cShaderGroupManager* groups = cRenderer::shaderGroupManager())
            groups->attachShaderGroup(copy, nullptr);
    return copy;
}

_sSerial::_sShapeHeader* cClonedMaterialModelObject::createClonedShapeHeader(
    const _sSerial::_sShapeHeader* source) const
{
    return cResourceDuplicator::cloneShapeHeader(source);
}

bool cClonedMaterialModelObject::load(const std::vector<_sModel*>& sources)
{
    // A second load starts from nothing; otherwise its models would be added to those of the
    // first.
    if (m_bLoaded || m_bArranged)
        destroy();
    // The materials of all sources are copied before any header, so the next pass only has to look
    // them up.
    for (_sModel* source : sources) {
        _sSerial::_sShapeHeader* header = source ? source->getShapeHeader() : nullptr;
        for (int32_t s = 0; header && s < header->shape.getSize(); ++s) {
            _sSerial::_sShape* shape = header->shape[s];
            if (!shape || !shape->state || m_materials.count(shape->state))
                continue;
            if (_sSerial::_sState* copy = createClonedMaterial(shape->state))
                m_materials[shape->state] = copy;
        }
    }
    for (_sModel* source : sources) {
        _sSerial::_sShapeHeader* header = source ? source->getShapeHeader() : nullptr;
        // Models that share a header share its copy: three sources, two of them with the same
        // header, give two header copies but three models.
        if (!header || m_headers.count(header))
            continue;
        _sSerial::_sShapeHeader* copy = createClonedShapeHeader(header);
        if (!copy)
            continue;
        // A shape whose material could not be cloned is not found in the map and keeps the source
        // material.
        for (int32_t s = 0; s < copy->shape.getSize(); ++s)
            if (_sSerial::_sShape* shape = copy->shape[s])
                if (auto found = m_materials.find(shape->state); found != m_materials.end())
                    shape->state = found->second;
        m_headers[header] = copy;
    }
    for (_sModel* source : sources) {
        _sSerial::_sShapeHeader* header = source ? source->getShapeHeader() : nullptr;
        // Null headers are never stored, so a null source finds nothing and is skipped before its
        // matrix is asked for.
        const auto found = m_headers.find(header);
        if (found == m_headers.end())
            continue;
        auto* model = new _sModel();
        model->initialize(found->second);
        model->entryWorldMatrix(source->getWorldMatrix());
        m_models.push_back(model);
    }
    // Success is reported even when no model came out, for example for an empty list.
    m_bLoaded = true;
    m_bArranged = true;
    return true;
}

void cClonedMaterialModelObject::enumCurrentShape(std::set<_sSerial::_sShape*>& shapes) const
{
    // Shapes are added to what the caller's set already holds; models sharing a header contribute
    // its shapes once.
    for (_sModel* model : m_models) {
        _sSerial::_sShapeHeader* header = model->getShapeHeader();
        for (int32_t s = 0; header && s < header->shape.getSize(); ++s)
            if (header->shape[s])
                shapes.insert(header->shape[s]);
    }
}

void cClonedMaterialModelObject::destroy()
{
    // The base part goes first because the models belong to it, and they refer to the headers and
    // materials released below.
    cModelObject::destroy();
    cShaderGroupManager* groups = cRenderer::shaderGroupManager();
    for (auto& [source, copy] : m_materials) {
        // The group is detached while the copy is still held; after unlink() the copy may no
        // longer exist.
        if (groups)
            groups->detachShaderGroup(copy);
        copy->unlink();
    }
    m_materials.clear();
    for (auto& [source, copy] : m_headers)
        copy->unlink();
    m_headers.clear();
}
