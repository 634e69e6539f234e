#pragma once
// A render state: the material of a shape. Fixed-function switches (fill type, alpha reference,
// depth test and offset, culling, blend equation and factors), material colours, the shader by
// name or description, the textures bound on the texture units, two shader parameter vectors
// and the user parameters. Scene files keep states in the database's state list; shapes point
// at them without owning them, and the states point at textures the database owns.

#include <cstdint>

#include "core/morvane/Reflection.h"
#include "engine/database/sParameter.h"
#include "engine/database/sResource.h"
#include "engine/scene/math/sMathReflection.h"

class _sShader;

namespace _sSerial {

class Lib_sSerial;
class _sTexture;

// The field objects write 1, 0xFFFFFFFF and 0 into "opacity", "ambient" and "emission";
// postCreate, which runs after them, gives every new state the real defaults.
#define _sState_FIELDS(F)                                                                          \
    F(VALUE, uint8_t, fillType, "u8", 0, 0)                                                        \
    F(VALUE, uint8_t, alphaRef, "u8", 0, 0)                                                        \
    F(VALUE, uint8_t, depthTest, "u8", 0, 1)                                                       \
    F(VALUE, int8_t, depthBias, "s8", 0, 0)                                                        \
    F(VALUE, float, depthBiasRate, "f32", 0, 1.0f)                                                 \
    F(VALUE, float, depthBiasSlope, "f32", 0, 0.0f)                                                \
    F(VALUE, uint8_t, cullMode, "u8", 0, 1)                                                        \
    F(VALUE, uint8_t, lightingModel, "u8", 0, 1)                                                   \
    F(VALUE, uint8_t, maxInfluence, "u8", 0, 0)                                                    \
    F(VALUE, uint8_t, uvSet, "u8", 0, 0)                                                           \
    F(VALUE, uint8_t, blendMode, "u8", 0, 0)                                                       \
    F(VALUE, uint8_t, blendSrc, "u8", 0, 4)                                                        \
    F(VALUE, uint8_t, blendDst, "u8", 0, 5)                                                        \
    F(VALUE, float, shininess, "f32", 0, 20.0f)                                                    \
    F(VALUE, uint8_t, opacity, "u8", 0, 1)                                                         \
    F(VALUE, _sColor8, ambient, "_sColor8", 0, _sColor8(0xFFFFFFFFu))                              \
    F(VALUE, _sColor8, diffuse, "_sColor8", 0, _sColor8(0xFFFFFFFFu))                              \
    F(VALUE, _sColor8, specular, "_sColor8", 0, _sColor8(0xFFFFFFFFu))                             \
    F(VALUE, _sColor8, emission, "_sColor8", 0, _sColor8(0x00000000u))                             \
    F(VALUE, _sColor8, constant, "_sColor8", 0, _sColor8(0xFFFFFFFFu))                             \
    F(VALUE, uint32_t, shaderDesc, "u32", 1, 0)                                                    \
    F(VALUE, uint32_t, extraShaderDesc, "u32", 1, 0)                                               \
    F(TEXT, shaderName, 1)                                                                         \
    F(WEAK_LIST, _sTexture, texture, 0)                                                            \
    F(WEAK_LIST, _sTexture, textureRef, 0)                                                         \
    F(VALUE, _sVector4d, shaderParameter0, "_sVector4d", 0, _sVector4d::zero)                      \
    F(VALUE, _sVector4d, shaderParameter1, "_sVector4d", 0, _sVector4d::zero)                      \
    F(ARRAY, _sParameter, userParameter, "_sParameter", 0)

class _sState : public _sResource
{
    MORVANE_CLASS(_sSerial, _sState, _sResource, Lib_sSerial)

public:
    enum {
        // The renderer loads no state, material or shader and draws no display list for shapes
        // of this state; only the two callbacks run.
        STATE_FLAG_CALLBACK_DRAW = 0x2,
    };

    // What the renderer's GL tables and texture units can take. Stored values beyond these
    // would index past a table, so a stream that holds one is refused (postDeserialize).
    static constexpr unsigned kTEXTURE_UNITS = 16;
    static constexpr unsigned kCULL_MODES = 3;
    static constexpr unsigned kBLEND_MODES = 5;
    static constexpr unsigned kBLEND_FACTORS = 13;

    typedef void (*DrawCallback)(void* argument);

    // Run-time members, never stored. postCreate zeroes them.
    _sShader* shader = nullptr; // null: the built-in shader of description 2 draws the state
    DrawCallback preDrawCallback = nullptr;
    void* preDrawArgument = nullptr;
    DrawCallback postDrawCallback = nullptr;
    void* postDrawArgument = nullptr;
    void* userObject = nullptr; // the game's; never read, freed or copied here
    uint32_t stateFlags = 0;
    // Sum of the bytes of fullName as signed 8-bit numbers; set by postDeserialize.
    int32_t stateId = 0;

    // True when cullMode, blendMode, blendSrc, blendDst and the texture count are all within
    // what the renderer's tables and units hold. A renderer drawing a state made at run time
    // (which gets no postDeserialize) checks this before it indexes its tables.
    bool isWithinRenderLimits() const;

    // The sum that stateId takes, from a zero-terminated text (null gives 0).
    static int32_t computeStateId(const char* fullName);

    // The table defaults that the field objects do not give; zeroes the run-time members.
    void postCreate() override;
    // Upgrades the constant colour of older streams and sets stateId. Refuses (false) a state
    // outside the render limits, which would otherwise index past the GL tables when drawn.
    bool postDeserialize(int version) override;
    // Takes over shader, the callbacks with their arguments and stateFlags from a render state.
    void userCopy(const morvane::Object* source) override;
};

} // namespace _sSerial
