#include "anim/ModelNodeProperty.h"

#include "anim/AnimCurve.h"
#include "anim/Libpelo.h"
#include "core/morvane/ReflectionImpl.h"

namespace pelo {

MORVANE_CLASS_IMPLEMENT(ModelNodeProperty)

void ModelNodeProperty::calcDiffuseColor(_sSerial::_sVector4d& colour, float frame,
                                         unsigned index) const
{
    _sSerial::_sVector4d fallback = _sSerial::_sVector4d::one;
    if (index < static_cast<unsigned>(_defaultRGBAVec.getSize()) && _defaultRGBAVec.getData())
        fallback = _defaultRGBAVec[static_cast<int>(index)];
    float* out[4] = {&colour.x, &colour.y, &colour.z, &colour.w};
    const float defaults[4] = {fallback.x, fallback.y, fallback.z, fallback.w};
    // Computed in 64 bits: an index near the top of 32 bits must not wrap onto a real slot.
    const unsigned long long first = kCOLOR_SLOT + 4ull * index;
    for (unsigned k = 0; k < 4; ++k) {
        const unsigned long long slot = first + k;
        const AnimCurve* curve = slot < static_cast<unsigned long long>(_curveVector.getSize())
                                     ? getCurve(static_cast<unsigned>(slot))
                                     : nullptr;
        // The curves count whether or not the property is marked animated.
        *out[k] = curve ? curve->calcValue(frame) : defaults[k];
    }
}

} // namespace pelo
