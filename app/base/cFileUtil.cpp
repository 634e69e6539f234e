/*
 * Opens and reads host files and builds scene databases from them. Whole-file reads and probes
 * share one helper that opens a path and accepts only regular files, so both give the same reason
 * for a refusal. Scene loading chooses its route by whether a file manager instance exists at the
 * time of the call.
 */
#include "app/base/cFileUtil.h"

#include "core/nuvoset/HostFile.h"
#include "engine/database/common/sSceneDatabase.h"
#include "filesystem/ostrel/File.h"
#include "filesystem/ostrel/FileManager.h"

#include <cstdint>

using nuvo::HostFile;

namespace {

// Opens path for reading when it is a regular file.
cFileUtil::ReadResult openRegular(const char* path, HostFile* file)
{
    if (!path || file->open(path, HostFile::MODE_READ) != HostFile::RESULT_OK)
        return cFileUtil::READ_CANNOT_OPEN;
    return file->isRegular() ? cFileUtil::READ_OK : cFileUtil::READ_NOT_REGULAR;
}

} // namespace

FILE* cFileUtil::fopen(const char* path, const char* mode)
{
    if (!path || !mode)
        return nullptr;
    return std::fopen(path, mode);
}

cFileUtil::ReadResult cFileUtil::readFile(const char* path, size_t limit, std::string* bytes)
{
    bytes->clear();
    HostFile file;
    const ReadResult opened = openRegular(path, &file);
    if (opened != READ_OK)
        return opened;
    uint64_t size = 0;
    if (file.size(&size) != HostFile::RESULT_OK)
        return READ_FAILED;
    // The limit is inclusive: with 100, a file of 100 bytes passes and one of 101 is refused.
    // Testing before the resize keeps the allocation bounded and the cast to size_t lossless.
    if (size > limit)
        return READ_TOO_LARGE;
    // The size read above bounds the read: bytes the file gains meanwhile are not taken.
    bytes->resize(size_t(size));
    size_t done = 0;
    if (file.readAt(bytes->data(), bytes->size(), 0, &done) != HostFile::RESULT_OK) {
        bytes->clear();
        return READ_FAILED;
    }
    // When fewer bytes arrive than the size announced, the string is cut to them and the result is
    // still READ_OK.
    bytes->resize(done);
    return READ_OK;
}

cFileUtil::ReadResult cFileUtil::probeFile(const char* path)
{
    HostFile file;
    return openRegular(path, &file);
}

const char* cFileUtil::describe(ReadResult result)
{
    switch (result) {
    case READ_OK:
        return "read";
    case READ_CANNOT_OPEN:
        return "cannot be opened";
    case READ_NOT_REGULAR:
        return "not a regular file";
    case READ_TOO_LARGE:
        return "too large";
    case READ_FAILED:
        return "read failed";
    }
    // Reached only by a value outside the enumeration, for instance one cast from an integer.
    return "unknown result";
}

_sSerial::_sSceneDatabase* cFileUtil::createSceneDatabaseFromFile(const char* path)
{
    if (!path)
        return nullptr;
    if (!ostrel::FileManager::_pInstance)
        return _sSerial::_sSceneDatabase::createFromFile(path, 0, 0);

    ostrel::File file;
    if (!file.loadAuto(path))
        return nullptr;
    // The database keeps no reference into the loaded bytes, so they go with the file.
    _sSerial::_sSceneDatabase* database = nullptr;
    // An empty file skips the parser and gives null.
    if (file.getDestination() && file.getSize() > 0)
        database = _sSerial::_sSceneDatabase::createFromMemory(
            file.getDestination(), static_cast<uint32_t>(file.getSize()), 0, 0);
    // The buffer is released only after the database is built from it, and also when building gave
    // null.
    file.freeAutoBuffer();
    return database;
}
