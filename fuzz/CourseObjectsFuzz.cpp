// Fuzz target: a scene image in the scene_load seed format, read as the scene database reads it,
// then taken by a course-object set as both of its levels: cloned, every skeleton split into one
// model per shape with its world box, corner box and sort group, the preload models made; short
// of the GL upload (no renderer, no visibility paths). Nothing crashes, overruns or leaks, ids
// stay 16-bit and ranks stay capped.
#include "core/morvane/ClassObject.h"
#include "core/morvane/Object.h"
#include "core/morvane/Serializer.h"
#include "core/morvane/System.h"
#include "core/nuvoset/Platform.h"
#include "course/model/cCourseObjectEx.h"
#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/sShapeHeader.h"
#include "engine/database/sSkeleton.h"
#include "fuzz/FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    start();
    if (size == 0 || size > (4u << 20))
        return 0;
    const uint32_t length = static_cast<uint32_t>(size);
    if (_sSerial::_sSceneDatabase::verifyFromMemory(data, length) !=
        _sSerial::_sSceneDatabase::kLOAD_OK)
        return 0;
    morvane::Serializer serializer;
    morvane::Object* root =
        serializer.deserializeFromMemory(data, length, morvane::Serializer::BUFFER_TYPE_AUTO);
    _sSerial::_sSceneDatabase* db = _sSerial::_sSceneDatabase::dynamicCast(root);
    if (!db) {
        if (root)
            root->unlink();
        return 0;
    }
    {
        cCourseObjectEx set;
        set.aArgs.push_back({db, 0x7FFF0000 | int32_t(size & 0xFF), 0});
        set.aArgs.push_back({db, 3, 1});
        bool done = false;
        for (int calls = 0; calls < 100000 && !done; ++calls)
            done = set.createPolling();
        if (!done)
            __builtin_trap();
        for (int level = 0; level < 2; ++level) {
            const auto& headers = set.aShapeHeader[level].aShapeHeader;
            if (headers.size() > cCourseObjectEx::kMaxModels)
                __builtin_trap();
            for (const auto& [key, object] : set.mapObject)
                for (const auto& model : object.aModel[level])
                    if (model.uId >= headers.size() ||
                        model.model.getShapeHeader() != headers[model.uId])
                        __builtin_trap();
        }
        if (set.aPreload.size() != set.aShapeHeader[0].aShapeHeader.size())
            __builtin_trap();
    }
    root->unlink();
    return 0;
}
