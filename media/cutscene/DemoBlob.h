#pragma once
// A bounded view of a cut-scene file or blob (little-endian, 32-bit counts and offsets from the
// blob's first byte, zero-terminated names in fixed fields). Every read states what it reads, and
// a read that would leave the data fails instead, so a reader checks each field once where it
// takes it and never follows an offset out of its file.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/nuvoset/ByteOrder.h"

struct DemoBlob
{
    const uint8_t* data = nullptr;
    size_t size = 0;

    DemoBlob() = default;
    DemoBlob(const void* bytes, size_t length)
        : data(static_cast<const uint8_t*>(bytes)), size(bytes ? length : 0)
    {
    }

    bool empty() const { return size == 0; }

    // count records of recordBytes from offset all lie inside the data (no overflow).
    bool holds(uint64_t offset, uint64_t count, uint64_t recordBytes) const
    {
        if (offset > size)
            return false;
        if (recordBytes != 0 && count > (size - offset) / recordBytes)
            return false;
        return true;
    }

    bool u32(uint64_t offset, uint32_t* out) const
    {
        if (!holds(offset, 1, 4))
            return false;
        *out = nuvo::loadLE<uint32_t>(data + offset);
        return true;
    }

    bool f32(uint64_t offset, float* out) const
    {
        uint32_t bits = 0;
        if (!u32(offset, &bits))
            return false;
        std::memcpy(out, &bits, sizeof(*out));
        return true;
    }

    // The name in the field of fieldBytes at offset, when the field lies inside the data and
    // holds its terminator; a name filling its whole field is refused.
    const char* name(uint64_t offset, size_t fieldBytes) const
    {
        if (!holds(offset, 1, fieldBytes))
            return nullptr;
        const char* field = reinterpret_cast<const char*>(data + offset);
        return std::memchr(field, '\0', fieldBytes) != nullptr ? field : nullptr;
    }
};
