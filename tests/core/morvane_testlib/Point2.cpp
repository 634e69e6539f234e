/*
 * Writes and reads a point as its two coordinates and registers it as a value type.
 */
#include "tests/core/morvane_testlib/Point2.h"

#include "core/morvane/ValueFieldTemplates.h"
#include "tests/core/morvane_testlib/LibMorvaneTest.h"

namespace morvane_test {

morvane::PrimitiveOperator& operator<<(morvane::PrimitiveOperator& op, const Point2& point)
{
    return op << point.x << point.y;
}

// Reads x before y, the order in which they are written.
morvane::PrimitiveOperator& operator>>(morvane::PrimitiveOperator& op, Point2& point)
{
    return op >> point.x >> point.y;
}

} // namespace morvane_test

MORVANE_VALUE_TYPE(morvane_test::Point2, "morvane_test::Point2", morvane_test::LibMorvaneTest, 8)
