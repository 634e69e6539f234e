#pragma once
// A character's store of outline data: edge geometries shared by geometry name, edge lists by
// display-list name and quad arrays by the pair of names. Built at load from the triangles, or
// read whole from an edge database file (the character then skips the welding and adjacency
// work). Main thread only.
//
// The file, little-endian, no magic: three sections (geometries, vertex arrays, edge lists), each
// a u32 record count and that many records framed as a u32 byte size and the record.
#include <cstdint>
#include <string>
#include <vector>

namespace _sSerial {
class _sDisplayList;
class _sGeometry;
class _sVertexArrayPBCT2W4;
} // namespace _sSerial
class _sModel;
class cEdgeGeometry;
class cEdgeList;
class cEdgeVertexArray;
class cFaceModel;

class cEdgeDatabase
{
public:
    // Whole database files are read at once; a larger one is refused.
    static constexpr uint64_t kMAX_FILE_BYTES = 256ull << 20;

    cEdgeDatabase() = default;
    ~cEdgeDatabase() { destroy(); }
    cEdgeDatabase(const cEdgeDatabase&) = delete;
    cEdgeDatabase& operator=(const cEdgeDatabase&) = delete;

    // Empties the arrays without deleting their members.
    void initialize();
    void destroy();

    // The geometry of that name with one more reference, else a new one; null (logged) when the
    // geometry cannot be welded (no positions, or more than 65,535 vertices).
    cEdgeGeometry* createEdgeGeometry(const _sSerial::_sGeometry* geometry, const cFaceModel* face);
    // The list of that name with one more reference, else one built from the display list's
    // triangles, completed by the neighbours' display lists over the same geometry; null when it
    // yields no edge, or (logged) more than cEdgeList::kMAX_EDGES.
    cEdgeList* createEdgeList(const char* name, const std::vector<_sModel*>* neighbours,
                              const _sSerial::_sDisplayList* list, cEdgeGeometry* edgeGeometry,
                              const _sSerial::_sGeometry* geometry);
    // A deep clone of the quads of the pair (the caller owns it), built and kept on first use;
    // null when they cannot be made.
    _sSerial::_sVertexArrayPBCT2W4* createEdgeVertexArray(cEdgeGeometry* geometry, cEdgeList* list);
    // One reference fewer; at 0 the object leaves the database. An object the database does not
    // hold stops the program.
    void releaseEdgeGeometry(cEdgeGeometry* geometry);
    void releaseEdgeList(cEdgeList* list);

    // Reads the file at path; false when it cannot be opened or is refused, and then the
    // database is empty.
    bool deserialize(const char* path);
    // The same from the bytes of a file. Refused: counts beyond the bytes left, a record whose
    // size differs from what its counts give, or quads and lists whose vertices lie beyond
    // their geometry.
    bool deserializeFromMemory(const uint8_t* data, uint64_t size);
    // The database is not written by the game; the file form comes from serializeToMemory.
    void serialize(const char*) const {}
    // The file form of the whole database.
    std::vector<uint8_t> serializeToMemory() const;

    const std::vector<cEdgeGeometry*>& getEdgeGeometries() const { return m_geometries; }
    const std::vector<cEdgeVertexArray*>& getEdgeVertexArrays() const { return m_vertexArrays; }
    const std::vector<cEdgeList*>& getEdgeLists() const { return m_lists; }

private:
    bool isConsistent() const;

    std::vector<cEdgeGeometry*> m_geometries;
    std::vector<cEdgeVertexArray*> m_vertexArrays;
    std::vector<cEdgeList*> m_lists;
};
