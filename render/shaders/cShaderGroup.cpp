/*
 * Holds what shader groups share: the list of their shaders, a write state per shader id, and the
 * named constants with their slot ids. Shaders and constants are registered first;
 * setShaderParamID then enters the slots in the programs' constant tables, and from there
 * getRegister can turn a slot into a register. For a material with a bound shader, the helpers
 * rearrange its textures by sampler and copy its parameters and write state into its cShaderState.
 * The remaining functions bind programs and write states at draw time or attach a material again.
 */
#include "render/shaders/cShaderGroup.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/database/opengl/sTexture.h"
#include "engine/database/sState.h"
#include "engine/render/gl/sPixelShader.h"
#include "engine/render/gl/sShader.h"
#include "engine/render/gl/sShaderConstantTable.h"
#include "engine/render/gl/sShaderManager.h"
#include "engine/render/gl/sVertexShader.h"
#include "engine/render/gl/sRender.h"
#include "engine/render/sScene.h"
#include "engine/scene/scene/sSceneManager.h"
#include "render/cRenderer.h"
#include "render/shaders/cShaderGroupManager.h"
#include "render/shaders/cShaderState.h"
#include "render/shaders/cShaderUtility.h"

const char* const cShaderGroup::s_szConfig_UseForPrimitive = "USE_FOR_PRIMITIVE";

namespace shader_group {
namespace {

// Vertex programs that draw with the one shared car vertex program "vcarDC1F"; each is still
// compiled or fetched.
const char* const kSharedCarVertexPrograms[] = {
    "vcarAddVT", "vcarAddV",   "vglassSpecular", "vglass",     "vcarSF",    "vlamp",
    "vlampSpecular", "vconstant", "vconstantV",  "vconstantC1", "vconstantC1A", "vinterior",
    "vcarDC1",   "vcarDSC1G",  "vcarDF",         "vcarDSF",    "vcarDSGF",  "vcarDC1F",
    "vcarDC1FA", "vcarDC1GF",  "vcarDSC1A",      "vcarDSC1F",  "vcarDSC1GF", "vcarDSC1GFA",
};

// Compares the whole name, with the "v" prefix already added by the caller.
bool isSharedCarVertexProgram(const char* name)
{
    for (const char* shared : kSharedCarVertexPrograms)
        if (std::strcmp(shared, name) == 0)
            return true;
    return false;
}

// Slots that a program's table offers the group constants: its automatic slots are all made
// absent first, so that a slot holds only what the group registers under it.
constexpr uint32_t kRESET_SLOTS = 42;

// Yields null when the shader, the chosen program or its table is missing, so callers test one
// pointer instead of three.
_sShaderConstantTable* tableOf(const _sShader* shader, bool pixel)
{
    if (!shader)
        return nullptr;
    if (pixel)
        return shader->getPixelShader() ? shader->getPixelShader()->getShaderConstTable()
                                        : nullptr;
    return shader->getVertexShader() ? shader->getVertexShader()->getShaderConstTable() : nullptr;
}

} // namespace
} // namespace shader_group

using namespace shader_group;

bool cShaderGroup::isUseForPointSprite(const char*) const
{
    return false;
}

bool cShaderGroup::saveShaderSetting(const char*)
{
    return true;
}

bool cShaderGroup::loadShaderSetting(const char*)
{
    return true;
}

// relocateTexture drops a texture whose type has no sampler name. A group that keeps this default
// and calls it leaves the material with an empty texture array.
const char* cShaderGroup::getSamplerName(uint8_t) const
{
    return nullptr;
}

bool cShaderGroup::addShader(const char* name, const char* vertexShaderName,
                             const char* pixelShaderName, const WriteState& writeState)
{
    auto* shaders = static_cast<_sShaderManager*>(_sScene::pShaderManager);
    if (!shaders || !shaders->addShader(name, vertexShaderName, pixelShaderName))
        return false;
    _sShader* shader = shaders->getShaderByName(name);
    if (!shader)
        return false;
    // Registering the same engine shader again must not list it twice; its write state below is
    // simply replaced.
    if (!isExist(shader))
        m_shaders.push_back(shader);
    m_writeStates[uint32_t(shader->getID())] = writeState;
    return true;
}

