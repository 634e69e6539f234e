#pragma once
// A whole file held in memory: its bytes, their count and a name. A value type of the object
// system, so a stored class can carry one (the page images of a font database travel this way).
// Its stream form is one raw-data block, a 32-bit byte count and the bytes; the name is not
// stored.

#include "core/morvane/Reflection.h"
#include "core/morvane/String.h"

#include <cstdint>

namespace morvane {
class PrimitiveOperator;
} // namespace morvane

namespace sarith {

class FilePrimitive
{
public:
    uint32_t size = 0;             // 0 exactly when data is null
    morvane::String fileName;      // empty by default; not stored
    unsigned char* data = nullptr; // owned; a block of the platform allocator (raw_malloc)

    FilePrimitive() = default;
    FilePrimitive(const FilePrimitive& other);
    FilePrimitive& operator=(const FilePrimitive& other);
    ~FilePrimitive();

    // For a primitive that holds no bytes: takes a copy of other's bytes and name when other
    // holds bytes; an empty other changes nothing.
    void copy(const FilePrimitive& other);
    // Forgets everything without freeing: for a primitive that owns no bytes.
    void initialize();
    // Frees the bytes held, then owns block (from nuvo::Platform::raw_malloc) of length bytes;
    // the name stays. A null block or a length of 0 leaves the primitive empty.
    void attach(unsigned char* block, uint32_t length);
    // Frees the bytes; the name stays.
    void destroy();
    // Reading files from disk is not offered: returns 0 and changes nothing.
    int readFile(const char* path);
};

// The bytes as one raw-data block.
morvane::PrimitiveOperator& operator<<(morvane::PrimitiveOperator& op, const FilePrimitive& file);
// Frees the old bytes and takes the block read; a count of 0 or an error leaves it empty.
morvane::PrimitiveOperator& operator>>(morvane::PrimitiveOperator& op, FilePrimitive& file);

} // namespace sarith

MORVANE_VALUE_TYPE_EXTERN(sarith::FilePrimitive)
