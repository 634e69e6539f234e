#pragma once
// Stored custom parameters: a named value with an optional curve (slot 0), and named sets of
// them. CustomParameterSetProperty lives here too: the CustomParameterSet files hold the
// run-time view of a set.

#include "anim/SceneElementProperty.h"

namespace pelo {

class Libpelo;

#define CustomParameter_FIELDS(F) F(VALUE, float, _defaultValue, "f32", 1, 0.0f)

class CustomParameter : public SceneElementProperty
{
    MORVANE_CLASS(pelo, CustomParameter, SceneElementProperty, Libpelo)

public:
    // The curve of slot 0 at frame when animated and present, else _defaultValue.
    float calcValue(float frame) const { return calcCurve(0, frame, _defaultValue); }
};

#define CustomParameterSetProperty_FIELDS(F)                                                       \
    F(TEXT, _name, 1)                                                                              \
    F(STRONG_LIST, CustomParameter, _customParameterVector, 1)

class CustomParameterSetProperty : public morvane::Object
{
    MORVANE_CLASS(pelo, CustomParameterSetProperty, morvane::Object, Libpelo)
};

} // namespace pelo
