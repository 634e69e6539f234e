#pragma once
// The ink outline of one skinned body model: a vertex-blend model sharing the body's world and
// bone matrices (so the outline follows the animation in the vertex shader) whose shapes draw,
// with one translucent edge material, the edge quads of the body's display lists. The character
// sets its transparency each frame. Main thread only (GL buffers).
#include <cstdint>
#include <string>
#include <vector>

#include "engine/scene/scene/sModel.h"

namespace _sSerial {
class _sDisplayList;
class _sGeometry;
class _sState;
} // namespace _sSerial
class cEdgeDatabase;
class cEdgeFlag;
class cEdgeGeometry;
class cEdgeList;
class cFaceModel;

// The GL geometry, index buffer and display list of one source display list's edges.
class cEdgeDisplayList
{
public:
    cEdgeDisplayList() = default;
    virtual ~cEdgeDisplayList() { destroy(); }
    cEdgeDisplayList(const cEdgeDisplayList&) = delete;
    cEdgeDisplayList& operator=(const cEdgeDisplayList&) = delete;

    void setName(const char* name) { m_name = name ? name : ""; }
    const char* getName() const { return m_name.c_str(); }
    _sSerial::_sDisplayList* getDisplayList() const { return m_displayList; }
    _sSerial::_sGeometry* getGeometry() const { return m_geometry; }
    cEdgeList* getEdgeList() const { return m_edgeList; }

    // False when the source display list has no edge (or its quads cannot be made).
    bool initalize(cEdgeDatabase* database, std::vector<_sModel*>* neighbours,
                   _sSerial::_sDisplayList* sourceList, cEdgeGeometry* edgeGeometry,
                   _sSerial::_sGeometry* sourceGeometry);
    // The quads' ends and neighbours from the source geometry's current positions, into the
    // GL buffer; the stored quads stay as built.
    void updateVertexArray();
    void destroy();

    // The six indices of quad q: 4q, 4q+1, 4q+2, 4q+2, 4q+1, 4q+3.
    static void makeQuadIndices(uint32_t quads, uint16_t* out);

private:
    std::string m_name;
    cEdgeDatabase* m_database = nullptr;
    _sSerial::_sDisplayList* m_displayList = nullptr;
    _sSerial::_sGeometry* m_geometry = nullptr;
    cEdgeGeometry* m_edgeGeometry = nullptr;
    _sSerial::_sGeometry* m_sourceGeometry = nullptr;
    cEdgeList* m_edgeList = nullptr;
};

class cEdgeVBModel : public _sVertexBlendModel
{
public:
    cEdgeVBModel() = default;
    ~cEdgeVBModel() override { destroy(); }

    // Position and both weight-word bits.
    static bool isVertexBlendGeometry(const _sSerial::_sGeometry* geometry);
    static bool isEdgeModelSource(const _sVertexBlendModel* model);

    void initialize(cEdgeDatabase* database, std::vector<_sModel*>* neighbours,
                    _sVertexBlendModel* source, const std::vector<cEdgeFlag*>* edgeFlags,
                    cFaceModel* face);
    void updateVertexArray();
    void destroy();

    const std::vector<cEdgeDisplayList*>& getDisplayLists() const { return m_displayLists; }
    _sSerial::_sState* getEdgeMaterial() const { return m_material; }

private:
    std::vector<cEdgeDisplayList*> m_displayLists;
    std::vector<cEdgeGeometry*> m_edgeGeometries;
    _sSerial::_sState* m_material = nullptr;
    cEdgeDatabase* m_database = nullptr;
    _sSerial::_sShapeHeader* m_header = nullptr;
};
