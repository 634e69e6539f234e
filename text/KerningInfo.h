#pragma once
// One kerning pair of a glyph: the character that follows it and the signed change of the pen
// advance between the two, in pixels of the font's pages.

#include "core/morvane/Reflection.h"

#include <cstdint>

namespace sarith {

class Libsarith;

#define KerningInfo_FIELDS(F)                                                                      \
    F(VALUE, uint16_t, second, "u16", 1, 0)                                                        \
    F(VALUE, int32_t, amount, "s32", 1, 0)

class KerningInfo : public morvane::Object
{
    MORVANE_CLASS(sarith, KerningInfo, morvane::Object, Libsarith)
};

} // namespace sarith
