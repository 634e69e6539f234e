// Fuzz target: a scene file image read as the scene database reads it, up to the GL upload: the
// read-only load path (deserialisation, the scene database's checks that need no GL), then the
// preparation steps that make no GL call on what was read (shape headers, skeletons, display
// list chains, geometry layouts). Bytes either read or are refused; nothing crashes, overruns,
// hangs or leaks.
#include "core/morvane/ClassObject.h"
#include "core/morvane/Object.h"
#include "core/morvane/Serializer.h"
#include "core/morvane/System.h"
#include "core/nuvoset/Platform.h"
#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/opengl/sDisplayList.h"
#include "engine/database/opengl/sGeometry.h"
#include "engine/database/sBone.h"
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
    // Without the scene classes every input would be a plain refusal.
    fuzzsupport::requireClasses({_sSerial::_sSceneDatabase::__pClassObject,
                                 _sSerial::_sSkeleton::__pClassObject});
    // The refusals print their reasons; a fuzzing run has no use for them.
    fuzzsupport::silenceOutput();
}

// The steps of initialisation that make no GL call, on a database read by a serializer of our own.
void prepare(_sSerial::_sSceneDatabase* db)
{
    using namespace _sSerial;
    for (int i = 0; i < db->skeleton.getSize(); ++i) {
        const _sSkeleton* skeleton = db->skeleton[i];
        if (!skeleton || skeleton->checkHierarchy() != _sSkeleton::kHIERARCHY_OK)
            continue;
        if (skeleton->bone.getSize() > 0 && skeleton->bone[0])
            (void)skeleton->getBoneByName(skeleton->bone[0]->name.getText());
    }
    for (int i = 0; i < db->geometry.getSize(); ++i)
        if (const _sGeometry* geometry = db->geometry[i])
            (void)geometry->isLayoutWithinData();
    for (int i = 0; i < db->displayList.getSize(); ++i)
        if (const _sDisplayList* list = db->displayList[i])
            (void)list->getChainEnd();
    for (int i = 0; i < db->shapeHeader.getSize(); ++i)
        if (_sShapeHeader* header = db->shapeHeader[i])
            (void)header->initialize();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    start();
    if (size == 0 || size > (4u << 20))
        return 0;
    const uint32_t length = static_cast<uint32_t>(size);
    const int32_t code = _sSerial::_sSceneDatabase::verifyFromMemory(data, length);
    if (code != _sSerial::_sSceneDatabase::kLOAD_OK)
        return 0;
    morvane::Serializer serializer;
    morvane::Object* root =
        serializer.deserializeFromMemory(data, length, morvane::Serializer::BUFFER_TYPE_AUTO);
    _sSerial::_sSceneDatabase* db = _sSerial::_sSceneDatabase::dynamicCast(root);
    // What the checked path accepted reads the same way again.
    if (!db || !db->checkContents())
        __builtin_trap();
    prepare(db);
    root->unlink();
    return 0;
}
