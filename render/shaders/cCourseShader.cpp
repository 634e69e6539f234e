/*
 * Registers the course programs, ties materials to them and feeds their constants while shapes are
 * drawn. initialize has to run before updateMaterial, which looks up the night and rain variants
 * registered there and installs one of three static callbacks with this group as argument. A
 * callback forwards to its member function, which takes the current state and model from _sRender,
 * loads programs and constants, then draws the display list. Static caches keyed by model pointer
 * spare repeated matrix work between shapes of one model; initializeCommonStatus clears them. The
 * scattering values can be saved to and loaded from a settings file.
 */
#include "render/shaders/cCourseShader.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/database/opengl/sDisplayList.h"
#include "engine/database/opengl/sPrimitiveList.h"
#include "engine/database/opengl/sTexture.h"
#include "engine/database/sState.h"
#include "engine/render/gl/sRender.h"
#include "engine/render/gl/sShader.h"
#include "engine/render/gl/sShaderConstantTable.h"
#include "engine/scene/scene/sModel.h"
#include "engine/scene/scene/sSceneManager.h"
#include "engine/system/sSystem.h"
#include "render/cRenderer.h"
#include "render/shaders/cShaderConfig.h"
#include "render/shaders/cShaderSettingFile.h"
#include "render/shaders/cShaderState.h"
#include "render/shaders/cShaderUtility.h"

// Both keys are read as integers in updateMaterial: any value other than 0 turns the variant on,
// and a missing key counts as 0.
const char* const cCourseShader::s_szConfig_Night = "COURSE_NIGHT";
const char* const cCourseShader::s_szConfig_Rain = "COURSE_RAIN";
// updateMaterial builds its suffix by appending N before R, so the combined entry has to be
// spelled "NR"; with "RN" the lookup would miss the shaders registered from this table.
const char* const cCourseShader::s_aszVariantSuffix[3] = {"N", "R", "NR"};

namespace course_shader {
namespace {


// Slots number the group's constants and are not registers: getRegister translates a slot for a
// given shader, and a negative result means there is nothing to set. SHADOW0 and LIGHT0 each cover
// two consecutive slots (9 and 10, 11 and 12), indexed as base + i, which is why the numbering
// skips 10 and 12.
enum : uint32_t {
    kCOURSE_SLOT_WORLD_VIEW_PROJ = 0,
    kCOURSE_SLOT_WORLD_VIEW = 1,
    kCOURSE_SLOT_WORLD = 2,
    kCOURSE_SLOT_PROJ = 3,
    kCOURSE_SLOT_UV_SET = 4,
    kCOURSE_SLOT_SUN_COLOR = 5,
    kCOURSE_SLOT_MIE = 6,
    kCOURSE_SLOT_RAYLEIGH = 7,
    kCOURSE_SLOT_SUN_DIR = 8,
    kCOURSE_SLOT_SHADOW0 = 9,
    kCOURSE_SLOT_LIGHT0 = 11,
    kCOURSE_SLOT_LOCAL_AXIS = 13,
    kCOURSE_SLOT_CAMERA = 14,
    kCOURSE_SLOT_AIR = 15,
    kCOURSE_SLOT_ENVIRONMENT = 16,
    kCOURSE_SLOT_UV_ANIME = 17,
};

// The position in this array is the slot number, because initialize registers entry i as slot i.
// An inserted or reordered name therefore needs the same change in the enum above and in the count
// of 18.
const char* const kVertexConsts[18] = {
    "mtxWorldViewProj",   "mtxWorldView",       "mtxWorld",         "mtxProj",
    "g_f2UVSetIndex",     "g_f4SunColor",       "g_f4Mie",          "g_f3Rayleigh",
    "g_f4SunDir_World",   "m4Local2ShadowMap0", "m4Local2ShadowMap1", "m4Local2LightMap0",
    "m4Local2LightMap1",  "g_f4LocalAxis_ViewXY", "g_f4CameraPos_World", "nuvoSA_air",
    "m2Local2Env",        "g_f4UVAnime",
};

// The group's constants that come from the material. Program registers keep their value from
// one draw to the next (environment registers are even shared by every program), so a material
// without one of them still sets its register, to zero: what a program's parameter holds before
// anything writes it. Otherwise it would show whatever the material drawn before left there.
struct MaterialConst
{
    // Has to equal the name registered in initialize, since hasParameter compares it with the
    // material's own parameter names.
    const char* name;
    uint32_t slot;
    // Vertex and pixel slots are numbered separately, so pixel slot 0 (nuvoSA_shadowColor) and
    // vertex slot 0 (mtxWorldViewProj) do not collide; this flag picks the numbering.
    bool pixel;
};
const MaterialConst kMaterialConsts[] = {
    {"nuvoSA_air", kCOURSE_SLOT_AIR, false},
    {"nuvoSA_shadowColor", 0, true},
    {"nuvoSA_fresnel", 1, true},
};

// Linear search through the material's own parameters by exact, case-sensitive name. Parameters
// without a name are skipped, as strcmp must not receive a null pointer.
bool hasParameter(const _sSerial::_sState* state, const char* name)
{
    for (int32_t i = 0; i < state->userParameter.getSize(); ++i)
        if (const char* own = state->userParameter[i].getName(); own && std::strcmp(own, name) == 0)
            return true;
    return false;
}

const char* const kBackgroundNames[] = {"bgV", "bgGsV", "bgShadeV"};
const char* const kSkyNames[] = {"bgSky", "bgSkyLuxuriantAnim"};
const char* const kRoadNames[] = {"road", "road_R", "road_N", "road_NR"};
// Samplers whose missing texture dumpLackedState reports. "s2StageShadowMap" is not among them, so
// a lack of that one goes unreported.
const char* const kCourseLackSamplers[] = {"s2ColorMap", "s2ColorMap2", "s2Shadow0",
                                     "s2Shadow1",  "s2Light0",    "s2Light1"};

// name, or name + "_" + one of the variant suffixes.
bool isNameOrVariant(const char* name, const char* const* bases, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t n = std::strlen(bases[i]);
        if (std::strncmp(name, bases[i], n) != 0)
            continue;
        if (name[n] == '\0')
            return true;
        if (name[n] != '_')
            continue;
        for (const char* suffix : cCourseShader::s_aszVariantSuffix)
            if (std::strcmp(name + n + 1, suffix) == 0)
                return true;
    }
    return false;
}

// The last world-to-map matrix product per map slot, with the model it was made for.
struct MapProduct
{
    _sSerial::_sMatrix44 matrix;
    const _sModel* model = nullptr;
};
MapProduct g_shadowProducts[2];
MapProduct g_lightProducts[2];

const _sSerial::_sMatrix44& mapProduct(MapProduct& cache, const _sSerial::_sMatrix44& toMap,
                                       const _sModel* model, const _sSerial::_sMatrix34& world)
{
    // A null model carries no identity to compare, so its product is computed on every call. The
    // returned reference points into the cache and holds its value only until the next
    // recomputation for that map index.
    if (cache.model != model || !model) {
        cache.matrix.setMul(toMap, world);
        cache.model = model;
    }
    return cache.matrix;
}

} // namespace
} // namespace course_shader

