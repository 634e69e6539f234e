/*
 * Looks up, evaluates and places a stored property's curves by slot. Evaluation runs from
 * calcCurve through getCurve, which turns an absent slot into null and so into the caller's
 * fallback; setCurve lengthens the list when a slot lies beyond it.
 */
#include "anim/SceneElementProperty.h"

#include "anim/AnimCurve.h"
#include "anim/Libpelo.h"
#include "core/morvane/ReflectionImpl.h"

namespace pelo {

MORVANE_CLASS_IMPLEMENT(SceneElementProperty)

void SceneElementProperty::preDestroy() {}

const AnimCurve* SceneElementProperty::getCurve(unsigned slot) const
{
    if (slot >= static_cast<unsigned>(_curveVector.getSize()) || !_curveVector.getItems())
        return nullptr;
    return _curveVector[static_cast<int>(slot)];
}

float SceneElementProperty::calcCurve(unsigned slot, float frame, float fallback) const
{
    if (!_bHasAnim)
        return fallback;
    const AnimCurve* curve = getCurve(slot);
    return curve ? curve->calcValue(frame) : fallback;
}

void SceneElementProperty::setCurve(unsigned slot, AnimCurve* curve)
{
    const int size = _curveVector.getSize() > 0 ? _curveVector.getSize() : 0;
    if (slot >= static_cast<unsigned>(size)) {
        // The list is re-sized as a whole: keep the curves it held.
        morvane::ObjectVector<AnimCurve, true> grown;
        // With 3 curves held and slot 5, both lists become 6 long; curves 0 to 2 go out to grown
        // and back, and slots 3 and 4 stay empty.
        grown.setArraySize(static_cast<int>(slot) + 1);
        for (int i = 0; i < size; ++i)
            grown.setItem(i, _curveVector[i]);
        _curveVector.setArraySize(static_cast<int>(slot) + 1);
        for (int i = 0; i < size; ++i)
            _curveVector.setItem(i, grown[i]);
    }
    _curveVector.setItem(static_cast<int>(slot), curve);
}

} // namespace pelo