// Derives the program names from the stem: "carDC1" gives "vcarDC1", "pcarDC1" and
// "carDC1_inc.fx". As "vcarDC1" is in the shared list, the shader is then registered with
// "vcarDC1F" and "pcarDC1". The result counts the entries gone through, including those whose
// registration failed, so it does not prove that a shader exists.
uint32_t cShaderGroup::addShader(const char* vertexSource, const char* pixelSource,
                                 const char* shaderFolder, const ShaderCompileInfo* table,
                                 uint32_t count, CGprofile vertexProfile, CGprofile pixelProfile,
                                 bool cacheOnly)
{
    if (!table)
        return 0;
    for (uint32_t i = 0; i < count; ++i) {
        const ShaderCompileInfo& entry = table[i];
        const std::string vertexName = std::string("v") + entry.stem;
        const std::string pixelName = std::string("p") + entry.stem;
        const std::string include = std::string(entry.stem) + "_inc.fx";
        // The list ends with a null, and args below is an empty list of the same form. The pointer
        // refers into the local string, which lives until the end of this pass of the loop.
        const char* includes[2] = {include.c_str(), nullptr};
        const char* args[1] = {nullptr};
        cShaderUtility::addVertexShader(vertexName.c_str(), vertexSource, entry.vertexDecl, args,
                                        shaderFolder, includes, vertexProfile, cacheOnly);
        cShaderUtility::addPixelShader(pixelName.c_str(), pixelSource, args, shaderFolder,
                                       includes, pixelProfile, cacheOnly);
        const char* chosen =
            isSharedCarVertexProgram(vertexName.c_str()) ? "vcarDC1F" : vertexName.c_str();
        // A shader whose programs are missing is simply not found by name afterwards.
        addShader(entry.name, chosen, pixelName.c_str(), entry.writeState);
    }
    return count;
}

_sShader* cShaderGroup::getShader(const char* name) const
{
    if (!name)
        return nullptr;
    for (_sShader* shader : m_shaders)
        if (std::strcmp(shader->getName(), name) == 0)
            return shader;
    return nullptr;
}

bool cShaderGroup::isExist(const _sShader* shader) const
{
    for (const _sShader* own : m_shaders)
        if (own == shader)
            return true;
    return false;
}

const cShaderGroup::WriteState* cShaderGroup::getWriteState(const _sShader* shader) const
{
    if (!shader)
        return nullptr;
    // Uses find rather than the index operator, so that a query for an unknown shader adds no
    // entry to the map.
    const auto found = m_writeStates.find(uint32_t(shader->getID()));
    return found == m_writeStates.end() ? nullptr : &found->second;
}

// Keeps one entry per name: a second call with the same text changes slot and program kind but
// keeps the first pointer. That pointer is stored as it is, so the text has to outlive the group's
// constant list.
void cShaderGroup::addShaderGroupConst(const char* name, uint32_t slotId, bool pixel)
{
    if (!name)
        return;
    for (ShaderGroupConst& entry : m_consts) {
        if (std::strcmp(entry.name, name) == 0) {
            entry.slotId = slotId;
            entry.pixel = pixel;
            return;
        }
    }
    m_consts.push_back({name, slotId, pixel});
}

const cShaderGroup::ShaderGroupConst* cShaderGroup::getShaderGroupConst(const char* name) const
{
    if (!name)
        return nullptr;
    for (const ShaderGroupConst& entry : m_consts)
        if (std::strcmp(entry.name, name) == 0)
            return &entry;
    return nullptr;
}

// Covers the shaders and constants registered so far; those added later have no slots from here
// until it runs again.
void cShaderGroup::setShaderParamID()
{
    for (const _sShader* shader : m_shaders) {
        // The slots are cleared before the group's constants go in, since the reverse order would
        // wipe them again. "goto" is a reserved word in Cg, so no program parameter can bear that
        // name.
        if (_sShaderConstantTable* vertex = tableOf(shader, false))
            for (uint32_t slot = 0; slot < kRESET_SLOTS; ++slot)
                vertex->addShaderParamID("goto", int32_t(slot));
        for (const ShaderGroupConst& entry : m_consts)
            cShaderUtility::setShaderParamID(tableOf(shader, entry.pixel), entry.name,
                                             entry.slotId);
    }
}