using namespace course_shader;

// Columns are name, stem, vertex declaration and write state. The length 38 is repeated in the
// header and in the calls in initialize, so all have to change together. Other code here matches
// some names as strings ("road", "bgV", "bgSky", "spDust", "courseError"), so renaming a row
// silently changes which callback or special case applies.
const cShaderGroup::ShaderCompileInfo cCourseShader::siiHeavy[38] = {
    {"road", "road", "vd_PCT2", kWRITE_STANDARD},
    {"roadSide", "roadSide", "vd_PCT2", kWRITE_STANDARD},
    {"roadBush", "roadBush", "vd_PNCT", kWRITE_STANDARD},
    {"bgBush", "bgBush", "vd_PNCT", kWRITE_STANDARD},
    {"bgCliff", "bgCliff", "vd_PCT2", kWRITE_STANDARD},
    {"bgGgV", "bgGgV", "vd_PCT", kWRITE_SEPARATE},
    {"bgGgVMul", "bgGgVMul", "vd_PCT", kWRITE_SEPARATE},
    {"bgSmog", "bgSmog", "vd_PCT", kWRITE_ALPHA_ONLY},
    {"spPunch", "spPunch", "vd_PCT", kWRITE_STANDARD},
    {"spN", "spN", "vd_PCT", kWRITE_NO_ALPHA},
    {"sp", "sp", "vd_PT", kWRITE_NO_ALPHA},
    {"spNO", "spNO", "vd_PCT", kWRITE_SEPARATE},
    {"spO", "spO", "vd_PT", kWRITE_NO_ALPHA},
    {"spDust", "spDust", "vd_PC", kWRITE_STANDARD},
    {"spCarSpec", "spCarSpec", "vd_PCT", kWRITE_NO_ALPHA},
    {"bgEnv", "bgEnv", "vd_PNCT", kWRITE_STANDARD},
    {"bgMulti", "bgMulti", "vd_PCT2", kWRITE_STANDARD},
    {"bgMultiGs", "bgMultiGs", "vd_PCT2", kWRITE_STANDARD},
    {"bgLuxuriant", "bgLuxuriant", "vd_PNCT", kWRITE_STANDARD},
    {"bgLuxuriantMulti", "bgLuxuriantMulti", "vd_PNCT2", kWRITE_STANDARD},
    {"bgLuxuriantCliff", "bgLuxuriantCliff", "vd_PNCT2", kWRITE_STANDARD},
    {"courseError", "courseError", "vd_P", kWRITE_STANDARD},
    {"bgV", "bgV", "vd_PCT", kWRITE_STANDARD},
    {"bgGsV", "bgGsV", "vd_PCT", kWRITE_SEPARATE},
    {"bgGsVMul", "bgGsVMul", "vd_PCT", kWRITE_SEPARATE},
    {"bgShadeV", "bgShadeV", "vd_PCT", kWRITE_SEPARATE},
    {"bgTree", "bgTree", "vd_PCT", kWRITE_STANDARD},
    {"bgTreeTrans", "bgTreeTrans", "vd_PCT", kWRITE_NO_ALPHA},
    {"bgVAnim", "bgVAnim", "vd_PCT", kWRITE_STANDARD},
    {"bgGsVAnim", "bgGsVAnim", "vd_PCT", kWRITE_SEPARATE},
    {"bgShadeVAnim", "bgShadeVAnim", "vd_PCT", kWRITE_SEPARATE},
    {"bgGgVAnim", "bgGgVAnim", "vd_PCT", kWRITE_SEPARATE},
    {"bgLuxuriantAnim", "bgLuxuriantAnim", "vd_PNCT", kWRITE_STANDARD},
    {"bgTreeTransAnim", "bgTreeTransAnim", "vd_PCT", kWRITE_NO_ALPHA},
    {"bgSky", "bgSky", "vd_PT", kWRITE_STANDARD},
    {"bgSkyLuxuriantAnim", "bgSkyLuxuriantAnim", "vd_PNCT", kWRITE_STANDARD},
    {"bgGallery", "bgGallery", "vd_PNCT", kWRITE_STANDARD},
    {"bgGalleryTrans", "bgGalleryTrans", "vd_PNCT", kWRITE_NO_ALPHA},
};

