#pragma once
// The four wheels of a car and the brake calipers behind them. Every frame each wheel takes its
// spun matrix from the car state, the wheels of the -X side turned half round so that one model
// serves both sides, the track widened by the fender offsets; each caliper takes the wheel's
// matrix without spin. A wheel or caliper whose file is missing is replaced by a dummy model.
// Main thread only.
#include <cstdint>
#include <set>
#include <vector>

#include "engine/scene/math/sMatrix34.h"

namespace _sSerial {
class _sSceneDatabase;
class _sShape;
class _sShapeHeader;
} // namespace _sSerial
class _sModel;
class _sShader;
class cCarObject;
class cCarParts;
class cShadowCarObjectCombiner;
class cResourceList;
class cResourceStorage;
class cShaderConfig;
struct cCarState;

class cCarTireModel
{
public:
    static constexpr int kWHEELS = 4;
    static constexpr const char* s_szWheelLoadSuffix[kWHEELS] = {"FL", "FR", "RL", "RR"};
    static constexpr const char* s_szDummyWheelModel = "./data/CAR/wheel_test.efo";
    static constexpr const char* s_szDummyCaliperModel = "./data/TEST/dummy_caliper.efo";
    static constexpr float kFRONT_FENDER_STEP = 0.01f;
    static constexpr float kREAR_FENDER_STEP = 0.02f;

    cCarObject* wheel[kWHEELS] = {};
    cCarObject* caliper[kWHEELS] = {};
    uint8_t frontFenderOffset = 0;
    uint8_t rearFenderOffset = 0;
    bool enableDrawShadow = true;
    bool enableClipShadow = false;
    _sSerial::_sMatrix34 wheelMatrix[kWHEELS];
    cShadowCarObjectCombiner* shadowCombiner[kWHEELS] = {};
    bool combinedShadow = false;
    // One model per object and shader its materials use, owning its shape header.
    std::vector<_sModel*> unitModels;
    bool useUnitModels = false;

    // The objects whose materials use one shader.
    struct ShaderUser
    {
        const _sShader* shader;
        std::set<cCarObject*> objects;
    };

    cCarTireModel() = default;
    virtual ~cCarTireModel();
    cCarTireModel(const cCarTireModel&) = delete;
    cCarTireModel& operator=(const cCarTireModel&) = delete;

    void initialize();
    // Wheels: ids below 0x4000; calipers: category 0x94.
    static bool isHandledParts(uint16_t partId);
    static bool isWheel(uint16_t partId) { return (partId & 0xC000) == 0; }
    // The files of a part: the four wheel files (the dummy wheel for each that cannot be opened)
    // or the caliper file (else the dummy caliper). Names too long for the buffer are left out.
    static void getResourceFileName(const cCarParts* part, const char* folder, cResourceList* list);
    // The wheel or caliper objects of a part, from the storage.
    void create(const cCarParts* part, cResourceStorage* storage, const char* folder,
                uint8_t shadowMapIndex, const cShaderConfig* config);
    // Every slot still empty gets the dummy model (from the storage, else read from its file).
    void modelValidCheck(uint8_t shadowMapIndex, cResourceStorage* storage);

    void update(const cCarState* state);
    void draw();
    void drawBackMirrorModel();
    // The back-mirror model of the first wheel without one; true when that was the last wheel
    // or when every wheel had one already.
    bool createBackMirrorModel();

    // Low four bits: 1-3 the front offset, 4-15 the rear offset (value - 3), 0 nothing. The
    // value stored, 0 when nothing.
    uint8_t setFenderOffset(unsigned long value);
    // 0 below 0, 255 above 1, else x * 255 truncated.
    static uint8_t toLevel(float x);
    // The glow of a wheel's brake rotor: its heat-lit material group (the car object's group 3,
    // "disc_heat"); nothing for a wheel without one.
    void setBrakeRotorOpacity(unsigned long wheelIndex, float x);
    static constexpr uint32_t kROTOR_GROUP = 3;

    void setShadowMapIndex(uint8_t index);
    void setSceneManager(unsigned long id);
    void setSortGroupOffset(uint16_t offset);
    void updateAttachedMaterial(const cShaderConfig* config);
    void setEnableDrawShadow(bool on) { enableDrawShadow = on; }
    // Each wheel's shadow merged into one position-only strip, placed by its wheel matrix.
    void combineShadowObject(const cShaderConfig* config, unsigned long shadowMapIndex);
    // The combined shadows stand in for the wheels' own (which go off while on).
    void setEnableCombinedShadowObject(bool on);
    void setEnableClipShadow(bool on) { enableClipShadow = on; }
    bool isEnableClipShadow() const { return enableClipShadow; }
    // Draw the unit models (sorted by shader) instead of the objects.
    void setEnableUseShaderUnitModels(bool on) { useUnitModels = on; }
    bool isEnableUseShaderUnitModels() const { return useUnitModels; }

    // The wheels and calipers regrouped by shader: group k (in the order the shaders are first
    // met, wheels before calipers) draws in sort group 12 + k, every shape of it in the
    // transparent group, so that the frame draws all shapes of one shader together.
    void createShaderUnitModel();
    void destroyShaderUnitModel();
    // Adds to out every shape of the headers whose material uses the shader.
    static void enumShapeByShader(const _sShader* shader,
                                  const std::set<_sSerial::_sShapeHeader*>& headers,
                                  std::set<_sSerial::_sShape*>& out);
    // Adds the object to the entry of each shader its current materials use, appending an entry
    // for a shader not met yet.
    static void appendCarObject(std::vector<ShaderUser>& users, cCarObject* object);
    // 0-3 the wheels, 4-7 the calipers; null outside.
    cCarObject* getCarObject(unsigned long n) const;
    int getCarObjectNumber() const;
    void destroy();

private:
    static cCarObject* makeObject(_sSerial::_sSceneDatabase* database, const cShaderConfig* config,
                                  uint8_t shadowMapIndex, uint16_t partId);
};
