// Loads shader programs from source or from cached program text, edits the textures and user
// parameters of materials, and applies a material's state to OpenGL. createShader adds the
// programs the shader manager lacks and pairs them under one name. Sampler names tie the parts
// together: alignSampler moves known samplers to fixed units in cached pixel text, and the texture
// setters later ask the program's constant table for the unit. Cull and depth-bias calls are
// skipped while the bk_ copies in _sRender match, so code that changes that GL state directly must
// update them too.
#define GL_GLEXT_PROTOTYPES 1
#include "render/shaders/cShaderUtility.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/base/cFileUtil.h"
#include "engine/database/opengl/sDisplayList.h"
#include "engine/database/opengl/sGeometry.h"
#include "engine/database/opengl/sPrimitiveList.h"
#include "engine/database/opengl/sTexture.h"
#include "engine/database/sShape.h"
#include "engine/database/sShapeHeader.h"
#include "engine/database/sState.h"
#include "engine/render/gl/sPixelShader.h"
#include "engine/render/gl/sRender.h"
#include "engine/render/gl/sSceneFrameBuffer.h"
#include "engine/render/gl/sShader.h"
#include "engine/render/gl/sShaderConstantTable.h"
#include "engine/render/gl/sShaderManager.h"
#include "engine/render/gl/sVertexShader.h"
#include "engine/render/sScene.h"
#include "engine/scene/scene/sSceneManager.h"
#include "render/cRenderer.h"

// Held without the dot, which formatPath adds.
const char* const cShaderUtility::s_szCompiledShaderExtension = "asm_kvx";

namespace shader_utility {
namespace {

// Slope differences up to this size count as no change in loadState.
constexpr float kSLOPE_EPSILON = 1.1920929e-7f;
// Exclusive bound for parameter slots. setShaderParamID assigns within it and
// setAllUserParamToShader looks up within it, so both have to use the same value.
constexpr uint32_t kSLOTS = 256;

// No separator is inserted, so the folder must bring its own: "fx/" and "car_p" give
// "fx/car_p.asm_kvx", while "fx" would give "fxcar_p.asm_kvx".
std::string formatPath(const char* folder, const char* name)
{
    std::string path = folder ? folder : "";
    path += name ? name : "";
    path += '.';
    path += cShaderUtility::s_szCompiledShaderExtension;
    return path;
}

// Fails on a null path or a failed stat and then leaves out unset, so callers must test the result
// before they use the time.
bool modificationTime(const char* path, struct timespec* out)
{
    struct stat info;
    if (!path || stat(path, &info) != 0)
        return false;
    *out = info.st_mtim;
    return true;
}

// a not older than b.
bool notOlder(const struct timespec& a, const struct timespec& b)
{
    // Equal times count as not older, so a source saved at the same instant as its cache is
    // compiled again.
    return a.tv_sec > b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec >= b.tv_nsec);
}

// Null as long as the scene has no shader manager; the callers test for it.
_sShaderManager* manager()
{
    return static_cast<_sShaderManager*>(_sScene::pShaderManager);
}

// A list holding only its terminator. orEmpty casts the const away to fit the parameter type, so
// nothing may write through the pointer it returns.
const char* const kEmptyList[1] = {nullptr};

const char** orEmpty(const char** list)
{
    return list ? list : const_cast<const char**>(kEmptyList);
}

// The folder of a path up to and including its last separator; "./" without one.
std::string folderOf(const char* path)
{
    const std::string text = path ? path : "";
    // Both kinds of slash count: "fx/car_p.fx" gives "fx/", and "car_p.fx" gives "./".
    const std::size_t at = text.find_last_of("/\\");
    return at == std::string::npos ? std::string("./") : text.substr(0, at + 1);
}

// The unit a cache sampler map gives, by source path.
const cShaderUtility::SamplerMap* samplerMapFor(const char* sourcePath)
{
    if (!sourcePath)
        return nullptr;
    // Matched anywhere in the path, so the folder in front does not matter. Other sources get
    // null, and their samplers stay on the units they were compiled with.
    if (std::strstr(sourcePath, "car_p.fx"))
        return &cShaderUtility::getCarSamplerMap();
    if (std::strstr(sourcePath, "course_p.fx"))
        return &cShaderUtility::getCourseSamplerMap();
    return nullptr;
}

const _sShaderConstantTable* pixelTable(const _sSerial::_sState* state)
{
    if (!state || !state->shader || !state->shader->getPixelShader())
        return nullptr;
    return state->shader->getPixelShader()->getShaderConstTable();
}

// Gives -1 when the state has no pixel program or no constant table; the callers treat a negative
// index from the table the same way, as a sampler that is not there.
int32_t samplerUnit(const _sSerial::_sState* state, const char* samplerName)
{
    const _sShaderConstantTable* table = pixelTable(state);
    if (!table || !samplerName)
        return -1;
    _sShaderConstantTable::ShaderParam param;
    table->getParameter(samplerName, &param);
    return param.index;
}

// Built on first use. Being a set of names, its size counts programs and not failed attempts.
std::set<std::string>& missingPrograms()
{
    static std::set<std::string> names;
    return names;
}

// A program whose text is missing draws nothing: say so once per program, with the file asked.
void noteMissingProgram(const char* programName, const std::string& cachePath)
{
    // The second member is false when the name was already in the set, which keeps a program
    // requested again and again from filling the log.
    if (!missingPrograms().insert(programName).second)
        return;
    std::fprintf(stderr, "[shader] missing program %s: %s cannot be read\n", programName,
                 cachePath.c_str());
}

} // namespace
} // namespace shader_utility