// Kept apart from siiHeavy because initialize passes CG_PROFILE_FP30 as the pixel profile for
// these rows, while the other table leaves both profiles unknown.
const cShaderGroup::ShaderCompileInfo cCourseShader::siiLight[2] = {
    {"bg", "bg", "vd_PT", kWRITE_STANDARD},
    {"bgVMul", "bgVMul", "vd_PCT", kWRITE_STANDARD},
};

// Each of the 40 table rows is handed over four times, plain and with the suffixes N, R and NR,
// which makes 160 shaders from one vertex and one pixel source. The constants are registered after
// the shaders, and setShaderParamID closes the sequence once both sets are complete.
void cCourseShader::initialize()
{
    clearWriteState();
    const char* vertex = "./data/Shader/course_v.fx";
    const char* pixel = "./data/Shader/course_p.fx";
    const char* folder = "./data/Shader/";
    addShader(vertex, pixel, folder, siiHeavy, 38, CG_PROFILE_UNKNOWN, CG_PROFILE_UNKNOWN, false);
    for (const char* suffix : s_aszVariantSuffix)
        addDerivativeShaders(suffix, vertex, pixel, folder, siiHeavy, 38, CG_PROFILE_UNKNOWN,
                             CG_PROFILE_UNKNOWN);
    addShader(vertex, pixel, folder, siiLight, 2, CG_PROFILE_UNKNOWN, CG_PROFILE_FP30, false);
    for (const char* suffix : s_aszVariantSuffix)
        addDerivativeShaders(suffix, vertex, pixel, folder, siiLight, 2, CG_PROFILE_UNKNOWN,
                             CG_PROFILE_FP30);
    initializeShaderGroupConst();
    for (uint32_t slot = 0; slot < 18; ++slot)
        addShaderGroupConst(kVertexConsts[slot], slot, false);
    addShaderGroupConst("nuvoSA_shadowColor", 0, true);
    addShaderGroupConst("nuvoSA_fresnel", 1, true);
    setShaderParamID();
}

// Adds one renamed copy of each table row, for example "road" with suffix "NR" as "road_NR";
// vertex declaration and write state are taken over unchanged. The result is the number of rows
// handed over, not the number that addShader accepted, and it is 0 when table or suffix is null.
uint32_t cCourseShader::addDerivativeShaders(const char* suffix, const char* vertexSource,
                                             const char* pixelSource, const char* shaderFolder,
                                             const ShaderCompileInfo* table, uint32_t count,
                                             CGprofile vertexProfile, CGprofile pixelProfile)
{
    if (!table || !suffix)
        return 0;
    for (uint32_t i = 0; i < count; ++i) {
        const std::string name = std::string(table[i].name) + "_" + suffix;
        const std::string stem = std::string(table[i].stem) + "_" + suffix;
        // The entry borrows the characters of name and stem, which are destroyed at the end of
        // this iteration, so its pointers are valid only during the addShader call.
        const ShaderCompileInfo entry = {name.c_str(), stem.c_str(), table[i].vertexDecl,
                                         table[i].writeState};
        addShader(vertexSource, pixelSource, shaderFolder, &entry, 1, vertexProfile, pixelProfile,
                  false);
    }
    return count;
}

