#pragma once
// The ink outline quads of the characters, extruded in screen space by the vertex program from
// the four points each quad vertex carries; the group supplies the line width, which thins with
// distance, and the object centre. Its programs come from the cache only. Main thread only.
#include <cstdint>

#include "engine/scene/math/sMatrix34.h"
#include "engine/scene/math/sVector4d.h"
#include "render/shaders/cShaderGroup.h"

namespace _sSerial {
class _sTexture;
}

class cEdgeShader : public cShaderGroup
{
public:
    static const ShaderCompileInfo s_aShader[2];

    void initialize() override;
    void destroy() override {}
    void updateMaterial(_sSerial::_sState* state, const cShaderConfig* config) override;

    void setStrokeMap(_sSerial::_sTexture* texture) { m_pStrokeMap = texture; }
    void setLineThickness(float f) { m_fLineThickness = f; }
    float getLineThickness() const { return m_fLineThickness; }
    void setLineThicknessScale(float f) { m_fLineThicknessScale = f; }
    float getLineThicknessScale() const { return m_fLineThicknessScale; }
    void setDepthBias(int32_t bias) { m_slDepthBias = bias; }
    int32_t getDepthBias() const { return m_slDepthBias; }
    void setDepthSlopeBias(float f) { m_fDepthSlopeBias = f; }
    float getDepthSlopeBias() const { return m_fDepthSlopeBias; }

    // min(thickness, max(thickness - distance x scale, 0.002)).
    float getLineWidth(float distance) const;
    // The camera in the model's local space, (-R^-1 t, 1); a singular R counts as the identity.
    static _sSerial::_sVector4d getLocalCameraPosition(const _sSerial::_sMatrix34& worldView);

    static void _onRenderShape(void* group);
    void onRenderShape();

private:
    float m_fLineThickness = 0.007734f;
    float m_fLineThicknessScale = 0.001927f;
    int32_t m_slDepthBias = 171;
    float m_fDepthSlopeBias = 4.166664f;
    _sSerial::_sTexture* m_pStrokeMap = nullptr;
};
