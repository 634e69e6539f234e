// Fuzz target: bytes as an edge flag file (first byte even) or an edge database file (odd),
// rest of the input. A refused file leaves the object empty; an accepted database writes back to
// the same bytes and its quads and lists can be taken without reading past them; accepted flags
// apply to a small welded geometry.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/morvane/System.h"
#include "core/nuvoset/ByteOrder.h"
#include "core/nuvoset/Platform.h"
#include "engine/vertex/sVertexArray.h"
#include "fuzz/FuzzSupport.h"
#include "render/characters/cEdgeDatabase.h"
#include "render/characters/cEdgeFlag.h"
#include "render/characters/cEdgeGeometry.h"
#include "render/characters/cEdgeList.h"
#include "render/characters/cEdgeVertexArray.h"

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
    if ((data[0] & 1) == 0) {
        cEdgeFlag flag;
        if (!flag.initializeFromMemory(body, bytes)) {
            check(flag.getVertexArray().empty() && flag.getShowEdge().empty()
                  && flag.getHideEdge().empty());
            return 0;
        }
        // A welded quad of four vertices at the unit square's corners, as its record.
        std::vector<uint8_t> record(4 + 1 + 4 + 4 * cEdgeGeometry::kSTORED_INFO_BYTES + 4 + 8 + 12);
        uint8_t* w = record.data();
        nuvo::storeLE<uint32_t>(w, 1);
        w[4] = 'g';
        nuvo::storeLE<uint32_t>(w + 5, 4);
        for (uint32_t i = 0; i < 4; ++i) {
            uint8_t* info = w + 9 + i * cEdgeGeometry::kSTORED_INFO_BYTES;
            const float p[3] = {float(i & 1), float(i >> 1), 0.0f};
            std::memcpy(info, p, 12);
            nuvo::storeLE<uint16_t>(info + 12, uint16_t(i));
        }
        uint8_t* bound = w + 9 + 4 * cEdgeGeometry::kSTORED_INFO_BYTES;
        nuvo::storeLE<uint32_t>(bound, 4);
        for (uint16_t i = 0; i < 4; ++i)
            nuvo::storeLE<uint16_t>(bound + 4 + 2 * i, i);
        cEdgeGeometry g;
        check(g.deserialize(record.data(), uint32_t(record.size())));
        g.appendEdgeFlag(&flag);
        for (const std::vector<uint32_t>* ids : {&g.getShowEdgeArray(), &g.getHideEdgeArray()})
            for (uint32_t id : *ids)
                check((id >> 16) < 4 && (id & 0xFFFF) <= (id >> 16));
        return 0;
    }
    cEdgeDatabase db;
    if (!db.deserializeFromMemory(body, bytes)) {
        check(db.getEdgeGeometries().empty() && db.getEdgeVertexArrays().empty()
              && db.getEdgeLists().empty());
        return 0;
    }
    const std::vector<uint8_t> again = db.serializeToMemory();
    check(again.size() == bytes && std::memcmp(again.data(), body, bytes) == 0);
    // Quads for every pair, built on the welded vertices without reading past them.
    for (cEdgeGeometry* g : db.getEdgeGeometries())
        for (cEdgeList* l : db.getEdgeLists())
            if (_sSerial::_sVertexArrayPBCT2W4* quads = db.createEdgeVertexArray(g, l)) {
                check(quads->getVertexNumber() % 4 == 0);
                quads->unlink();
            }
    return 0;
}
