#pragma once
// A reflected class in the global namespace: it registers under its bare name.

#include "core/morvane/Reflection.h"

namespace morvane_test {
class LibMorvaneTest;
} // namespace morvane_test

#define GlobalProbe_FIELDS(F) F(VALUE, int16_t, level, "s16", 0, 3)

class GlobalProbe : public morvane::Object
{
    MORVANE_CLASS(, GlobalProbe, morvane::Object, morvane_test::LibMorvaneTest)
};
