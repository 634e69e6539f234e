#pragma once
// One typed variable (_sFontDef::Variant) formatted as printf formats it with "%", a format text
// and the conversion of its type (d, u, f or s), by our own code and into a bounded buffer: the
// format text comes from data, so only flags, a field width and a precision are taken from it,
// and none of it ever reaches a printf. Output beyond the buffer is cut, as a bounded printf
// cuts it. The outline-font markup and the text box both format their variables here.
#include "text/Lib_sFontDef.h"

namespace sarith {

// How a format text is read where C leaves it undefined or the buffer could not show it.
enum class VariantFormatRules {
    // A flag the conversion does not define is ignored; a width or precision beyond the buffer
    // counts as the buffer's size.
    kLENIENT,
    // Such a flag ('#' but with f, '0' with s) or such a field formats as if the text were empty.
    kSTRICT,
};

// The largest output a variable formats into, terminator included.
constexpr int kVARIANT_CAPACITY_MAX = 1024;

// Formats variable by format (a null format is empty; anything but flags, width and precision
// formats as if it were empty) into out of capacity bytes (1 to kVARIANT_CAPACITY_MAX; more are
// not used), terminator included. The length written, or -1, with out untouched, for a type
// without a conversion or no room.
int formatVariant(const _sFontDef::Variant& variable, const char* format, char* out, int capacity,
                  VariantFormatRules rules);

} // namespace sarith
