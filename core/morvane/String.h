#pragma once
// The object system's byte string. The used count includes the terminating zero; an empty string
// has a used count of 0 and reads as the empty text. No encoding is assumed.
#include "core/morvane/Extensible.h"

namespace morvane {

class String : public Extensible<char, 4>
{
public:
    String() = default;
    // Null or "" gives the empty string.
    String(const char* text);
    String(const String& other) = default;
    ~String() override;
    String& operator=(const String& other) = default;
    String& operator=(const char* text);

    // Replaces the text with a copy; null or "" empties the string and keeps the buffer.
    void set(const char* text);
    // Replaces the text with length bytes and a terminating zero.
    void set(const char* text, unsigned length);
    // printf-style, at most 255 characters (longer output is cut). Returns the number of
    // characters stored; 0 or less leaves the string empty.
    int format(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // The text, or the empty text; never null.
    const char* getText() const;
    // Characters without the terminating zero.
    unsigned getLength() const { return _used ? _used - 1 : 0; }
    bool isEmpty() const { return _used == 0; }

    bool operator==(const String& other) const;
    bool operator!=(const String& other) const { return !(*this == other); }
    String& operator+=(const String& other);
};

// Bytewise order of the texts; the empty string is the empty text.
bool operator<(const String& a, const String& b);
// a's text followed by b's; an empty operand gives a copy of the other.
String operator+(const String& a, const String& b);

} // namespace morvane
