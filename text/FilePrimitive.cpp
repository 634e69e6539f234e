/*
 * Gives a block of bytes one owner and carries it through object streams. Copying duplicates the
 * block, while attach takes over an existing one, which lets the stream reader hand its block on
 * without a second copy. Bytes and count change together, but the name follows its own path and
 * survives both release and reading.
 */
#include "text/FilePrimitive.h"

#include "core/morvane/PrimitiveOperator.h"
#include "core/morvane/ValueFieldTemplates.h"
#include "core/nuvoset/Platform.h"
#include "text/Libsarith.h"

#include <cstdlib>

// In a stream's class table a file member records 24 bytes, the size of the original's member;
// the block itself carries its own count, so the reader never goes by it. An element takes at
// least its 4-byte count.
MORVANE_VALUE_TYPE_STORED(sarith::FilePrimitive, "sarith::FilePrimitive", sarith::Libsarith, 24, 24,
                          4)

namespace sarith {

namespace {

unsigned char* duplicate(const unsigned char* bytes, uint32_t length)
{
    // The block must come from raw_malloc because destroy hands it to raw_free.
    void* block = nuvo::Platform::raw_malloc(length);
    if (!block) {
        nuvo::Platform::diagnosis(nuvo::LEVEL_FATAL, "out of memory: file of %u bytes.\n",
                                  unsigned(length));
        std::abort();
    }
    nuvo::Platform::fastMemCopy(block, bytes, length);
    return static_cast<unsigned char*>(block);
}

} // namespace

FilePrimitive::FilePrimitive(const FilePrimitive& other)
{
    copy(other);
}

FilePrimitive& FilePrimitive::operator=(const FilePrimitive& other)
{
    // Without this test, destroy would free the very bytes that copy is about to read.
    if (this == &other)
        return *this;
    // copy overwrites data without freeing it, so the old block has to go first. Assigning an
    // empty primitive therefore drops the bytes but keeps the old name.
    destroy();
    copy(other);
    return *this;
}

FilePrimitive::~FilePrimitive()
{
    destroy();
}

void FilePrimitive::copy(const FilePrimitive& other)
{
    if (!other.data || other.size == 0)
        return;
    data = duplicate(other.data, other.size);
    size = other.size;
    fileName = other.fileName;
}

void FilePrimitive::initialize()
{
    size = 0;
    fileName.set(nullptr);
    data = nullptr;
}

void FilePrimitive::attach(unsigned char* block, uint32_t length)
{
    // Re-attaching the held block only changes its count; going on to destroy would free it and
    // leave data dangling.
    if (block == data) {
        size = block ? length : 0;
        return;
    }
    destroy();
    if (!block || length == 0) {
        // Ownership passes even with a length of 0, so the unused block is freed here.
        nuvo::Platform::raw_free(block);
        return;
    }
    data = block;
    size = length;
}

void FilePrimitive::destroy()
{
    nuvo::Platform::raw_free(data);
    data = nullptr;
    size = 0;
}

int FilePrimitive::readFile(const char*)
{
    return 0;
}

morvane::PrimitiveOperator& operator<<(morvane::PrimitiveOperator& op, const FilePrimitive& file)
{
    op.writeRawData(file.data, file.size);
    return op;
}

morvane::PrimitiveOperator& operator>>(morvane::PrimitiveOperator& op, FilePrimitive& file)
{
    file.destroy();
    // After destroy, data is null, so a null block matches it in attach and the size becomes 0.
    unsigned int length = 0;
    void* block = op.readRawData(length);
    file.attach(static_cast<unsigned char*>(block), length);
    return op;
}

} // namespace sarith
