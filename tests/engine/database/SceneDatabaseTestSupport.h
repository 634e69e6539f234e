#pragma once
// Helpers of the scene database tests: scene streams written in memory or to files, databases
// built in memory, and a scope that gives each test empty scene tables and releases whatever it
// left in them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "core/morvane/MemoryStream.h"
#include "core/morvane/ObjectDatabase.h"
#include "core/morvane/Serializer.h"
#include "engine/database/common/sSceneDatabase.h"
#include "engine/render/sScene.h"
#include "engine/system/sSystem.h"

namespace scenedbtest {

using Bytes = std::vector<uint8_t>;
using _sSerial::_sSceneDatabase;

// The stream root writes as object 0, everything it reaches after it. exports and imports name
// objects shared with other streams: {object, symbol} and {object, symbol, database}.
struct Export
{
    morvane::Object* object;
    const char* symbol;
};
struct Import
{
    morvane::Object* object;
    const char* symbol;
    const char* database;
};

inline Bytes writeStream(morvane::Object* root, const char* databaseName,
                         std::vector<Export> exports = {}, std::vector<Import> imports = {},
                         const char* path = "scene.efo")
{
    morvane::Serializer ser;
    for (const Import& item : imports)
        ser.getDatabase()->setImportSymbol(item.object, item.symbol, item.database);
    if (!exports.empty()) {
        ser.getDatabase()->addObjectRecursive(root);
        for (const Export& item : exports)
            ser.getDatabase()->setExportSymbol(item.object, item.symbol);
    }
    morvane::MemoryStream stream;
    stream.initializeWriteBuffer(0);
    if (!ser.serialize(root, path, databaseName, &stream))
        return Bytes();
    const auto& buffer = stream.getWriteBuffer();
    if (buffer.getSize() == 0)
        return Bytes();
    return Bytes(buffer.getPtr(0), buffer.getPtr(0) + buffer.getSize());
}

// A database record made in memory; the caller owns its one link.
inline _sSceneDatabase* makeDatabase(const char* name, uint32_t version = 0x04112904,
                                     uint32_t platform = 1)
{
    _sSceneDatabase* db = _sSceneDatabase::_create();
    db->name.set(name);
    db->fullName.set(name);
    db->setVersion(version);
    db->setPlatform(platform);
    return db;
}

// The stream of an empty database: loads and uploads without a GL call.
inline Bytes emptyScene(const char* name, uint32_t version = 0x04112904, uint32_t platform = 1)
{
    _sSceneDatabase* db = makeDatabase(name, version, platform);
    Bytes bytes = writeStream(db, name);
    db->unlink();
    return bytes;
}

inline std::string tempPath(const char* name)
{
    return std::string(::testing::TempDir()) + "scenedb_" + std::to_string(::getpid()) + "_" + name;
}

inline bool writeFile(const std::string& path, const Bytes& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

// Waits (bounded) for a load job's worker to finish.
inline bool waitDone(const _sSceneDatabase::LoadObj& job)
{
    for (int i = 0; i < 10000 && !job.isDone(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return job.isDone();
}

inline int occupiedSlots()
{
    int count = 0;
    for (auto* slot : _sScene::pSceneDatabaseList)
        count += slot != nullptr;
    return count;
}

// Empty scene tables and name map for one test; at its end every database still in the table is
// released as at engine end, and the engine flags come back as they were.
class SceneTableScope
{
public:
    SceneTableScope() : _flags(_sSystem::ulFlags) { _sScene::initialize(); }
    ~SceneTableScope()
    {
        _sSceneDatabase::terminateAll();
        for (auto& slot : _sScene::pSceneDatabaseList)
            slot = nullptr;
        delete _sScene::pMapSceneDatabase;
        _sScene::pMapSceneDatabase = nullptr;
        _sSystem::ulFlags = _flags;
    }
    SceneTableScope(const SceneTableScope&) = delete;
    SceneTableScope& operator=(const SceneTableScope&) = delete;

private:
    uint32_t _flags;
};

} // namespace scenedbtest
