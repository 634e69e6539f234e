#pragma once
// The camera a layout was authored with, as the layout tool stores it: eye, target, up, the
// projection and the screen size it was made for. A reflected class of its own library
// "velotra_nuvo" (version 1002, reads 1000 to 1002) with no behaviour: the data instance files it
// as an OCMR resource and the adaptor camera builds the engine camera from its fields.
//
// The field list is the stored order, in which _bPerspective comes last, after _height.

#include "core/morvane/LibraryBase.h"
#include "core/morvane/Reflection.h"
#include "engine/scene/math/sMathReflection.h"

#include <cstdint>

namespace velotra_nuvo {

class Libvelotra_nuvo : public morvane::LibraryBase
{
    MORVANE_LIBRARY(Libvelotra_nuvo)

public:
    static constexpr int kVersion = 1002;
    static constexpr int kFirstVersion = 1000;
    // Below this object-system version the library refuses to start ("obsolete system!").
    static constexpr int _sysVersion = 0x10000;
};

// Entries of the adaptor environment's camera-id table; a _cameraID at or above it names no
// scene manager and makes no camera.
constexpr unsigned kCameraIdCount = 48;

// clang-format off
#define VelotraCameraResource_FIELDS(F)                                                            \
    F(VALUE, unsigned char, _cameraID, "morvane::u8", 1, 0)                                        \
    F(VALUE, _sSerial::_sVector3d, _position, "_sVector3d", 1, (_sSerial::_sVector3d{0.0f, 0.0f, 0.0f})) \
    F(VALUE, _sSerial::_sVector3d, _target, "_sVector3d", 1, (_sSerial::_sVector3d{0.0f, 0.0f, 0.0f}))   \
    F(VALUE, _sSerial::_sVector3d, _upVector, "_sVector3d", 1, (_sSerial::_sVector3d{0.0f, 0.0f, 0.0f})) \
    F(VALUE, float, _fFovY, "f32", 1, 0.0f)                                                        \
    F(VALUE, float, _fAspect, "f32", 1, 0.0f)                                                      \
    F(VALUE, float, _fNear, "f32", 1, 1.0f)                                                        \
    F(VALUE, float, _fFar, "f32", 1, 1000.0f)                                                      \
    F(VALUE, unsigned long, _width, "u32", 1, 0)                                                   \
    F(VALUE, unsigned long, _height, "u32", 1, 0)                                                  \
    F(VALUE, bool, _bPerspective, "bool", 1, true)
// clang-format on

// _cameraID: index into OvEnv's camera-id table (scene manager); _fFovY in degrees; _fAspect is
// stored only (the runtime takes the viewport's); _width/_height: the authored screen size.
class VelotraCameraResource : public morvane::Object
{
    MORVANE_CLASS(velotra_nuvo, VelotraCameraResource, morvane::Object, Libvelotra_nuvo)
};

} // namespace velotra_nuvo
