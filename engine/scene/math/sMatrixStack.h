#pragma once

#include <cstdint>

#include "engine/scene/math/sMatrix44.h"

// The global stack of 4x4 matrices that holds the layout runtime's current transform: entry 0
// and at most 15 pushes. Main thread only.
class _sMatrixStack
{
public:
    static constexpr int32_t kEntries = 16;

    inline static _sSerial::_sMatrix44 mtx_table[kEntries];
    inline static _sSerial::_sMatrix44* pCurrentMtxStack = &mtx_table[0];
    inline static int32_t mtx_stack_count = 0;

    // Current = entry 0 = unit, no pushes.
    static void initialize()
    {
        pCurrentMtxStack = &mtx_table[0];
        mtx_stack_count = 0;
        mtx_table[0] = _sSerial::_sMatrix44::unit;
    }

    // Copies the current entry into the next and makes that current. A push beyond the table
    // is a contract violation: it is reported and refused (false), leaving the stack as it was,
    // rather than writing past the table.
    static bool push()
    {
        if (mtx_stack_count >= kEntries - 1) {
            reportMisuse("push beyond the 16 entries");
            return false;
        }
        pCurrentMtxStack[1] = pCurrentMtxStack[0];
        ++pCurrentMtxStack;
        ++mtx_stack_count;
        return true;
    }

    // Makes the previous entry current. A pop without a push is reported and refused (false).
    static bool pop()
    {
        if (mtx_stack_count <= 0) {
            reportMisuse("pop without a push");
            return false;
        }
        --pCurrentMtxStack;
        --mtx_stack_count;
        return true;
    }

    static _sSerial::_sMatrix44& getCurrent() { return *pCurrentMtxStack; }
    static void setCurrent(const _sSerial::_sMatrix44& m) { *pCurrentMtxStack = m; }

private:
    // An error diagnosis through the platform layer; out of line to keep this header light.
    static void reportMisuse(const char* what);
};
