// Fuzz target: a font database image loaded as the font library loads it, plain or compressed
// ("YS" wrapper), then every look-up a text makes: each code of the font's range by UCS-2 and a
// spread of Shift-JIS codes, the kerning of every glyph against its pairs and neighbours, and the
// page image's scene read without GL. Bytes either load or are refused; nothing crashes,
// overruns, hangs or leaks.
#include "core/morvane/ClassObject.h"
#include "core/morvane/System.h"
#include "core/nuvoset/Platform.h"
#include "engine/database/common/sSceneDatabase.h"
#include "fuzz/FuzzSupport.h"
#include "text/Database.h"
#include "text/Glyph.h"
#include "text/KerningInfo.h"
#include "text/TextureResource.h"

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
    // Without the font classes every input would be a plain refusal.
    fuzzsupport::requireClasses({sarith::Database::__pClassObject, sarith::Glyph::__pClassObject});
    fuzzsupport::silenceOutput();
}

uint32_t lookUp(const sarith::Database* db)
{
    uint32_t seen = 0;
    // The whole range and one past each end.
    const uint32_t first = db->first_code ? db->first_code - 1u : 0u;
    const uint32_t last = db->last_code < 0xFFFF ? db->last_code + 1u : 0xFFFFu;
    for (uint32_t code = first; code <= last; ++code) {
        const sarith::Glyph* glyph = db->getGlyphByUNICODE(uint16_t(code));
        if (!glyph)
            continue;
        if (glyph->code != code)
            __builtin_trap();
        ++seen;
        // Its pairs, and the codes beside it as second characters.
        for (int k = 0; k < glyph->kerning_info.getSize(); ++k)
            if (const sarith::KerningInfo* pair = glyph->kerning_info[k])
                seen += uint32_t(db->getKerningAmount(uint16_t(code), pair->second) != 0);
        seen += uint32_t(db->getKerningAmount(uint16_t(code), uint16_t(code + 1)) != 0);
    }
    for (uint32_t sjis = 0; sjis <= 0xFFFF; sjis += 97)
        seen += db->getGlyphBySJIS(uint16_t(sjis)) != nullptr;
    return seen;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    start();
    if (size == 0 || size > (4u << 20))
        return 0;
    sarith::Database* db = sarith::Database::createFromMemory(data, size);
    if (!db)
        return 0;
    volatile uint32_t sink = lookUp(db);
    (void)sink;
    if (db->texture.getSize() > 0 && db->texture[0]) {
        const sarith::FilePrimitive& pages = db->texture[0]->file;
        if (pages.data && pages.size > 0)
            (void)_sSerial::_sSceneDatabase::verifyFromMemory(pages.data, pages.size);
    }
    db->destroy();
    return 0;
}
