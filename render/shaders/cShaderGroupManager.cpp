/*
 * Ties materials to shader groups by shader name. The attach overloads for databases and models
 * collect their states and pass each to the single-state version, which finds the group, prepares
 * the cShaderState in userObject, binds the shader and calls the group's updateMaterial. Detach
 * also looks the name up in the groups, so materials must be detached before destroy deletes them.
 */
#include "render/shaders/cShaderGroupManager.h"

#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/sShape.h"
#include "engine/database/sShapeHeader.h"
#include "engine/database/sState.h"
#include "engine/scene/scene/sModel.h"
#include "render/shaders/cShaderGroup.h"
#include "render/shaders/cShaderState.h"

namespace {

const char* shaderNameOf(const _sSerial::_sState* state)
{
    const char* name = state->shaderName.getText();
    return name ? name : "";
}

} // namespace

// Add a group once only, since destroy deletes every entry of the list. The switch is copied here
// so that a group added after setEnableWriteColor still follows it.
void cShaderGroupManager::addShaderGroup(cShaderGroup* group)
{
    if (!group)
        return;
    group->setEnableWriteColor(m_bWriteColor);
    m_groups.push_back(group);
}

cShaderGroup* cShaderGroupManager::getShaderGroupByName(const char* shaderName) const
{
    for (cShaderGroup* group : m_groups)
        if (group->getShader(shaderName))
            return group;
    return nullptr;
}

cShaderGroup* cShaderGroupManager::getShaderGroup(const _sShader* shader) const
{
    for (cShaderGroup* group : m_groups)
        if (group->isExist(shader))
            return group;
    return nullptr;
}

// The first group that has the shader decides, even if its answer is false; later groups are not
// asked.
bool cShaderGroupManager::isUseForPointSprite(const char* shaderName) const
{
    for (cShaderGroup* group : m_groups)
        if (group->isExistByName(shaderName))
            return group->isUseForPointSprite(shaderName);
    return false;
}

void cShaderGroupManager::setEnableWriteColor(bool on)
{
    m_bWriteColor = on;
    for (cShaderGroup* group : m_groups)
        group->setEnableWriteColor(on);
}

void cShaderGroupManager::attachShaderGroup(_sSerial::_sState* state, const cShaderConfig* config)
{
    if (!state)
        return;
    const char* name = shaderNameOf(state);
    cShaderGroup* group = getShaderGroupByName(name);
    // A name that no group owns leaves the material exactly as it was.
    if (!group)
        return;
    auto* shaderState = static_cast<cShaderState*>(state->userObject);
    // On a repeated attach the existing shader state is reused and reset, so nothing leaks and no
    // constants of the former shader should remain.
    if (!shaderState) {
        shaderState = new cShaderState();
        state->userObject = shaderState;
    }
    shaderState->initialize();
    // Bound before updateMaterial, because group helpers such as updateShaderState read
    // state->shader.
    state->shader = group->getShader(name);
    group->updateMaterial(state, config);
}

void cShaderGroupManager::attachShaderGroup(_sSerial::_sSceneDatabase* database,
                                            const cShaderConfig* config)
{
    if (!database)
        return;
    for (int32_t i = 0; i < database->getStateNumber(); ++i)
        attachShaderGroup(database->getState(i), config);
}

void cShaderGroupManager::attachShaderGroup(std::vector<_sModel*>& models,
                                            const cShaderConfig* config)
{
    // Shapes can share a material; the set makes sure each is attached once.
    std::set<_sSerial::_sState*> states;
    enumState(models, states);
    for (_sSerial::_sState* state : states)
        attachShaderGroup(state, config);
}

// The shader name must still be one that a group owns, or nothing is released. state->shader stays
// as it was.
void cShaderGroupManager::detachShaderGroup(_sSerial::_sState* state)
{
    if (!state || !getShaderGroupByName(shaderNameOf(state)))
        return;
    state->preDrawCallback = nullptr;
    state->preDrawArgument = nullptr;
    delete static_cast<cShaderState*>(state->userObject);
    // Cleared so that a later attach allocates a new shader state instead of using the deleted
    // one.
    state->userObject = nullptr;
}

void cShaderGroupManager::detachShaderGroup(_sSerial::_sSceneDatabase* database)
{
    if (!database)
        return;
    for (int32_t i = 0; i < database->getStateNumber(); ++i)
        detachShaderGroup(database->getState(i));
}

void cShaderGroupManager::detachShaderGroup(std::vector<_sModel*>& models)
{
    std::set<_sSerial::_sState*> states;
    enumState(models, states);
    for (_sSerial::_sState* state : states)
        detachShaderGroup(state);
}

// Adds to the set without clearing it, and skips null models, models without a shape header, null
// shapes and shapes without a material.
void cShaderGroupManager::enumState(const std::vector<_sModel*>& models,
                                    std::set<_sSerial::_sState*>& states)
{
    for (const _sModel* model : models) {
        const _sSerial::_sShapeHeader* header = model ? model->getShapeHeader() : nullptr;
        if (!header)
            continue;
        for (int32_t i = 0; i < header->shape.getSize(); ++i)
            if (header->shape[i] && header->shape[i]->state)
                states.insert(header->shape[i]->state);
    }
}

void cShaderGroupManager::destroy()
{
    for (cShaderGroup* group : m_groups) {
        // The group's own destroy runs while the object is still whole, before its destructor.
        group->destroy();
        delete group;
    }
    m_groups.clear();
}
