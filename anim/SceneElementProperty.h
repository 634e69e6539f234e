#pragma once
// Base of the stored property classes: a name, whether the entry is animated, and its curves by
// slot (strong links; an empty slot is a null entry). What each slot means is the subclass's.

#include "core/morvane/Reflection.h"

namespace pelo {

class AnimCurve;
class Libpelo;

#define SceneElementProperty_FIELDS(F)                                                             \
    F(TEXT, _name, 1)                                                                              \
    F(VALUE, bool, _bHasAnim, "bool", 1, false)                                                    \
    F(STRONG_LIST, AnimCurve, _curveVector, 1)

class SceneElementProperty : public morvane::Object
{
    MORVANE_CLASS(pelo, SceneElementProperty, morvane::Object, Libpelo)

public:
    void preDestroy() override;

    // The curve in slot, or null for an empty slot or one beyond the list.
    const AnimCurve* getCurve(unsigned slot) const;
    // The curve of slot at frame when the property is animated and the slot holds a curve;
    // fallback otherwise.
    float calcCurve(unsigned slot, float frame, float fallback) const;
    // Sets slot to curve (taking a link of its own), growing the list with empty slots as
    // needed; the old curves are kept.
    void setCurve(unsigned slot, AnimCurve* curve);
};

} // namespace pelo
