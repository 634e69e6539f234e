#pragma once
// A vehicle that owns its engine and wheels (strong), and points at parts it does not own (weak).

#include "core/morvane/Reflection.h"

namespace morvane_test {

class LibMorvaneTest;
class Part;
class Wheel;

#define Vehicle_FIELDS(F)                                                                          \
    F(VALUE, float, speed, "f32", 1, 12.5f)                                                        \
    F(TEXT, label, 0)                                                                              \
    F(STRONG_REF, Part, engine, 1)                                                                 \
    F(WEAK_REF, Part, spare, 0)                                                                    \
    F(STRONG_LIST, Wheel, wheels, 1)                                                               \
    F(WEAK_LIST, Part, favourites, 0)                                                              \
    F(ARRAY, uint16_t, codes, "u16", 0)

class Vehicle : public morvane::Object
{
    MORVANE_CLASS(morvane_test, Vehicle, morvane::Object, LibMorvaneTest)
};

} // namespace morvane_test
