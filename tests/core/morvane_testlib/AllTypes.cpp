/*
 * Places the reflection implementation of AllTypes in this one translation unit.
 */
#include "tests/core/morvane_testlib/AllTypes.h"

#include "core/morvane/ReflectionImpl.h"
#include "tests/core/morvane_testlib/LibMorvaneTest.h"

namespace morvane_test {

MORVANE_CLASS_IMPLEMENT(AllTypes)

} // namespace morvane_test