using namespace shader_utility;

// Maps a unit to a sampler name. alignSampler searches by name and takes the key as the new unit.
// This map leaves units 4 to 7 for samplers it does not name.
const cShaderUtility::SamplerMap& cShaderUtility::getCarSamplerMap()
{
    static const SamplerMap map = {
        {0, "s2ColorMap"}, {1, "scDiffuse"}, {2, "s2Shadow"}, {3, "s2Specular"}};
    return map;
}

const cShaderUtility::SamplerMap& cShaderUtility::getCourseSamplerMap()
{
    // Takes seven of the eight units, so only unit 7 is left for a sampler outside the map.
    static const SamplerMap map = {{0, "s2ColorMap"},       {1, "s2ColorMap2"}, {2, "s2StageShadowMap"},
                                   {3, "s2Shadow0"},        {4, "s2Shadow1"},   {5, "s2Light0"},
                                   {6, "s2Light1"}};
    return map;
}

// ---- Cache ----

uint32_t cShaderUtility::getMissingProgramCount()
{
    return uint32_t(missingPrograms().size());
}

void cShaderUtility::resetMissingPrograms()
{
    // From here on a program that is still missing is counted and reported anew.
    missingPrograms().clear();
}

bool cShaderUtility::isExistFile(const char* path)
{
    struct stat info;
    return path && stat(path, &info) == 0;
}

// True when the first file is as new as the second or newer. If either time cannot be read the
// answer is false, the same as for an older file.
bool cShaderUtility::isUpdatedSourceFile(const char* pathA, const char* pathB)
{
    struct timespec a, b;
    if (!modificationTime(pathA, &a) || !modificationTime(pathB, &b))
        return false;
    return notOlder(a, b);
}

// True means that the program has to be compiled. The order of the tests matters: an absent or
// empty cache asks for a compile whatever the source is, and only then does a source that cannot
// be found mean that the cache is good enough by itself.
bool cShaderUtility::isExistNewerSource(const char* cachePath, const char* sourcePath,
                                        const char* shaderFolder, const char** includes)
{
    struct stat info;
    if (!cachePath || stat(cachePath, &info) != 0 || info.st_size == 0)
        return true;
    struct timespec cacheTime = info.st_mtim;
    struct timespec sourceTime;
    if (!modificationTime(sourcePath, &sourceTime))
        return false;
    if (notOlder(sourceTime, cacheTime))
        return true;
    for (const char** include = orEmpty(includes); *include; ++include) {
        // Include names are appended straight to shaderFolder, which therefore has to end in a
        // separator.
        const std::string path = std::string(shaderFolder ? shaderFolder : "") + *include;
        struct timespec includeTime;
        // An include that cannot be read counts as changed, unlike the main source above.
        if (!modificationTime(path.c_str(), &includeTime) || notOlder(includeTime, cacheTime))
            return true;
    }
    return false;
}

// On success the caller owns *text and frees it with delete[]; on failure it is null. A file of
// 101 bytes gives 100 characters, a length of 100 and an added terminator. A file of one byte
// succeeds with an empty text.
bool cShaderUtility::deserializeShaderCode(const uint8_t* bytes, std::size_t size, char** text,
                                           uint32_t* length)
{
    if (text)
        *text = nullptr;
    if (length)
        *length = 0;
    if (!bytes || !text || size == 0 || size > kMAX_CACHE_BYTES)
        return false;
    // The last byte of a cache file is not part of the program text.
    const std::size_t n = size - 1;
    char* copy = new char[n + 1];
    std::memcpy(copy, bytes, n);
    copy[n] = '\0';
    *text = copy;
    if (length)
        *length = uint32_t(n);
    return true;
}

bool cShaderUtility::deserializeShaderCode(const char* path, char** text, uint32_t* length)
{
    // Cleared before the read, so a caller never holds a stale pointer after a failure.
    if (text)
        *text = nullptr;
    std::string bytes;
    if (!path || cFileUtil::readFile(path, kMAX_CACHE_BYTES, &bytes) != cFileUtil::READ_OK)
        return false;
    return deserializeShaderCode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                                 text, length);
}

// Returns null when no further line has content, so a trailing newline does not produce an empty
// last line: "a\nb\n" yields "b\n" and then null.
char* cShaderUtility::getNextLine(char* text)
{
    if (!text)
        return nullptr;
    char* newline = std::strchr(text, '\n');
    return newline && newline[1] ? newline + 1 : nullptr;
}

