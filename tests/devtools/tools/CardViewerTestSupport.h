#pragma once
// What the card viewer's tests share: inputs of one pass and the table's lines by label.
#include <gtest/gtest.h>

#include <cstring>

#include "devtools/CardViewerTable.h"

namespace cardviewer_test {

using namespace cardviewer;

// Pressed this pass (and held), with more bits only held.
inline sCardViewerInput press(uint32_t bits, uint32_t heldBits = 0)
{
    sCardViewerInput in;
    in.trigger = bits;
    in.status = bits | heldBits;
    return in;
}
inline sCardViewerInput hold(uint32_t bits)
{
    sCardViewerInput in;
    in.status = bits;
    return in;
}

// The entry named `label`.
inline const sCardViewerRow& row(const char* label)
{
    for (const sCardViewerRow* r = dv; r->kind != KIND_END; ++r)
        if (std::strcmp(r->label, label) == 0)
            return *r;
    ADD_FAILURE() << "no entry " << label;
    return dv[0];
}

// The first display line of an entry.
inline int firstLine(const char* label)
{
    int line = 0;
    for (const sCardViewerRow* r = dv; r->kind != KIND_END; ++r) {
        if (std::strcmp(r->label, label) == 0)
            return line;
        line += rowLines(*r);
    }
    ADD_FAILURE() << "no entry " << label;
    return -1;
}

} // namespace cardviewer_test
