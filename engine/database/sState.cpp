/*
 * Sets up a render state at creation, completes one read from a stream and carries run-time
 * members over to a copy. postCreate overrides what the field objects wrote, while postDeserialize
 * converts older colour data, derives stateId and lets isWithinRenderLimits decide whether the
 * state is accepted.
 */
#include "engine/database/sState.h"

#include "core/morvane/ClassObject.h"
#include "core/morvane/ReflectionImpl.h"
#include "engine/serial/Lib_sSerial.h"
#include "engine/database/opengl/sTexture.h"

namespace _sSerial {

MORVANE_CLASS_IMPLEMENT(_sState)

namespace {

// Library versions whose states kept the emissive colour in "constant" (every accepted one but
// the library's own).
constexpr uint32_t kFirstUpgradedVersion = 0x20050222u;
constexpr uint32_t kLastUpgradedVersion = 0x20061116u;
constexpr uint8_t kLIGHTING_MODEL_CONSTANT_WHITE = 3;

} // namespace

// "ab" gives 97 + 98 = 195, and a byte of 0xE9 counts as -23. Names with the same bytes in another
// order share a sum, so an equal id does not prove an equal name.
int32_t _sState::computeStateId(const char* fullName)
{
    int32_t sum = 0;
    if (!fullName)
        return 0;
    for (const char* p = fullName; *p; ++p)
        sum += static_cast<int8_t>(static_cast<unsigned char>(*p));
    return sum;
}

// The mode and factor fields are unsigned, so an upper bound is enough for them.
bool _sState::isWithinRenderLimits() const
{
    return cullMode < kCULL_MODES && blendMode < kBLEND_MODES && blendSrc < kBLEND_FACTORS
           && blendDst < kBLEND_FACTORS
           && static_cast<unsigned>(texture.getSize()) <= kTEXTURE_UNITS;
}

void _sState::postCreate()
{
    alphaRef = 0;
    depthBias = 0;
    depthBiasRate = 1.0f;
    depthBiasSlope = 0.0f;
    cullMode = 1;
    blendMode = 0;
    blendSrc = 4;
    blendDst = 5;
    ambient = _sColor8(0xFFC0C0C0u);
    diffuse = _sColor8(0xFFFFFFFFu);
    specular = _sColor8(0xFFFFFFFFu);
    emission = _sColor8(0xFF000000u);
    constant = _sColor8(0xFFFFFFFFu);
    shininess = 20.0f;
    opacity = 255;
    shaderDesc = 0;
    extraShaderDesc = 0;
    shader = nullptr;
    preDrawCallback = nullptr;
    preDrawArgument = nullptr;
    postDrawCallback = nullptr;
    postDrawArgument = nullptr;
    userObject = nullptr;
    stateFlags = 0;
    stateId = 0;
}

bool _sState::postDeserialize(int version)
{
    const uint32_t v = static_cast<uint32_t>(version);
    if (v >= kFirstUpgradedVersion && v <= kLastUpgradedVersion) {
        if (lightingModel == kLIGHTING_MODEL_CONSTANT_WHITE)
            constant = _sColor8(0xFFFFFFFFu);
        else
            constant = emission;
    }
    // The id is not a stored field, so it has to be rebuilt from the name after each read.
    stateId = computeStateId(fullName.getText());
    return isWithinRenderLimits();
}

// A source that is no render state changes nothing. stateId is not taken over either.
void _sState::userCopy(const morvane::Object* source)
{
    const _sState* from = dynamicCast(source);
    if (!from)
        return;
    shader = from->shader;
    preDrawCallback = from->preDrawCallback;
    preDrawArgument = from->preDrawArgument;
    postDrawCallback = from->postDrawCallback;
    postDrawArgument = from->postDrawArgument;
    stateFlags = from->stateFlags;
}

} // namespace _sSerial
