#pragma once
// The base of every shader group: a family of named engine shaders (a vertex and a pixel program
// each, from the compiled-program cache or their sources), the named constants the group feeds
// with their slot ids, and the per-shader colour-write and alpha-blend state. A group installs
// itself on a material as its render callback (the state's preDrawCallback with
// STATE_FLAG_CALLBACK_DRAW; the material's cShaderState lives in its userObject). Main thread
// only.
#include <cstdint>
#include <map>
#include <vector>

#include "engine/render/gl/sSceneState.h"
#include "platform/cg/Cg.h"

class _sAttribute;
class _sShader;
class cShaderConfig;
class cShaderState;
namespace _sSerial {
class _sState;
struct _sMatrix34;
struct _sMatrix44;
} // namespace _sSerial

class cShaderGroup
{
public:
    struct WriteState
    {
        uint8_t enableWriteColor;
        uint8_t enableWriteAlpha;
        uint8_t enableSeparateBlend;
        uint32_t alphaBlendMode;
        uint32_t alphaSrc;
        uint32_t alphaDst;
    };
    struct ShaderCompileInfo
    {
        const char* name;
        const char* stem;
        const char* vertexDecl;
        WriteState writeState;
    };
    struct ShaderGroupConst
    {
        const char* name; // the caller's literal, not copied
        uint32_t slotId;
        bool pixel;
    };
    // Write states the group tables share.
    static constexpr WriteState kWRITE_STANDARD = {1, 1, 0, 0, 4, 5};
    static constexpr WriteState kWRITE_NO_ALPHA = {1, 0, 0, 0, 4, 5};
    // The target's alpha by an equation of its own: add, one, zero.
    static constexpr WriteState kWRITE_SEPARATE = {1, 1, 1, 0, 1, 0};
    static constexpr WriteState kWRITE_COLOR_ONLY = {1, 0, 0, 0, 1, 0};
    static constexpr WriteState kWRITE_ALPHA_ONLY = {0, 1, 0, 0, 4, 5};

    // Texture types of a material's textures (the type byte of a texture).
    enum : uint8_t {
        kTEXTURE_TYPE_DEFAULT = 0,
        kTEXTURE_TYPE_BASE = 1,
        kTEXTURE_TYPE_BUMP = 2,
        kTEXTURE_TYPE_NORMAL = 3,
        kTEXTURE_TYPE_ENVIRONMENT = 4,
        kTEXTURE_TYPE_SPECULAR = 5,
        kTEXTURE_TYPE_TEXTURE_LIGHTING = 6,
        kTEXTURE_TYPE_EX0 = 7,
        kTEXTURE_TYPE_EX7 = 14,
    };
    // Run-time flag the car, course and effect groups set on a material they attach.
    static constexpr uint32_t kSTATE_FLAG_CALLBACK_DRAW = 0x2;
    static const char* const s_szConfig_UseForPrimitive; // "USE_FOR_PRIMITIVE"

    cShaderGroup() = default;
    virtual ~cShaderGroup() = default;
    cShaderGroup(const cShaderGroup&) = delete;
    cShaderGroup& operator=(const cShaderGroup&) = delete;

    virtual void initialize() = 0;
    virtual void destroy() = 0;
    // After the manager bound the material's shader and gave it a fresh cShaderState.
    virtual void updateMaterial(_sSerial::_sState* state, const cShaderConfig* config) = 0;
    virtual bool isUseForPointSprite(const char* shaderName) const;
    virtual bool saveShaderSetting(const char* path);
    virtual bool loadShaderSetting(const char* path);
    // The pixel sampler that receives a texture of this type, or null.
    virtual const char* getSamplerName(uint8_t textureType) const;

    // ---- Shaders ----
    // Registers the engine shader pairing the two programs, appends it and sets its write state.
    // False (nothing appended) when the engine cannot register it.
    bool addShader(const char* name, const char* vertexShaderName, const char* pixelShaderName,
                   const WriteState& writeState);
    // Compiles or fetches the first count entries; the number processed.
    uint32_t addShader(const char* vertexSource, const char* pixelSource,
                       const char* shaderFolder, const ShaderCompileInfo* table, uint32_t count,
                       CGprofile vertexProfile, CGprofile pixelProfile, bool cacheOnly);
    _sShader* getShader(const char* name) const;
    bool isExistByName(const char* name) const { return getShader(name) != nullptr; }
    bool isExist(const _sShader* shader) const;
    const std::vector<_sShader*>& getShaders() const { return m_shaders; }
    const WriteState* getWriteState(const _sShader* shader) const;
    void clearWriteState() { m_writeStates.clear(); }

    // ---- Constants ----
    void initializeShaderGroupConst() { m_consts.clear(); }
    void addShaderGroupConst(const char* name, uint32_t slotId, bool pixel);
    const ShaderGroupConst* getShaderGroupConst(const char* name) const;
    const std::vector<ShaderGroupConst>& getShaderGroupConsts() const { return m_consts; }
    void setShaderParamID();

    // ---- Materials ----
    void relocateTexture(_sSerial::_sState* state) const;
    void updateShaderState(_sSerial::_sState* state);
    void setConstAttribute(_sSerial::_sState* state) const;
    static cShaderState* getShaderState(const _sSerial::_sState* state);

    void setEnableWriteColor(bool on) { m_bWriteColor = on; }
    bool isEnableWriteColor() const { return m_bWriteColor; }
    static void setCurrentAttribute(_sAttribute* attribute) { s_pCurrentAttribute = attribute; }
    static _sAttribute* getCurrentAttribute() { return s_pCurrentAttribute; }

    // The register of a slot of the bound shader's vertex or pixel table; -1 when absent.
    static int32_t getRegister(const _sShader* shader, bool pixel, uint32_t slotId);
    // Uploads count registers of data at the slot's register when that is 0 or more.
    static bool uploadSlot(const _sShader* shader, bool pixel, uint32_t slotId, uint32_t count,
                           const float* data);

    // ---- Draw-time helpers of the render callbacks ----
    // Binds the shader's pixel program / vertex program; the vertex one answers whether another
    // program was bound before.
    static void loadPixelProgram(const _sShader* shader);
    static bool loadVertexProgram(const _sShader* shader);
    // The current scene manager's camera as its list began (unit matrices without one).
    static const _sSerial::_sMatrix34& currentView();
    static const _sSerial::_sMatrix44& currentProjection();
    // Binds a material anew after its shader name changed: through the renderer's manager, or,
    // without one, to this group's shader of that name.
    void attachAgain(_sSerial::_sState* state);
    // A material's shader name ("" for none).
    static const char* shaderNameOf(const _sSerial::_sState* state);
    // The material's write state, or every channel off while the group's colour writes are off.
    void loadWriteStateOf(const cShaderState* shaderState) const;

private:
    bool m_bWriteColor = true;
    std::vector<_sShader*> m_shaders;
    std::map<uint32_t, WriteState> m_writeStates;
    std::vector<ShaderGroupConst> m_consts;
    static inline _sAttribute* s_pCurrentAttribute = nullptr;
};
