#pragma once
// Static helpers the shader groups and scene objects share: programs registered from their
// sources or, preferably, from the compiled-program cache beside them ("<folder><program>.asm_kvx",
// the text being the file less its last byte), texture units of car and course pixel programs
// renumbered so that samplers of a known name sit on the same unit, a material's textures by
// sampler name and its user parameters by name, its raster state before a draw, and point-sprite
// display lists. No state of its own; main thread only.
#include <cstdint>
#include <map>
#include <string>

#include "engine/scene/math/sVector4d.h"
#include "platform/cg/Cg.h"

class _sPixelShader;
class _sShader;
class _sShaderConstantTable;
namespace _sSerial {
class _sDisplayList;
class _sParameter;
class _sShapeHeader;
class _sState;
class _sTexture;
} // namespace _sSerial

class cShaderUtility
{
public:
    static const char* const s_szCompiledShaderExtension; // "asm_kvx"
    // Unit -> sampler name; units 0 to 7.
    typedef std::map<uint8_t, std::string> SamplerMap;
    static const SamplerMap& getCarSamplerMap();
    static const SamplerMap& getCourseSamplerMap();
    // Bound of a cache file; a larger one is not read.
    enum : uint32_t { kMAX_CACHE_BYTES = 1u << 20 };

    // ---- Programs ----
    static bool addVertexShader(const char* programName, const char* sourcePath,
                                const char* vertexDeclName, const char** args,
                                const char* shaderFolder, const char** includes, CGprofile profile,
                                bool cacheOnly);
    static bool addPixelShader(const char* programName, const char* sourcePath, const char** args,
                               const char* shaderFolder, const char** includes, CGprofile profile,
                               bool cacheOnly);
    static _sShader* createShader(const char* shaderName, const char* vertexDeclName,
                                  const char* vertexProgramName, const char* vertexSourcePath,
                                  const char* pixelProgramName, const char* pixelSourcePath,
                                  CGprofile vertexProfile, CGprofile pixelProfile, bool reload);
    // From source with definition lines; when a compile fails, the program's cache in the
    // source's folder is read instead.
    static _sShader* createShader(const char* shaderName, const char* vertexDeclName,
                                  const char* vertexProgramName, const char* vertexSourcePath,
                                  const char* pixelProgramName, const char* pixelSourcePath,
                                  const char** sourceLines, uint32_t lineCount,
                                  CGprofile vertexProfile, CGprofile pixelProfile);

    // True when the cache must be rebuilt: it is missing or empty, or the source exists and it
    // or one of its includes is not older than the cache. A missing source leaves the cache
    // current whatever its includes.
    static bool isExistNewerSource(const char* cachePath, const char* sourcePath,
                                   const char* shaderFolder, const char** includes);
    // File A's modification time not older than file B's (false when either is missing).
    static bool isUpdatedSourceFile(const char* pathA, const char* pathB);
    static bool isExistFile(const char* path);
    // The cache text: a new[] buffer of the file less its last byte, zero-terminated, and its
    // length. False with a null text when the file cannot be read, is empty or too large.
    static bool deserializeShaderCode(const char* path, char** text, uint32_t* length);
    // The same on bytes in memory (what a file held).
    static bool deserializeShaderCode(const uint8_t* bytes, std::size_t size, char** text,
                                      uint32_t* length);
    // Programs asked for whose compiled text could not be read: each name is logged to standard
    // error the first time it is asked for, and counted, so a run can tell that its picture lacks
    // something. Main thread.
    static uint32_t getMissingProgramCount();
    static void resetMissingPrograms();
    // Caches come with the data: nothing is written.
    static bool serializeShaderCode(const char*, const char*, uint32_t) { return false; }
    static char* getNextLine(char* text);
    // Renumbers texture units in place after the map. False, text unchanged, when a sampler
    // line names a unit above 7 (such a program cannot be aligned).
    static bool alignSampler(char* programText, uint32_t length, const SamplerMap& map);

    // ---- Constant tables ----
    static void setShaderParamID(_sShaderConstantTable* table, const char* name, uint32_t slotId);
    static int32_t getTextureStage(const _sPixelShader* program, const char* samplerName);
    static bool isExistShaderParam(const _sShader* shader, const char* name);

    // ---- Material textures and parameters ----
    static bool setTextureBySamplerName(_sSerial::_sState* state, const char* samplerName,
                                        _sSerial::_sTexture* texture);
    static _sSerial::_sTexture* getTextureBySamplerName(const _sSerial::_sState* state,
                                                        const char* samplerName);
    static _sSerial::_sTexture* getTextureByType(const _sSerial::_sState* state, uint8_t type);
    static int32_t getTextureIndexByType(const _sSerial::_sState* state, uint8_t type);
    static void replaceTexture(_sSerial::_sShapeHeader* header, _sSerial::_sTexture* from,
                               _sSerial::_sTexture* to);
    static void setUserParameter(_sSerial::_sState* state, const _sSerial::_sParameter& parameter);
    static void setShaderState(_sSerial::_sState* state, const char* name,
                               const _sSerial::_sVector4d& value);
    static bool isExistUserParam(const _sSerial::_sState* state, const char* name);
    static void setAllUserParamToShader(const _sSerial::_sState* state);
    // Replaces a material's texture array by one of count entries, the first ones kept.
    static void resizeTextures(_sSerial::_sState* state, int32_t count);

    // ---- Drawing ----
    static void loadState(const _sSerial::_sState* state);
    // Face culling by a material's cull mode through the render-state cache: 0 culls front
    // faces, 1 back faces, 2 none; other values change nothing.
    static void setCullMode(uint8_t mode);
    static void convertTriangles2Points(_sSerial::_sDisplayList* list, bool single);
    static void loadDisplayListWithoutIB(const _sSerial::_sDisplayList* list);

    // ---- Debug text ----
    static const char* getBlendModeString(uint32_t mode);
    static const char* getBlendFactorString(uint32_t factor);
    static const char* getFillTypeString(uint32_t type);
    static const char* getCullModeString(uint32_t mode);
    static const char* getTextureTypeString(uint32_t type);
    static const char* getGLBlendFactorString(uint32_t glFactor);
    static void dumpState(const _sSerial::_sState*) {}
};
