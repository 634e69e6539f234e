#pragma once
// The little-endian operator: least significant byte first.
#include "core/morvane/PrimitiveOperatorBinary.h"

namespace morvane {

class PrimitiveOperatorLE : public PrimitiveOperatorOrdered<false>
{};

} // namespace morvane
