#pragma once
// Draws a model's shapes: writes the per-model values the vertex and fragment programs read
// (transforms, camera and lights in model space, fog, blend matrices) and the per-shape values
// (material colours, opacity, UV animation, bone influence, shader) into the automatic shader
// constants, then draws each shape through _sRender. Static members only; main thread only.
// Without automatic constants (_sRender::pShaderConstant null) the constant writes do nothing.
#include <cstdint>

#include "engine/scene/math/sMatrix34.h"
#include "engine/scene/math/sMatrix44.h"
#include "engine/scene/math/sVector2d.h"
#include "engine/scene/math/sVector3d.h"

class _sModel;
class _sVertexBlendModel;

namespace _sSerial {
class _sDisplayList;
class _sState;
} // namespace _sSerial

class _sRenderModel
{
public:
    enum { kBLEND_MATRICES = 96, kUV_SETS = 16 };

    // As _sRender::setMatrix.
    static void setMatrix(const _sSerial::_sMatrix34& world, const _sSerial::_sMatrix34& view,
                          const _sSerial::_sMatrix44& projection);
    // Eye and view direction into model space through the inverse world matrix already loaded.
    static void setCamera(const _sSerial::_sVector3d& eye, const _sSerial::_sVector3d& direction);
    // Ambient light, directions (model space) and colours of the model's lights, light count.
    static void setLight(const _sModel* model);
    // Fog offset a and scale b, with GL fog on; fog off for a model without fog.
    static void setFog(const _sModel* model, float a, float b);
    // The model's blend matrices, at most the palette's 96 (more are cut off).
    static void setVertexBlend(const _sVertexBlendModel* model);

    // One material colour each, from the handler value of the shape (index -1: none) or the
    // state, times the filter colour when it is on.
    static void setMaterialAmbient(const _sSerial::_sState* state, const _sModel* model,
                                   long shapeIndex);
    static void setMaterialDiffuse(const _sSerial::_sState* state, const _sModel* model,
                                   long shapeIndex);
    // Also the shininess.
    static void setMaterialSpecular(const _sSerial::_sState* state, const _sModel* model,
                                    long shapeIndex);
    static void setMaterialEmission(const _sSerial::_sState* state, const _sModel* model,
                                    long shapeIndex);
    static void setMaterialConstant(const _sSerial::_sState* state, const _sModel* model,
                                    long shapeIndex);
    static void setOpacity(const _sSerial::_sState* state, const _sModel* model, long shapeIndex);
    // Emission, constant, ambient, diffuse, specular and opacity.
    static void setMaterial(const _sSerial::_sState* state, const _sModel* model, long shapeIndex);

    // UV animation entry set (below 16; other sets are ignored).
    static void setUVAnim(const _sSerial::_sVector2d& scale, const _sSerial::_sVector2d& offset,
                          unsigned long set);
    // UV sets 0 and 1 from the model, with the shape's UV-offset handlers added.
    static void setUVAnim(const _sSerial::_sState* state, const _sModel* model, long shapeIndex);
    // Every entry back to scale (1, 1) and offset (0, 0): direct drawing starts from there
    // rather than from the last model's animation (the scene front's pResetUVAnim).
    static void resetUVAnim();

    // Bone influence, then the state's shader current (none: the default shader of
    // description 2).
    static void execShader(const _sSerial::_sState* state);

    // One shape: state, UV animation, material and shader, the callbacks around the draw, the
    // display list. Suppressed states and user-draw models run only the callbacks.
    static void drawShapeOnes(const _sModel* model, const _sSerial::_sState* state,
                              const _sSerial::_sDisplayList* displayList, long shapeIndex);
};