// Works in three passes: read the "#var sampler" rows to learn which name sits on which unit,
// choose a new unit for each name, then rewrite the unit digits. One digit replaces one digit, so
// the text keeps its length and fits back into the caller's buffer. When the result is false the
// text has not been changed.
bool cShaderUtility::alignSampler(char* programText, uint32_t length, const SamplerMap& map)
{
    if (!programText)
        return false;
    // length can only shorten the text. strlen runs regardless, so programText must be terminated.
    const std::string text(programText, std::strlen(programText) < length
                                            ? std::strlen(programText)
                                            : std::size_t(length));
    static const char kVar[] = "#var ";
    static const char kUnit[] = "texunit ";
    std::string rowName[8];
    std::size_t lineStart = 0;
    while (lineStart < text.size()) {
        std::size_t lineEnd = text.find('\n', lineStart);
        if (lineEnd == std::string::npos)
            lineEnd = text.size();
        const std::string line = text.substr(lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 1;
        // The first test also protects the second, because compare throws when its start lies
        // beyond the end of the line, and a line shorter than five characters has already failed.
        if (line.compare(0, 5, kVar) != 0 || line.compare(5, 7, "sampler") != 0)
            continue;
        // The type ends at the first blank and the name at the next. "#var sampler2D s2Shadow :
        // texunit 3" gives the name s2Shadow and the unit 3.
        const std::size_t blank = line.find(' ', 5);
        if (blank == std::string::npos)
            continue;
        std::size_t nameEnd = line.find(' ', blank + 1);
        if (nameEnd == std::string::npos)
            nameEnd = line.size();
        const std::string name = line.substr(blank + 1, nameEnd - blank - 1);
        const std::size_t unitAt = line.find(kUnit, nameEnd);
        // The offset 8 is the length of "texunit "; a row that ends there has no digit to read.
        if (unitAt == std::string::npos || unitAt + 8 >= line.size())
            continue;
        const char digit = line[unitAt + 8];
        if (digit < '0' || digit > '9')
            continue;
        // Units above 7 have no row: such a program is left as it is.
        if (digit > '7' || (unitAt + 9 < line.size() && line[unitAt + 9] >= '0'
                            && line[unitAt + 9] <= '9')) {
            cRenderer::outputDebugString(
                "cShaderUtility::alignSampler: sampler %s on a unit above 7, not aligned.\n",
                name.c_str());
            return false;
        }
        rowName[digit - '0'] = name;
    }

    // Units the map does not claim, in rising order, are handed to samplers whose names it does
    // not know. They must stay apart from the map's own units, or two samplers would share a
    // texture.
    std::set<uint8_t> mapUnits;
    for (const auto& entry : map)
        mapUnits.insert(entry.first);
    std::vector<uint8_t> freeUnits;
    for (uint8_t u = 0; u < 8; ++u)
        if (!mapUnits.count(u))
            freeUnits.push_back(u);
    // Indexed by old unit, holding the new one. With the car map, s2Shadow on unit 0 moves to 2,
    // and a sampler the map does not name on unit 1 moves to 4, the first free unit.
    uint8_t newUnit[8] = {};
    std::size_t unmatched = 0;
    for (int u = 0; u < 8; ++u) {
        if (rowName[u].empty())
            continue;
        bool found = false;
        for (const auto& entry : map) {
            if (entry.second == rowName[u]) {
                newUnit[u] = entry.first;
                found = true;
                break;
            }
        }
        if (found)
            continue;
        // More names outside the map than free units: the rest go to unit 0.
        newUnit[u] = unmatched < freeUnits.size() ? freeUnits[unmatched] : 0;
        ++unmatched;
    }

    std::string out = text;
    // The declaration rows and the texture instructions both carry the unit. They have to change
    // together, or the constant table would report one unit while the program samples another.
    for (const char* mark : {"texunit ", "texture["}) {
        const std::size_t markLength = std::strlen(mark);
        // The search only moves forward, so a digit already rewritten is not mapped a second time.
        // An exchange such as 0 to 2 and 2 to 0 therefore comes out right.
        for (std::size_t at = out.find(mark); at != std::string::npos;
             at = out.find(mark, at + 1)) {
            const std::size_t digitAt = at + markLength;
            if (digitAt >= out.size() || out[digitAt] < '0' || out[digitAt] > '7')
                continue;
            out[digitAt] = char('0' + newUnit[out[digitAt] - '0']);
        }
    }
    // Copies exactly as many bytes as were read, so the terminator behind them stays in place.
    std::memcpy(programText, out.data(), out.size());
    return true;
}

// ---- Programs ----

bool cShaderUtility::addVertexShader(const char* programName, const char* sourcePath,
                                     const char* vertexDeclName, const char** args,
                                     const char* shaderFolder, const char** includes,
                                     CGprofile profile, bool cacheOnly)
{
    _sShaderManager* shaders = manager();
    if (!shaders || !programName)
        return false;
    const std::string cachePath = formatPath(shaderFolder, programName);
    if (!cacheOnly && isExistNewerSource(cachePath.c_str(), sourcePath, shaderFolder, includes)) {
        if (shaders->addVertexShader(programName, sourcePath, vertexDeclName, orEmpty(args),
                                     shaderFolder, orEmpty(includes), profile, nullptr, nullptr))
            return true;
        cRenderer::outputDebugString(
            "cShaderUtility::addVertexShader: failed to compile vertex shader [%s].\n",
            sourcePath ? sourcePath : "");
        return false;
    }
    char* text = nullptr;
    // text is null after a failure, so there is nothing to free on this path.
    if (!deserializeShaderCode(cachePath.c_str(), &text, nullptr)) {
        noteMissingProgram(programName, cachePath);
        return false;
    }
    const bool added =
        shaders->addVertexShaderFromCompiledCode(programName, text, vertexDeclName);
    delete[] text;
    return added;
}

// Unlike addVertexShader, this goes on to the cache even after a compile, whether it succeeded or
// not, because the sampler units are aligned in the cached text. The result is true when either
// the compile or the cached text gave the program.
bool cShaderUtility::addPixelShader(const char* programName, const char* sourcePath,
                                    const char** args, const char* shaderFolder,
                                    const char** includes, CGprofile profile, bool cacheOnly)
{
    _sShaderManager* shaders = manager();
    if (!shaders || !programName)
        return false;
    const std::string cachePath = formatPath(shaderFolder, programName);
    bool compiled = false;
    if (!cacheOnly && isExistNewerSource(cachePath.c_str(), sourcePath, shaderFolder, includes)) {
        compiled = shaders->addPixelShader(programName, sourcePath, orEmpty(args), shaderFolder,
                                           orEmpty(includes), profile, nullptr, nullptr);
        if (!compiled)
            cRenderer::outputDebugString(
                "cShaderUtility::addPixelShader: failed to compile pixel shader [%s].\n",
                sourcePath ? sourcePath : "");
    }
    char* text = nullptr;
    uint32_t length = 0;
    if (!deserializeShaderCode(cachePath.c_str(), &text, &length)) {
        // After a successful compile an unreadable cache is no loss, so the program is not noted
        // as missing.
        if (!compiled)
            noteMissingProgram(programName, cachePath);
        return compiled;
    }
    // The result is not needed: a text that alignSampler refuses is unchanged and is added with
    // its own units.
    if (const SamplerMap* map = samplerMapFor(sourcePath))
        alignSampler(text, length, *map);
    const bool added = shaders->addPixelShaderFromCompiledCode(programName, text);
    delete[] text;
    return added || compiled;
}

// Programs the manager already knows are kept unless reload is set. The results of the two add
// calls are not tested here; it is addShader that decides whether the caller gets a shader or
// null.
_sShader* cShaderUtility::createShader(const char* shaderName, const char* vertexDeclName,
                                       const char* vertexProgramName, const char* vertexSourcePath,
                                       const char* pixelProgramName, const char* pixelSourcePath,
                                       CGprofile vertexProfile, CGprofile pixelProfile, bool reload)
{
    _sShaderManager* shaders = manager();
    if (!shaders)
        return nullptr;
    // The vertex source's folder serves both programs, so the pixel program's cache is looked for
    // there too, even if its source lies elsewhere.
    const std::string folder = folderOf(vertexSourcePath);
    if (reload || !shaders->getVertexShaderByName(vertexProgramName))
        addVertexShader(vertexProgramName, vertexSourcePath, vertexDeclName, nullptr,
                        folder.c_str(), nullptr, vertexProfile, false);
    if (reload || !shaders->getPixelShaderByName(pixelProgramName))
        addPixelShader(pixelProgramName, pixelSourcePath, nullptr, folder.c_str(), nullptr,
                       pixelProfile, false);
    if (!shaders->addShader(shaderName, vertexProgramName, pixelProgramName))
        return nullptr;
    return shaders->getShaderByName(shaderName);
}

// Goes to the compiler first, passing sourceLines as arguments, and turns to the caches only if
// that fails. A program name already registered is reused without looking at sourceLines, so
// variants built from different lines need different program names.
_sShader* cShaderUtility::createShader(const char* shaderName, const char* vertexDeclName,
                                       const char* vertexProgramName, const char* vertexSourcePath,
                                       const char* pixelProgramName, const char* pixelSourcePath,
                                       const char** sourceLines, uint32_t lineCount,
                                       CGprofile vertexProfile, CGprofile pixelProfile)
{
    _sShaderManager* shaders = manager();
    if (!shaders)
        return nullptr;
    // Holds pointers, not copies, so the caller's lines must outlive the calls below. Two lines
    // give five entries: the line break, both lines, the define and the null that ends the list.
    std::vector<const char*> args;
    args.push_back("\r\n");
    for (uint32_t i = 0; sourceLines && i < lineCount; ++i)
        if (sourceLines[i])
            args.push_back(sourceLines[i]);
    args.push_back("#define MODE_GL\r\n");
    args.push_back(nullptr);
    if (!shaders->getVertexShaderByName(vertexProgramName)) {
        if (!shaders->addVertexShader(vertexProgramName, vertexSourcePath, vertexDeclName,
                                      args.data(), nullptr, orEmpty(nullptr), vertexProfile,
                                      nullptr, nullptr)) {
            cRenderer::outputDebugString(
                "cShaderUtility::createShader: failed to compile vertex shader (%s).\n",
                vertexSourcePath ? vertexSourcePath : "");
            // A source that is missing or does not compile: the program's cache beside the
            // source serves instead.
            addVertexShader(vertexProgramName, vertexSourcePath, vertexDeclName, nullptr,
                            folderOf(vertexSourcePath).c_str(), nullptr, vertexProfile, true);
        }
    }
    if (!shaders->getPixelShaderByName(pixelProgramName)) {
        if (!shaders->addPixelShader(pixelProgramName, pixelSourcePath, args.data(), nullptr,
                                     orEmpty(nullptr), pixelProfile, nullptr, nullptr)) {
            cRenderer::outputDebugString(
                "cShaderUtility::createShader: failed to compile pixel shader (%s).\n",
                pixelSourcePath ? pixelSourcePath : "");
            // With cacheOnly set, the compile that just failed is not tried again. The source path
            // is still passed because it selects the sampler map for the cached text. Here the
            // cache folder comes from the pixel source itself.
            addPixelShader(pixelProgramName, pixelSourcePath, nullptr,
                           folderOf(pixelSourcePath).c_str(), nullptr, pixelProfile, true);
        }
    }
    if (!shaders->addShader(shaderName, vertexProgramName, pixelProgramName))
        return nullptr;
    return shaders->getShaderByName(shaderName);
}

// ---- Constant tables ----

void cShaderUtility::setShaderParamID(_sShaderConstantTable* table, const char* name,
                                      uint32_t slotId)
{
    if (!table || !name || slotId >= kSLOTS)
        return;
    _sShaderConstantTable::ShaderParam param;
    table->getParameter(name, &param);
    if (param.index >= 0)
        table->addShaderParamID(name, int32_t(slotId));
}

// Asks the program directly, where samplerUnit goes through a material. A negative result means
// there is no such sampler.
int32_t cShaderUtility::getTextureStage(const _sPixelShader* program, const char* samplerName)
{
    if (!program || !program->getShaderConstTable() || !samplerName)
        return -1;
    _sShaderConstantTable::ShaderParam param;
    program->getShaderConstTable()->getParameter(samplerName, &param);
    return param.index;
}

bool cShaderUtility::isExistShaderParam(const _sShader* shader, const char* name)
{
    if (!shader || !name)
        return false;
    _sShaderConstantTable::ShaderParam param;
    // Either program is enough. A missing program or table becomes null in the list and is stepped
    // over.
    for (const _sShaderConstantTable* table :
         {shader->getVertexShader() ? shader->getVertexShader()->getShaderConstTable() : nullptr,
          shader->getPixelShader() ? shader->getPixelShader()->getShaderConstTable() : nullptr}) {
        if (!table)
            continue;
        table->getParameter(name, &param);
        if (param.index >= 0)
            return true;
    }
    return false;
}

// ---- Material textures and parameters ----

void cShaderUtility::resizeTextures(_sSerial::_sState* state, int32_t count)
{
    if (!state)
        return;
    count = count < 0 ? 0 : count;
    const int32_t old = state->texture.getSize();
    // The entries that still fit are taken out first and put back afterwards, so they survive
    // whatever setArraySize does to the contents. Shrinking drops those at the end.
    std::vector<_sSerial::_sTexture*> kept;
    for (int32_t i = 0; i < old && i < count; ++i)
        kept.push_back(state->texture[i]);
    state->texture.setArraySize(count);
    for (int32_t i = 0; i < int32_t(kept.size()); ++i)
        state->texture.setItem(i, kept[std::size_t(i)]);
}

bool cShaderUtility::setTextureBySamplerName(_sSerial::_sState* state, const char* samplerName,
                                             _sSerial::_sTexture* texture)
{
    const int32_t unit = samplerUnit(state, samplerName);
    // The upper bound matches loadState, which binds no unit beyond kTEXTURE_UNITS, and it limits
    // how far the list can grow. A null state has already given -1, so state can be used below.
    if (unit < 0 || unit >= int32_t(_sSerial::_sState::kTEXTURE_UNITS))
        return false;
    // Unit 3 on a material with one texture grows the list to four entries.
    if (state->texture.getSize() < unit + 1)
        resizeTextures(state, unit + 1);
    state->texture.setItem(unit, texture);
    return true;
}

_sSerial::_sTexture* cShaderUtility::getTextureBySamplerName(const _sSerial::_sState* state,
                                                             const char* samplerName)
{
    const int32_t unit = samplerUnit(state, samplerName);
    // The negative test has to come first: it also covers a null state, which the second test
    // would dereference.
    if (unit < 0 || unit >= state->texture.getSize())
        return nullptr;
    return state->texture[unit];
}

// The first match wins and empty slots are passed over, so a second texture of the same type is
// not reachable this way.
int32_t cShaderUtility::getTextureIndexByType(const _sSerial::_sState* state, uint8_t type)
{
    if (!state)
        return -1;
    for (int32_t i = 0; i < state->texture.getSize(); ++i)
        if (state->texture[i] && state->texture[i]->textureType == type)
            return i;
    return -1;
}

_sSerial::_sTexture* cShaderUtility::getTextureByType(const _sSerial::_sState* state, uint8_t type)
{
    const int32_t index = getTextureIndexByType(state, type);
    return index < 0 ? nullptr : state->texture[index];
}

void cShaderUtility::replaceTexture(_sSerial::_sShapeHeader* header, _sSerial::_sTexture* from,
                                    _sSerial::_sTexture* to)
{
    if (!header)
        return;
    // Shapes can share a state; the set has each state visited once.
    std::set<_sSerial::_sState*> states;
    for (int32_t i = 0; i < header->shape.getSize(); ++i)
        if (header->shape[i] && header->shape[i]->state)
            states.insert(header->shape[i]->state);
    for (_sSerial::_sState* state : states)
        for (int32_t i = 0; i < state->texture.getSize(); ++i)
            if (state->texture[i] == from)
                state->texture.setItem(i, to);
}

// Parameters are matched by name. A match keeps its place and takes the new value and user ID;
// otherwise the parameter is appended.
void cShaderUtility::setUserParameter(_sSerial::_sState* state,
                                      const _sSerial::_sParameter& parameter)
{
    if (!state)
        return;
    for (int32_t i = 0; i < state->userParameter.getSize(); ++i) {
        _sSerial::_sParameter& existing = state->userParameter[i];
        if (std::strcmp(existing.getName(), parameter.getName()) == 0) {
            existing.setName(parameter.getName());
            existing.setValue(parameter.getValue());
            existing.setUserID(parameter.getUserID());
            return;
        }
    }
    const int32_t n = state->userParameter.getSize() > 0 ? state->userParameter.getSize() : 0;
    // The old entries are copied out, and all of them are written back after the resize, so
    // nothing relies on setArraySize keeping them.
    std::vector<_sSerial::_sParameter> kept;
    for (int32_t i = 0; i < n; ++i)
        kept.push_back(state->userParameter[i]);
    kept.push_back(parameter);
    state->userParameter.setArraySize(n + 1);
    for (int32_t i = 0; i <= n; ++i)
        state->userParameter[i] = kept[std::size_t(i)];
}

// Only stores the value in the material; no program constant is written here.
void cShaderUtility::setShaderState(_sSerial::_sState* state, const char* name,
                                    const _sSerial::_sVector4d& value)
{
    _sSerial::_sParameter parameter;
    parameter.setName(name);
    parameter.setValue(_sSerial::_sVariant(value));
    setUserParameter(state, parameter);
}

bool cShaderUtility::isExistUserParam(const _sSerial::_sState* state, const char* name)
{
    if (!state || !name)
        return false;
    for (int32_t i = 0; i < state->userParameter.getSize(); ++i)
        if (std::strcmp(state->userParameter[i].getName(), name) == 0)
            return true;
    return false;
}

// Sends the material's parameters to the constant tables of its shader. Entries with a slot out of
// range, without a matching parameter, or of a type not handled below are skipped, and the rest
// still go through.
void cShaderUtility::setAllUserParamToShader(const _sSerial::_sState* state)
{
    if (!state || !state->shader)
        return;
    for (int32_t i = 0; i < state->userParameter.getSize(); ++i) {
        const _sSerial::_sParameter& parameter = state->userParameter[i];
        // The top bit chooses the program and the lower 31 bits the slot: 0x80000005 is slot 5 of
        // the pixel program, 5 is slot 5 of the vertex program.
        const uint32_t id = uint32_t(parameter.getUserID());
        const bool pixel = (id & 0x80000000u) != 0;
        const uint32_t slot = id & 0x7FFFFFFFu;
        if (slot >= kSLOTS)
            continue;
        const _sShaderConstantTable* table =
            pixel ? (state->shader->getPixelShader()
                         ? state->shader->getPixelShader()->getShaderConstTable()
                         : nullptr)
                  : (state->shader->getVertexShader()
                         ? state->shader->getVertexShader()->getShaderConstTable()
                         : nullptr);
        const _sShaderConstantTable::ShaderParam* param =
            table ? table->getParamByID(int32_t(slot)) : nullptr;
        // Reached when that program is absent or when setShaderParamID gave it no such slot.
        if (!param || param->index < 0)
            continue;
        const _sSerial::_sVariant& value = parameter.getValue();
        switch (value.getVariantType()) {
        case _sSerial::_sVariant::VARIANT_TYPE_S32:
            table->setInt(*param, int32_t(value.getS32()));
            break;
        case _sSerial::_sVariant::VARIANT_TYPE_F32:
            table->setFloat(*param, value.getF32());
            break;
        case _sSerial::_sVariant::VARIANT_TYPE_COLOR:
            table->setVector(*param, value.getColor());
            break;
        default:
            break;
        }
    }
}

// ---- Drawing ----

void cShaderUtility::loadState(const _sSerial::_sState* state)
{
    if (!state)
        return;
    setCullMode(state->cullMode);
    const int32_t n = state->texture.getSize();
    // An empty slot is not unbound: its unit keeps the texture of an earlier draw.
    for (int32_t i = 0; i < n && i < int32_t(_sSerial::_sState::kTEXTURE_UNITS); ++i)
        if (state->texture[i])
            _sRender::loadTexture(static_cast<unsigned long>(i), state->texture[i]);

    const float product = float(state->depthBias) * state->depthBiasRate;
    // Converting a float outside the int32 range is undefined. The limit of 2.0e9 lies below
    // 2147483647, and an infinite, NaN or larger product becomes no bias at all.
    const int32_t bias =
        std::isfinite(product) && std::fabs(product) < 2.0e9f ? int32_t(product) : 0;
    const float slope = std::isfinite(state->depthBiasSlope) ? state->depthBiasSlope : 0.0f;
    // Calls GL only on a change from the last values stored. The slope has to be finite by now: a
    // NaN would make this comparison false and the change would be missed.
    if (bias != _sRender::bk_slDepthBias
        || std::fabs(slope - _sRender::bk_fDepthBiasSlope) > kSLOPE_EPSILON) {
        const bool on = bias != 0 || slope != 0.0f;
        // Both values are negated because a negative polygon offset brings the surface nearer to
        // the viewer. A depthBias of 4 at rate 0.5 with slope 1 gives bias 2 and the call
        // glPolygonOffset(-1, -4).
        glPolygonOffset(on ? -slope : 0.0f, on ? float(bias) * -2.0f : 0.0f);
        if (on)
            glEnable(GL_POLYGON_OFFSET_FILL);
        else
            glDisable(GL_POLYGON_OFFSET_FILL);
        _sRender::bk_isPolygonOffsetFill = on;
        _sRender::bk_slDepthBias = bias;
        _sRender::bk_fDepthBiasSlope = slope;
    }

    if (const _sSceneManager* current = _sSceneManager::getCurrent()) {
        const _sSceneFrameBuffer* target = current->getFrameBuffer();
        // Alpha to coverage is used for punch-through materials (fill type 1) when the current
        // target is not a framebuffer object. It is switched off in other cases, so it does not
        // carry over to the next material. Without a current scene manager it stays as it was.
        const bool ownContext = !target || !target->isFrameBufferObject();
        if (ownContext && state->fillType == 1)
            glEnable(GL_SAMPLE_ALPHA_TO_COVERAGE);
        else
            glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
    }
}

// Does nothing when the mode is already set or is out of range, so bk_CullMode only takes on valid
// modes from here.
void cShaderUtility::setCullMode(uint8_t mode)
{
    if (mode == _sRender::bk_CullMode || mode >= _sSerial::_sState::kCULL_MODES)
        return;
    if (mode == _sSceneState::kCULLMODE_NONE) {
        glDisable(GL_CULL_FACE);
    } else {
        // Culling was disabled only if the previous mode was none; between the other two modes
        // just the culled face changes.
        if (_sRender::bk_CullMode == _sSceneState::kCULLMODE_NONE)
            glEnable(GL_CULL_FACE);
        glCullFace(mode == _sSceneState::kCULLMODE_CCW ? GL_BACK : GL_FRONT);
    }
    _sRender::bk_CullMode = mode;
}

// Rewrites the primitives so that loadDisplayListWithoutIB can draw them as points straight from
// the vertex buffer. As no index buffer is used then, the vertices an index list refers to become
// one contiguous range. With single, each converted primitive is cut down to one vertex.
void cShaderUtility::convertTriangles2Points(_sSerial::_sDisplayList* list, bool single)
{
    if (!list)
        return;
    // A list that refers to another takes its indices from there, while the primitives changed are
    // its own.
    const _sSerial::_sDisplayList* source = list->displayListRef ? list->displayListRef : list;
    const int32_t indexCount = source->index.getSize() > 0 ? source->index.getSize() : 0;
    for (int32_t p = 0; p < list->primitiveList.getSize(); ++p) {
        _sSerial::_sPrimitiveList* primitive = list->primitiveList[p];
        // Type 0 marks points, so running this again on a converted list changes nothing.
        if (!primitive || primitive->primitiveType == 0)
            continue;
        primitive->primitiveType = 0;
        if (single) {
            primitive->vertexNumber = 1;
            primitive->indexNumber = 1;
            continue;
        }
        uint32_t smallest = 0xFFFFFFFFu, largest = 0;
        for (uint32_t i = 0; i < primitive->indexNumber; ++i) {
            // Added in 64 bits so that a large start cannot wrap around and pass the bound.
            // Indices past the end of the list are ignored.
            const uint64_t at = uint64_t(primitive->indexStart) + i;
            if (at >= uint64_t(indexCount))
                break;
            const uint32_t v = source->index[int32_t(at)];
            smallest = v < smallest ? v : smallest;
            largest = v > largest ? v : largest;
        }
        // Still at the starting values, so no index was read; the primitive becomes points but
        // keeps its old range.
        if (smallest > largest)
            continue;
        // Indices 7, 4 and 9 give start 4 and count 6. Vertices 5, 6 and 8 are drawn as well,
        // although no index names them.
        primitive->startNumber = smallest;
        primitive->vertexNumber = largest - smallest + 1;
    }
}

// Draws the list's primitives as point sprites with glDrawArrays, using startNumber and
// vertexNumber as the range. The indices are not read.
void cShaderUtility::loadDisplayListWithoutIB(const _sSerial::_sDisplayList* list)
{
    if (!list || !list->geometry)
        return;
    glEnable(GL_POINT_SPRITE_ARB);
    // Coordinate replacement is a setting of the active texture unit, so unit 0 has to be selected
    // before glTexEnvi.
    _sRender::setActiveTexture(0);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_POINT_SPRITE_ARB, GL_COORD_REPLACE_ARB, GL_TRUE);
    // Lets the vertex program set the size of each point; without it GL uses the fixed glPointSize
    // value.
    glEnable(GL_VERTEX_PROGRAM_POINT_SIZE_ARB);
    // Puts t = 0 at the bottom edge of the sprite; by default GL has it at the top.
    glPointParameteri(GL_POINT_SPRITE_COORD_ORIGIN, GL_LOWER_LEFT);
    _sSerial::_sGeometry* geometry = list->geometry;
    // The attribute offsets are relative to the geometry's own buffer, which must be bound here:
    // without it they would read through whatever buffer (or client memory) was bound last.
    if (geometry->vertexBufferObjectID == 0)
        return;
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, geometry->vertexBufferObjectID);
    const _sVertexAttribute* attribute = _sShaderManager::getVertexAttr();
    // A vertex declaration takes precedence; without one the layout comes from the geometry's
    // description and stride.
    if (attribute && geometry->vertexDeclaration)
        _sRender::setVertexAttr(geometry->vertexDeclaration, attribute, nullptr);
    else if (attribute)
        _sRender::setVertexAttr(attribute, geometry->vertexDesc, geometry->strideSize, nullptr);
    for (int32_t p = 0; p < list->primitiveList.getSize(); ++p) {
        const _sSerial::_sPrimitiveList* primitive = list->primitiveList[p];
        if (!primitive || primitive->vertexNumber == 0)
            continue;
        // The 64-bit sum cannot wrap. Start 10 with count 5 needs at least 15 vertices; a range
        // reaching past the buffer is skipped whole, not shortened.
        if (uint64_t(primitive->startNumber) + primitive->vertexNumber > geometry->vertexNumber)
            continue;
        glDrawArrays(_sRender::getNativePrimitiveType(primitive->primitiveType),
                     GLint(primitive->startNumber), GLsizei(primitive->vertexNumber));
    }
    _sRender::unsetVertexAttr();
}

