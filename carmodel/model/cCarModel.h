#pragma once
// The 3D car the player sees. Building one is slow (scene files, shader set-up, textures), so
// `create` only queues build commands; each `update` runs the oldest one (a time-sliced command
// stays at the head and is resumed), and the model is not drawn while any command is queued.
// Once loaded, `update` with a car state poses the parts, wheels and lamps and fades the head,
// brake and tail lamps by the frame clock.
//
//     cCarModel model(&spec);
//     model.create(slot, 1, true, true, false, false, nullptr, nullptr, 0, false);
//     each frame: model.update(&carState); model.draw(nullptr);
//     model.destroy();
//
// The car set-up comes from a card, so `create` checks it: an unknown or disabled car gives a model
// that loads and draws nothing, a colour beyond the car's count becomes 0, part ids the car
// database does not know are skipped, and part sets expand at most kMAX_SET_DEPTH deep.
// Main thread only.
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "app/cCommandQueue.h"
#include "engine/scene/math/sMatrix34.h"
#include "engine/scene/math/sVector3d.h"

namespace _sSerial {
class _sSceneDatabase;
class _sShape;
class _sShapeHeader;
class _sTexture;
} // namespace _sSerial

class cCarObject;
class cCarObjectCombiner;
class cClonedMaterialCarModel;
class cCarPartsFunc_Irradiate;
class cShadowCarObjectCombiner;
class cTextureCombiner;
class cCarTireModel;
class cProjectionLight;
class cMaterial;
class cNumberPlateTexture;
class cMOTTexture;
class cPartsTexture;
class cResourceList;
class cResourceStorage;
class cShaderConfig;
struct cCarModelParts;
struct cCarSpec;
struct cCarState;

class cCarModel
{
public:
    enum COMMAND_ID : uint32_t {
        kCOMMAND_ID_UPDATE_ATTACHED_MATERIAL = 0,
        kCOMMAND_ID_CREATE_CONE_LIGHT = 1,
        kCOMMAND_ID_CREATE_BACK_MIRROR_MODEL = 2,
        kCOMMAND_ID_WAIT_FOR_LOADED_RESOURCE = 3,
        kCOMMAND_ID_CREATE_NUMBER_PLATE_TEXTURE = 4,
        kCOMMAND_ID_CREATE_MOT_TEXTURE = 5,
        kCOMMAND_ID_SERIALIZE_PARTS_ID = 6,
        kCOMMAND_ID_CREATE_USER_TEAM_STICKER_RESOURCE = 7,
        kCOMMAND_ID_CREATE_PARTS_OBJECT = 8,
        kCOMMAND_ID_CREATE_SUB_OBJECT = 9,
        kCOMMAND_ID_SET_SHADOW_MAP_INDEX = 10,
        kCOMMAND_ID_SET_SPECULAR_MAP_INDEX = 11,
        kCOMMAND_ID_SET_LOADING_STATE = 12,
        kCOMMAND_ID_CREATE_COLOR_MATERIAL = 13,
        kCOMMAND_ID_PAINT_COLOR = 14,
        kCOMMAND_ID_SET_SCENE_MANAGER = 15,
        kCOMMAND_ID_SET_BASE_SORT_GROUP = 16,
        kCOMMAND_ID_CACHE_ALL_RESOURCE_TEXTURES = 17,
        kCOMMAND_ID_CACHE_ALL_RESOURCE_SHAPES = 18,
        kCOMMAND_ID_UPDATE_NUMBER_PLATE = 19,
        kCOMMAND_ID_SET_ENABLE_SHOW_DRIVER_MODEL = 20,
        kCOMMAND_ID_MAX = 21,
    };
    enum LOADING_STATE_ID : uint32_t {
        kLOADING_STATE_CONSTRUCTED = 0,
        kLOADING_STATE_BUILDING = 1,
        kLOADING_STATE_LOADED = 2,
    };

    static constexpr float s_fTurnOnLightVelocity = 0.012f;  // per millisecond
    static constexpr float s_fTurnOffLightVelocity = 0.006f;
    static constexpr float s_fTurnOnRetracLightVelocity = 0.005f;
    static constexpr float s_fLightConeCutoffThreshold = 0.5f;
    static constexpr float s_fMirroredLightCutoffThreshold = 160.0f; // squared distance
    static constexpr float s_fSpecularCameraOffsetY = 0.26f;
    static constexpr float s_fOverFenderOffsetValue = 0.01f;
    static constexpr uint16_t s_ModelFunctionalID_NUMP = 0xF800;
    static constexpr uint16_t s_ModelFunctionalID_MOT = 0xF802;
    static constexpr uint16_t s_usUserTeamStickerPartsID = 0x8880;
    static constexpr uint8_t s_ucWindowPartsCategoryID = 0x85;
    static constexpr uint8_t s_ucStickerPartsCategoryID = 0x88;
    static constexpr uint8_t s_ucDecalPartsCategoryID = 0x8A;
    static constexpr uint8_t s_ucDoorVisorCategoryID = 0x8E;
    static constexpr uint8_t s_ucRoofPartsCategoryID = 0x90;

