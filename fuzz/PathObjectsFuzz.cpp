// Fuzz target: a tree or spectator scene image with a path file (a kind byte, the scene image's
// u32 length, the image, the path file), read as the scene database reads it and set up short of
// the GL upload: trees build their prototypes from the bone names and place one instance per
// path point (two paths: the file twice), and every far shape's card is searched; spectators
// build their templates from the skeletons and place one per point, then turn toward a target.
// Nothing crashes, overruns, hangs or leaks; instances stay within 65,536, levels within 3.
#include "app/cPathUtil.h"
#include "core/morvane/ClassObject.h"
#include "core/morvane/Object.h"
#include "core/morvane/Serializer.h"
#include "core/morvane/System.h"
#include "core/nuvoset/Platform.h"
#include "course/model/cPathGalleryObject.h"
#include "course/model/cPathTreeObjectEx.h"
#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/sShapeHeader.h"
#include "engine/database/sSkeleton.h"
#include "fuzz/FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>

namespace {

void start()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    fuzzsupport::startObjectSystem();
    fuzzsupport::requireClasses({_sSerial::_sSceneDatabase::__pClassObject,
                                 _sSerial::_sSkeleton::__pClassObject});
    fuzzsupport::silenceOutput();
}

void trees(_sSerial::_sSceneDatabase* db, cPathUtil* path, uint8_t kind)
{
    cPathTreeObjectEx object(cRenderer::kSCENE_MANAGER_FRAME);
    cPathUtil* paths[2] = {path, kind & 2 ? nullptr : path};
    object.initialize(db, paths, nullptr, kind);
    // The batches need GL: the card search runs below instead.
    object.bPost = true;
    bool done = false;
    for (int calls = 0; calls < 300000 && !done; ++calls)
        done = object.createPolling();
    if (!done || object.aTreeObjectData.size() > cPathTreeObjectEx::kMaxInstances
        || object.aTreeObjectData.size() != object.aPathData.size())
        __builtin_trap();
    std::set<const _sSerial::_sShapeHeader*> cards;
    for (const cPathTreeObjectEx::TreeObjectData& tree : object.aTreeObjectData) {
        for (const auto& list : tree.aModel)
            for (const cStandardModel& model : list)
                if (!model.getShapeHeader())
                    __builtin_trap();
        if (!tree.aModel[2].empty())
            cards.insert(tree.aModel[2].front().getShapeHeader());
    }
    for (const _sSerial::_sShapeHeader* header : cards) {
        ShapeAttr attr;
        cPathTreeObjectEx::findCard(header, &attr);
    }
}

void gallery(_sSerial::_sSceneDatabase* db, cPathUtil* path, uint8_t kind)
{
    cPathGalleryObject object(cRenderer::kSCENE_MANAGER_FRAME);
    object.initialize(db, {}, nullptr, kind);
    std::vector<PATH_VERTEX> points;
    for (int32_t i = 0; i < path->pointCount; ++i)
        points.push_back(path->getVertex(i));
    object.initializePathData(points);
    if (!object.mapGallery.empty() && object.aGalleryObjectData.size() != points.size())
        __builtin_trap();
    if (object.mapGallery.empty() && !object.aGalleryObjectData.empty())
        __builtin_trap();
    if (cPathGalleryObject::pathIndex(kind, 3) >= 3)
        __builtin_trap();
    for (const cPathGalleryObject::GalleryObjectData& spectator : object.aGalleryObjectData)
        (void)cPathGalleryObject::partAngle(spectator, {1.0f, 2.0f, 3.0f}, float(kind) * 100.0f);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    start();
    if (size < 5 || size > (4u << 20))
        return 0;
    const uint8_t kind = data[0];
    uint32_t length = 0;
    std::memcpy(&length, data + 1, 4);
    if (length == 0 || length > size - 5)
        return 0;
    const uint8_t* image = data + 5;
    cPathUtil path;
    path.loadFromMemory(image + length, size - 5 - length);
    if (_sSerial::_sSceneDatabase::verifyFromMemory(image, length) !=
        _sSerial::_sSceneDatabase::kLOAD_OK)
        return 0;
    morvane::Serializer serializer;
    morvane::Object* root =
        serializer.deserializeFromMemory(image, length, morvane::Serializer::BUFFER_TYPE_AUTO);
    _sSerial::_sSceneDatabase* db = _sSerial::_sSceneDatabase::dynamicCast(root);
    if (!db) {
        if (root)
            root->unlink();
        return 0;
    }
    if (kind & 1)
        gallery(db, &path, kind);
    else
        trees(db, &path, kind);
    db->unlink();
    return 0;
}
