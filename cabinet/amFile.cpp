// Whole-file reads and one-step replacements over nuvo::HostFile.
#include "cabinet/amFile.h"

#include "core/nuvoset/HostFile.h"

#include <cstdint>

using nuvo::HostFile;

bool amFileReadExact(const std::string& path, size_t size, std::vector<unsigned char>& bytes)
{
    HostFile file;
    if (file.open(path.c_str(), HostFile::MODE_READ) != HostFile::RESULT_OK || !file.isRegular())
        return false;
    uint64_t length = 0;
    if (file.size(&length) != HostFile::RESULT_OK || length != size)
        return false;
    bytes.resize(size);
    size_t done = 0;
    return file.readAt(bytes.data(), size, 0, &done) == HostFile::RESULT_OK && done == size;
}

bool amFileReplace(const std::string& path, const void* data, size_t size, bool flush)
{
    return HostFile::replace(path.c_str(), data, size, flush) == HostFile::RESULT_OK;
}

bool amFileFlush(const std::string& path)
{
    HostFile file;
    return file.open(path.c_str(), HostFile::MODE_READ) == HostFile::RESULT_OK
           && file.sync() == HostFile::RESULT_OK;
}
