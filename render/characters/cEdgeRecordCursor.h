#pragma once
// Cursors over the little-endian records of edge database files. The reader never moves past
// its end: a read that does not fit fails and every later read fails too, so a parser checks
// ok() once after a group of reads.
#include <cstdint>
#include <cstring>
#include <string>

#include "core/nuvoset/ByteOrder.h"

class cEdgeRecordReader
{
public:
    cEdgeRecordReader(const uint8_t* data, uint64_t size) : m_data(data), m_left(size) {}

    uint32_t u32()
    {
        uint32_t v = 0;
        if (take(4))
            v = nuvo::loadLE<uint32_t>(m_data - 4);
        return v;
    }
    uint16_t u16()
    {
        uint16_t v = 0;
        if (take(2))
            v = nuvo::loadLE<uint16_t>(m_data - 2);
        return v;
    }
    uint8_t u8() { return take(1) ? m_data[-1] : 0; }
    float f32()
    {
        const uint32_t bits = u32();
        float v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    // A length-prefixed text without terminator.
    bool text(std::string* out)
    {
        const uint32_t length = u32();
        if (!m_ok || length > m_left) {
            m_ok = false;
            return false;
        }
        out->assign(reinterpret_cast<const char*>(m_data), length);
        take(length);
        return true;
    }
    // A count of elements of elementBytes each that the bytes left can hold; 0 and failure when
    // they cannot, so the count never sizes an allocation beyond the input.
    uint32_t count(uint32_t elementBytes)
    {
        const uint32_t n = u32();
        if (!m_ok || uint64_t(n) * elementBytes > m_left) {
            m_ok = false;
            return 0;
        }
        return n;
    }
    bool skip(uint64_t n) { return take(n); }
    bool ok() const { return m_ok; }
    uint64_t left() const { return m_left; }

private:
    bool take(uint64_t n)
    {
        if (!m_ok || n > m_left) {
            m_ok = false;
            return false;
        }
        m_data += n;
        m_left -= n;
        return true;
    }

    const uint8_t* m_data;
    uint64_t m_left;
    bool m_ok = true;
};

class cEdgeRecordWriter
{
public:
    explicit cEdgeRecordWriter(uint8_t* out) : m_out(out) {}

    void u32(uint32_t v)
    {
        nuvo::storeLE<uint32_t>(m_out, v);
        m_out += 4;
    }
    void u16(uint16_t v)
    {
        nuvo::storeLE<uint16_t>(m_out, v);
        m_out += 2;
    }
    void u8(uint8_t v) { *m_out++ = v; }
    void f32(float v)
    {
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        u32(bits);
    }
    void text(const std::string& s)
    {
        u32(uint32_t(s.size()));
        std::memcpy(m_out, s.data(), s.size());
        m_out += s.size();
    }
    void bytes(const void* data, size_t n)
    {
        std::memcpy(m_out, data, n);
        m_out += n;
    }

private:
    uint8_t* m_out;
};
