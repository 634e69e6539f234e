#pragma once
// The big-endian operator: most significant byte first.
#include "core/morvane/PrimitiveOperatorBinary.h"

namespace morvane {

class PrimitiveOperatorBE : public PrimitiveOperatorOrdered<true>
{};

} // namespace morvane
