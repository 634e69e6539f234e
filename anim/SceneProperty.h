#pragma once
// The scene property of an animation database: the animation's name (which is the database's
// name in the registry) and its number of frames.

#include "core/morvane/Reflection.h"

#include <cstdint>

namespace pelo {

class Libpelo;

#define SceneProperty_FIELDS(F)                                                                    \
    F(TEXT, _animationName, 1)                                                                     \
    F(VALUE, int32_t, _frameNumber, "s32", 1, 0)

class SceneProperty : public morvane::Object
{
    MORVANE_CLASS(pelo, SceneProperty, morvane::Object, Libpelo)
};

} // namespace pelo
