/*
 * Builds one shared material state for each entry of the shader name table and attaches it through
 * the group manager with the primitive option set. Callers borrow these states by id or take
 * clones, which carry shader states of their own. destroy detaches through the stored manager, so
 * it has to run while that manager and its groups still exist.
 */
#include "render/shaders/cPrimitiveShaderPreset.h"

#include "core/morvane/ClassObject.h"
#include "engine/database/sState.h"
#include "render/cRenderer.h"
#include "render/shaders/cShaderConfig.h"
#include "render/shaders/cShaderGroup.h"
#include "render/shaders/cShaderGroupManager.h"

// Indexed by SHADER_ID, so the order must follow the enum: kEF is 5 and picks "ef", kSMOKE is 18
// and picks the last entry.
const char* const cPrimitiveShaderPreset::s_aszShaderName[kSHADER_ID_NUMBER] = {
    "add",       "addOL",       "addGg",   "addOLGg",    "addGgA", "ef",    "efA",
    "efGg",      "efGgAdd",     "efGgBlend", "negaposiA", "brilliancyA", "shimmer",
    "monochrome", "smokeM",     "smokeV",  "scar",       "YUVComposer", "smoke",
};

namespace {

void attachAsPrimitive(cShaderGroupManager* manager, _sSerial::_sState* state)
{
    if (!manager || !state)
        return;
    cShaderConfig config;
    config.setS32(cShaderGroup::s_szConfig_UseForPrimitive, 1);
    manager->attachShaderGroup(state, &config);
}

} // namespace

void cPrimitiveShaderPreset::initialize(cShaderGroupManager* manager)
{
    destroy();
    m_pManager = manager;
    for (uint32_t id = 0; id < kSHADER_ID_NUMBER; ++id) {
        _sSerial::_sState* state = _sSerial::_sState::_create();
        if (!state)
            continue;
        // The manager finds the owning group by this name, so it has to be set before the attach.
        state->shaderName.set(s_aszShaderName[id]);
        attachAsPrimitive(manager, state);
        m_apState[id] = state;
    }
}

_sSerial::_sState* cPrimitiveShaderPreset::getState(uint32_t id) const
{
    return id < kSHADER_ID_NUMBER ? m_apState[id] : nullptr;
}

_sSerial::_sState* cPrimitiveShaderPreset::createClonedState(uint32_t id) const
{
    const _sSerial::_sState* preset = getState(id);
    if (!preset)
        return nullptr;
    auto* clone = static_cast<_sSerial::_sState*>(morvane::ClassObject::clone(preset, true));
    if (!clone)
        return nullptr;
    // The copy's shader state would be the preset's: it gets one of its own.
    clone->userObject = nullptr;
    // attachShaderGroup reuses a userObject that is not null. With the preset's pointer left in
    // the clone, it would reset the preset's shader state, and destroyClonedState would later
    // delete it.
    cShaderGroupManager* manager = m_pManager ? m_pManager : cRenderer::shaderGroupManager();
    attachAsPrimitive(manager, clone);
    return clone;
}

void cPrimitiveShaderPreset::destroyClonedState(_sSerial::_sState* state) const
{
    if (!state)
        return;
    cShaderGroupManager* manager = m_pManager ? m_pManager : cRenderer::shaderGroupManager();
    if (manager)
        manager->detachShaderGroup(state);
    state->unlink();
}

void cPrimitiveShaderPreset::destroy()
{
    for (_sSerial::_sState*& state : m_apState) {
        if (!state)
            continue;
        if (m_pManager)
            m_pManager->detachShaderGroup(state);
        state->unlink();
        state = nullptr;
    }
    m_pManager = nullptr;
}
