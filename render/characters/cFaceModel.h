#pragma once
// A character's face: a face scene file whose face shape carries blend targets (complete copies
// of the face geometry, one per expression and mouth shape; target = expression x 7 + mouth
// shape, target 0 the base). Installed into the body's skinned face geometry by
// cCharacterModel::replaceFaceShape, it blends the face between two targets, swaps the face
// textures per expression, and names the positions the outline must not weld because some
// expression pulls them apart. Main thread only (GL buffer mapping).
#include <cstdint>
#include <vector>

namespace _sSerial {
class _sGeometry;
class _sSceneDatabase;
class _sShapeHeader;
class _sState;
class _sTexture;
class _sTextureImage;
struct _sVectorStruct3d;
struct _sVectorStruct4d;
} // namespace _sSerial
class _sVBModelNode;

// One target's positions and normals as plain floats, two 4-float vectors a vertex (one without
// normals), so that a blend is one pass over the face vertices.
class cShapeBlendTarget
{
public:
    cShapeBlendTarget() = default;
    ~cShapeBlendTarget() { destroy(); }
    cShapeBlendTarget(const cShapeBlendTarget&) = delete;
    cShapeBlendTarget& operator=(const cShapeBlendTarget&) = delete;

    // False (left empty) for a geometry whose vertex data does not hold its vertices.
    bool initialize(const _sSerial::_sGeometry* geometry);
    void destroy();

    uint32_t getVertexNumber() const { return m_vertexNumber; }
    bool isHasNormal() const { return m_hasNormal; }
    const _sSerial::_sVectorStruct4d* getVertexBuffer() const;
    const _sSerial::_sGeometry* getSourceGeometry() const { return m_source; }
    // Vectors per vertex in the buffer.
    uint32_t getVectorsPerVertex() const { return m_hasNormal ? 2 : 1; }

    // w a + (1 - w) b of every face vertex into the destination's vertex data from byte offset
    // on, then the same byte range into its GL buffer. Nothing when the targets differ in size
    // or the destination does not hold the range.
    static void blend(const cShapeBlendTarget* a, const cShapeBlendTarget* b, float w,
                      _sSerial::_sGeometry* destination, uint32_t offset);
    static void blendP(uint32_t count, const _sSerial::_sVectorStruct4d* a,
                       const _sSerial::_sVectorStruct4d* b, float w, uint32_t stride, uint8_t* out);
    static void blendPN(uint32_t count, const _sSerial::_sVectorStruct4d* a,
                        const _sSerial::_sVectorStruct4d* b, float w, uint32_t stride, uint8_t* out);

private:
    std::vector<float> m_buffer;
    bool m_hasNormal = false;
    uint32_t m_vertexNumber = 0;
    const _sSerial::_sGeometry* m_source = nullptr;
};

class cFaceModel
{
public:
    struct FaceTexture
    {
        _sSerial::_sTexture* base = nullptr;
        _sSerial::_sTexture* highlight = nullptr;
    };
    static constexpr uint32_t kTARGETS_PER_EXPRESSION = 7;

    cFaceModel() = default;
    ~cFaceModel() { destroy(); }
    cFaceModel(const cFaceModel&) = delete;
    cFaceModel& operator=(const cFaceModel&) = delete;

    // Loads the face file: the first bone with a shape of a skeleton becomes the face node, and
    // each of its shapes gives its geometry and then its blend geometries as targets. False when
    // the file does not load or has no bone with a shape.
    bool initialize(const char* path);
    void destroy();

    _sSerial::_sShapeHeader* getShapeHeader() const;
    uint32_t getExpressionNumber() const { return uint32_t(m_targets.size()); }
    const std::vector<cShapeBlendTarget*>& getBlendTargets() const { return m_targets; }
    void addBlendGeometry(const _sSerial::_sGeometry* geometry);

    // The body geometry holding the face vertices from byte offset on; a face without one was
    // not merged and its blends do nothing.
    void setDestination(_sSerial::_sGeometry* geometry, uint32_t offset,
                        _sSerial::_sShapeHeader* shapeHeader);
    _sSerial::_sGeometry* getDestinationGeometry() const { return m_destination; }
    uint32_t getDestinationOffset() const { return m_destinationOffset; }

    // Blends targets a and b by w (the first argument is unused) and shows the texture set of
    // a / 7 when w > 0.5, else of b / 7. Targets beyond the list change nothing.
    void blend(uint32_t reserved, uint32_t a, uint32_t b, float w);

    // Remembers the face material and makes one texture set per expression, clones of its base
    // (type 1) and highlight (type 5) textures.
    void initializeTexture(_sSerial::_sState* material);
    void setTextureImage(uint32_t index, _sSerial::_sTextureImage* base,
                         _sSerial::_sTextureImage* highlight);
    uint32_t getTextureSetNumber() const { return uint32_t(m_textures.size()); }
    const FaceTexture* getTextureSet(uint32_t index) const
    {
        return index < m_textures.size() ? m_textures[index] : nullptr;
    }
    _sSerial::_sState* getMaterial() const { return m_material; }

    // The body face header's bone binding into every face shape's geometry.
    void setSkinningParams(const _sSerial::_sShapeHeader* body);
    // Writes b0, b2, b1, b3 into every vertex's first weight word (so that the call from the
    // body reproduces its w0..w3); nothing without a weight word.
    static void setSkinningParams(_sSerial::_sGeometry* geometry, uint8_t b0, uint8_t b1,
                                  uint8_t b2, uint8_t b3);

    // Vertices i and j coincide (squared distance under the single-precision epsilon) in every
    // target.
    bool isSameVertex(uint32_t i, uint32_t j) const;
    // Positions where coinciding face vertices part in some target; a new array in *out (the
    // caller deletes it with delete[]) when the result is not 0.
    uint32_t createIgnoreCombineVertecies(_sSerial::_sVectorStruct3d** out) const;

private:
    const uint8_t* destinationPosition(uint32_t i) const;

    _sSerial::_sSceneDatabase* m_database = nullptr;
    _sVBModelNode* m_faceNode = nullptr;
    std::vector<cShapeBlendTarget*> m_targets;
    _sSerial::_sGeometry* m_destination = nullptr;
    uint32_t m_destinationOffset = 0;
    _sSerial::_sShapeHeader* m_destinationHeader = nullptr;
    _sSerial::_sState* m_material = nullptr;
    int32_t m_baseSlot = -1;
    int32_t m_highlightSlot = -1;
    std::vector<FaceTexture*> m_textures;
};
