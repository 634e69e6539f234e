#pragma once
// One edge flag file: positions drawn by an artist and the edges between them that the outline
// must always draw (show) or never draw (hide). Edges name positions, not vertices; the edge
// geometry matches them to its own vertices by position.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/scene/math/sVector3d.h"

class cEdgeFlag
{
public:
    struct Edge
    {
        uint32_t a, b; // indices into the positions
    };
    // Whole flag files are read at once; a larger one is refused.
    static constexpr uint32_t kMAX_FILE_BYTES = 64u << 20;

    // Reads the file at path; a file that cannot be opened or that does not hold what its
    // counts say leaves the object empty (false).
    bool initialize(const char* path);
    // The same from the bytes of a file.
    bool initializeFromMemory(const uint8_t* data, uint64_t size);
    void terminate() {}
    void dumpEdge(const std::vector<Edge>&) const {}

    const std::vector<_sSerial::_sVectorStruct3d>& getVertexArray() const { return m_positions; }
    const std::vector<Edge>& getShowEdge() const { return m_show; }
    const std::vector<Edge>& getHideEdge() const { return m_hide; }

private:
    void clear();

    std::vector<_sSerial::_sVectorStruct3d> m_positions;
    std::vector<Edge> m_show;
    std::vector<Edge> m_hide;
};
