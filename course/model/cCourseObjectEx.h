#pragma once
// A course-object set: static scenery of the course from one or two scene databases (level of
// detail 0 for near and 1 for far drawing). Every shape of every bone of every skeleton becomes a
// model of its own, with its own shape header, world box and corner box and an id the visibility
// files refer to; object k holds the models of skeleton k of both levels. Creation runs one step
// per createPolling call; each frame draw chooses a level per object, takes the visible list of
// the camera's stretch and culls by frustum. Main thread only.
#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "course/cCullingCamera.h"
#include "course/model/CourseModelHelpers.h"
#include "course/model/cSceneDatabasePtr.h"
#include "course/model/cVisibleManager.h"
#include "render/cRenderer.h"

class _sSceneManager;
class cShaderConfig;
class cPathUtil;
class cCamera;

class cCourseObjectEx
{
public:
    enum DRAW_MODE : uint32_t { kDRAW_MODE_0 = 0, kDRAW_MODE_1, kDRAW_MODE_2, kDRAW_MODE_3 };

    // Sort ranks above this share the last group.
    static constexpr uint32_t kMaxSortRank = 47;
    // Model ids are 16-bit: a level takes at most this many models.
    static constexpr size_t kMaxModels = 65536;
    // Far limits of the sign and detail cameras.
    static constexpr float kSignFar = 75.0f;
    static constexpr float kDetailFar = 300.0f;
    // Sign boards: lower than this, with more polygons than kSignPolygons.
    static constexpr float kSignHeight = 2.0f;
    static constexpr uint32_t kSignPolygons = 1000;

    struct Args
    {
        _sSerial::_sSceneDatabase* pDatabase = nullptr;
        int32_t iSortGroup = 0;
        uint32_t uFlags = 0; // bit 0: level of detail 1
    };
    struct LoadArg
    {
        uint32_t uLevel = 0;
        int32_t iSkeleton = 0;
    };
    struct VisibleArgs
    {
        cVisibleManager::Args aArgs[3];
    };
    struct sModel
    {
        sModel() = default;
        // A new engine model on the same header and the same (shared) world matrix.
        sModel(const sModel& source);
        sModel& operator=(const sModel&) = delete;

        uint32_t uId = 0;
        cCopyableModel model;
        cCullingCamera::sAABBox box = {};
        cCullingCamera::sBBox corners;
        _sSerial::_sVector3d vSphereCentre = {0.0f, 0.0f, 0.0f};
        float fSphereRadius = 0.0f;
    };
    struct sObject
    {
        // The object box over the level-0 models; unchanged without one.
        void createAABBox();

        std::vector<sModel> aModel[2];
        cCullingCamera::sAABBox box = {};
    };

    explicit cCourseObjectEx(uint32_t sceneManager = cRenderer::kSCENE_MANAGER_FRAME);
    ~cCourseObjectEx();
    cCourseObjectEx(const cCourseObjectEx&) = delete;
    cCourseObjectEx& operator=(const cCourseObjectEx&) = delete;

    // Queues one visibility set-up: entry 0 (level-0 path), 1 (level-1 path), both without side
    // paths, and 2 (level-0 path with the side paths).
    void initializeVisibleManager(cPathUtil* centrePath, cPathUtil** sidePaths,
                                  const char* level0Path, const char* level1Path,
                                  _sSerial::_sSceneDatabase* database0,
                                  _sSerial::_sSceneDatabase* database1);
    // One creation step; true once creation and every visibility manager are complete.
    bool createPolling();
    void load(uint32_t level, int32_t skeleton);
    void initializeVisibleManager(const VisibleArgs& args);
    static std::vector<std::string> getRemoveStateNames(DRAW_MODE mode);
    // Queues the visible models into the scene manager, seen through its attached camera.
    void draw(_sSceneManager* sceneManager, cCamera* unused);

    // What the last draw did, for the tests and the overlays.
    struct DrawCounts
    {
        uint32_t uQueued = 0;
        uint32_t uPreloadQueued = 0;
        uint32_t auLevelObjects[3] = {0, 0, 0}; // objects per choice 0, 1, 2
    };
    const DrawCounts& getDrawCounts() const { return m_counts; }
    // The level chosen for every object by the last draw (0, 1, or 2 for none).
    const std::vector<uint32_t>& getLevelChoice() const { return m_levelChoice; }

    cMatrixArray aMatrix;
    cVisibleManager aVisible[3];
    uint32_t eSceneManager;
    cSceneDatabasePtr pSceneDatabase[2];
    std::map<uint32_t, sObject> mapObject;
    cCullingCamera::sParam cullParam = {1.7014117e38f};
    bool bCreated = false;
    bool bSwapCullMode = false;
    bool abDrawLevel[2] = {false, false};
    sShapeHeaderArray aShapeHeader[2];
    std::deque<LoadArg> queLoad;
    std::vector<cStandardModel*> aPreload;
    uint32_t uPreloadDrawn = 0;
    std::vector<Args> aArgs;
    const cShaderConfig* pShaderConfig = nullptr;
    std::vector<VisibleArgs> aVisibleArgs;

private:
    // The level-p candidates: every model of level p of every object, in key order.
    std::vector<cOcclusionRender::Geometry> candidates(uint32_t level) const;
    void drawOverlays(_sSceneManager* sceneManager);

    DrawCounts m_counts;
    std::vector<uint32_t> m_levelChoice;
    bool m_bLoggedTooMany[2] = {false, false};
};
