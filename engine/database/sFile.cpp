/*
 * Moves byte blocks between disk, memory, a stream and the object that owns them. Disk and memory
 * reads build a complete new block first and only then hand it to attach, which releases the old
 * one. Stream reads also end in attach, but with the block the operator delivered. Whatever path a
 * block came in by, destroy is where an owned one is freed.
 */
#include "engine/database/sFile.h"

#include <cstdio>
#include <cstring>

#include "core/morvane/PrimitiveOperator.h"
#include "core/morvane/ValueFieldTemplates.h"
#include "core/nuvoset/HostFile.h"
#include "core/nuvoset/Platform.h"
#include "engine/serial/Lib_sSerial.h"
#include "engine/system/sStorage.h"

namespace _sSerial {

namespace {

// Null stands for three outcomes: no source, size zero and no memory. A caller that accepts empty
// data has to test the size itself, as readFileFromMemory does.
unsigned char* duplicate(const unsigned char* bytes, uint32_t size)
{
    if (!bytes || size == 0)
        return nullptr;
    auto* block = static_cast<unsigned char*>(nuvo::Platform::raw_malloc(size));
    if (block)
        std::memcpy(block, bytes, size);
    return block;
}

} // namespace

// The default member initialisers have already run here, so the destroy inside the assignment
// finds a null buffer and not an indeterminate pointer.
_sFile::_sFile(const _sFile& other)
{
    *this = other;
}

_sFile::~_sFile()
{
    destroy();
}

_sFile& _sFile::operator=(const _sFile& other)
{
    // Without this test destroy would free the very bytes about to be copied.
    if (this == &other)
        return *this;
    destroy();
    if (other.fileSize == 0)
        return *this;
    unsigned char* block = duplicate(other.buffer, other.fileSize);
    if (!block)
        return *this; // no memory or a source without bytes: stays empty
    buffer = block;
    fileSize = other.fileSize;
    fileName = other.fileName;
    return *this;
}

void _sFile::copy(const _sFile& other)
{
    if (this == &other || other.fileSize == 0)
        return;
    // Unlike operator=, this duplicates before the old block goes, so running out of memory keeps
    // the old contents.
    unsigned char* block = duplicate(other.buffer, other.fileSize);
    if (!block)
        return;
    destroy();
    buffer = block;
    fileSize = other.fileSize;
    fileName = other.fileName;
}

bool _sFile::readFile(const char* path)
{
    if (!path)
        return false;
    // An existence test only: the storage service reads the file.
    if (!nuvo::HostFile::exists(path))
        return false;

    _sFileInfo info;
    _sStorage::openFile(path, &info);
    // An open failure shows only as a null handle. From here on, each way out has to close the
    // file.
    if (!info.pHandle)
        return false;
    const long size = _sStorage::getFileSize(&info);
    if (size < 0 || static_cast<unsigned long>(size) > kMAX_SIZE) {
        _sStorage::closeFile(&info);
        return false;
    }
    unsigned char* block = nullptr;
    // An empty file skips the allocation and still succeeds: attach then receives null and 0.
    if (size > 0) {
        block = static_cast<unsigned char*>(nuvo::Platform::raw_malloc(static_cast<size_t>(size)));
        // A short read would leave uninitialised bytes posing as the file's contents.
        if (!block
            || _sStorage::readFile(&info, block, static_cast<unsigned long>(size))
                   != static_cast<unsigned long>(size)) {
            // Reached without a block or after a short read, say 60 of 100 bytes. attach has not
            // run yet, so the previous contents are still in place.
            nuvo::Platform::raw_free(block);
            _sStorage::closeFile(&info);
            return false;
        }
    }
    _sStorage::closeFile(&info);
    attach(block, static_cast<unsigned long>(size));
    return true;
}

bool _sFile::readFileFromMemory(const void* data, unsigned long size)
{
    if (!data || size > kMAX_SIZE)
        return false;
    unsigned char* block = nullptr;
    if (size > 0) {
        block = duplicate(static_cast<const unsigned char*>(data), static_cast<uint32_t>(size));
        if (!block)
            return false;
    }
    attach(block, size);
    return true;
}

void _sFile::attach(unsigned char* data, unsigned long size)
{
    // The old block is released first, so data must not be the block already held.
    destroy();
    buffer = data;
    // A null block forces size 0, whatever size the caller passed.
    fileSize = data ? static_cast<uint32_t>(size) : 0;
}

void _sFile::destroy()
{
    nuvo::Platform::raw_free(buffer);
    buffer = nullptr;
    fileSize = 0;
}

morvane::PrimitiveOperator& operator<<(morvane::PrimitiveOperator& op, const _sFile& file)
{
    // The raw write refuses a size without bytes and writes an empty block in its place.
    op.writeRawData(file.buffer, file.buffer ? file.fileSize : 0);
    return op;
}

morvane::PrimitiveOperator& operator>>(morvane::PrimitiveOperator& op, _sFile& file)
{
    unsigned int size = 0;
    void* block = op.readRawData(size);
    file.attach(static_cast<unsigned char*>(block), block ? size : 0);
    return op;
}

} // namespace _sSerial

// An empty file is its 4-byte count in a stream, not its nominal 24: the reader checks stored
// counts against those 4.
MORVANE_VALUE_TYPE_STORED(_sSerial::_sFile, "_sSerial::_sFile", _sSerial::Lib_sSerial, 24, 24, 4)
