/*
 * Parses an edge flag file into positions and two edge lists, the hidden edges stored before the
 * shown ones. Both entry points clear the object first, and the path version hands the file's
 * bytes to the memory version. A failure at any step leaves all three arrays empty.
 */
#include "render/characters/cEdgeFlag.h"

#include "app/base/cFileUtil.h"
#include "render/cRenderer.h"
#include "render/characters/cEdgeRecordCursor.h"

bool cEdgeFlag::initialize(const char* path)
{
    clear();
    std::string bytes;
    if (!path || cFileUtil::readFile(path, kMAX_FILE_BYTES, &bytes) != cFileUtil::READ_OK)
        return false;
    if (!initializeFromMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())) {
        cRenderer::outputDebugString("<cEdgeFlag> edge flag file %s refused\n", path);
        return false;
    }
    return true;
}

bool cEdgeFlag::initializeFromMemory(const uint8_t* data, uint64_t size)
{
    clear();
    cEdgeRecordReader r(data, size);
    // The first word is read past and not used; the three counts follow it.
    r.u32();
    const uint32_t v = r.u32();
    const uint32_t h = r.u32();
    const uint32_t s = r.u32();
    // Every count is checked against the bytes left before it sizes anything.
    if (!r.ok() || uint64_t(v) * 12 + uint64_t(h) * 8 + uint64_t(s) * 8 > r.left())
        return false;
    m_positions.resize(v);
    for (_sSerial::_sVectorStruct3d& p : m_positions) {
        p.x = r.f32();
        p.y = r.f32();
        p.z = r.f32();
    }
    bool ok = true;
    for (std::vector<Edge>* edges : {&m_hide, &m_show}) {
        edges->resize(edges == &m_hide ? h : s);
        for (Edge& e : *edges) {
            e.a = r.u32();
            e.b = r.u32();
            ok = ok && e.a < v && e.b < v;
        }
    }
    if (!ok || !r.ok()) {
        clear();
        return false;
    }
    return true;
}

void cEdgeFlag::clear()
{
    m_positions.clear();
    m_show.clear();
    m_hide.clear();
}
