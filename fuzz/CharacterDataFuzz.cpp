// Fuzz target: bytes as an expression texture table (first byte 0 to 84, the face's expression
// sets), as CHARACTER_DATA.ini text (85 to 169) or as an "ETMF" file (170 and up), rest of the
// input. Table names stay within 259 bytes and come in pairs; the cast table holds only keys that
// fit their field; a refused ETMF keeps the modifiers. No scene file is opened.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "app/base/cSettingFile.h"
#include "core/morvane/System.h"
#include "core/nuvoset/Platform.h"
#include "fuzz/FuzzSupport.h"
#include "render/characters/cCharacterModel.h"
#include "render/characters/cRivalScene.h"

namespace {

using fuzzsupport::check;

void start()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    fuzzsupport::startObjectSystem();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    start();
    if (size == 0)
        return 0;
    const uint8_t* body = data + 1;
    const size_t bytes = size - 1;
    if (data[0] < 85) {
        const uint32_t sets = data[0];
        const std::vector<std::string> names = cCharacterModel::readTextureTable(body, bytes, sets);
        check(names.size() % 2 == 0 && names.size() <= size_t(sets) * 2);
        for (const std::string& n : names)
            check(n.size() <= cCharacterModel::kMAX_TEXTURE_NAME);
        return 0;
    }
    if (data[0] < 170) {
        cSettingFile settings;
        settings.loadFromMemory(reinterpret_cast<const char*>(body), bytes);
        // No scene file from the input is opened: the shadow model is named empty.
        settings.setValue("SHADOW", "Model", "");
        settings.doSort();
        settings.countCategories();
        cRivalScene scene;
        scene.initialize(settings);
        for (uint32_t i = 0; i < scene.getCharacterDataNumber(); ++i) {
            const cRivalScene::CharacterData* d = scene.getCharacterData(i);
            check(std::strlen(d->name) < cRivalScene::kNAME_CHARS);
            check(std::strlen(d->bodyModelPath) < cRivalScene::kPATH_CHARS);
            check(scene.getCharacterDataIndex(d->name) >= 0);
        }
        scene.destroy();
        return 0;
    }
    cRivalScene scene;
    const bool read = scene.deserializeEdgeTransparency(body, bytes);
    float mn, mx, sc, bi;
    scene.getEdgeTransparencyModifier(mn, mx, sc, bi);
    check(read || (mn == 0.0f && mx == 1.0f && sc == 0.0f && bi == 0.6f));
    check(read == (bytes >= 24 && std::memcmp(body, "ETMF", 4) == 0));
    return 0;
}
