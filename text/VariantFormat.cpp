#include "text/VariantFormat.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace sarith {

namespace {

// What a format may say: flags, a field width and a precision (-1: none).
struct FieldSpec
{
    bool minus = false, plus = false, space = false, hash = false, zero = false;
    int width = 0;
    int precision = -1;
};

// The flags C defines with the conversion of type.
const char* definedFlags(_sFontDef::VariantTypeID type)
{
    switch (type) {
    case _sFontDef::kTYPE_FLOAT:
        return "-+ #0";
    case _sFontDef::kTYPE_STRING:
        return "-+ ";
    default:
        return "-+ 0";
    }
}

// Reads format into spec; false where the format is to be taken as empty. limit bounds widths
// and precisions: beyond it is refused (kSTRICT) or cut to it.
bool parseFieldSpec(const char* format, _sFontDef::VariantTypeID type, VariantFormatRules rules,
                    int limit, FieldSpec& spec)
{
    const bool strict = rules == VariantFormatRules::kSTRICT;
    const char* defined = definedFlags(type);
    const char* f = format ? format : "";
    for (; *f && std::strchr("-+ #0", *f); ++f) {
        if (strict && !std::strchr(defined, *f))
            return false;
        spec.minus |= *f == '-';
        spec.plus |= *f == '+';
        spec.space |= *f == ' ';
        spec.hash |= *f == '#';
        spec.zero |= *f == '0';
    }
    auto number = [&f, strict, limit](int& out) {
        out = 0;
        for (; *f >= '0' && *f <= '9'; ++f) {
            out = out * 10 + (*f - '0');
            if (out > limit) {
                if (strict)
                    return false;
                out = limit;
            }
        }
        return true;
    };
    if (!number(spec.width))
        return false;
    if (*f == '.') {
        ++f;
        if (!number(spec.precision))
            return false;
    }
    return *f == 0;
}

// A bounded output: characters beyond its room are dropped.
struct FieldOut
{
    char* chars;
    int room; // terminator excluded
    int used = 0;

    void put(char c, int count = 1)
    {
        for (; count > 0 && used < room; --count)
            chars[used++] = c;
    }
    void put(const char* text, int length)
    {
        for (int i = 0; i < length && used < room; ++i)
            chars[used++] = text[i];
    }
};

// A sign (or none), leading zeros and a body, padded to the width as printf pads.
void putPadded(FieldOut& out, const FieldSpec& spec, char sign, int zeros, const char* body,
               int length, bool zeroPad)
{
    const int total = (sign ? 1 : 0) + zeros + length;
    const int pad = spec.width > total ? spec.width - total : 0;
    if (!spec.minus && !zeroPad)
        out.put(' ', pad);
    if (sign)
        out.put(sign);
    out.put('0', zeros + (!spec.minus && zeroPad ? pad : 0));
    out.put(body, length);
    if (spec.minus)
        out.put(' ', pad);
}

char signOf(bool negative, const FieldSpec& spec)
{
    return negative ? '-' : spec.plus ? '+' : spec.space ? ' ' : 0;
}

void formatInteger(FieldOut& out, const FieldSpec& spec, uint64_t magnitude, char sign)
{
    char digits[24];
    int length = int(std::to_chars(digits, digits + sizeof digits, magnitude).ptr - digits);
    // An explicit precision of 0 writes no digit for a zero.
    if (spec.precision == 0 && magnitude == 0)
        length = 0;
    const int zeros = spec.precision > length ? spec.precision - length : 0;
    // With a precision the zero flag is ignored, as printf does.
    putPadded(out, spec, sign, zeros, digits, length, spec.zero && spec.precision < 0);
}

void formatFloat(FieldOut& out, const FieldSpec& spec, double value)
{
    const char sign = signOf(std::signbit(value), spec);
    if (!std::isfinite(value)) {
        const char* word = std::isnan(value) ? "nan" : "inf";
        putPadded(out, spec, sign, 0, word, 3, false);
        return;
    }
    // Up to 39 integer digits of a float, the point and a precision of at most the output's room.
    char body[64 + kVARIANT_CAPACITY_MAX];
    const int precision = spec.precision < 0 ? 6 : spec.precision;
    const std::to_chars_result r = std::to_chars(body, body + sizeof body - 1, std::fabs(value),
                                                 std::chars_format::fixed, precision);
    int length = r.ec == std::errc() ? int(r.ptr - body) : 0;
    if (spec.hash && precision == 0)
        body[length++] = '.';
    putPadded(out, spec, sign, 0, body, length, spec.zero);
}

void formatString(FieldOut& out, const FieldSpec& spec, const char* text)
{
    if (!text)
        text = "";
    const size_t limit = spec.precision >= 0 ? size_t(spec.precision) : size_t(out.room);
    const int length = int(strnlen(text, limit));
    putPadded(out, spec, 0, 0, text, length, false);
}

} // namespace

int formatVariant(const _sFontDef::Variant& variable, const char* format, char* out, int capacity,
                  VariantFormatRules rules)
{
    if (variable.type != _sFontDef::kTYPE_SIGNED_INTEGER
        && variable.type != _sFontDef::kTYPE_UNSIGNED_INTEGER
        && variable.type != _sFontDef::kTYPE_FLOAT && variable.type != _sFontDef::kTYPE_STRING)
        return -1;
    if (capacity <= 0)
        return -1;
    if (capacity > kVARIANT_CAPACITY_MAX)
        capacity = kVARIANT_CAPACITY_MAX;
    FieldOut field{out, capacity > 0 ? capacity - 1 : 0};
    FieldSpec spec;
    if (!parseFieldSpec(format, variable.type, rules, field.room, spec))
        spec = FieldSpec{};
    switch (variable.type) {
    case _sFontDef::kTYPE_SIGNED_INTEGER: {
        const int64_t value = variable.iValue;
        formatInteger(field, spec, uint64_t(value < 0 ? -value : value), signOf(value < 0, spec));
        break;
    }
    case _sFontDef::kTYPE_UNSIGNED_INTEGER:
        // Sign flags mean nothing to an unsigned conversion.
        formatInteger(field, spec, variable.uValue, 0);
        break;
    case _sFontDef::kTYPE_FLOAT:
        formatFloat(field, spec, double(variable.fValue));
        break;
    default:
        formatString(field, spec, variable.pString);
        break;
    }
    out[field.used] = 0;
    return field.used;
}

} // namespace sarith