// Answers -1 alike for a missing shader, program, table or slot, so draw code can ask for a
// constant that a given program does not use.
int32_t cShaderGroup::getRegister(const _sShader* shader, bool pixel, uint32_t slotId)
{
    const _sShaderConstantTable* table = tableOf(shader, pixel);
    const _sShaderConstantTable::ShaderParam* param =
        table ? table->getParamByID(int32_t(slotId)) : nullptr;
    return param ? param->index : -1;
}

bool cShaderGroup::uploadSlot(const _sShader* shader, bool pixel, uint32_t slotId,
                              uint32_t count, const float* data)
{
    const int32_t reg = getRegister(shader, pixel, slotId);
    // Register 0 is valid, so only a negative number means absent.
    if (reg < 0)
        return false;
    _sShaderConstantTable::writeRegisters(!pixel, reg, int32_t(count), data);
    return true;
}

// Reorders the textures so that each sits at the unit its sampler has in the bound pixel program.
// The shader must therefore be bound first; without a pixel table the count stays 0 and the array
// is emptied before the textures are put back by sampler name.
void cShaderGroup::relocateTexture(_sSerial::_sState* state) const
{
    if (!state)
        return;
    const int32_t n = state->texture.getSize();
    if (n <= 0)
        return;
    const _sShaderConstantTable* pixel = tableOf(state->shader, true);
    int32_t count = 0;
    std::vector<_sSerial::_sTexture*> saved;
    for (int32_t i = 0; i < n; ++i) {
        _sSerial::_sTexture* texture = state->texture[i];
        // The pointers are kept aside because the array is resized below, possibly to fewer
        // entries than it has now.
        saved.push_back(texture);
        if (!texture || !pixel)
            continue;
        const char* sampler = getSamplerName(texture->textureType);
        if (!sampler)
            continue;
        _sShaderConstantTable::ShaderParam param;
        pixel->getParameter(sampler, &param);
        // The array must reach the highest sampler index, not the number of textures: samplers at
        // 0 and 3 need 4 entries, with 1 and 2 between them.
        if (param.index >= 0 && param.index + 1 > count)
            count = param.index + 1;
    }
    if (count > int32_t(_sSerial::_sState::kTEXTURE_UNITS))
        count = int32_t(_sSerial::_sState::kTEXTURE_UNITS);
    state->texture.setArraySize(count);
    for (_sSerial::_sTexture* texture : saved) {
        if (!texture)
            continue;
        if (const char* sampler = getSamplerName(texture->textureType))
            cShaderUtility::setTextureBySamplerName(state, sampler, texture);
    }
}

// The cast is unchecked, so a material handed to a group must keep nothing but a cShaderState in
// userObject.
cShaderState* cShaderGroup::getShaderState(const _sSerial::_sState* state)
{
    return state ? static_cast<cShaderState*>(state->userObject) : nullptr;
}

// Copies the material's named parameters into its shader state as register constants. Expects the
// shader to be bound and registered in this group, because registers come from its tables and the
// write state is looked up by its id.
void cShaderGroup::updateShaderState(_sSerial::_sState* state)
{
    cShaderState* shaderState = getShaderState(state);
    if (!shaderState || !state->shader)
        return;
    for (int32_t i = 0; i < state->userParameter.getSize(); ++i) {
        const _sSerial::_sParameter& parameter = state->userParameter[i];
        const ShaderGroupConst* entry = getShaderGroupConst(parameter.getName());
        if (!entry)
            continue;
        const int32_t reg = getRegister(state->shader, entry->pixel, entry->slotId);
        // The group knows the constant, but this shader's program has no register for it.
        if (reg < 0)
            continue;
        const _sSerial::_sVector4d value = parameter.getValue().getColor();
        if (entry->pixel)
            shaderState->registPixelShaderConst(uint32_t(reg), value, true);
        else
            shaderState->registVertexShaderConst(uint32_t(reg), value, true);
    }
    WriteState& write = m_writeStates[uint32_t(state->shader->getID())];
    shaderState->setEnableWriteColor(write.enableWriteColor != 0);
    shaderState->setEnableWriteAlpha(write.enableWriteAlpha != 0);
    // The stored numbers are cast straight to the engine's enums and must match their values: the
    // 0, 1, 0 of kWRITE_SEPARATE stand for add, one, zero.
    shaderState->setBlendAlpha(_sSceneState::BLEND_MODE(write.alphaBlendMode),
                               _sSceneState::BLEND_FACTOR(write.alphaSrc),
                               _sSceneState::BLEND_FACTOR(write.alphaDst));
    shaderState->setEnableSeparateBlend(write.enableSeparateBlend != 0);
}