    static constexpr const char* s_szResourceBasePath = "./data/CAR";
    static constexpr const char* s_szStaticShadowModelPath = "./data/CAR/CircleShadow.efo";
    static constexpr const char* s_szSpecularModelPath = "./data/CAR/SpecularCar.efo";
    static constexpr const char* s_szMirroredModelPath = "./data/CAR/MirroredCar.efo";
    static constexpr const char* s_szLightMapYellowModelPath = "./data/CAR/LIGHT/LightMapYellow.efo";
    static constexpr const char* s_szLightMapBlueModelPath = "./data/CAR/LIGHT/LightMapBlue.efo";
    static constexpr const char* s_szConeYellowDryModelPath = "./data/CAR/LIGHT/LightConeYellowDry.efo";
    static constexpr const char* s_szConeYellowRainModelPath = "./data/CAR/LIGHT/LightConeYellowRain.efo";
    static constexpr const char* s_szConeBlueDryModelPath = "./data/CAR/LIGHT/LightConeBlueDry.efo";
    static constexpr const char* s_szConeBlueRainModelPath = "./data/CAR/LIGHT/LightConeBlueRain.efo";
    static constexpr const char* s_szNoPartModelPath = "./data/CAR/ln9b.efo";

    static constexpr uint32_t kQUEUE_CAPACITY = 96;
    static constexpr int kMAX_SET_DEPTH = 8;   // part sets inside part sets
    static constexpr int kLIST_SLOTS = 32;     // every walk of a parts list stops here
    static constexpr size_t kPATH_SIZE = 260;  // file names, terminator included
    static constexpr uint32_t kPROCESS_ALL_LIMIT_MS = 30000;

    // The millisecond clock of the time budgets (the engine's, unless a test sets its own) and
    // of the lamp fades (the frame clock's previous-to-current step, 0 while paused).
    typedef uint32_t (*Clock)();
    static Clock s_pClock;
    typedef uint32_t (*FrameStep)();
    static FrameStep s_pFrameStep;

    // ---- Data ----
    cCarSpec* carSpec;
    std::vector<cCarModelParts*> locatorParts;
    std::vector<cCarObject*> partObjects;
    std::vector<cCarModelParts*> functionalParts;
    cCarTireModel* tireModel = nullptr;
    _sSerial::_sMatrix34 carMatrix;
    uint16_t baseSortGroup = 0;
    uint8_t shadowMapIndex = 0;
    uint8_t specularMapIndex = 0;
    float brakeLightLevel = 0.0f;
    float brakeFadeTime = 0.0f;
    float headLightOpacity = 0.0f;
    cShaderConfig* shaderConfig = nullptr;
    bool enableDrawBackMirrorModel = true;
    bool enableDrawSpecularMap = true;
    bool enableSpecularCamera = true;
    bool enableDrawStaticShadow = true;
    bool enableDrawConeLight = true;
    bool enableDrawShadow = true;
    bool shadowSettingChanged = true;
    bool enableClipShadow = false;
    cCarObject* staticShadowModel = nullptr;
    cCarObject* mirroredModel = nullptr;
    cNumberPlateTexture* numberPlateTexture = nullptr;
    cMOTTexture* motTexture = nullptr;
    _sSerial::_sTexture* teamStickerTexture = nullptr;
    std::vector<_sSerial::_sMatrix34> glareMatrices;
    std::vector<int32_t> glareColorTypes;
    std::vector<_sSerial::_sMatrix34> tailLampEffectMatrices;
    std::vector<cCarModelParts*> mufflerLocators;
    cCarObject* mufflerObject = nullptr;
    cProjectionLight* projectionLight = nullptr;
    std::vector<cCarPartsFunc_Irradiate*> coneLights;
    float retracLightOpeningRate = 0.0f;
    uint8_t lightMapSlot = 0;
    bool hasRetracLight = false;
    uint8_t drawingPriority = 0;
    bool enableCombinedObject = true;
    cCarObjectCombiner* mainCombiner = nullptr;
    cCarObjectCombiner* postCombiner = nullptr;
    cShadowCarObjectCombiner* shadowCombiner = nullptr;
    int32_t tailLampMode = 0; // 0 day dry, 1 day wet, 2 night dry, 3 night wet
    float tailLampLevel = 0.0f;
    bool tailLampHold = false;
    std::map<uint32_t, cMaterial*> colorMaterials;
    cResourceStorage* resourceStorage = nullptr;
    bool externalStorage = false;
    // Clones made over this model's storage (cClonedMaterialCarModel); they must go first.
    uint32_t cloneNumber = 0;
    cCommandQueue* commandQueue = nullptr;
    std::vector<uint16_t> pendingPartIds;
    std::set<_sSerial::_sTexture*> texturesToCache;
    std::set<_sSerial::_sShape*> shapesToCache;
    uint32_t loadingState = kLOADING_STATE_CONSTRUCTED;