// Specular and texture-lighting textures share one sampler, so a material can use only one of them
// through it. updateMaterial avoids this for roads by changing the texture type to EX0, which
// leads to "s2StageShadowMap". Other types have no sampler here and give nullptr.
const char* cCourseShader::getSamplerName(uint8_t textureType) const
{
    switch (textureType) {
    case kTEXTURE_TYPE_BASE: return "s2ColorMap";
    case kTEXTURE_TYPE_SPECULAR:
    case kTEXTURE_TYPE_TEXTURE_LIGHTING: return "s2ColorMap2";
    case kTEXTURE_TYPE_EX0: return "s2StageShadowMap";
    default: return nullptr;
    }
}

// Compares whole names, so a suffixed name such as "spDust_N" gives false, and so does null.
bool cCourseShader::isUseForPointSprite(const char* shaderName) const
{
    return shaderName
           && (std::strcmp(shaderName, "spDust") == 0 || std::strcmp(shaderName, "spCarSpec") == 0);
}

void cCourseShader::updateMaterial(_sSerial::_sState* state, const cShaderConfig* config)
{
    if (!state)
        return;
    // Read before the shader is swapped below, so the later name tests work on the name the
    // material came in with, which may be a plain or an already suffixed one.
    const char* name = shaderNameOf(state);
    if (config) {
        std::string suffix;
        if (config->getS32(s_szConfig_Night, 0) != 0)
            suffix += "N";
        if (config->getS32(s_szConfig_Rain, 0) != 0)
            suffix += "R";
        // With both settings on, "road" is looked up as "road_NR". If the lookup finds nothing,
        // the material keeps its present shader; this also covers a name that already has a
        // suffix, where "road_N" would become "road_N_N".
        if (!suffix.empty())
            if (_sShader* variant = getShader((std::string(name) + "_" + suffix).c_str()))
                state->shader = variant;
    }
    if (isNameOrVariant(name, kBackgroundNames, 3))
        state->preDrawCallback = &_onRenderShape_bgV;
    else if (isNameOrVariant(name, kSkyNames, 2))
        state->preDrawCallback = &_onRenderShape_bgSky;
    else
        state->preDrawCallback = &_onRenderShape;
    // The callbacks receive this pointer back as their group argument, so the group has to outlive
    // each material updated here.
    state->preDrawArgument = this;
    state->stateFlags |= kSTATE_FLAG_CALLBACK_DRAW;

    for (const char* road : kRoadNames) {
        if (std::strcmp(name, road) != 0)
            continue;
        // Retyping has to precede relocateTexture, so that the road's lighting texture is already
        // associated with "s2StageShadowMap" through getSamplerName. The change is made on the
        // texture object itself; a second update finds nothing left to retype.
        for (int32_t i = 0; i < state->texture.getSize(); ++i)
            if (state->texture[i] && state->texture[i]->textureType == kTEXTURE_TYPE_TEXTURE_LIGHTING)
                state->texture[i]->textureType = kTEXTURE_TYPE_EX0;
    }
    relocateTexture(state);
    // This is the only place where the map textures are read, so a texture given to setShadowMap
    // or setLightMap later reaches a material at its next updateMaterial.
    for (uint32_t i = 0; i < 2; ++i) {
        char sampler[16];
        std::snprintf(sampler, sizeof sampler, "s2Shadow%u", unsigned(i));
        cShaderUtility::setTextureBySamplerName(state, sampler, m_apShadowMap[i]);
        std::snprintf(sampler, sizeof sampler, "s2Light%u", unsigned(i));
        cShaderUtility::setTextureBySamplerName(state, sampler, m_apLightMap[i]);
    }
    if (getRegister(state->shader, false, kCOURSE_SLOT_UV_SET) >= 0) {
        const _sSerial::_sTexture* first =
            cShaderUtility::getTextureBySamplerName(state, "s2ColorMap");
        const _sSerial::_sTexture* second =
            cShaderUtility::getTextureBySamplerName(state, "s2ColorMap2");
        // A stage shadow map takes precedence over the second colour map as the source of the
        // second UV set.
        if (const _sSerial::_sTexture* stage =
                cShaderUtility::getTextureBySamplerName(state, "s2StageShadowMap"))
            second = stage;
        // Without a texture the defaults are set 0 for the first and set 1 for the second. A
        // colour map on set 0 with a stage shadow map on set 2 gives {0, 2, 0, 0}. The value is
        // stored before updateShaderState runs below.
        cShaderUtility::setShaderState(
            state, "g_f2UVSetIndex",
            {first ? float(first->uvSetIndex) : 0.0f, second ? float(second->uvSetIndex) : 1.0f,
             0.0f, 0.0f});
    }
    dumpLackedState(state);
    updateShaderState(state);
    if (cShaderState* shaderState = getShaderState(state)) {
        for (const MaterialConst& c : kMaterialConsts) {
            // Uses the shader chosen above, since a variant may place the constant in another
            // register or not have it at all.
            const int32_t reg = getRegister(state->shader, c.pixel, c.slot);
            if (reg < 0 || hasParameter(state, c.name))
                continue;
            if (c.pixel)
                shaderState->registPixelShaderConst(uint32_t(reg), {0.0f, 0.0f, 0.0f, 0.0f}, true);
            else
                shaderState->registVertexShaderConst(uint32_t(reg), {0.0f, 0.0f, 0.0f, 0.0f}, true);
        }
    }
}