// ---- Debug text ----

namespace {

// N comes from the array itself, so a name added to a table is covered without changing a separate
// count.
template <std::size_t N>
const char* pick(const char* const (&names)[N], uint32_t value)
{
    return value < N ? names[value] : "UNKNOWN";
}

} // namespace

// The value is used as an index in this and the next four functions, so each table has to follow
// the numeric order of its engine codes. A name inserted in the wrong place would shift the ones
// after it.
const char* cShaderUtility::getBlendModeString(uint32_t mode)
{
    static const char* const names[] = {"kBLENDMODE_ADD", "kBLENDMODE_SUB", "kBLENDMODE_REVSUB",
                                        "kBLENDMODE_OPMIN", "kBLENDMODE_OPMAX"};
    return pick(names, mode);
}

const char* cShaderUtility::getBlendFactorString(uint32_t factor)
{
    static const char* const names[] = {
        "kBLENDFACTOR_ZERO",        "kBLENDFACTOR_ONE",         "kBLENDFACTOR_SRCCOLOR",
        "kBLENDFACTOR_INVSRCCOLOR", "kBLENDFACTOR_SRCALPHA",    "kBLENDFACTOR_INVSRCALPHA",
        "kBLENDFACTOR_DSTCOLOR",    "kBLENDFACTOR_INVDSTCOLOR", "kBLENDFACTOR_DSTALPHA",
        "kBLENDFACTOR_INVDSTALPHA", "kBLENDFACTOR_SRCALPHASAT", "kBLENDFACTOR_BLENDFACTOR",
        "kBLENDFACTOR_INVBLENDFACTOR"};
    return pick(names, factor);
}