void cShaderGroup::setConstAttribute(_sSerial::_sState* state) const
{
    if (!state)
        return;
    for (int32_t i = 0; i < state->userParameter.getSize(); ++i) {
        _sSerial::_sParameter& parameter = state->userParameter[i];
        // The top bit marks a pixel constant and the rest is the slot: slot 5 becomes 0x80000005
        // for the pixel program and 5 for the vertex program. Slot ids must therefore stay below
        // 0x80000000. Parameters the group does not know keep their id.
        if (const ShaderGroupConst* entry = getShaderGroupConst(parameter.getName()))
            parameter.setUserID(entry->slotId | (entry->pixel ? 0x80000000u : 0u));
    }
}

void cShaderGroup::loadPixelProgram(const _sShader* shader)
{
    auto* shaders = static_cast<_sShaderManager*>(_sScene::pShaderManager);
    if (shaders && shader)
        shaders->loadPixelShader(shader->getPixelShader());
}

bool cShaderGroup::loadVertexProgram(const _sShader* shader)
{
    auto* shaders = static_cast<_sShaderManager*>(_sScene::pShaderManager);
    if (!shaders || !shader)
        return false;
    // Compared before the load, which makes the new program the current one.
    const bool changed = _sShaderManager::getCurrentVertexShader() != shader->getVertexShader();
    shaders->loadVertexShader(shader->getVertexShader());
    return changed;
}

// Asks for the current scene manager on each call, so the result follows whichever manager is
// current while drawing.
const _sSerial::_sMatrix34& cShaderGroup::currentView()
{
    const _sSceneManager* manager = _sSceneManager::getCurrent();
    return manager ? manager->getViewMatrix() : _sSerial::_sMatrix34::unit;
}

const _sSerial::_sMatrix44& cShaderGroup::currentProjection()
{
    const _sSceneManager* manager = _sSceneManager::getCurrent();
    return manager ? manager->getProjectionMatrix() : _sSerial::_sMatrix44::unit;
}

void cShaderGroup::loadWriteStateOf(const cShaderState* shaderState) const
{
    // The group's switch wins over the material: all four channels, alpha included, are masked and
    // the material's own write state is not loaded.
    if (!m_bWriteColor || !shaderState) {
        _sRender::setColorMask(false, false, false, false);
        return;
    }
    shaderState->loadWriteState();
}

// Never returns null, so the result can go straight into a text comparison.
const char* cShaderGroup::shaderNameOf(const _sSerial::_sState* state)
{
    const char* name = state ? state->shaderName.getText() : nullptr;
    return name ? name : "";
}

void cShaderGroup::attachAgain(_sSerial::_sState* state)
{
    if (!state)
        return;
    if (cShaderGroupManager* manager = cRenderer::shaderGroupManager()) {
        // No configuration is passed, so options given at the first attach are not repeated, and
        // updateMaterial has to accept null. The search spans all groups, so the material may move
        // to another one.
        manager->attachShaderGroup(state, nullptr);
        return;
    }
    _sShader* shader = getShader(shaderNameOf(state));
    if (!shader)
        return;
    // Same order as in the manager: reset the shader state, bind the shader, then let the group
    // fill in the material. Here a missing shader state is not created.
    if (cShaderState* shaderState = getShaderState(state))
        shaderState->initialize();
    state->shader = shader;
    updateMaterial(state, nullptr);
}
