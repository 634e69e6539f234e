#pragma once
// The shader group that draws casters into the shadow maps: the caster by the light camera's
// world-view-projection, optionally skinned, optionally with its texture. Four variants; no
// settings file. Main thread only.
#include "render/shaders/cShaderGroup.h"

class cShadowMapShader : public cShaderGroup
{
public:
    static const ShaderCompileInfo s_aVariant[4];

    void initialize() override;
    void destroy() override {}
    void updateMaterial(_sSerial::_sState* state, const cShaderConfig* config) override;
    // The material's render callback; its argument is the material.
    static void onRenderShape(void* state);
};
