#pragma once
// The render-state record of an immediate primitive: texture, transform mode, blending, alpha
// test, culling, colour, vertex format, shader, sort group and depth bias. Queued primitives get a
// copy in the frame's attribute buffer; exec applies the whole record to the GL state cache before
// their vertices are drawn. Plain data with public members; main thread only (it drives GL).
#include <cstdint>

#include "engine/scene/math/sColor8.h"

class _sShader;
namespace _sSerial {
class _sState;
class _sTexture;
} // namespace _sSerial

class _sAttribute
{
public:
    // Rows of the blend table (loadBlendMode); other values leave the blend state alone.
    enum BlendModeType : uint32_t {
        kBLEND_ALPHA = 0,        // ordinary alpha blending
        kBLEND_ADD = 1,          // additive
        kBLEND_MULTIPLY = 2,     // multiplicative
        kBLEND_INVERT = 3,       // inverting
        kBLEND_INVERT_ALPHA = 4, // inverting over the source's coverage
        kBLEND_ROWS = 5,
    };
    enum MatrixMode : uint32_t {
        kMATRIX_CAMERA = 0,
        kMATRIX_2D_SCREEN = 1,
        kMATRIX_UNPROJECT_Z_WORLD = 2,
        kMATRIX_UNPROJECT_Z_VIEW = 3,
    };
    enum CullMode : uint32_t { kCULL_FRONT = 0, kCULL_BACK = 1, kCULL_NONE = 2 };
    // Vertex format flags the shader description is built from.
    enum : uint32_t { kFORMAT_NORMAL = 0x2, kFORMAT_COLOR = 0x8, kFORMAT_TEXCOORD0 = 0x20 };

    _sSerial::_sTexture* pTexture; // bound to unit 0; null for none
    uint32_t ulMatrixMode;
    bool isAlphaBlend;
    bool isPunchThrough; // alpha test
    BlendModeType BlendMode;
    uint32_t ulCullMode;      // values above 2 leave culling as it is
    _sSerial::_sColor8 Color; // material colour of the primitive
    uint32_t ulVertexFormat;
    // The shader manager's shader itself: the engine is 64-bit, so no 32-bit handle can hold it.
    // Null: exec leaves the current shader as it is.
    _sShader* pShader;
    uint32_t ulThreshold; // alpha-test threshold, 0 to 255
    uint16_t usSortGroup; // group field of the packet key; 128 depth-offset units per group
    int8_t scDepthBias;
    _sSerial::_sState* pState; // the game's; the engine never reads it

    // Constructed in the initialize state, so that no member is ever read uninitialised.
    _sAttribute() { initialize(); }

    // No texture, camera matrices, no blending or alpha test, blend row 0, no culling, white,
    // format 0, no shader, threshold 0, group 0, bias 0, no state.
    void initialize();

    // Applies the whole record: textures, fog off, matrices, blending and alpha test with the
    // depth mode, blend row, depth offset, culling, UV reset, shader.
    void exec() const;
    // Depth offset, culling and UV reset.
    void loadState() const;
    void loadAlphaBlend() const;
    void loadTransformMatrix() const;
    void loadBlendMode() const;

    // The default shader for a vertex format's description: stored (updateShader) or only made
    // current (loadShader).
    void updateShader(uint32_t vertexFormat);
    void loadShader(uint32_t vertexFormat) const;
    static uint32_t shaderDescription(uint32_t vertexFormat);

private:
    void loadTexture() const;
    void loadDepthOffset() const;
    void loadCullMode() const;
    void resetUV() const;
};
