/*
 * Builds the lamp effects of a car part from a settings file and keeps them placed and switched.
 * createFunctionalObject looks up sections named after a locator and appends a part record for
 * each one it finds; glare and irradiate records also carry an effect object. The update methods
 * then recompute the effect's world matrix from the car state or the parent matrix, and the glare
 * and number plate lamps also derive visibility from the headlamp flag. Light models are handed a
 * pointer to that same world matrix, so update should run before drawing.
 */
#include "carmodel/model/cCarPartsFunc.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/base/cSettingFile.h"
#include "carmodel/model/cCarModel.h"
#include "carmodel/state/cCarState.h"
#include "render/objects/cCarObject.h"
#include "render/objects/cResourceStorage.h"

namespace {
constexpr uint32_t kLAMP_FRAME_MANAGER = 12;
// Change of openRatio per unit of frame step: a step of 16 moves it by 0.08, and 200 units take it
// from closed to open.
constexpr float kOPEN_PER_MS = 0.005f;

// A null state counts as lamps off.
bool headLampOn(const cCarState* state)
{
    return state && (state->flags & cCarState::kFLAG_HEADLAMP) != 0;
}

// An integer in any of the literal forms (decimal, 0x hexadecimal, leading-0 octal); 0 when the
// key is missing or holds no number.
long readInt(const cSettingFile& file, const char* section, const char* key, long missing)
{
    // An absent key yields the caller's default, while a key that is present but unusable yields
    // 0. "0x10" reads as 16, "010" as 8, and "3abc" as 3 because trailing text is ignored.
    const char* text = file.getValue(section, key);
    if (!text)
        return missing;
    // strtoll sets errno on overflow but never clears it, so an old ERANGE would otherwise reject
    // a good value.
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text, &end, 0);
    // The range is checked in long long, before the narrowing below, so the result fits in 32 bits
    // whatever the width of long.
    if (end == text || errno == ERANGE || value > INT32_MAX || value < INT32_MIN)
        return 0;
    return long(value);
}

float readReal(const cSettingFile& file, const char* section, const char* key)
{
    const char* text = file.getValue(section, key);
    if (!text)
        return 0.0f;
    char* end = nullptr;
    // Subtracting infinity or NaN from itself gives NaN, which never equals 0, so the test below
    // lets only finite values through.
    const float value = std::strtof(text, &end);
    // Only finite positions: a lamp at infinity would poison every matrix it is multiplied into.
    return end != text && value - value == 0.0f ? value : 0.0f;
}

// Unit rotation plus an offset; an axis whose key is missing stays at 0.
_sSerial::_sMatrix34 translation(const cSettingFile& file, const char* section)
{
    _sSerial::_sMatrix34 m = _sSerial::_sMatrix34::unit;
    m.setTranslation({readReal(file, section, "trs_x"), readReal(file, section, "trs_y"),
                      readReal(file, section, "trs_z")});
    return m;
}

// Allocates a record that the caller must take over, together with the function pointer stored in
// it. The function may be null, as it is for tail lamps, and a name too long for its array is cut.
cCarModelParts* record(uint16_t id, const char* name, uint16_t target, int32_t parameter,
                       const _sSerial::_sMatrix34& local, cCarPartsFuncInt* function)
{
    cCarModelParts* r = new cCarModelParts();
    r->id = id;
    r->attribute = cCarModelParts::kATTR_FUNCTIONAL;
    std::snprintf(r->name, sizeof r->name, "%s", name);
    r->targetPartId = target;
    r->mountedPartId = 0xFFFF;
    r->parameter = parameter;
    r->localMatrix = local;
    r->function = function;
    return r;
}
} // namespace

void cCarPartsFunc_Glare::initialize(const unsigned long& flags, uint16_t part,
                                     const _sSerial::_sMatrix34& local)
{
    flag = uint32_t(flags);
    partId = part;
    localMatrix = local;
}

