#pragma once
// For the reader tests: a hand-made writer of serialised object streams, which knows nothing of
// the library's writer, so the two cannot share one mistake (its CRC is computed bit by bit); a
// scope that switches a processor flag; and the diagnoses recorded so far, for failure output.

#include "tests/core/morvane/ObjectTestSupport.h"

#include <cstdint>
#include <string>
#include <vector>

namespace serialtest {

using Bytes = std::vector<unsigned char>;

// Switches a processor flag for one test.
class FlagScope
{
public:
    FlagScope(bool& flag, bool value) : _flag(flag), _old(flag) { _flag = value; }
    ~FlagScope() { _flag = _old; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& _flag;
    bool _old;
};

// Every diagnosis recorded by the live DiagnosisLog.
inline std::string allMessages()
{
    std::string all;
    for (const std::string& message : morvanetest::DiagnosisLog::messages())
        all += "[" + message + "]";
    return all;
}

inline uint32_t bitwiseCrc(const unsigned char* data, size_t length)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < length; ++i) {
        crc ^= uint32_t(data[i]) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return length ? crc ^ 0xFFFFFFFFu : 0;
}

class StreamBuilder
{
public:
    explicit StreamBuilder(bool big = false) : _big(big) {}

    StreamBuilder& u8(unsigned v)
    {
        _body.push_back(static_cast<unsigned char>(v));
        return *this;
    }
    StreamBuilder& u16(unsigned v)
    {
        if (_big) {
            u8(v >> 8);
            u8(v);
        } else {
            u8(v);
            u8(v >> 8);
        }
        return *this;
    }
    StreamBuilder& u32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            u8(_big ? v >> (24 - 8 * i) : v >> (8 * i));
        return *this;
    }
    // Short name: u8 length counting the zero, the text and the zero.
    StreamBuilder& name(const std::string& text)
    {
        u8(static_cast<unsigned>(text.size() + 1));
        for (char c : text)
            u8(static_cast<unsigned char>(c));
        return u8(0);
    }
    // A text value as the primitive operator writes it: u16 length with the zero, bytes, zero.
    StreamBuilder& text(const std::string& value)
    {
        u16(static_cast<unsigned>(value.size() + 1));
        for (char c : value)
            u8(static_cast<unsigned char>(c));
        return u8(0);
    }
    StreamBuilder& end() { return u8(0); }
    // A class record head; field descriptors follow with field(), then end().
    StreamBuilder& classHead(const std::string& className, unsigned super)
    {
        name(className);
        u8(1);
        return u16(super);
    }
    StreamBuilder& field(const std::string& fieldName, unsigned flags, unsigned size)
    {
        name(fieldName);
        u8(flags);
        return u16(size);
    }
    size_t size() const { return _body.size(); }
    // Overwrites a u32 already written at body offset at.
    void patch32(size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            _body[at + static_cast<size_t>(i)] =
                static_cast<unsigned char>(_big ? v >> (24 - 8 * i) : v >> (8 * i));
    }

    // Header, body and padding to a multiple of 32.
    Bytes finish() const
    {
        Bytes body = _body;
        while ((body.size() + 16) % 32 != 0)
            body.push_back(0);
        StreamBuilder header(_big);
        const char* magic = _big ? "XRKQ" : "QKRX";
        for (int i = 0; i < 4; ++i)
            header.u8(static_cast<unsigned char>(magic[i]));
        header.u16(1).u16(0).u32(static_cast<uint32_t>(body.size()));
        header.u32(bitwiseCrc(body.data(), body.size()));
        Bytes all = header._body;
        all.insert(all.end(), body.begin(), body.end());
        return all;
    }

private:
    bool _big;
    Bytes _body;
};

} // namespace serialtest
