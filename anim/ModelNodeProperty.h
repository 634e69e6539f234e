#pragma once
// The stored transform of an animated node that carries a model, with the names of the model's
// shaders and a default diffuse colour per entry. Colour entry i has its red, green, blue and
// alpha curves in slots 10 + 4i to 13 + 4i.

#include "anim/SceneNodeProperty.h"

namespace pelo {

class Libpelo;

#define ModelNodeProperty_FIELDS(F)                                                                \
    F(ARRAY, morvane::String, _shaderNameVec, "morvane::String", 1)                                \
    F(ARRAY, _sSerial::_sVector4d, _defaultRGBAVec, "_sVector4d", 1)

class ModelNodeProperty : public SceneNodeProperty
{
    MORVANE_CLASS(pelo, ModelNodeProperty, SceneNodeProperty, Libpelo)

public:
    static constexpr unsigned kCOLOR_SLOT = 10;

    // Colour entry index at frame into colour (x, y, z, w = red, green, blue, alpha). Each
    // component is its curve's value whether or not the property is animated; a component
    // whose slot is empty or beyond the list takes the entry's default colour, or 1 when
    // there is no default for the entry. Never reads outside the lists.
    void calcDiffuseColor(_sSerial::_sVector4d& colour, float frame, unsigned index) const;
};

} // namespace pelo
