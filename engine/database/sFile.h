#pragma once
// One embedded file: a byte block with its size and a name. Scene objects carry it as a field
// (the DDS data of a texture image, the user files of a scene database). In a stream it is a
// signed 32-bit byte count followed by the bytes; the name stays in memory only.
//
// Blocks come from and go back to the platform allocator (nuvo::Platform::raw_malloc and
// raw_free), the allocator of the blocks the stream reader hands over. Every operation except
// setFileSize and setBuffer keeps "no block means size 0".

#include <cstdint>

#include "core/morvane/Reflection.h"
#include "core/morvane/String.h"

namespace morvane {
class PrimitiveOperator;
}

namespace _sSerial {

struct _sFile
{
    // The stream carries the size as a signed 32-bit count.
    static constexpr uint32_t kMAX_SIZE = 0x7FFFFFFFu;

    uint32_t fileSize = 0;
    morvane::String fileName;
    unsigned char* buffer = nullptr;

    _sFile() = default;
    // A copy of an empty file is empty.
    _sFile(const _sFile& other);
    ~_sFile();
    // Drops the block; then, only when the source holds data, takes its size, name and a copy of
    // its bytes. An empty source thus leaves the name as it was.
    _sFile& operator=(const _sFile& other);
    // Nothing when the source is empty; otherwise replaces block, size and name by copies.
    void copy(const _sFile& other);

    // Reads a whole file from disk: the path is first tested with an open for reading, then read
    // through the engine's storage service. False, and the file unchanged, when it cannot be
    // opened either way, is larger than kMAX_SIZE, or cannot be read in full.
    bool readFile(const char* path);
    // A copy of size bytes at data; false (unchanged) for null data, a size above kMAX_SIZE, or
    // no memory.
    bool readFileFromMemory(const void* data, unsigned long size);
    // Takes ownership of data (from the platform allocator) with the given size; no copy.
    void attach(unsigned char* data, unsigned long size);
    // Drops the block: size 0, no block; the name stays.
    void destroy();

    void setFileName(const char* name) { fileName.set(name); }
    // "" when the name is empty.
    const char* getFileName() const { return fileName.getText(); }
    // The two raw setters change one member alone; the caller keeps block and size consistent.
    void setFileSize(unsigned long size) { fileSize = static_cast<uint32_t>(size); }
    unsigned long getFileSize() const { return fileSize; }
    void setBuffer(void* block) { buffer = static_cast<unsigned char*>(block); }
    void* getBuffer() const { return buffer; }
};

// The count and the bytes through the operator's raw-data write.
morvane::PrimitiveOperator& operator<<(morvane::PrimitiveOperator& op, const _sFile& file);
// Drops the previous block, then takes the block and count the raw-data read delivers (none and
// 0 on a stream error); the name is untouched.
morvane::PrimitiveOperator& operator>>(morvane::PrimitiveOperator& op, _sFile& file);

} // namespace _sSerial

// morvane::PrimitiveField<_sSerial::_sFile> and morvane::ArrayField<_sSerial::_sFile>: storage
// size 24, array element size 4 (the least stream form, an empty file); instantiated in sFile.cpp.
MORVANE_VALUE_TYPE_EXTERN(_sSerial::_sFile)
