/*
 * Collects shader constants into runs of consecutive registers and later hands each run to the
 * register writer in one call, with vertex and pixel constants in separate arrays. The rest turns
 * material, model or attribute settings into colour-mask, blend, punch-through and depth calls on
 * _sRender. The loadAlphaBlendState overloads end in loadBlendState, which checks the colour blend
 * codes before it calls _sRender; the overload that takes a model sets the fill state first. The
 * object owns both arrays and their values and frees them through freeArray.
 */
#include "render/shaders/cShaderState.h"

#include <algorithm>

#include "engine/database/sState.h"
#include "engine/render/gl/sRender.h"
#include "engine/render/gl/sShaderConstantTable.h"
#include "engine/scene/scene/sAttribute.h"
#include "engine/scene/scene/sModel.h"

// The attribute's BlendMode is the row index, so the order matters. With a as source alpha, row 0
// gives src*a + dst*(1-a), row 1 src*a + dst, row 2 dst*src, row 3 src*(1-dst).
const cShaderState::BlendSetting cShaderState::aBlendSetting[5] = {
    {_sSceneState::kBLENDMODE_ADD, _sSceneState::kBLENDFACTOR_SRCALPHA,
     _sSceneState::kBLENDFACTOR_INVSRCALPHA},
    {_sSceneState::kBLENDMODE_ADD, _sSceneState::kBLENDFACTOR_SRCALPHA,
     _sSceneState::kBLENDFACTOR_ONE},
    {_sSceneState::kBLENDMODE_ADD, _sSceneState::kBLENDFACTOR_ZERO,
     _sSceneState::kBLENDFACTOR_SRCCOLOR},
    {_sSceneState::kBLENDMODE_ADD, _sSceneState::kBLENDFACTOR_INVDSTCOLOR,
     _sSceneState::kBLENDFACTOR_ZERO},
    {_sSceneState::kBLENDMODE_ADD, _sSceneState::kBLENDFACTOR_INVDSTCOLOR,
     _sSceneState::kBLENDFACTOR_INVSRCALPHA},
};

namespace {

// Exclusive upper bounds for isBlend: a code added to the engine is ignored by loadBlendState
// until these grow with it.
constexpr uint32_t kBLEND_MODES = 5;
constexpr uint32_t kBLEND_FACTORS = 13;

bool isBlend(uint32_t mode, uint32_t src, uint32_t dst)
{
    return mode < kBLEND_MODES && src < kBLEND_FACTORS && dst < kBLEND_FACTORS;
}

} // namespace

// Leaves the array empty and usable again. Repeating it does nothing, which matters because the
// destructor calls destroy even after an explicit destroy.
void cShaderState::freeArray(ShaderConstArray& array)
{
    for (uint32_t i = 0; i < array.ulRunNumber; ++i)
        delete[] array.pRuns[i].pValues;
    delete[] array.pRuns;
    array.pRuns = nullptr;
    array.ulRunNumber = 0;
}

void cShaderState::destroy()
{
    freeArray(m_vertexConsts);
    freeArray(m_pixelConsts);
}

// Tries three things in order: overwrite a register already held, grow a run that touches it (only
// with extend), else append a run of one. Registers 4, 5, 3 with extend end as one run, first 3,
// count 3; without it as three runs.
void cShaderState::registShaderConst(ShaderConstArray& array, uint32_t reg,
                                     const _sSerial::_sVector4d& value, bool extend)
{
    for (uint32_t i = 0; i < array.ulRunNumber; ++i) {
        ShaderConstRun& run = array.pRuns[i];
        // The first test keeps the unsigned subtraction from wrapping below zero.
        if (reg >= run.ulFirst && reg - run.ulFirst < run.ulCount) {
            run.pValues[reg - run.ulFirst] = value;
            return;
        }
    }
    if (extend) {
        for (uint32_t i = 0; i < array.ulRunNumber; ++i) {
            ShaderConstRun& run = array.pRuns[i];
            // Summed in 64 bits: in 32 bits, reg 0xFFFFFFFF plus 1 would wrap to 0 and seem to
            // touch a run starting at 0.
            const bool after = uint64_t(run.ulFirst) + run.ulCount == reg;
            const bool before = uint64_t(reg) + 1 == run.ulFirst;
            if (!after && !before)
                continue;
            auto* values = new _sSerial::_sVector4d[run.ulCount + 1];
            std::copy(run.pValues, run.pValues + run.ulCount, values + (before ? 1 : 0));
            values[before ? 0 : run.ulCount] = value;
            delete[] run.pValues;
            run.pValues = values;
            ++run.ulCount;
            if (before)
                run.ulFirst = reg;
            return;
        }
    }
    // The copied run structs carry their pValues over to the new array, so only the old outer
    // array is deleted.
    auto* runs = new ShaderConstRun[array.ulRunNumber + 1];
    std::copy(array.pRuns, array.pRuns + array.ulRunNumber, runs);
    ShaderConstRun& added = runs[array.ulRunNumber];
    added.ulFirst = reg;
    added.ulCount = 1;
    added.pValues = new _sSerial::_sVector4d[1]{value};
    delete[] array.pRuns;
    array.pRuns = runs;
    ++array.ulRunNumber;
}

