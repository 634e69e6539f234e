#pragma once
// Reflected test classes: a part with an id and a name, and a wheel, a part with a radius and a
// weak link to its partner wheel.

#include "core/morvane/Reflection.h"

namespace morvane_test {

class LibMorvaneTest;

#define Part_FIELDS(F)                                                                             \
    F(VALUE, int, id, "s32", 1, 0)                                                                 \
    F(TEXT, name, 0)

class Part : public morvane::Object
{
    MORVANE_CLASS(morvane_test, Part, morvane::Object, LibMorvaneTest)

public:
    void postCreate() override;
    void preDestroy() override;
    void userCopy(const morvane::Object* source) override;

    // Hook calls, counted over all parts.
    static int _nPostCreate;
    static int _nPreDestroy;
    int userCopies = 0;
};

#define Wheel_FIELDS(F)                                                                            \
    F(VALUE, float, radius, "f32", 1, 0.35f)                                                       \
    F(WEAK_REF, Wheel, partner, 0)

class Wheel : public Part
{
    MORVANE_CLASS(morvane_test, Wheel, Part, LibMorvaneTest)
};

} // namespace morvane_test
