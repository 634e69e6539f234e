/*
 * Implements the reflection of Vehicle, with Part.h included because the header only
 * forward-declares Part.
 */
#include "tests/core/morvane_testlib/Vehicle.h"

#include "core/morvane/ReflectionImpl.h"
#include "tests/core/morvane_testlib/LibMorvaneTest.h"
#include "tests/core/morvane_testlib/Part.h"

namespace morvane_test {

MORVANE_CLASS_IMPLEMENT(Vehicle)

} // namespace morvane_test
