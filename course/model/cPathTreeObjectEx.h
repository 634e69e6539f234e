#pragma once
// The trees along a course's two tree paths. Every skeleton of the tree scene holds bones whose
// names say model id and detail level ("a07": level 0 of model 7, "b07" level 1, "c07" level 2,
// the far card); one prototype per model id is built from them, copied to every tree path point
// and placed by the point's facing, angles and scale. Two visibility tables along the centre path
// (".tbl": the trees seen, ".wall.tbl": those drawn with models) pick each frame's trees; the
// first near ones get their models, the rest a camera-facing card batched per render state into
// quad batches, four packs of them used in turn. Creation is one work item per createPolling
// call. Main thread only; draw needs the GL context.
#include <cstdint>
#include <deque>
#include <map>
#include <vector>

#include "app/cPathUtil.h"
#include "course/model/CourseModelHelpers.h"
#include "course/model/cPathObject.h"

class cShaderConfig;
namespace _sSerial {
class _sSceneDatabase;
class _sSkeleton;
} // namespace _sSerial

class cPathTreeObjectEx : public cPathObject
{
public:
    using TreeObjectData = cPathObject::ObjectData<3>;

    struct VisibleArgs
    {
        cVisibleManager::Args aArgs[2];
    };

    // Viewpoints of the tables: every sixth centre point.
    static constexpr uint32_t kVisibleStep = 6;
    // The tables name trees in 16 bits: instances past this many are not placed.
    static constexpr size_t kMaxInstances = 65536;
    // Trees with full models a frame: level 0 for the first kLevel0Trees, level 1 up to
    // kModelTrees in all; the mirror starts its count at kMirrorStart (level 1 only, 50 trees).
    static constexpr uint32_t kLevel0Trees = 5;
    static constexpr uint32_t kModelTrees = 100;
    static constexpr uint32_t kMirrorStart = 50;
    // Request queues.
    enum REQUEST : uint32_t { kREQUEST_PATH = 0, kREQUEST_MODEL = 1 };

    // What the last draw did.
    struct DrawCounts
    {
        uint32_t uLevel0 = 0;     // trees queued with level-0 models
        uint32_t uLevel1 = 0;     // trees queued with level-1 models
        uint32_t uBillboards = 0; // cards written into batches
        uint32_t uBatches = 0;    // batches queued
        uint32_t uBufferMaps = 0; // vertex buffers mapped
        uint32_t uPack = 0;       // the pack used
    };

    // Empty maps, vectors, packs and queues; draw flags on; distances 40, 120, 400.
    explicit cPathTreeObjectEx(cRenderer::SCENE_MANAGER_ID id);
    // Releases the visibility queue, the request queues, the packs (last first), the path
    // points, the instances and the prototypes, then the base.
    ~cPathTreeObjectEx() override;

    // Binds the tree database (the first bound one stays), attaches shaders ("bg" fallback), sets
    // every tree header's sort group and queues all prototype and placement work. treePaths is
    // two path pointers (either may be null) or null.
    void initialize(_sSerial::_sSceneDatabase* treeDB, cPathUtil** treePaths,
                    const cShaderConfig* config, long sortGroup);
    void request_initializeModelData(const std::vector<_sSerial::_sSkeleton*>& skeletons);
    void request_initializePathData(cPathUtil** treePaths);
    // Prototypes from cloned skeleton index (modulo the skeleton count).
    void initializeModelData(unsigned int index);
    // Places instance index (modulo the instance count).
    void initializePathData(unsigned int index);
    // Queues one visibility set-up: the first table without wall paths, the second with them.
    void initializeVisibleManager(const char* stem, cPathUtil* centrePath, cPathUtil** wallPaths,
                                  _sSerial::_sSceneDatabase* db0, _sSerial::_sSceneDatabase* db1);
    void initializeVisibleManager(const VisibleArgs& args);
    // One work item; true once ready.
    bool createPolling();
    // The billboard descriptions and quad batches of all four packs.
    void initializePost();
    // Queues this frame's tree models and billboard batches into the scene manager.
    void draw();

    // The culling far distance: 2000 beyond a third distance of 1000, else twice it.
    float farDistance() const;
    const DrawCounts& getDrawCounts() const { return m_counts; }

    // A tree bone name: three bytes, a letter 'a' to 'z' then two digits. False for any other.
    static bool parseBoneName(const char* name, uint32_t* modelId, uint32_t* level);
    // The placement of a tree point: [x y d | p] * scale * Rz * Rx * Ry.
    static _sSerial::_sMatrix34 placementMatrix(const PATH_VERTEX& point);
    // The world box over the placed level-0 models of data (centre and full size).
    static void levelZeroBox(const TreeObjectData& data, _sSerial::_sVector3d* centre,
                             _sSerial::_sVector3d* size);
    // The card of a far shape header: render state, colour and texel-inset rectangle.
    static void findCard(const _sSerial::_sShapeHeader* header, ShapeAttr* attr);

    std::map<uint32_t, TreeObjectData> mapTree;
    std::vector<TreeObjectData> aTreeObjectData;
    std::vector<PATH_VERTEX> aPathData;
    bool abDrawLayer[3] = {true, true, true};
    cQuardsPack aQuardsPack[4];
    std::deque<uint32_t> queRequest[2];
    std::deque<VisibleArgs> queVisibleArgs;
    float afLodBias[3] = {40.0f, 120.0f, 400.0f};
    bool bReady = false;
    bool bPost = false;
    uint32_t uFrameCounter = 0;

private:
    void submit(cQuards& quads);

    DrawCounts m_counts;
    bool m_bLoggedBones = false;
    bool m_bLoggedInstances = false;
};
