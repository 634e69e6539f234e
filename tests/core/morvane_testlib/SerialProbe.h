#pragma once
// A reflected class for stream round trips: one value of each stored kind, a strong reference,
// a weak reference and a reference list. postDeserialize refuses a code of -1 and keeps the
// library version it was given.

#include "core/morvane/Image.h"
#include "core/morvane/Reflection.h"

namespace morvane_test {

class LibMorvaneTest;

#define SerialProbe_FIELDS(F)                                                                      \
    F(VALUE, int32_t, code, "s32", 1, 0)                                                           \
    F(VALUE, float, weight, "f32", 1, 0.0f)                                                        \
    F(TEXT, title, 0)                                                                              \
    F(STRUCT, morvane::Image, picture, "morvane::Image", 0)                                        \
    F(STRONG_REF, SerialProbe, next, 0)                                                            \
    F(WEAK_REF, SerialProbe, peer, 0)                                                              \
    F(STRONG_LIST, SerialProbe, children, 0)

class SerialProbe : public morvane::Object
{
    MORVANE_CLASS(morvane_test, SerialProbe, morvane::Object, LibMorvaneTest)

public:
    bool postDeserialize(int version) override;
    int versionSeen = -1;
};

} // namespace morvane_test
