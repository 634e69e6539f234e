#pragma once
// An abstract reflected class with a concrete sub class, and a class that keeps its samples in
// a buffer of its own (a custom array field).

#include "core/morvane/Reflection.h"

namespace morvane_test {

class LibMorvaneTest;

#define Shape_FIELDS(F) F(VALUE, float, scale, "f32", 0, 1.0f)

class Shape : public morvane::Object
{
    MORVANE_ABSTRACT_CLASS(morvane_test, Shape, morvane::Object, LibMorvaneTest)

public:
    virtual float area() const = 0;
};

#define Square_FIELDS(F)                                                                           \
    F(VALUE, float, side, "f32", 1, 2.0f)                                                          \
    F(VALUE, int, id, "s32", 0, 9)

class Square : public Shape
{
    MORVANE_CLASS(morvane_test, Square, Shape, LibMorvaneTest)

public:
    float area() const override { return side * side * scale; }
};

#define Samples_FIELDS(F) F(CUSTOM_ARRAY, int16_t, samples, "s16", 1)

class Samples : public morvane::Object
{
    MORVANE_CLASS(morvane_test, Samples, morvane::Object, LibMorvaneTest)

public:
    void preDestroy() override;

    int count = 0;
    int16_t* buffer = nullptr;
};

} // namespace morvane_test