void cCarPartsFunc_Glare::update(cCarState* state, const _sSerial::_sMatrix34& parent)
{
    worldMatrix = parent * localMatrix;
    const bool on = headLampOn(state);
    if (!(flag & kFLAG_RETRACTABLE)) {
        visible = on;
        return;
    }
    // A retractable lamp shows only when fully open. At 0.08 per update it appears on the 13th
    // update after switching on, and the first nonzero step down hides it again.
    const float step = float(cCarModel::s_pFrameStep()) * kOPEN_PER_MS;
    openRatio += on ? step : -step;
    // Clamping to exactly 1.0f is what makes the equality test below dependable.
    openRatio = openRatio < 0.0f ? 0.0f : (openRatio > 1.0f ? 1.0f : openRatio);
    visible = openRatio == 1.0f;
}

void cCarPartsFunc_Irradiate::initialize(const unsigned long& flags, uint16_t part,
                                         const _sSerial::_sMatrix34& local)
{
    flag = uint32_t(flags);
    partId = part;
    localMatrix = local;
}

bool cCarPartsFunc_Irradiate::createConeLight(_sSerial::_sSceneDatabase* database,
                                              const cShaderConfig* config)
{
    // Dropping the earlier cone first lets this be called again without leaking it; with a null
    // database the lamp ends up with no cone.
    destroyConeLight();
    if (!database)
        return false;
    coneLight = new cCarObject();
    coneLight->load(database, config, nullptr);
    coneLight->m_ulSceneManagerID = kLAMP_FRAME_MANAGER;
    coneLight->createBackMirrorModel();
    coneLight->entryWorldMatrix(&worldMatrix);
    // False here means only that the back mirror model is absent; the cone itself stays loaded and
    // can still be drawn.
    return coneLight->hasBackMirrorModel();
}

void cCarPartsFunc_Irradiate::destroyConeLight()
{
    if (!coneLight)
        return;
    coneLight->destroy();
    delete coneLight;
    coneLight = nullptr;
}

void cCarPartsFunc_Irradiate::drawConeLight()
{
    if (coneLight)
        coneLight->draw(nullptr);
}

void cCarPartsFunc_Irradiate::drawBackMirrorConeLight()
{
    if (coneLight)
        coneLight->drawBackMirrorModel(nullptr);
}

// The parent matrix is ignored: the cone hangs directly on the body matrix, offset by the
// translation column of lightMatrix.
void cCarPartsFunc_Irradiate::update(cCarState* state, const _sSerial::_sMatrix34&)
{
    if (!coneLight || !state)
        return;
    _sSerial::_sMatrix34 m = localMatrix;
    for (int r = 0; r < 3; ++r)
        m.m[r][3] += lightMatrix.m[r][3];
    // The right-hand lamp's cone is the left one mirrored.
    if (!(flag & kFLAG_LEFT))
        m.m[0][0] = -m.m[0][0];
    // Only the x axis was flipped, not the offset. With a unit rotation and an x offset of 0.7, a
    // cone point at 0.2 lands at 0.9 on the left lamp and 0.5 on the right.
    worldMatrix = state->bodyMatrix * m;
}

void cCarPartsFunc_Irradiate::setSortGroupOffset(uint16_t offset)
{
    if (coneLight)
        coneLight->setSortGroupOffset(offset);
}

void cCarPartsFunc_NumberPlateLight::initialize(const unsigned long& flags, uint16_t part,
                                                const _sSerial::_sMatrix34& local,
                                                cResourceStorage* storage)
{
    flag = uint32_t(flags);
    partId = part;
    localMatrix = local;
    // Releases the light of an earlier initialize before the pointer is overwritten.
    destroy();
    lightObject = new cCarObject();
    // Without storage or model data the light object still exists, just with nothing loaded into
    // it.
    if (_sSerial::_sSceneDatabase* data = storage ? storage->getSceneDatabase(s_szLightModel) : nullptr)
        lightObject->load(data, nullptr, nullptr);
    lightObject->m_ulSceneManagerID = kLAMP_FRAME_MANAGER;
    lightObject->entryWorldMatrix(&worldMatrix);
}

