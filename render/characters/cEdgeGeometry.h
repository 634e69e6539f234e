#pragma once
// The vertices of one skinned source geometry as the outline builder sees them: position, source
// index and weight bytes per vertex, and for each vertex the welded index that stands for it
// (vertices split only by texture coordinates or normals share one), so that an edge between
// two materials or UV islands is found once. Also the edges that edge flag files force on or
// off. Shared by name in the character's edge database, reference-counted. Main thread only.
#include <cstdint>
#include <string>
#include <vector>

namespace _sSerial {
class _sGeometry;
struct _sVectorStruct3d;
} // namespace _sSerial
class cEdgeFlag;
class cFaceModel;

class cEdgeGeometry
{
public:
    struct VertexInfo
    {
        float position[3];
        uint16_t index;    // source vertex index
        uint8_t weight[4]; // the bytes of the first weight word; zero without one
    };
    // Squared distance under which two positions are one (single-precision epsilon).
    static constexpr float kWELD_EPSILON = 1.1920929e-7f;
    // Welded indices are 16-bit.
    static constexpr uint32_t kMAX_VERTICES = 0xFFFF;
    // Bytes of a stored vertex info.
    static constexpr uint32_t kSTORED_INFO_BYTES = 18;

    cEdgeGeometry() = default;
    cEdgeGeometry(const cEdgeGeometry&) = delete;
    cEdgeGeometry& operator=(const cEdgeGeometry&) = delete;

    // Vertex infos, the face's kept-apart positions and the welding. False (left empty) for a
    // geometry without positions or vertex data, or with more than kMAX_VERTICES vertices.
    bool initialize(const _sSerial::_sGeometry* geometry, const cFaceModel* face);
    void destroy();

    // (larger << 16) | smaller: both orders give one id.
    static uint32_t getEdgeID(uint16_t a, uint16_t b)
    {
        return a > b ? (uint32_t(a) << 16) | b : (uint32_t(b) << 16) | a;
    }
    // Byte offset of the first weight word within a vertex of that description: the sizes of
    // the elements that precede it.
    static uint32_t getWeightOffset(uint32_t vertexDesc);
    // False when the geometry's vertex data does not hold vertexNumber vertices of strideSize
    // bytes each wide enough for its elements.
    static bool isReadable(const _sSerial::_sGeometry* geometry);
    // The first byte of the geometry's vertex data; null without any.
    static uint8_t* getVertexData(const _sSerial::_sGeometry* geometry);
    static bool extractVertexInfo(const _sSerial::_sGeometry* geometry,
                                  std::vector<VertexInfo>* out);
    // For every vertex the highest index at its position, or itself when its position is one of
    // ignore (kept apart by the face's expressions).
    static void bindVertexIndex(const std::vector<VertexInfo>& infos,
                                const _sSerial::_sVectorStruct3d* ignore, uint32_t ignoreNumber,
                                std::vector<uint16_t>* out);
    static bool isSamePosition(const float* a, const float* b);

    // The show and hide edges of a flag file whose ends both match a vertex.
    void appendEdgeFlag(const cEdgeFlag* flag);
    // The current positions of the geometry's vertices into the infos (as many as both hold).
    void updateVertexPos(const _sSerial::_sGeometry* geometry);

    void registerEdge(uint32_t id);
    bool isRegisteredEdge(uint32_t id) const;

    const std::vector<VertexInfo>& getVertexInfo() const { return m_infos; }
    const std::vector<uint16_t>& getBindedVertexIndex() const { return m_bound; }
    const std::vector<uint32_t>& getShowEdgeArray() const { return m_show; }
    const std::vector<uint32_t>& getHideEdgeArray() const { return m_hide; }
    const char* getName() const { return m_name.c_str(); }
    void setName(const char* name) { m_name = name ? name : ""; }

    void addRef() { ++m_references; }
    int32_t getReferenceNumber() const { return m_references; }
    // Lowers the count and returns it; at 0 the name and arrays are emptied.
    int32_t release();

    // The stored record (no size word).
    uint64_t getSerializedSize() const;
    void serialize(uint8_t* buffer) const;
    // False, and left empty, when the record's counts do not fit its size exactly, a bound index
    // lies at or beyond the vertex count, or there are more than kMAX_VERTICES vertices.
    bool deserialize(const uint8_t* buffer, uint32_t size);

private:
    static void appendUnique(std::vector<uint32_t>* ids, uint32_t id);

    int32_t m_references = 1;
    std::vector<VertexInfo> m_infos;
    std::vector<uint16_t> m_bound;
    std::vector<uint32_t> m_show;
    std::vector<uint32_t> m_hide;
    std::vector<uint32_t> m_registered;
    std::string m_name;
};
