#pragma once
// The render state a shader group attaches to one material (held in the material's userObject):
// the material's registered program constants, collected at attach into runs of consecutive
// registers so that a draw uploads each run at once, and its colour-write and separate alpha
// blend settings. Created by the group manager, destroyed by detach; main thread only.
#include <cstdint>

#include "engine/render/gl/sSceneState.h"
#include "engine/scene/math/sVector4d.h"

class _sAttribute;
class _sModel;
namespace _sSerial {
class _sState;
}

class cShaderState
{
public:
    struct ShaderConstRun
    {
        uint32_t ulFirst = 0;
        uint32_t ulCount = 0;
        _sSerial::_sVector4d* pValues = nullptr; // ulCount vectors, owned
    };
    // Runs in the order created, never merged with one another.
    struct ShaderConstArray
    {
        ShaderConstRun* pRuns = nullptr;
        uint32_t ulRunNumber = 0;
    };

    // Mode, source and destination of the five blend kinds of an immediate-primitive attribute.
    struct BlendSetting
    {
        _sSceneState::BLEND_MODE mode;
        _sSceneState::BLEND_FACTOR src;
        _sSceneState::BLEND_FACTOR dst;
    };
    static const BlendSetting aBlendSetting[5];

    cShaderState() = default;
    virtual ~cShaderState() { destroy(); }
    cShaderState(const cShaderState&) = delete;
    cShaderState& operator=(const cShaderState&) = delete;

    // destroy, then both constant arrays empty; the write and blend settings stay.
    void initialize() { destroy(); }
    void destroy();

    void registVertexShaderConst(uint32_t reg, const _sSerial::_sVector4d& value, bool extend)
    {
        registShaderConst(m_vertexConsts, reg, value, extend);
    }
    void registPixelShaderConst(uint32_t reg, const _sSerial::_sVector4d& value, bool extend)
    {
        registShaderConst(m_pixelConsts, reg, value, extend);
    }
    static void registShaderConst(ShaderConstArray& array, uint32_t reg,
                                  const _sSerial::_sVector4d& value, bool extend);
    const ShaderConstArray& getVertexConsts() const { return m_vertexConsts; }
    const ShaderConstArray& getPixelConsts() const { return m_pixelConsts; }

    // Every run through the engine's register writer, to the bound programs.
    void loadVertexShaderConst() const;
    void loadPixelShaderConst() const;

    void setEnableWriteColor(bool on) { m_bWriteColor = on; }
    void setEnableWriteAlpha(bool on) { m_bWriteAlpha = on; }
    void setEnableSeparateBlend(bool on) { m_bSeparateBlend = on; }
    void setBlendAlpha(_sSceneState::BLEND_MODE mode, _sSceneState::BLEND_FACTOR src,
                       _sSceneState::BLEND_FACTOR dst)
    {
        m_eAlphaMode = mode;
        m_eAlphaSrc = src;
        m_eAlphaDst = dst;
    }
    bool isEnableWriteColor() const { return m_bWriteColor; }
    bool isEnableWriteAlpha() const { return m_bWriteAlpha; }
    bool isEnableSeparateBlend() const { return m_bSeparateBlend; }
    _sSceneState::BLEND_MODE getAlphaBlendMode() const { return m_eAlphaMode; }
    _sSceneState::BLEND_FACTOR getAlphaBlendSrc() const { return m_eAlphaSrc; }
    _sSceneState::BLEND_FACTOR getAlphaBlendDst() const { return m_eAlphaDst; }

    // Colour mask from the write switches.
    void loadWriteState() const;
    // Separate blending on or off, then the colour blend from the arguments (with the alpha
    // blend of this state when separate). Codes outside the engine's tables change nothing.
    void loadBlendState(uint32_t mode, uint32_t src, uint32_t dst) const;
    // Opaque 0, punch-through 1, transparent 2; any other type changes nothing. While depth is
    // forced (the frame scene manager's transparent depth pass) every type writes depth.
    static void loadFillState(uint32_t fillType, uint32_t alphaRef);
    static void setForceWriteDepth(bool on) { s_bForceWriteDepth = on; }
    void loadAlphaBlendState(const _sAttribute* attribute) const;
    void loadAlphaBlendState(const _sSerial::_sState* state) const;
    void loadAlphaBlendState(const _sSerial::_sState* state, const _sModel* model) const;

    void dump() const {}

private:
    static inline bool s_bForceWriteDepth = false;
    static void freeArray(ShaderConstArray& array);

    ShaderConstArray m_vertexConsts;
    ShaderConstArray m_pixelConsts;
    bool m_bWriteColor = true;
    bool m_bWriteAlpha = true;
    bool m_bSeparateBlend = false;
    _sSceneState::BLEND_MODE m_eAlphaMode = _sSceneState::kBLENDMODE_ADD;
    _sSceneState::BLEND_FACTOR m_eAlphaSrc = _sSceneState::kBLENDFACTOR_SRCALPHA;
    _sSceneState::BLEND_FACTOR m_eAlphaDst = _sSceneState::kBLENDFACTOR_INVSRCALPHA;
};