const char* cShaderUtility::getFillTypeString(uint32_t type)
{
    static const char* const names[] = {"kFILL_OPAQUE", "kFILL_PUNCHTHROUGH", "kFILL_TRANSPARENT"};
    return pick(names, type);
}

const char* cShaderUtility::getCullModeString(uint32_t mode)
{
    static const char* const names[] = {"kCULLMODE_CW", "kCULLMODE_CCW", "kCULLMODE_NONE"};
    return pick(names, mode);
}

const char* cShaderUtility::getTextureTypeString(uint32_t type)
{
    static const char* const names[] = {
        "kTEXTURE_TYPE_DEFAULT",     "kTEXTURE_TYPE_BASE",     "kTEXTURE_TYPE_BUMP",
        "kTEXTURE_TYPE_NORMAL",      "kTEXTURE_TYPE_ENVIRONMENT", "kTEXTURE_TYPE_SPECULAR",
        "kTEXTURE_TYPE_TEXTURE_LIGHTING", "kTEXTURE_TYPE_EX0", "kTEXTURE_TYPE_EX1",
        "kTEXTURE_TYPE_EX2",         "kTEXTURE_TYPE_EX3",      "kTEXTURE_TYPE_EX4",
        "kTEXTURE_TYPE_EX5",         "kTEXTURE_TYPE_EX6",      "kTEXTURE_TYPE_EX7"};
    return pick(names, type);
}