    // ---- Life ----
    explicit cCarModel(cCarSpec* spec);
    virtual ~cCarModel();
    cCarModel(const cCarModel&) = delete;
    cCarModel& operator=(const cCarModel&) = delete;

    void create(long mapSlot, unsigned char shadowMap, bool paint, bool backMirror, bool allColors,
                bool immediate, cResourceStorage* storage, _sSerial::_sTexture* teamSticker,
                unsigned short sortGroup, bool cacheShapes);
    virtual void destroy();
    // A model over this one's storage and sticker; it must be deleted before this one.
    cClonedMaterialCarModel* createClone(long mapSlot, unsigned char shadowMap, bool paint,
                                         bool backMirror, bool allColors, bool immediate,
                                         unsigned short sortGroup);
    virtual void update(void* carState);
    virtual void draw(void*);
    virtual void drawSpecularObject(void*) {}
    virtual void resetMaterial();
    virtual void postCommand(COMMAND_ID id, unsigned long argument, long argument2);
    virtual void onPaintColor(unsigned long colorIndex);

    // ---- Command queue ----
    bool processCommand();
    // Gives up after kPROCESS_ALL_LIMIT_MS of the clock (logged): a stuck load cannot hang it.
    void processAllCommands();
    unsigned long getUnprocessedCommandNumber() const;
    bool isCompletedLoading() const { return loadingState == kLOADING_STATE_LOADED; }
    void onSetLoadingState(LOADING_STATE_ID state) { loadingState = state; }
    static const char* getCommandName(uint32_t id);
    // True for a spec whose car the database knows and has not disabled.
    bool hasValidCar() const { return validCar_; }

    // ---- Resources (static) ----
    static void getResourceBasePath(char* buffer);
    static void getResourceList(const cCarSpec* spec, bool paint, bool allColors, bool parts,
                                bool extras, cResourceList* list);
    static void pickupResource(unsigned short carId, const unsigned short* partIds,
                               cResourceList* list);
    // False (buffer empty) when the car or colour is unknown or the name does not fit.
    static bool getBodyColorResourceName(unsigned short carId, long colorIndex, char* buffer,
                                         size_t size = kPATH_SIZE);
    // The colour files' root ([ModelPath] CAR_EFO_READ_BASE_PATH, "./data/CAR" by default); the
    // application sets it from its settings.
    static void setColorRoot(const char* root);
    static const char* getColorRoot();

    // ---- Parts ----
    static unsigned long getPartsNumber(unsigned short carId, const unsigned short* partIds);
    static void createPartsIDArray(unsigned short carId, const unsigned short* partIds,
                                   std::vector<unsigned short>& out);
    void onSerializePartsID();
    bool onCreatePartsObject(unsigned long budgetMs);
    void createModelObject(unsigned short partId);
    // Reads the locator nodes of a part's scene database into records (at most
    // cCarModelParts::kMAX_LOCATORS over the car; more are dropped with a warning).
    // iniPath names the part's lamp settings file (null: none); the storage gives the plate
    // light its model.
    static void createLocatorParts(unsigned short carId, _sSerial::_sSceneDatabase* database,
                                   const char* iniPath, cResourceStorage* storage,
                                   std::vector<cCarModelParts*>& locators,
                                   std::vector<cCarModelParts*>& functionals, bool& hasRetracLight);
    void onCreateSubObject();
    void completePartsLocatorDependency();
    void createFunctionlParts();
    cCarObject* createStaticShadowModel();
    cCarObject* getMufflerObject() const { return mufflerObject; }
    unsigned long getMufflerLocatorNumber() const { return mufflerLocators.size(); }
    cCarModelParts* getMufflerLocator(unsigned long n) const
    {
        return n < mufflerLocators.size() ? mufflerLocators[n] : nullptr;
    }
    bool isCustomMufflerOwn() const;
    void setEnableDrawHumanModel(bool show);

    // ---- Pose and lamps ----
    static void setDynamicMaterialOpacity(cCarObject* object, float brake, float head, float tail);
    // The lamp arithmetic of one frame of dt milliseconds (writes the retractable-moving bit of
    // the state's flags when the car has retractable lamps).
    void updateLamps(cCarState* state, float dtMs);
    float getHeadLightOpacity() const { return headLightOpacity; }
    void setHeadLightOpacity(float opacity) { headLightOpacity = opacity; }
    void setRetracLightOpeningRate(float rate) { retracLightOpeningRate = rate; }
    void forceHeadLightOff();
    void updateStaticShadowModel();
    // The shadow plane from four wheel points and the eye: false (matrix untouched) when the
    // edge vector has zero length.
    static bool computeShadowMatrix(const _sSerial::_sVector3d wheels[4],
                                    const _sSerial::_sVector3d& eye, _sSerial::_sMatrix34& out);

