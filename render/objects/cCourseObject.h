#pragma once
// The course as scene objects: one block per skeleton of a course scene database, each with the
// sphere that encloses its models. Each frame only the blocks the camera can see are queued,
// either by testing every block against the camera, or, where the course model knows the path
// block under the camera, that block and its neighbour on the nearer side. Blocks can follow the
// camera (skies, distant scenery); "roadShadow" shapes are taken out of the normal drawing; draw
// modes hide sign and event shapes by material prefix. The shadow course object keeps only the
// road shapes, drawn with shadow-map materials, for the projected-shadow pass.
// Main thread only.
#include <cstdint>
#include <map>
#include <vector>

#include "engine/scene/math/sVector3d.h"
#include "render/objects/cModelObject.h"

class _sSceneManager;
class _sTree;

class cCourseObject : public cModelObject
{
public:
    // The course database's course type; 3 is a lap course, whose path blocks wrap around.
    typedef int32_t COURSE_TYPE;
    static constexpr COURSE_TYPE kCOURSE_TYPE_LAP = 3;
    enum DRAW_MODE : int32_t { kDRAW_ALL = 0, kDRAW_NO_SIGN = 1, kDRAW_NO_DOWNHILL = 2,
                               kDRAW_NO_HILLCLIMB = 3 };
    static constexpr const char* s_szSignMaterialHeader = "makersign_";
    static constexpr const char* s_szDownHillHeader = "downhill_";
    static constexpr const char* s_szHillClimbHeader = "hillclimb_";
    // The current camera's culling distance; null (or no application) means 200.
    typedef float (*CullingDistanceHook)();
    static inline CullingDistanceHook s_pCullingDistanceHook = nullptr;

    class cBlock
    {
    public:
        cBlock() = default;
        ~cBlock();
        cBlock(const cBlock&) = delete;
        cBlock& operator=(const cBlock&) = delete;

        void initialize(_sSceneManager* manager, _sSerial::_sSceneDatabase* database,
                        unsigned long skeletonIndex);
        bool isVisible(const _sSerial::_sVector3d& eye, const _sSerial::_sVector3d& direction,
                       const _sSerial::_sVector3d& side, float range, float cosLimit) const;
        void setPosition(const _sSerial::_sVector3d& position);
        void draw(_sSceneManager* manager) const;
        void getModelArray(std::vector<_sModel*>& models) const;
        unsigned long getModelNumber() const { return m_models.size(); }
        void removeShadowShapes();
        void removeNoShadowShapes(std::map<_sSerial::_sState*, _sSerial::_sState*>& shadowMaterials);
        static bool isShadowState(const _sSerial::_sState* state);
        void destroy();
        void dump() const {}

        // Merges a sphere (centre q, radius r) into (centre, radius).
        static void mergeSphere(_sSerial::_sVector3d& centre, float& radius,
                                const _sSerial::_sVector3d& q, float r);
        const _sSerial::_sVector3d& getCentre() const { return m_centre; }
        float getRadius() const { return m_fRadius; }
        // Tests place blocks by hand.
        void setSphere(const _sSerial::_sVector3d& centre, float radius)
        {
            m_centre = centre;
            m_fRadius = radius;
        }
        bool hasSphere() const { return !m_models.empty(); }

    private:
        _sTree* m_pTree = nullptr;
        _sSerial::_sVector3d m_centre = _sSerial::_sVector3d::zero;
        float m_fRadius = 0.0f;
        std::vector<_sModel*> m_models;
        std::vector<_sSerial::_sShapeHeader*> m_createdHeaders;
    };

    cCourseObject(long courseId, COURSE_TYPE type);
    ~cCourseObject() override;

    bool arrange(const cShaderConfig* config, void* arg) override;
    void draw(void*) override;
    void destroy() override;
    void draw(unsigned long blockIndex, float position);
    void drawWithPathCulling(const _sSerial::_sVector3d& eye, const _sSerial::_sVector3d& direction,
                             const _sSerial::_sVector3d& side, float range, float cosLimit,
                             unsigned long blockIndex, float position, bool looped);
    void setEnableTrackCamera(bool on) { m_bTrackCamera = on; }
    void cloneMaterial(const cShaderConfig* config);
    void createRemovalShapeTable();
    void setDrawMode(DRAW_MODE mode);
    bool isVisibleShape(const _sSerial::_sShape* shape, DRAW_MODE mode) const;
    bool isVisible(const _sModel* model, const _sSerial::_sVector3d& eye,
                   const _sSerial::_sVector3d& direction, float range) const;
    unsigned long getLoopedBlockIndex(long index) const;
    void createBlocks(_sSceneManager* manager, _sSerial::_sSceneDatabase* database,
                      std::vector<cBlock*>& blocks) const;
    void destroyBlocks(std::vector<cBlock*>& blocks) const;

    uint32_t getDrawBlockNumber() const { return m_ulBlocksDrawn; }
    uint32_t getDrawModelNumber() const { return m_ulModelsDrawn; }
    const std::vector<cBlock*>& getBlocks() const { return m_blocks; }
    long getCourseId() const { return m_lCourseId; }

    // The camera values of both draws: eye, unit view direction, the view's x axis, the cosine
    // of the cone, and the culling distance; false without a camera.
    static bool getCameraValues(const _sSceneManager* manager, _sSerial::_sVector3d& eye,
                                _sSerial::_sVector3d& direction, _sSerial::_sVector3d& side,
                                float& cosLimit, float& range);

protected:
    // Steps 1 and 2 of both draws; false when nothing is to be drawn.
    bool beginDraw(_sSceneManager*& manager);
    void collectModels();

    long m_lCourseId;
    COURSE_TYPE m_eCourseType;
    bool m_bTrackCamera = false;
    uint32_t m_ulBlocksDrawn = 0;
    uint32_t m_ulModelsDrawn = 0;
    std::map<_sSerial::_sState*, _sSerial::_sState*> m_materialCopies;
    std::map<_sSerial::_sShapeHeader*, _sSerial::_sShapeHeader*> m_headerCopies;
    std::map<_sModel*, _sSerial::_sShapeHeader*> m_drawModeTables[4];
    std::vector<cBlock*> m_blocks;
};

class cShadowCourseObject : public cCourseObject
{
public:
    cShadowCourseObject(long courseId, COURSE_TYPE type) : cCourseObject(courseId, type) {}
    ~cShadowCourseObject() override;
    bool arrange(const cShaderConfig* config, void* arg) override;
    void destroy() override;
    static bool isShadowState(const _sSerial::_sState* state) { return cBlock::isShadowState(state); }
    bool isShadowModel(const _sModel* model) const;
    const std::map<_sSerial::_sState*, _sSerial::_sState*>& getShadowMaterials() const
    {
        return m_shadowMaterials;
    }

private:
    std::vector<_sSerial::_sState*> m_furtherMaterials;
    std::map<_sSerial::_sState*, _sSerial::_sState*> m_shadowMaterials;
};
