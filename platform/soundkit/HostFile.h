#pragma once
// A host file opened read-only for positioned reads. Shared between a handle and the transfers
// running on it, so that the file stays open until the last transfer has let go of it.

#include <cstdint>
#include <memory>

#include "core/nuvoset/HostFile.h"

namespace soundkit {

class HostFile
{
public:
    // Null when the path cannot be opened or does not name a regular file.
    static std::shared_ptr<HostFile> open(const char* path);

    HostFile() : _bytes(0) {}
    HostFile(const HostFile&) = delete;
    HostFile& operator=(const HostFile&) = delete;

    // Length in bytes when the file was opened.
    int64_t size() const { return _bytes; }

    // Reads up to byteCount bytes at offset, retrying interrupted and partial reads; fewer bytes
    // only at the end of the file. Returns the bytes read, or -1 on an error of the medium.
    int64_t readAt(void* destination, int64_t byteCount, int64_t offset) const;

private:
    nuvo::HostFile _file;
    int64_t _bytes;
};

} // namespace soundkit
