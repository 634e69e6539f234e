/*
 * Implements the test library and counts how often its extensions are registered and removed.
 */
#include "tests/core/morvane_testlib/LibMorvaneTest.h"

#include "core/morvane/ReflectionImpl.h"

namespace morvane_test {

MORVANE_LIBRARY_IMPLEMENT(LibMorvaneTest, "morvane_test", 3, 1, 3, 0x10000)

int LibMorvaneTest::_nExtensionsRegistered = 0;
int LibMorvaneTest::_nExtensionsRemoved = 0;

// One hook serves both directions; remove selects the counter.
void LibMorvaneTest::registerExtensions(bool remove)
{
    if (remove)
        ++_nExtensionsRemoved;
    else
        ++_nExtensionsRegistered;
}

} // namespace morvane_test
