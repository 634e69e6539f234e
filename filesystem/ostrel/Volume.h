#pragma once
// A named source of files for the file manager: it knows the files' attributes and hands out
// the accessors that read them.
#include <cstdint>

#include "filesystem/ostrel/File.h"

namespace ostrel {

class FileAccessorADX;

class Volume
{
public:
    static constexpr uint32_t kPATH_SIZE = 256;
    // The only sector size the sound kit's file system reads in; sizes and buffers are counted
    // in it, so a volume with any other would size buffers wrongly for the kit's reads.
    static constexpr uint32_t kSECTOR_SIZE = 2048;

    Volume();
    virtual ~Volume();

    virtual bool open(const char* path, unsigned long sectorSize) = 0;
    virtual void close() = 0;
    virtual bool setCurrentDirectory(const char* path) = 0;
    virtual char* getCurrentDirectory(char* buffer, long length) = 0;
    // An accessor for a request: the volume's shared one or a fresh one; null for a path the
    // volume does not know. Given back with closeAsyncAccessor.
    virtual FileAccessorADX* getAsyncAccessor(const char* path, File::ATTR_INFO* attributes) = 0;
    // A new accessor that the caller owns, for synchronous reads.
    virtual FileAccessorADX* createSyncAccessor(const char* path, File::ATTR_INFO* attributes) = 0;
    virtual void closeAsyncAccessor(FileAccessorADX* accessor) = 0;
    virtual FileAccessorADX* getCacheAccessor(const char* path, File::ATTR_INFO* attributes) = 0;
    virtual void closeCacheAccessor(FileAccessorADX* accessor) = 0;
    virtual bool getFileAttribute(const char* path, File::ATTR_INFO* attributes) = 0;
    // Reopens what the volume reads from after a read error of the medium.
    virtual bool reopenOnReadError() = 0;

    // Host path of the file behind the volume; empty for host files.
    const char* getPath() const { return _path; }
    uint32_t getSectorSize() const { return _nSectorSize; }

protected:
    Volume(const Volume&) = delete;
    Volume& operator=(const Volume&) = delete;

    // Copies a path, cut to fit, always NUL-terminated.
    void setPath(const char* path);

    char _path[kPATH_SIZE];
    uint32_t _nSectorSize;
};

} // namespace ostrel