    // ---- Drawing ----
    bool isCarVisible(const _sSerial::_sVector3d& eye, const _sSerial::_sVector3d& target) const;
    bool isLightConeVisible(const _sSerial::_sVector3d& eye) const;
    void setCarObjectMatrix(std::vector<cCarObject*>& objects, _sSerial::_sMatrix34& matrix);
    void updateAttachedMaterial();
    void onSetShadowMapIndex(unsigned char index);
    void onSetSpecularMapIndex(unsigned char index);
    void onSetSceneManager(unsigned long sceneManager);
    void onSetBaseSortGroup(unsigned short group);
    bool onCreateBackMirrorModel();
    bool onCacheAllResourceTextures(unsigned long budgetMs);
    bool onCacheAllResourceShapes(unsigned long budgetMs);
    void setEnableDrawShadow(bool on)
    {
        enableDrawShadow = on;
        shadowSettingChanged = true;
    }
    void setEnableClipShadow(bool on) { enableClipShadow = on; }
    bool isEnableClipShadow() const { return enableClipShadow; }
    void setEnableDrawConeLight(bool on) { enableDrawConeLight = on; }
    bool isEnableDrawConeLight() const { return enableDrawConeLight; }
    void setEnableDrawBackMirrorModel(bool on) { enableDrawBackMirrorModel = on; }
    bool isEnableDrawBackMirrorModel() const { return enableDrawBackMirrorModel; }
    void setEnableCombinedObject(bool on) { enableCombinedObject = on; }
    // Merges the loaded parts into the main, post and shadow combined objects (the wheels into
    // their combined shadows); false, with nothing changed, while the car is not loaded or a
    // command is queued. The texture combiner (may be null) must have built its atlas already.
    bool combineCarObject(cTextureCombiner* textureCombiner);
    // Draws every shape of the combined and remaining objects once into the frame with colour
    // writes on alpha only, so the driver has uploaded everything before the car is first seen.
    void cacheCombinedShapes();
    // The main (or post) combined object; null until combined.
    cCarObject* getCombinedObject(bool post = false) const;
    // The parts drawn after the post effect, and the post combined object, move there.
    void setPostSceneManager(unsigned long sceneManager);
    void setStaticShadowDepthBias(signed char bias, float rate, float slope);
    void enumShape(std::set<_sSerial::_sShape*>& shapes) const;
    void setDrawingPriority(unsigned char priority) { drawingPriority = priority; }
    unsigned char getShadowMapIndex() const { return shadowMapIndex; }
    unsigned char getSpecularMapIndex() const { return specularMapIndex; }
    // The viewer: the main camera channel's current camera (eye, target); false without one.
    static bool getViewer(_sSerial::_sVector3d& eye, _sSerial::_sVector3d& target);

    // ---- Colours, plate and sticker ----
    void onCreateColorMaterial(unsigned long colorIndex);
    void destroyMaterial();
    void onCreateNumberPlateTexture();
    void onCreateMOTTexture();
    void updateNumberPlate();
    void replaceNumberPlateTexture(cPartsTexture* texture);
    void resetNumberPlateTexture();
    void onCreateUserTeamSticker();
    // Replaces the placeholder "Tx_cmn_teamST_dummy" in a scene database by the sticker; false
    // when the database has no such texture.
    // Cones for every head lamp with a light-cone object, from the cone model of the lamp colour
    // and weather (0 dry).
    void createConeLight(long weather);
    void destroyConeLight();
    // The colour type of the first light-cone record; 2 (blue-white) without one.
    int32_t getLightColor() const;
    static bool replaceTeamSticker(_sSerial::_sSceneDatabase* database, _sSerial::_sTexture* sticker);

private:
    // The command handlers; true when the command is finished.
    bool runCommand(const cCommandQueue::Command& command);
    bool onWaitForLoadedResource(unsigned long budgetMs);
    void poseUpdate(cCarState* state);
    void createLightMap();
    // The car against the camera attached to the back-mirror scene manager (visible without one).
    bool mirrorVisible() const;
    void updateProjectionLight();
    // The scene database of a part file under the car's folder, or null.
    _sSerial::_sSceneDatabase* getPartDatabase(const char* stem, const char* extension) const;
    cCarObject* findObject(uint16_t id, bool wildcard) const;

    bool validCar_ = false;
    uint32_t commandStart_ = 0; // clock reading at the start of this call's slice
};
