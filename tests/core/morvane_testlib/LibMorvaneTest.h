#pragma once
// The library of the reflected test classes, and a second one that only its registrar creates.

#include "core/morvane/LibraryBase.h"

namespace morvane_test {

class LibMorvaneTest : public morvane::LibraryBase
{
    MORVANE_LIBRARY(LibMorvaneTest)

public:
    // Calls of registerExtensions, to show the library's life cycle.
    static int _nExtensionsRegistered;
    static int _nExtensionsRemoved;
};

} // namespace morvane_test
