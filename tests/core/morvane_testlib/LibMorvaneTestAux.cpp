// A library that nothing refers to: only its static registrar can bring it into the object
// system, so finding it by name shows that the registrar survived the static link.

#include "core/morvane/ReflectionImpl.h"

namespace morvane_test {

class LibMorvaneTestAux : public morvane::LibraryBase
{
    MORVANE_LIBRARY(LibMorvaneTestAux)
};

MORVANE_LIBRARY_IMPLEMENT(LibMorvaneTestAux, "morvane_test_aux", 7, 7, 7, 0)

void LibMorvaneTestAux::registerExtensions(bool) {}

} // namespace morvane_test
