#pragma once
// The drawable course: road and roadside sets, mountains, sky, the mirrored and specular copies
// the reflections use, the shadow object, trees and spectators, the navigation map and the
// shader-parameter blenders that change the look along the road. One of the record's four model
// sets (day dry, day wet, night dry, night wet) is chosen by the course code, loaded in the
// background and made into its parts over several frames; then update and draw run every frame.
//
//     model.initialize(record, centrePath, treePaths, code, startPoint, false);
//     while (!model.createPolling()) { ... next frame ... }   // at most ~14 ms a call
//     each frame: model.update(); model.draw();
//
// Every part is absent when its file is not named or did not load, and every operation skips
// absent parts. Main thread only; the storage reads files in the background.
#include <cstdint>
#include <string>
#include <vector>

#include "render/objects/cResourceStorage.h"

class cCourseData;
class cCourseObject;
class cCourseObjectEx;
class cNavimap;
class cPathGalleryObject;
class cPathModelIndexer;
class cPathTreeObjectEx;
class cPathUtil;
class cShaderConfig;
class cShaderParamBlender;
struct cCourseModelSet;
namespace _sSerial {
class _sSceneDatabase;
class _sState;
} // namespace _sSerial

// The course model's loader: remembers the files it was given and the states whose shader
// groups it attached, so that destroy can detach exactly those.
class cResourceStorageCrs : public cResourceStorage
{
public:
    // The group a state of an unknown group is given.
    static constexpr const char* kFALLBACK_GROUP = "courseError";

    // Attaches the course shader groups to every state of database (a state naming no group is
    // logged and given kFALLBACK_GROUP) and pre-loads its textures. fallback is not consulted.
    // False for a null database.
    bool attachShaderGroup(_sSerial::_sSceneDatabase* database, const cShaderConfig* config,
                           const char* fallback);
    // Detaches every state attachShaderGroup attached and forgets them.
    void detachAttachedStates();

    std::vector<_sSerial::_sState*> _apAttachedState;
    std::vector<std::string> _astrFile;
};

class cCourseModel
{
public:
    enum SHADER_PARAM_BLENDER_ID : uint32_t {
        kSHADER_PARAM_BLENDER_RACE = 0,
        kSHADER_PARAM_BLENDER_DEMO = 1,
        kSHADER_PARAM_BLENDER_CURRENT = 2, // as a query result: no current blender
    };
    // Slots of a model set, by key (see cCourseDB.cpp for the full list).
    enum MODEL_SET_SLOT : int32_t {
        kSLOT_MODEL = 0,
        kSLOT_LOWEST = 2,
        kSLOT_SPECULAR = 3,
        kSLOT_DETAILED_SKY = 4,
        kSLOT_SPECULAR_SKY = 5,
        kSLOT_MOUNTAIN = 6,
        kSLOT_MIRRORED = 7,
        kSLOT_DIFFUSE_MAP = 8,
        kSLOT_MIRRORED_SKY = 9,
        kSLOT_TREE = 10,
        kSLOT_GAMMA_MAP = 11,
        kSLOT_GALLERY = 12,
        kSLOT_RACE_BLENDER = 13, // then the eight race setting files, then the demo nine
        kSLOT_DEMO_BLENDER = 22,
    };
    // A creation call stops after the first step that ends later than this after its start.
    static constexpr uint32_t kCREATE_FRAME_MS = 14;
    // The storage's budget per creation step.
    static constexpr unsigned long kCREATE_STEP = 15;
    // The back-mirror set's far culling limit.
    static constexpr float kBACK_MIRROR_FAR = 150.0f;

    // The millisecond clock of the creation budget; tests step their own.
    typedef uint32_t (*Clock)();
    static Clock s_pClock;
    // Asks the storage for blocking loading (developer tools).
    static bool bBlockingLoadResourse;

    cCourseModel();
    // Calls destroy.
    virtual ~cCourseModel();
    cCourseModel(const cCourseModel&) = delete;
    cCourseModel& operator=(const cCourseModel&) = delete;

    // ---- Loading and creation ----
    // Chooses the model set of the code (weather + 2 x time of day) and starts loading it.
    void initialize(const cCourseData* record, cPathUtil* centrePath, cPathUtil** treePaths,
                    unsigned long code, long startPathPoint, bool withNavimap);
    // One frame's share of the creation; true once the model is ready, on the calls after the
    // one that finished it.
    bool createPolling();
    bool createPollingSub(unsigned long step);
    void initialize_postLoaded();
    // The loaded database of a model-set file name (redirected like the list), or null.
    _sSerial::_sSceneDatabase* getSceneDatabase(const char* name) const;
    // Frees every part, the blenders, the storage and the renderer state the model set.
    void destroy();

    // ---- Per frame ----
    // Before creation is complete one creation step; afterwards the parts' update.
    void update();
    void updateDrawMode();
    void draw();

