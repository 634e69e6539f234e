/*
 * Implements the reflection of GlobalProbe outside any namespace, where the class is declared.
 */
#include "tests/core/morvane_testlib/GlobalProbe.h"

#include "core/morvane/ReflectionImpl.h"
#include "tests/core/morvane_testlib/LibMorvaneTest.h"

MORVANE_CLASS_IMPLEMENT(GlobalProbe)
