/*
 * Starts a render attribute as opaque white with flags and state bits cleared.
 */
#include "layout/adaptor/OvAttribute.h"

#include <cstring>

OvAttribute::OvAttribute()
    : color{1.0f, 1.0f, 1.0f, 1.0f}, flags(0), value0(0), value1(1.0f), value2(-1), value3(-1),
      spare(0.0f), blendMode(0), stateBits(0), value4(127), reserved{}
{}
