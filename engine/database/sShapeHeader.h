#pragma once
// A named drawable made of shapes, bound by engine models. Its shapes are stored in draw-group
// order (opaque, then punch-through, then transparent); initialize counts the groups, creates the
// two name lists when the file gave none, and maps each shape's textures to UV-handler indices.
// It makes no GL call.

#include "core/morvane/Reflection.h"
#include "engine/database/sResource.h"
#include "engine/scene/math/sMathReflection.h"

#include <cstdint>

namespace _sSerial {

class Lib_sSerial;
class _sShape;

// flag bits: 0x1 vertex-blended, 0x2 the game's face and edge models, 0x100 drawn without fog,
// 0x200 screen shape (orthographic over the viewport in pixels); other bits are carried as they are.
#define _sShapeHeader_FIELDS(F)                                                                    \
    F(VALUE, uint32_t, flag, "u32", 0, 0u)                                                         \
    F(STRONG_LIST, _sShape, shape, 0)                                                              \
    F(VALUE, _sVector4d, BSphere, "_sVector4d", 0, (_sVector4d{0.0f, 0.0f, 0.0f, 0.0f}))           \
    F(VALUE, _sVector3d, BBoxCenter, "_sVector3d", 0, (_sVector3d{0.0f, 0.0f, 0.0f}))              \
    F(VALUE, _sVector3d, BBoxSize, "_sVector3d", 0, (_sVector3d{0.0f, 0.0f, 0.0f}))                \
    F(VALUE, uint16_t, sortGroup, "u16", 0, 0)                                                     \
    F(ARRAY, morvane::String, stateNameList, "morvane::String", 0)                                 \
    F(ARRAY, morvane::String, textureNameList, "morvane::String", 0)

class _sShapeHeader : public _sResource
{
    MORVANE_CLASS(_sSerial, _sShapeHeader, _sResource, Lib_sSerial)

public:
    enum : uint32_t {
        kFLAG_VERTEX_BLEND = 0x1,
        kFLAG_GAME = 0x2,
        kFLAG_NO_FOG = 0x100,
        kFLAG_SCREEN = 0x200,
    };
    // The group counts are 16-bit.
    static constexpr uint32_t kMaxShapes = 0xffff;

    // Counts the draw groups, creates the name lists when both are empty and rebuilds
    // uvHandlerList. False when the header cannot be drawn: more than kMaxShapes shapes, an empty
    // shape slot, a shape without state or display list, or an empty texture slot in a state;
    // the counts are then 0 and uvHandlerList empty, so nothing of it is queued.
    bool initialize();
    // Replaces the shapes by n new empty ones (counts n, 0, 0). A count above kMaxShapes leaves
    // the header without shapes (counts 0, 0, 0).
    void createShape(uint32_t n);
    // Fills both name lists with the distinct names of the shapes' states and of their textures,
    // in order of first appearance.
    void createStateAndTextureName();
    // Rebuilds uvHandlerList: per shape, per texture of its state, the position of the texture's
    // name in textureNameList or -1.
    void createUVHanderList();

    // Not stored: the consecutive draw-group ranges [0, o), [o, o + p), [o + p, o + p + a).
    uint16_t opaqueShapeNumber = 0;
    uint16_t punchThroughShapeNumber = 0;
    uint16_t transparentShapeNumber = 0;
    // Element s belongs to shape s; entry k is the UV handler of texture k of its state, or -1.
    morvane::Vector<morvane::Vector<int32_t>> uvHandlerList;

private:
    bool isDrawable() const;
};

} // namespace _sSerial
