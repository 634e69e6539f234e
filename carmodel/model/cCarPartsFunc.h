#pragma once
// The function objects of lamp records: a glare point that shows while the head lamps are on
// (after its retractable cover has opened), a head lamp with its light cone, and the plate light;
// and the reader of a part's lamp settings file, which turns its sections for one locator into
// functional records. Main thread only.
#include <cstdint>
#include <vector>

#include "carmodel/model/cCarModelParts.h"

namespace _sSerial {
class _sSceneDatabase;
}
class cCarObject;
class cResourceStorage;
class cSettingFile;
class cShaderConfig;

class cCarPartsFunc_Glare : public cCarPartsFuncInt
{
public:
    static constexpr uint32_t kFLAG_COLOR = 0x03;
    static constexpr uint32_t kFLAG_FOG = 0x04;
    static constexpr uint32_t kFLAG_RETRACTABLE = 0x08;

    uint32_t flag = 0;
    uint16_t partId = 0;
    _sSerial::_sMatrix34 localMatrix = _sSerial::_sMatrix34::unit;
    _sSerial::_sMatrix34 worldMatrix = _sSerial::_sMatrix34::unit;
    bool visible = false;
    float openRatio = 0.0f;

    void initialize(const unsigned long& flags, uint16_t part, const _sSerial::_sMatrix34& local);
    uint32_t getFlag() const override { return flag; }
    _sSerial::_sMatrix34* getMatrix() override { return &worldMatrix; }
    void update(cCarState* state, const _sSerial::_sMatrix34& parent) override;
    void destroy() override {}
    void draw() override {}
    void setSortGroupOffset(uint16_t) override {}
};

class cCarPartsFunc_Irradiate : public cCarPartsFuncInt
{
public:
    static constexpr uint32_t kFLAG_COLOR = 0x03;
    static constexpr uint32_t kFLAG_LEFT = 0x10;

    uint32_t flag = 0;
    uint16_t partId = 0;
    _sSerial::_sMatrix34 localMatrix = _sSerial::_sMatrix34::unit;
    _sSerial::_sMatrix34 worldMatrix = _sSerial::_sMatrix34::unit;
    _sSerial::_sMatrix34 lightMatrix = _sSerial::_sMatrix34::unit;
    cCarObject* coneLight = nullptr; // owned

    ~cCarPartsFunc_Irradiate() override { destroyConeLight(); }
    void initialize(const unsigned long& flags, uint16_t part, const _sSerial::_sMatrix34& local);
    // A cone from the database (none without one); true when it was made.
    bool createConeLight(_sSerial::_sSceneDatabase* database, const cShaderConfig* config);
    void destroyConeLight();
    void drawConeLight();
    void drawBackMirrorConeLight();
    uint32_t getFlag() const override { return flag; }
    _sSerial::_sMatrix34* getMatrix() override { return &worldMatrix; }
    void update(cCarState* state, const _sSerial::_sMatrix34& parent) override;
    void destroy() override { destroyConeLight(); }
    void draw() override {}
    void setSortGroupOffset(uint16_t offset) override;
};

class cCarPartsFunc_NumberPlateLight : public cCarPartsFuncInt
{
public:
    static constexpr const char* s_szLightModel = "./data/CAR/NUMBER_PLATE/LicensePlateLight.efo";

    uint32_t flag = 0;
    uint16_t partId = 0;
    _sSerial::_sMatrix34 localMatrix = _sSerial::_sMatrix34::unit;
    _sSerial::_sMatrix34 worldMatrix = _sSerial::_sMatrix34::unit;
    cCarObject* lightObject = nullptr; // owned
    bool visible = false;

    ~cCarPartsFunc_NumberPlateLight() override { destroy(); }
    // The light model comes from the storage when it holds it (else it draws nothing).
    void initialize(const unsigned long& flags, uint16_t part, const _sSerial::_sMatrix34& local,
                    cResourceStorage* storage = nullptr);
    uint32_t getFlag() const override { return flag; }
    _sSerial::_sMatrix34* getMatrix() override { return &worldMatrix; }
    void update(cCarState* state, const _sSerial::_sMatrix34& parent) override;
    void destroy() override;
    void draw() override;
    void setSortGroupOffset(uint16_t offset) override;
};

class cCarPartsFuncConfig
{
public:
    // Appends the records of the file's sections for the locator (glare, light cone, tail lamp,
    // in that order); nothing when the file cannot be read.
    static void createFunctionalObject(const char* path, std::vector<cCarModelParts*>& out,
                                       uint16_t targetPartId, const char* locatorName,
                                       bool retractable);
    // The same on settings already read.
    static void createFunctionalObject(const cSettingFile& file, std::vector<cCarModelParts*>& out,
                                       uint16_t targetPartId, const char* locatorName,
                                       bool retractable);
};