void cShaderState::loadVertexShaderConst() const
{
    for (uint32_t i = 0; i < m_vertexConsts.ulRunNumber; ++i) {
        const ShaderConstRun& run = m_vertexConsts.pRuns[i];
        _sShaderConstantTable::writeRegisters(true, int32_t(run.ulFirst), int32_t(run.ulCount),
                                              &run.pValues->x);
    }
}

void cShaderState::loadPixelShaderConst() const
{
    for (uint32_t i = 0; i < m_pixelConsts.ulRunNumber; ++i) {
        const ShaderConstRun& run = m_pixelConsts.pRuns[i];
        _sShaderConstantTable::writeRegisters(false, int32_t(run.ulFirst), int32_t(run.ulCount),
                                              &run.pValues->x);
    }
}

void cShaderState::loadWriteState() const
{
    _sRender::setColorMask(m_bWriteColor, m_bWriteColor, m_bWriteColor, m_bWriteAlpha);
}

void cShaderState::loadBlendState(uint32_t mode, uint32_t src, uint32_t dst) const
{
    if (!isBlend(mode, src, dst))
        return;
    _sRender::setEnableBlendModeSeparate(m_bSeparateBlend);
    if (!m_bSeparateBlend) {
        _sRender::setBlendMode(_sSceneState::BLEND_MODE(mode), _sSceneState::BLEND_FACTOR(src),
                               _sSceneState::BLEND_FACTOR(dst));
        return;
    }
    if (!isBlend(m_eAlphaMode, m_eAlphaSrc, m_eAlphaDst))
        return;
    _sRender::setBlendModeSeparate(_sSceneState::BLEND_MODE(mode), _sSceneState::BLEND_FACTOR(src),
                                   _sSceneState::BLEND_FACTOR(dst), m_eAlphaMode, m_eAlphaSrc,
                                   m_eAlphaDst);
}

void cShaderState::loadFillState(uint32_t fillType, uint32_t alphaRef)
{
    switch (fillType) {
    case 0:
        _sRender::setEnablePunchThrough(false, 0);
        _sRender::setEnableAlphaBlend(false);
        _sRender::setDepthMode(_sSceneState::kDEPTHBUFFER_ZBUFFER, _sSceneState::kCMP_LESSEQUAL,
                               true);
        break;
    case 1:
        _sRender::setEnablePunchThrough(true, alphaRef);
        _sRender::setEnableAlphaBlend(false);
        _sRender::setDepthMode(_sSceneState::kDEPTHBUFFER_ZBUFFER, _sSceneState::kCMP_LESSEQUAL,
                               true);
        break;
    case 2:
        _sRender::setEnablePunchThrough(false, alphaRef);
        _sRender::setEnableAlphaBlend(true);
        // Transparent surfaces are depth-tested but normally write no depth, so they do not hide
        // what is drawn later behind them.
        _sRender::setDepthMode(_sSceneState::kDEPTHBUFFER_ZBUFFER, _sSceneState::kCMP_LESSEQUAL,
                               s_bForceWriteDepth);
        break;
    default:
        break;
    }
}

void cShaderState::loadAlphaBlendState(const _sAttribute* attribute) const
{
    if (!attribute)
        return;
    // The unsigned cast and the remainder keep the index inside the table: 7 picks row 2.
    const BlendSetting& row = aBlendSetting[uint32_t(attribute->BlendMode) % 5];
    loadBlendState(row.mode, row.src, row.dst);
}

void cShaderState::loadAlphaBlendState(const _sSerial::_sState* state) const
{
    if (!state)
        return;
    loadBlendState(state->blendMode, state->blendSrc, state->blendDst);
}

void cShaderState::loadAlphaBlendState(const _sSerial::_sState* state, const _sModel* model) const
{
    if (!state)
        return;
    // Without a model both flags read as clear, so the model is not touched below. The flags act
    // separately: one forces the transparent fill type, the other takes the blend codes from the
    // model.
    const uint32_t flags = model ? model->getFlags() : 0;
    loadFillState((flags & _sModel::kFLAG_FORCED_ALPHA) ? 2u : state->fillType, state->alphaRef);
    if (flags & _sModel::kFLAG_FORCED_BLEND)
        loadBlendState(model->getBlendMode(), model->getBlendFactorSrc(),
                       model->getBlendFactorDst());
    else
        loadBlendState(state->blendMode, state->blendSrc, state->blendDst);
}