// Only reports and changes nothing. It runs after the shadow and light maps are bound, as those
// samplers are checked too.
void cCourseShader::dumpLackedState(_sSerial::_sState* state) const
{
    if (!state || std::strcmp(shaderNameOf(state), "courseError") == 0 || !state->shader)
        return;
    const char* material = state->name.getText() ? state->name.getText() : "";
    for (const char* sampler : kCourseLackSamplers) {
        // The stage comes from the pixel program, so a sampler that the program does not use is
        // negative here and needs no texture.
        const int32_t stage =
            cShaderUtility::getTextureStage(state->shader->getPixelShader(), sampler);
        if (stage < 0)
            continue;
        if (stage >= state->texture.getSize() || !state->texture[stage])
            cRenderer::outputDebugString(
                "<cCourseShader> マテリアル[%s] に %d 枚目のテクスチャ (%s) がない\n", material,
                int(stage + 1), sampler);
    }
}

// Call this when the view, the map matrices or model positions have changed, normally before a new
// round of drawing: the caches compare model pointers only, and a model drawn last before the
// change and first after it would otherwise keep its old matrices.
void cCourseShader::initializeCommonStatus()
{
    s_pmBackup = nullptr;
    s_pWorldViewModel = nullptr;
    for (MapProduct& p : g_shadowProducts)
        p.model = nullptr;
    for (MapProduct& p : g_lightProducts)
        p.model = nullptr;
    const _sSceneManager* manager = _sSceneManager::getCurrent();
    const _sSerial::_sVector3d eye = manager ? manager->getEye() : _sSerial::_sVector3d{0, 0, 0};
    // w carries time for the shaders: a counter of 2000 gives 10. Without a scene manager the eye
    // is the origin, but the time still advances.
    s_v4CameraPos = {eye.x, eye.y, eye.z, float(_sSystem::ulCount) * 0.005f};
}

// The diffuse colour's green sets the speed and red the starting phase of a strip of 16 sheets.
// With g = 64, r = 128 and frame = 20 the sum is 1280 + 12800 = 14080, divided by 256 gives 55,
// and 55 & 15 is sheet 7, so z is 0.4375. At g = 64 a sheet lasts 4 frames; g = 0 stands still.
_sSerial::_sVector4d cCourseShader::getUVAnime(const _sSerial::_sState* state, uint32_t frame)
{
    const uint32_t g = state ? state->diffuse.getG() : 0;
    const uint32_t r = state ? state->diffuse.getR() : 0;
    // The product is formed in 64 bits so that a large frame counter does not wrap before the
    // division.
    const uint32_t sheet = uint32_t((uint64_t(g) * frame + uint64_t(r) * 100) / 256) & 15u;
    return {0.0625f, 1.0f, float(sheet) * 0.0625f, 0.0f};
}

// Builds two rows that turn a unit normal into texture coordinates: the dot product with a
// normalised axis lies in -1 to 1, and scaling by 0.5 plus the 0.5 in w brings it to 0 to 1. The
// second row is negated to flip the vertical direction. For row 1 = (0, 2, 0) the result is (0,
// -0.5, 0, 0.5), so the normal (0, 1, 0) maps to 0.
void cCourseShader::getEnvironmentMapping(const _sSerial::_sMatrix34& m,
                                          _sSerial::_sVector4d out[2])
{
    for (int row = 0; row < 2; ++row) {
        float x = m.m[row][0], y = m.m[row][1], z = m.m[row][2];
        const float length = std::sqrt(x * x + y * y + z * z);
        // A zero row is left as it is, which avoids a division by zero and yields the constant
        // coordinate 0.5.
        if (length > 0.0f) {
            x /= length;
            y /= length;
            z /= length;
        }
        const float s = row == 0 ? 0.5f : -0.5f;
        out[row] = {s * x, s * y, s * z, 0.5f};
    }
}

