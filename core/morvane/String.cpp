#include "core/morvane/String.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace morvane {

namespace {

const char kEmptyText[1] = {0};

} // namespace

String::String(const char* text)
{
    set(text);
}

String::~String() = default;

String& String::operator=(const char* text)
{
    set(text);
    return *this;
}

void String::set(const char* text)
{
    if (!text || !*text) {
        trunc();
        return;
    }
    set(text, static_cast<unsigned>(std::strlen(text)));
}

void String::set(const char* text, unsigned length)
{
    if (!text || length == 0) {
        trunc();
        return;
    }
    NUVO_ASSERT(length < UINT32_MAX);
    copy(text, length);
    append('\0');
}

int String::format(const char* format, ...)
{
    char buffer[256];
    va_list args;
    va_start(args, format);
    int length = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (length <= 0) {
        trunc();
        return length < 0 ? length : 0;
    }
    if (length > 255)
        length = 255;
    set(buffer, static_cast<unsigned>(length));
    return length;
}

const char* String::getText() const
{
    return _used ? _pData : kEmptyText;
}

bool String::operator==(const String& other) const
{
    return std::strcmp(getText(), other.getText()) == 0;
}

String& String::operator+=(const String& other)
{
    const unsigned added = other._used;
    if (added == 0)
        return *this;
    if (_used == 0) {
        copy(other._pData, added);
        return *this;
    }
    // The other text, with its zero, goes over this string's terminating zero.
    const String saved(other);
    const unsigned at = _used - 1;
    setSize(at + added);
    nuvo::Platform::fastMemCopy(_pData + at, saved._pData, added);
    return *this;
}

bool operator<(const String& a, const String& b)
{
    return std::strcmp(a.getText(), b.getText()) < 0;
}

String operator+(const String& a, const String& b)
{
    String result(a);
    result += b;
    return result;
}

} // namespace morvane
