/*
 * Serves host files directly: each async, sync or cache request opens an accessor of its own on
 * the given path, and the attribute query opens one just for its own duration. They all go through
 * openAccessor, which also derives the attributes from the opened file. No accessor is shared or
 * remembered, so the sector size set by open is the main state that later calls depend on.
 */
#include "filesystem/ostrel/VolumeISO.h"

#include <cstdint>

#include "core/nuvoset/Allocate.h"
#include "filesystem/ostrel/FileAccessorADX.h"
#include "filesystem/ostrel/FileManager.h"

namespace ostrel {

VolumeISO::VolumeISO() = default;

VolumeISO::~VolumeISO() = default;

bool VolumeISO::open(const char*, unsigned long sectorSize)
{
    close();
    setPath("");
    // Buffers are sized in the volume's sectors and filled in the kit's: any other size would
    // let a read run past them.
    if (sectorSize != kSECTOR_SIZE)
        return false;
    _nSectorSize = static_cast<uint32_t>(sectorSize);
    return true;
}

void VolumeISO::close() {}

bool VolumeISO::setCurrentDirectory(const char*)
{
    return false;
}

char* VolumeISO::getCurrentDirectory(char*, long)
{
    return nullptr;
}

FileAccessorADX* VolumeISO::openAccessor(const char* path, File::ATTR_INFO* attributes)
{
    if (path == nullptr)
        return nullptr;
    FileAccessorADX* accessor = nuvo::create<FileAccessorADX>();
    if (accessor == nullptr)
        return nullptr;
    if (!accessor->open(path, nullptr, true)) {
        nuvo::destroy(accessor);
        return nullptr;
    }
    // getSize counts sectors, so 3 sectors of 2048 give 6144 bytes. The product is taken in 64
    // bits so that the check below sees an overflow instead of a wrapped value.
    const uint64_t bytes = static_cast<uint64_t>(accessor->getSize()) * _nSectorSize;
    const uint64_t real = static_cast<uint64_t>(accessor->getRealSize());
    // Sizes are counted in 32 bits.
    if (bytes > UINT32_MAX || real > UINT32_MAX) {
        nuvo::destroy(accessor);
        return nullptr;
    }
    if (attributes != nullptr) {
        // A host file is stored plain from its own first sector, so stored size equals size; both
        // are whole sectors, and only realSize comes from getRealSize.
        attributes->volume = this;
        attributes->encryptionKind = 0;
        attributes->compressionKind = 0;
        attributes->startSector = 0;
        attributes->size = static_cast<uint32_t>(bytes);
        attributes->storedSize = static_cast<uint32_t>(bytes);
        attributes->realSize = static_cast<uint32_t>(real);
    }
    return accessor;
}

FileAccessorADX* VolumeISO::getAsyncAccessor(const char* path, File::ATTR_INFO* attributes)
{
    return openAccessor(path, attributes);
}

FileAccessorADX* VolumeISO::createSyncAccessor(const char* path, File::ATTR_INFO* attributes)
{
    return openAccessor(path, attributes);
}

void VolumeISO::closeAsyncAccessor(FileAccessorADX* accessor)
{
    if (accessor == nullptr)
        return;
    accessor->close();
    nuvo::destroy(accessor);
}

FileAccessorADX* VolumeISO::getCacheAccessor(const char* path, File::ATTR_INFO* attributes)
{
    return getAsyncAccessor(path, attributes);
}

void VolumeISO::closeCacheAccessor(FileAccessorADX* accessor)
{
    closeAsyncAccessor(accessor);
}

bool VolumeISO::getFileAttribute(const char* path, File::ATTR_INFO* attributes)
{
    // Each query costs a real open, and a file that cannot be opened counts as having no
    // attributes.
    FileAccessorADX* accessor = openAccessor(path, attributes);
    if (accessor == nullptr)
        return false;
    accessor->close();
    nuvo::destroy(accessor);
    return true;
}

bool VolumeISO::reopenOnReadError()
{
    FileManager* manager = FileManager::_pInstance;
    // No manager means no cache to reload, which counts as success.
    return manager != nullptr ? manager->reloadCache() : true;
}

} // namespace ostrel