// Takes the x and y parts of the matrix's second column, the local Y axis as seen in the view
// plane, and returns its unit direction followed by a perpendicular one. For a = 3 and b = 4 that
// is (0.6, 0.8, 0.8, -0.6).
_sSerial::_sVector4d cCourseShader::getLocalAxis(const _sSerial::_sMatrix34& m)
{
    const float a = m.m[0][1];
    const float b = m.m[1][1];
    const float lengthSquared = a * a + b * b;
    if (lengthSquared > 0.0f) {
        const float length = std::sqrt(lengthSquared);
        const float x = a / length, y = b / length;
        return {x, y, y, -x};
    }
    // Reached when the axis points straight along the view direction and has no direction on
    // screen. With a = 0 the result keeps the (x, y, y, -x) pattern for the direction (0, -1).
    return {a, -1.0f, -1.0f, -a};
}

// A plain function pointer is needed for preDrawCallback, so this static function casts the
// argument back to the group. The call is counted even when the argument is null.
void cCourseShader::_onRenderShape(void* group)
{
    ++s_ulCallNumber;
    if (group)
        static_cast<cCourseShader*>(group)->onRenderShape();
}

void cCourseShader::_onRenderShape_bgSky(void* group)
{
    ++s_ulCallNumber;
    if (group)
        static_cast<cCourseShader*>(group)->onRenderShape_bgSky();
}

void cCourseShader::_onRenderShape_bgV(void* group)
{
    ++s_ulCallNumber;
    if (group)
        static_cast<cCourseShader*>(group)->onRenderShape_bgV();
}

// The camera is a parameter because its w differs by caller: beginShape scales the time by the
// material's shininess, whereas onRenderShape_bgV passes s_v4CameraPos unscaled.
void cCourseShader::uploadScattering(const _sShader* shader,
                                     const _sSerial::_sVector4d& camera) const
{
    uploadSlot(shader, false, kCOURSE_SLOT_CAMERA, 1, &camera.x);
    uploadSlot(shader, false, kCOURSE_SLOT_SUN_COLOR, 1, &m_v4SunColor.x);
    uploadSlot(shader, false, kCOURSE_SLOT_MIE, 1, &m_v4Mie.x);
    uploadSlot(shader, false, kCOURSE_SLOT_RAYLEIGH, 1, &m_v4Rayleigh.x);
    uploadSlot(shader, false, kCOURSE_SLOT_SUN_DIR, 1, &m_v4SunDir.x);
}

// Programs are loaded before any constant is uploaded, and the uploads run for each shape even
// when the matrices come from the cache, since another material's program may use the same
// registers differently.
bool cCourseShader::beginShape(const _sSerial::_sState* state, const _sModel* model, bool skyOnly)
{
    const _sShader* shader = state->shader;
    cShaderUtility::loadState(state);
    loadPixelProgram(shader);
    loadVertexProgram(shader);
    if (getRegister(shader, false, kCOURSE_SLOT_CAMERA) >= 0) {
        // Shininess acts as a speed factor on the time, with 50 as normal speed: shininess 25 and
        // a time of 10 give w = 5.
        const _sSerial::_sVector4d camera = {s_v4CameraPos.x, s_v4CameraPos.y, s_v4CameraPos.z,
                                             state->shininess / 50.0f * s_v4CameraPos.w};
        uploadScattering(shader, camera);
    }
    const _sSerial::_sVector4d anime = getUVAnime(state, _sSystem::ulCount);
    uploadSlot(shader, false, kCOURSE_SLOT_UV_ANIME, 1, &anime.x);
    // s_pmBackup is shared with onRenderShape_bgV, which uses it to decide whether its per-model
    // uploads can be skipped. A null model counts as a new one each time.
    if (model != s_pmBackup || !model) {
        ++s_ulModelNumber;
        s_pmBackup = model;
    }
    const _sSerial::_sMatrix34& world =
        model && model->getWorldMatrix() ? *model->getWorldMatrix() : _sSerial::_sMatrix34::unit;
    // Tracked apart from s_pmBackup because onRenderShape_bgV updates that pointer without
    // computing a world-view matrix; with one shared pointer, a shape drawn after it would use the
    // matrix of an earlier model.
    if (model != s_pWorldViewModel || !model) {
        s_bm3WorldView = currentView() * world;
        s_pWorldViewModel = model;
    }
    uploadSlot(shader, false, kCOURSE_SLOT_WORLD_VIEW, 3, &s_bm3WorldView.m[0][0]);
    uploadSlot(shader, false, kCOURSE_SLOT_WORLD_VIEW_PROJ, 4, &cRenderer::s_m4WorldViewProj.m[0][0]);
    uploadSlot(shader, false, kCOURSE_SLOT_WORLD, 3, &world.m[0][0]);
    uploadSlot(shader, false, kCOURSE_SLOT_PROJ, 4, &currentProjection().m[0][0]);
    // The sky callback needs none of the environment, shadow, light or local axis constants that
    // follow.
    if (skyOnly)
        return true;
    _sSerial::_sVector4d environment[2];
    getEnvironmentMapping(s_bm3WorldView, environment);
    uploadSlot(shader, false, kCOURSE_SLOT_ENVIRONMENT, 2, &environment[0].x);
    for (uint32_t i = 0; i < 2; ++i) {
        // A map whose matrix was never set is skipped, and its registers keep what they held.
        if (m_apWorld2ShadowMap[i])
            uploadSlot(shader, false, kCOURSE_SLOT_SHADOW0 + i, 4,
                       &mapProduct(g_shadowProducts[i], *m_apWorld2ShadowMap[i], model, world)
                            .m[0][0]);
        if (m_apWorld2LightMap[i])
            uploadSlot(shader, false, kCOURSE_SLOT_LIGHT0 + i, 4,
                       &mapProduct(g_lightProducts[i], *m_apWorld2LightMap[i], model, world)
                            .m[0][0]);
    }
    const _sSerial::_sVector4d axis = getLocalAxis(s_bm3WorldView);
    uploadSlot(shader, false, kCOURSE_SLOT_LOCAL_AXIS, 1, &axis.x);
    return true;
}