// A switch instead of a table, because GL's factor codes are not consecutive: GL_ONE is 1, while
// GL_SRC_COLOR is 0x0300. These are GL's own codes, not the engine's that getBlendFactorString
// takes.
const char* cShaderUtility::getGLBlendFactorString(uint32_t glFactor)
{
    switch (glFactor) {
    case GL_ZERO: return "GL_ZERO";
    case GL_ONE: return "GL_ONE";
    case GL_SRC_COLOR: return "GL_SRC_COLOR";
    case GL_ONE_MINUS_SRC_COLOR: return "GL_ONE_MINUS_SRC_COLOR";
    case GL_SRC_ALPHA: return "GL_SRC_ALPHA";
    case GL_ONE_MINUS_SRC_ALPHA: return "GL_ONE_MINUS_SRC_ALPHA";
    case GL_DST_ALPHA: return "GL_DST_ALPHA";
    case GL_ONE_MINUS_DST_ALPHA: return "GL_ONE_MINUS_DST_ALPHA";
    case GL_DST_COLOR: return "GL_DST_COLOR";
    case GL_ONE_MINUS_DST_COLOR: return "GL_ONE_MINUS_DST_COLOR";
    case GL_SRC_ALPHA_SATURATE: return "GL_SRC_ALPHA_SATURATE";
    case GL_CONSTANT_COLOR: return "GL_CONSTANT_COLOR";
    case GL_ONE_MINUS_CONSTANT_COLOR: return "GL_ONE_MINUS_CONSTANT_COLOR";
    default: return "UNKNOWN";
    }
}