void cCarPartsFunc_NumberPlateLight::update(cCarState* state, const _sSerial::_sMatrix34& parent)
{
    worldMatrix = parent * localMatrix;
    visible = headLampOn(state);
}

void cCarPartsFunc_NumberPlateLight::destroy()
{
    if (!lightObject)
        return;
    lightObject->destroy();
    delete lightObject;
    lightObject = nullptr;
}

void cCarPartsFunc_NumberPlateLight::draw()
{
    if (lightObject && visible)
        lightObject->draw(nullptr);
}

void cCarPartsFunc_NumberPlateLight::setSortGroupOffset(uint16_t offset)
{
    if (lightObject)
        lightObject->setSortGroupOffset(offset);
}

// A null path or a failed load leaves the list as it was.
void cCarPartsFuncConfig::createFunctionalObject(const char* path, std::vector<cCarModelParts*>& out,
                                                 uint16_t targetPartId, const char* locatorName,
                                                 bool retractable)
{
    cSettingFile file;
    if (!path || !file.load(path))
        return;
    createFunctionalObject(file, out, targetPartId, locatorName, retractable);
}

// One locator can add up to three records, since the three sections are tested independently. Each
// call of name() overwrites the shared section buffer, so a section's values must be read before
// the next call.
void cCarPartsFuncConfig::createFunctionalObject(const cSettingFile& file,
                                                 std::vector<cCarModelParts*>& out,
                                                 uint16_t targetPartId, const char* locatorName,
                                                 bool retractable)
{
    if (!locatorName)
        return;
    char section[settingKeyData::kFIELD_SIZE];
    // Sections longer than the settings file keeps cannot be in it.
    auto name = [&](const char* prefix) {
        // snprintf returns the length it wanted to write, so a result of at least the buffer size
        // means the name was cut and must not be looked up.
        const int n = std::snprintf(section, sizeof section, "%s%s", prefix, locatorName);
        return n > 0 && size_t(n) < sizeof section && file.searchCategory(section);
    };
    if (name("glare_effect_")) {
        const long c = readInt(file, section, "color_type", 0);
        // The colour takes only its two bits, so a large colour type cannot pose as fog or cover.
        unsigned long flags = uint32_t(c) & cCarPartsFunc_Glare::kFLAG_COLOR;
        // Compares just the first 12 characters, so a longer name such as "Locator_FogL_2" also
        // counts as fog.
        if (std::strncmp(locatorName, "Locator_FogL", 12) == 0)
            flags |= cCarPartsFunc_Glare::kFLAG_FOG;
        if (retractable)
            flags |= cCarPartsFunc_Glare::kFLAG_RETRACTABLE;
        const _sSerial::_sMatrix34 local = translation(file, section);
        auto* glare = new cCarPartsFunc_Glare();
        glare->initialize(flags, targetPartId, local);
        // The record keeps the unmasked colour type, unlike the flags.
        out.push_back(record(0xF810, "Functional Glare Effect Object", targetPartId, int32_t(c),
                             local, glare));
    }
    if (name("irradiate_effect_")) {
        const long c = readInt(file, section, "color_type", 0);
        unsigned long flags = uint32_t(c) & cCarPartsFunc_Irradiate::kFLAG_COLOR;
        if (std::strncmp(locatorName, "Locator_HeadL_L", 15) == 0)
            flags |= cCarPartsFunc_Irradiate::kFLAG_LEFT;
        auto* cone = new cCarPartsFunc_Irradiate();
        // The cone gets a unit matrix; the section's offset goes only into the record's
        // localMatrix.
        cone->initialize(flags, targetPartId, _sSerial::_sMatrix34::unit);
        out.push_back(record(0xF811, "Functional Irradiate Effect Object", targetPartId,
                             int32_t(c), translation(file, section), cone));
    }
    if (name("tail_lamp_effect_")) {
        // Thickness is 1 when the key is absent, but 0 when its text is not a number.
        const long t = readInt(file, section, "thickness_type", 1);
        out.push_back(record(0xF812, "Functional TailLight Effect Object", targetPartId,
                             int32_t(t), translation(file, section), nullptr));
    }
}