void cCourseShader::onRenderShape()
{
    const _sSerial::_sState* state = _sRender::getCurrentState();
    const _sModel* model = _sRender::getCurrentModel();
    const _sSerial::_sDisplayList* list = _sRender::getCurrentDisplayList();
    if (!state || !state->shader)
        return;
    // Only the first primitive list is examined, so a display list is drawn without an index
    // buffer as a whole or not at all.
    const bool points = list && list->primitiveList.getSize() > 0 && list->primitiveList[0]
                        && list->primitiveList[0]->primitiveType == 0;
    beginShape(state, model, false);
    const cShaderState* shaderState = getShaderState(state);
    // The material's own constants follow the group's uploads in beginShape; they include the
    // zeros that updateMaterial registered for absent parameters.
    if (shaderState) {
        shaderState->loadVertexShaderConst();
        shaderState->loadPixelShaderConst();
    }
    loadWriteStateOf(shaderState);
    if (shaderState)
        shaderState->loadAlphaBlendState(state, model);
    if (points)
        cShaderUtility::loadDisplayListWithoutIB(list);
    else
        _sRender::loadDisplayList(list, nullptr);
}

void cCourseShader::onRenderShape_bgSky()
{
    const _sSerial::_sState* state = _sRender::getCurrentState();
    const _sModel* model = _sRender::getCurrentModel();
    if (!state || !state->shader)
        return;
    beginShape(state, model, true);
    const cShaderState* shaderState = getShaderState(state);
    if (shaderState) {
        shaderState->loadVertexShaderConst();
        shaderState->loadPixelShaderConst();
    }
    loadWriteStateOf(shaderState);
    if (shaderState)
        shaderState->loadAlphaBlendState(state, model);
    // Depth writing is off just for this draw, so the sky leaves no depth that could hide geometry
    // drawn after it. The previous setting is read first and put back afterwards, because later
    // shapes depend on it.
    bool write = true;
    _sRender::getEnableWriteDepth(&write);
    _sRender::setEnableWriteDepth(false);
    _sRender::loadDisplayList(_sRender::getCurrentDisplayList(), nullptr);
    _sRender::setEnableWriteDepth(write);
}

// The shorter path for simple backgrounds: scattering, matrices and write state are loaded only
// when the model or the vertex program changes, and consecutive shapes of one model with the same
// program reuse the registers.
void cCourseShader::onRenderShape_bgV()
{
    const _sSerial::_sState* state = _sRender::getCurrentState();
    const _sModel* model = _sRender::getCurrentModel();
    if (!state || !state->shader)
        return;
    const _sShader* shader = state->shader;
    cShaderUtility::loadState(state);
    const _sSerial::_sVector4d anime = getUVAnime(state, _sSystem::ulCount);
    loadPixelProgram(shader);
    // A program change forces the uploads even for the same model, because the model's previous
    // shape may have gone through another program with a different register layout.
    const bool vertexChanged = loadVertexProgram(shader);
    // Stays outside the condition below, as the animation depends on the material, which can
    // change while model and program stay the same.
    uploadSlot(shader, false, kCOURSE_SLOT_UV_ANIME, 1, &anime.x);
    const cShaderState* shaderState = getShaderState(state);
    if (model != s_pmBackup || !model || vertexChanged) {
        ++s_ulModelNumber;
        s_pmBackup = model;
        uploadScattering(shader, s_v4CameraPos);
        // The background vertex programs keep "mtxWorldViewProj" at registers 0 to 3.
        _sShaderConstantTable::writeRegisters(true, 0, 4, &cRenderer::s_m4WorldViewProj.m[0][0]);
        const _sSerial::_sMatrix34& world = model && model->getWorldMatrix()
                                                ? *model->getWorldMatrix()
                                                : _sSerial::_sMatrix34::unit;
        uploadSlot(shader, false, kCOURSE_SLOT_WORLD, 3, &world.m[0][0]);
        loadWriteStateOf(shaderState);
    }
    if (shaderState) {
        shaderState->loadVertexShaderConst();
        shaderState->loadPixelShaderConst();
        shaderState->loadAlphaBlendState(state, model);
    }
    _sRender::loadDisplayList(_sRender::getCurrentDisplayList(), nullptr);
}

