#pragma once
// The scene file input the scene targets share: the bytes through the scene database's checked
// path and then the object stream, as the game reads a scene file.
#include <cstddef>
#include <cstdint>

#include "core/morvane/Object.h"
#include "core/morvane/Serializer.h"
#include "engine/database/common/sSceneDatabase.h"

namespace fuzzsupport {

// The input's scene database, read by serializer (which must outlive it; the caller unlinks it).
// Null for an empty input, one over 4 MiB, one the check refuses, or one whose stream holds no
// scene database (whatever it held is released).
inline _sSerial::_sSceneDatabase* readScene(morvane::Serializer& serializer, const uint8_t* data,
                                            size_t size)
{
    if (size == 0 || size > (4u << 20))
        return nullptr;
    const uint32_t length = static_cast<uint32_t>(size);
    if (_sSerial::_sSceneDatabase::verifyFromMemory(data, length)
        != _sSerial::_sSceneDatabase::kLOAD_OK)
        return nullptr;
    morvane::Object* root =
        serializer.deserializeFromMemory(data, length, morvane::Serializer::BUFFER_TYPE_AUTO);
    _sSerial::_sSceneDatabase* db = _sSerial::_sSceneDatabase::dynamicCast(root);
    if (!db && root)
        root->unlink();
    return db;
}

} // namespace fuzzsupport
