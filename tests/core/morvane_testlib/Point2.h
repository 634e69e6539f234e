#pragma once
// A value type of the test library, made known to the field templates.

#include "core/morvane/Reflection.h"

namespace morvane {
class PrimitiveOperator;
} // namespace morvane

namespace morvane_test {

struct Point2
{
    float x = 0;
    float y = 0;

    bool operator==(const Point2& other) const { return x == other.x && y == other.y; }
};

morvane::PrimitiveOperator& operator<<(morvane::PrimitiveOperator& op, const Point2& point);
morvane::PrimitiveOperator& operator>>(morvane::PrimitiveOperator& op, Point2& point);

} // namespace morvane_test

MORVANE_VALUE_TYPE_EXTERN(morvane_test::Point2)
