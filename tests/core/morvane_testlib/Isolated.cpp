// A reflected class that no code refers to: only its static registrar can register it, so
// finding it by name shows that the registrars of a static library survived the link.

#include "core/morvane/ReflectionImpl.h"
#include "tests/core/morvane_testlib/LibMorvaneTest.h"

namespace morvane_test {

#define Isolated_FIELDS(F) F(VALUE, uint32_t, mark, "u32", 1, 0xC0FFEEu)

class Isolated : public morvane::Object
{
    MORVANE_CLASS(morvane_test, Isolated, morvane::Object, LibMorvaneTest)
};

MORVANE_CLASS_IMPLEMENT(Isolated)

} // namespace morvane_test