    // ---- Switches ----
    void setEnableCulling(bool on);
    bool isEnableCulling() const { return _bEnableCulling; }
    void setEnableShaderParamBlender(bool on) { _bEnableShaderParamBlender = on; }
    bool isEnableShaderParamBlender() const { return _bEnableShaderParamBlender; }
    void setEnableBlendSorvelShader(bool on) { _bEnableBlendSorvelShader = on; }
    bool isEnableBlendSorvelShader() const { return _bEnableBlendSorvelShader; }
    void setDrawMode(unsigned long mode) { _nDrawMode = uint32_t(mode); }
    unsigned long getDrawMode() const { return _nDrawMode; }
    void setCurrentShaderParamBlender(SHADER_PARAM_BLENDER_ID id);
    SHADER_PARAM_BLENDER_ID getCurrentShaderParamBlender() const;
    cShaderParamBlender* getShaderParamBlenderInstance(SHADER_PARAM_BLENDER_ID id) const;
    long getCurrentPathPoint() const { return _nCurrentPathPoint; }
    // Both need a current blender; without one they do nothing.
    void updateCurrentParamBlender(long pathPoint);
    void updateCurrentParamBlenderDirectly(float value);
    // c is not used.
    void setDrawFlagCourse(bool a, bool b, bool c);
    void setDrawFlagMountain(bool on);
    void setDrawFlagTrees(bool a, bool b, bool c);
    void setDrawFlagGallery(bool on);
    void setNavimapVisible(bool on);

    // ---- Helpers, public for the tests and the viewers ----
    // The model-set block of a course code: weather + 2 x time of day, each nibble taken as 0
    // or 1 (0 for anything else would index past the four blocks).
    static uint32_t blockIndex(unsigned long code);
    // name with its first seven characters (the whole name when shorter than eight) replaced by
    // volume and ':'; name itself without a volume.
    static std::string redirect(const char* name, const char* volume);
    // The archive volume the course database names, or null.
    static const char* archiveVolume();
    // Reads one blender (the race keys, or the "Demo" ones) from a model-set block: a new
    // blender, initialised, when its setting file reads; null otherwise.
    static cShaderParamBlender* deserializeBlender(const cCourseModelSet& block,
                                                   unsigned long pointCount, bool demo);

    // Fills the course's model hooks (course/cCourseModelHooks.h) with this class, and clears
    // them again; the application at start-up and end, and the tests.
    static void installHooks();
    static void uninstallHooks();

    bool isPostLoaded() const { return _bPostLoaded; }
    bool isCreated() const { return _bCreated; }
    int32_t getWeather() const { return _nWeather; }
    int32_t getTime() const { return _nTime; }
    int32_t getDirection() const { return _nDirection; }
    const cShaderConfig* getShaderConfig() const { return _pShaderConfig; }
    const cResourceStorageCrs* getStorage() const { return _pResourceStorage; }

    // ---- Data, in the course model's order ----
    const cCourseData* _pCourseData = nullptr;
    cCourseObject* _pscoShadow = nullptr; // a cShadowCourseObject
    cCourseObject* _pcoDetailedSky = nullptr;
    cCourseObject* _pcoSpecular = nullptr;
    cCourseObjectEx* _pcoMountain = nullptr;
    cCourseObjectEx* _pcoMountainBM = nullptr;
    cCourseObject* _pcoMirrored = nullptr;
    cCourseObject* _pcoMirroredSky = nullptr;
    cCourseObject* _apcoSpecularSky[2] = {nullptr, nullptr};
    cCourseObject* _pcoBackMirrorSky = nullptr;
    cPathUtil* _pCenterPath = nullptr;
    cPathUtil** _ppTreePath = nullptr;
    cPathModelIndexer* _pPathModelIndexer = nullptr;
    cPathTreeObjectEx* _pPathTreeObject = nullptr;
    cPathTreeObjectEx* _pPathTreeObjectBM = nullptr;
    cPathGalleryObject* _pPathGalleryObject = nullptr;
    cCourseObjectEx* _pcoNormal = nullptr;
    cCourseObjectEx* _pcoNormalBM = nullptr;
    cResourceStorageCrs* _pResourceStorage = nullptr;
    bool _bPostLoaded = false;
    bool _bCreated = false;
    cNavimap* _pNavimap = nullptr;
    _sSerial::_sSceneDatabase* _psbGammaMap = nullptr;
    bool _bEnableCulling = true;
    int32_t _nCurrentPathPoint = 0;
    int32_t _anSpecularPathPoint[2] = {0, 0};
    int32_t _nDirection = 1;
    int32_t _nWeather = 0;
    int32_t _nTime = 0;
    cShaderConfig* _pShaderConfig = nullptr;
    cShaderParamBlender* _apspb[2] = {nullptr, nullptr};
    cShaderParamBlender* _pspbCurrent = nullptr;
    bool _bEnableShaderParamBlender = true;
    bool _bEnableBlendSorvelShader = true;
    uint32_t _nAppliedDrawMode = 0;
    uint32_t _nDrawMode = 0;

private:
    const cCourseModelSet* block() const;
    // The database of a slot of the chosen block, or null.
    _sSerial::_sSceneDatabase* slotDatabase(int32_t slot) const;
    const char* slotName(int32_t slot) const;
    void applyBlender(cShaderParamBlender* blender) const;
    // The model index and weight of a centre-path point.
    void modelIndexOf(long point, unsigned long& index, float& weight) const;
    void drawSpecular(bool tracking);

    // The path objects (trees and spectators), one function per kind and job, kept apart
    // (cCourseModelPathObjects.cpp) from the course's own parts.
    void createTrees();
    bool pollTrees();
    void drawTrees();
    void setTreeLayers(bool a, bool b, bool c);
    void destroyTrees();
    void createGallery();
    void drawGallery();
    void setGalleryDraw(bool on);
    void destroyGallery();

    uint32_t m_uBlock = 0;
};
