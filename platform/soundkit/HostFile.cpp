#include "platform/soundkit/HostFile.h"

#include "core/nuvoset/Allocate.h"

namespace soundkit {

std::shared_ptr<HostFile> HostFile::open(const char* path)
{
    HostFile* file = nuvo::create<HostFile>();
    if (file == nullptr) {
        return nullptr;
    }
    // Our operator new ends the process instead of throwing, so the control block cannot fail.
    std::shared_ptr<HostFile> shared(file);
    uint64_t bytes = 0;
    // A directory opens read-only too; only regular files have sectors to read.
    if (file->_file.open(path, nuvo::HostFile::MODE_READ) != nuvo::HostFile::RESULT_OK
        || !file->_file.isRegular() || file->_file.size(&bytes) != nuvo::HostFile::RESULT_OK
        || bytes > uint64_t(INT64_MAX)) {
        return nullptr;
    }
    file->_bytes = static_cast<int64_t>(bytes);
    return shared;
}

int64_t HostFile::readAt(void* destination, int64_t byteCount, int64_t offset) const
{
    if (byteCount <= 0) {
        return 0;
    }
    if (offset < 0) {
        return -1;
    }
    size_t done = 0;
    if (_file.readAt(destination, static_cast<size_t>(byteCount), static_cast<uint64_t>(offset),
                     &done)
        != nuvo::HostFile::RESULT_OK) {
        return -1;
    }
    return static_cast<int64_t>(done);
}

} // namespace soundkit
