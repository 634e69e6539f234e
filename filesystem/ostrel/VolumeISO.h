#pragma once
// The volume of host files, relative to the process's working directory.
#include "filesystem/ostrel/Volume.h"

namespace ostrel {

class VolumeISO : public Volume
{
public:
    VolumeISO();
    ~VolumeISO() override;

    // The path is not used; the sector size must be the kit's.
    bool open(const char* path, unsigned long sectorSize) override;
    void close() override;
    bool setCurrentDirectory(const char* path) override;
    char* getCurrentDirectory(char* buffer, long length) override;
    FileAccessorADX* getAsyncAccessor(const char* path, File::ATTR_INFO* attributes) override;
    FileAccessorADX* createSyncAccessor(const char* path, File::ATTR_INFO* attributes) override;
    void closeAsyncAccessor(FileAccessorADX* accessor) override;
    FileAccessorADX* getCacheAccessor(const char* path, File::ATTR_INFO* attributes) override;
    void closeCacheAccessor(FileAccessorADX* accessor) override;
    bool getFileAttribute(const char* path, File::ATTR_INFO* attributes) override;
    bool reopenOnReadError() override;

private:
    // A new accessor on the host file, owning its handle; null when the file cannot be opened.
    FileAccessorADX* openAccessor(const char* path, File::ATTR_INFO* attributes);
};

} // namespace ostrel
