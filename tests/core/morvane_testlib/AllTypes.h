/*
 * Declares a reflected class whose body is a single macro line, with its members listed in a table
 * macro. The table is written as calls to a parameter F, so it can be expanded several times with
 * a different F for each purpose.
 */
#pragma once
// One single value and one array of each built-in value type, and of the test value type.

#include "core/morvane/Reflection.h"
#include "tests/core/morvane_testlib/Point2.h"

namespace morvane_test {

// The name alone is enough here; AllTypes.cpp includes the full definition.
class LibMorvaneTest;

// A VALUE row ends with the starting value, which TEXT, STRUCT and ARRAY rows do not have. Some
// values would not fit a narrower type: 70000 exceeds the 16-bit limit of 65535 and -300 is below
// the 8-bit limit of -128, so a field handled at too small a width would change. The Point2 value
// stands in parentheses because the preprocessor splits arguments at commas inside braces. Each
// row but the last needs its trailing backslash.
#define AllTypes_FIELDS(F)                                                                         \
    F(VALUE, long, vLong, "s32", 1, -7)                                                            \
    F(VALUE, unsigned long, vULong, "u32", 1, 7)                                                   \
    F(VALUE, int32_t, vInt, "s32", 1, -70000)                                                      \
    F(VALUE, uint32_t, vUInt, "u32", 1, 70000)                                                     \
    F(VALUE, int16_t, vShort, "s16", 1, -300)                                                      \
    F(VALUE, uint16_t, vUShort, "u16", 1, 300)                                                     \
    F(VALUE, int8_t, vSChar, "s8", 1, -5)                                                          \
    F(VALUE, uint8_t, vUChar, "u8", 1, 5)                                                          \
    F(VALUE, float, vFloat, "f32", 1, 1.5f)                                                        \
    F(VALUE, bool, vBool, "bool", 1, true)                                                         \
    F(TEXT, vString, 1)                                                                            \
    F(STRUCT, morvane::Image, vImage, "morvane::Image", 0)                                         \
    F(VALUE, Point2, vPoint, "morvane_test::Point2", 0, (Point2{1.0f, 2.0f}))                      \
    F(ARRAY, long, aLong, "s32", 0)                                                                \
    F(ARRAY, unsigned long, aULong, "u32", 0)                                                      \
    F(ARRAY, int32_t, aInt, "s32", 0)                                                              \
    F(ARRAY, uint32_t, aUInt, "u32", 0)                                                            \
    F(ARRAY, int16_t, aShort, "s16", 0)                                                            \
    F(ARRAY, uint16_t, aUShort, "u16", 0)                                                          \
    F(ARRAY, int8_t, aSChar, "s8", 0)                                                              \
    F(ARRAY, uint8_t, aUChar, "u8", 0)                                                             \
    F(ARRAY, float, aFloat, "f32", 0)                                                              \
    F(ARRAY, bool, aBool, "bool", 0)                                                               \
    F(ARRAY, morvane::String, aString, "morvane::String", 0)                                       \
    F(ARRAY, morvane::Image, aImage, "morvane::Image", 0)                                          \
    F(ARRAY, Point2, aPoint, "morvane_test::Point2", 0)

// The macro repeats the namespace and the base class, so both must be changed together with the
// code around it.
class AllTypes : public morvane::Object
{
    MORVANE_CLASS(morvane_test, AllTypes, morvane::Object, LibMorvaneTest)
};

} // namespace morvane_test
