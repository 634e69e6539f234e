#pragma once
// The class library "_sFontDef" of bitmap-font text: the reflected field types over the typed
// variable value that texts insert (Variant) name it as their owner. Version 0, and it reads
// streams of version 0 only. It has no files of its own.

#include "core/morvane/LibraryBase.h"

#include <cstdint>

namespace _sFontDef {

// The type of a Variant's value.
enum VariantTypeID {
    kTYPE_SIGNED_INTEGER = 0,
    kTYPE_UNSIGNED_INTEGER = 1,
    kTYPE_FLOAT = 2,
    kTYPE_STRING = 3, // a zero-ended byte string, not owned
    kTYPE_MAX = 4,
};

// A typed variable value, the record of the variables that texts insert.
struct Variant
{
    VariantTypeID type = kTYPE_SIGNED_INTEGER;
    union
    {
        int32_t iValue;
        uint32_t uValue;
        float fValue;
        const char* pString;
    };
    Variant() : iValue(0) {}
};

class Lib_sFontDef : public morvane::LibraryBase
{
    MORVANE_LIBRARY(Lib_sFontDef)

public:
    static constexpr int kVersion = 0;
    // The object-system version the library needs at least.
    static constexpr int _sysVersion = 0x10000;
};

} // namespace _sFontDef
