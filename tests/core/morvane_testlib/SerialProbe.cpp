/*
 * Implements the reflected probe class and the hook that can refuse a load.
 */
#include "tests/core/morvane_testlib/SerialProbe.h"

#include "core/morvane/ReflectionImpl.h"
#include "tests/core/morvane_testlib/LibMorvaneTest.h"

namespace morvane_test {

MORVANE_CLASS_IMPLEMENT(SerialProbe)

bool SerialProbe::postDeserialize(int version)
{
    // Stored before the check, so a refused load still shows its version.
    versionSeen = version;
    return code != -1;
}

} // namespace morvane_test