// Restores the same values as the member initialisers in the header: the length is about 1.118, so
// the direction becomes (0.894, -0.358, 0.268). The visibility factor in w returns to 0.
void cCourseShader::resetScattering()
{
    const float length = std::sqrt(1.0f + 0.16f + 0.09f);
    m_v4SunDir = {1.0f / length, -0.4f / length, 0.3f / length, 0.0f};
    m_v3ShadowMapLight = {m_v4SunDir.x, m_v4SunDir.y, m_v4SunDir.z};
    m_v4SunColor = {0.84375f, 0.5429689884185791f, 0.0f, 0.014322999864816666f};
    m_v4Mie = {0.039062999188899994f, 0.04296899959445f, 0.1445309966802597f,
               0.09635400027036667f};
    m_v4Rayleigh = {0.046875f, 0.1796880066394806f, 0.3125f, 0.0f};
    m_fWetUVScale = 0.5f;
}

// Writes 18 floats, 72 bytes, in exactly the order loadShaderSetting reads them, so both functions
// have to change together. The sun visibility factor is not stored.
bool cCourseShader::saveShaderSetting(const char* path)
{
    std::string bytes;
    cShaderSettingFile::header(bytes, "LSSF", 4);
    for (float v : {m_v3ShadowMapLight.x, m_v3ShadowMapLight.y, m_v3ShadowMapLight.z,
                    m_v4SunDir.x, m_v4SunDir.y, m_v4SunDir.z, m_v4SunColor.x, m_v4SunColor.y,
                    m_v4SunColor.z, m_v4Mie.x, m_v4Mie.y, m_v4Mie.z, m_v4Rayleigh.x,
                    m_v4Rayleigh.y, m_v4Rayleigh.z, m_v4SunColor.w, m_v4Mie.w, m_fWetUVScale})
        cShaderSettingFile::putF32(bytes, v);
    return cShaderSettingFile::write(path, bytes);
}

bool cCourseShader::loadShaderSetting(const char* path)
{
    std::string bytes;
    if (!cShaderSettingFile::read(path, &bytes) || bytes.size() < cShaderSettingFile::kHEADER_BYTES)
        return false;
    const uint32_t version = cShaderSettingFile::version(bytes);
    // Sizes follow from the fields read below: 13 floats for version 1, a fourteenth for the gamma
    // scale in version 2, three more for the shadow light vector in version 3, and the wet UV
    // scale after that. Any other version number is read as the 72-byte layout.
    const std::size_t record = version == 1 ? 52 : version == 2 ? 56 : version == 3 ? 68 : 72;
    // Both failure returns come before resetScattering, so a file that is unreadable or too short
    // leaves the current settings untouched.
    if (bytes.size() < cShaderSettingFile::kHEADER_BYTES + record)
        return false;
    std::size_t at = cShaderSettingFile::kHEADER_BYTES;
    const auto next = [&bytes, &at]() {
        const float v = cShaderSettingFile::f32(bytes, at);
        at += 4;
        return v;
    };
    const auto next3 = [&next]() {
        // The three declarators are evaluated from left to right, which keeps x, y and z in file
        // order.
        const float x = next(), y = next(), z = next();
        return _sSerial::_sVector3d{x, y, z};
    };
    // Gives fields that an older layout lacks their defaults: after a version 1 file the gamma
    // scale is about 0.0964 and the wet UV scale 0.5.
    resetScattering();
    m_v4SunDir.w = 0.0f;
    if (version >= 3)
        m_v3ShadowMapLight = next3();
    setLightScatteringLightVector(next3());
    // Older layouts have no separate shadow light, so it follows the sun direction, which
    // therefore has to be read first.
    if (version < 3)
        m_v3ShadowMapLight = xyz(m_v4SunDir);
    setSunColor(next3());
    setMieColor(next3());
    setRayleighColor(next3());
    m_v4SunColor.w = next();
    if (version != 1)
        m_v4Mie.w = next();
    if (record == 72)
        m_fWetUVScale = next();
    const _sSerial::_sVector3d& s = m_v3ShadowMapLight;
    const float length = std::sqrt(s.x * s.x + s.y * s.y + s.z * s.z);
    // Accepts only a length within one float epsilon of 1; a vector such as (0, -2, 0) is replaced
    // by the sun direction. The negated form also catches NaN, for which both comparisons are
    // false.
    if (!(length > 1.0f - 1.1920929e-7f && length < 1.0f + 1.1920929e-7f))
        m_v3ShadowMapLight = xyz(m_v4SunDir);
    return true;
}
