#include "app/base/cFileUtil.h"

#include "engine/database/common/sSceneDatabase.h"
#include "filesystem/ostrel/File.h"
#include "filesystem/ostrel/FileManager.h"

FILE* cFileUtil::fopen(const char* path, const char* mode)
{
    if (!path || !mode)
        return nullptr;
    return std::fopen(path, mode);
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
    if (file.getDestination() && file.getSize() > 0)
        database = _sSerial::_sSceneDatabase::createFromMemory(
            file.getDestination(), static_cast<uint32_t>(file.getSize()), 0, 0);
    file.freeAutoBuffer();
    return database;
}
