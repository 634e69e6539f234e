#pragma once
// A model: one drawable instance of a shape header of a scene database. It points at the shape
// header and at a world matrix (neither owned) and carries what may differ between instances of
// the same shapes: draw flags, sort group and depth bias, filter and effect colours, per-material
// colours and per-texture UV offsets addressed through name-to-index handlers, UV scale and
// offset of two coordinate sets, blend overrides, draw callbacks, the light set captured when it
// is queued, and optional instance matrices.
//
// Handlers: after initialize, getColorHandler(state name) and getUVHandler(texture name) give
// the index into the handler tables (-1 for an unknown name); the tables hold one entry per
// entry of the header's name lists, so every handler they give is a valid index. Setters with an
// index outside a table (or without tables) change nothing; getters return a per-model scratch
// entry holding the table's default value, which a caller may write without effect.
// Main thread only.
#include <cstdint>

#include "core/morvane/Extensible.h"
#include "core/morvane/String.h"
#include "core/morvane/Tree.h"
#include "engine/render/gl/sSceneState.h"
#include "engine/scene/math/sColor8.h"
#include "engine/scene/math/sMatrix34.h"
#include "engine/scene/math/sVector2d.h"
#include "engine/scene/scene/sLight.h"

namespace _sSerial {
class _sShapeHeader;
class _sSceneDatabase;
} // namespace _sSerial

class _sModel
{
public:
    enum : uint32_t {
        kFLAG_AVAILABLE = 0x1,     // bound to a shape header
        kFLAG_VERTEX_BLEND = 0x2,  // a _sVertexBlendModel
        kFLAG_FORCED_ALPHA = 0x8,  // every shape queued as transparent
        kFLAG_FILTER_COLOR = 0x10, // filter colour multiplied into the material colours
        kFLAG_EFFECT_COLOR = 0x20,
        kFLAG_QUEUED = 0x40, // in a packet list this frame
        kFLAG_NO_VIEW_MATRIX = 0x80,
        kFLAG_NO_FOG = 0x200,
        kFLAG_INV_CULL = 0x400,
        kFLAG_FORCED_BLEND = 0x4000, // blend mode and factors of the model replace the state's
        kFLAG_USER_DRAW = 0x8000,
        kFLAG_HIDE = 0x10000, // never queued
        // A table entry was set by handler; never cleared once set.
        kFLAG_UV_OFFSET_SET = 0x40000,
        kFLAG_ALPHA_SET = 0x80000,
        kFLAG_AMBIENT_SET = 0x100000,
        kFLAG_DIFFUSE_SET = 0x200000,
        kFLAG_SPECULAR_SET = 0x400000,
        kFLAG_EMISSION_SET = 0x800000,
        kFLAG_CONSTANT_SET = 0x1000000,
    };
    // Two texture coordinate sets.
    enum { kUV_SETS = 2 };

    typedef void (*CallbackProc)(void* data);
    typedef morvane::Tree<morvane::String, int32_t> HandlerMap;
    typedef morvane::Extensible<_sSerial::_sVector2d, 4> UVTable;
    typedef morvane::Extensible<uint8_t, 4> AlphaTable;
    typedef morvane::Extensible<_sSerial::_sColor8, 4> ColorTable;

    _sModel();
    // Frees the handler maps and tables and the instance matrices; the world matrix, shape
    // header, name and skinning matrices belong to others.
    virtual ~_sModel();
    _sModel(const _sModel&) = delete;
    _sModel& operator=(const _sModel&) = delete;

    // ---- Binding ----
    // Binds to the header: available, no fog when the header asks for it, its name and sort
    // group, handler maps rebuilt. Other flags, colours and callbacks stay. A null header, and a
    // database or index that names no header, leave the model as it is.
    void initialize(_sSerial::_sShapeHeader* header);
    void initialize(_sSerial::_sSceneDatabase* database, int32_t index);
    // Builds both maps and the seven tables afresh from the bound header's name lists (empty
    // without a header).
    void createHandlerMap();

    bool isAvailable() const { return (ulFlags & kFLAG_AVAILABLE) != 0; }
    bool isVertexBlendModel() const { return (ulFlags & kFLAG_VERTEX_BLEND) != 0; }
    _sSerial::_sShapeHeader* getShapeHeader() const { return pShapeHeader; }
    uint32_t getFlags() const { return ulFlags; }
    // The whole flag word, for the packet lists (kFLAG_QUEUED).
    void setFlags(uint32_t flags) { ulFlags = flags; }

    // ---- World matrix ----
    // The model draws with the caller's matrix from now on.
    void entryWorldMatrix(_sSerial::_sMatrix34* matrix) { pWorldMatrix = matrix; }
    // Copies m into the matrix the model points at; nothing without one.
    void setWorldMatrix(const _sSerial::_sMatrix34& m);
    _sSerial::_sMatrix34* getWorldMatrix() const { return pWorldMatrix; }

    // ---- Draw switches ----
    _sModel* enableUseViewMatrix(bool use) { return setFlag(kFLAG_NO_VIEW_MATRIX, !use); }
    bool isEnableUseViewMatrix() const { return (ulFlags & kFLAG_NO_VIEW_MATRIX) == 0; }
    _sModel* enableUseFog(bool use) { return setFlag(kFLAG_NO_FOG, !use); }
    bool isEnableUseFog() const { return (ulFlags & kFLAG_NO_FOG) == 0; }
    _sModel* enableInvCullMode(bool inverted) { return setFlag(kFLAG_INV_CULL, inverted); }
    bool isEnableInvCullMode() const { return (ulFlags & kFLAG_INV_CULL) != 0; }
    _sModel* enableForcedAlpha(bool on) { return setFlag(kFLAG_FORCED_ALPHA, on); }
    _sModel* enableUserDraw(bool on) { return setFlag(kFLAG_USER_DRAW, on); }
    _sModel* enableHide(bool on) { return setFlag(kFLAG_HIDE, on); }
    _sModel* enableForcedBlendMode(bool on) { return setFlag(kFLAG_FORCED_BLEND, on); }

    // ---- Colours and order ----
    // Alpha byte of the filter colour = truncate(255 * t), low 8 bits kept; t from 0 to 1.
    _sModel* setTransparency(float t);
    float getTransparency() const;
    _sModel* setOrderingTableBias(float bias);
    float getOrderingTableBias() const { return fOrderingTableBias; }
    _sModel* enableFilterColor(bool on) { return setFlag(kFLAG_FILTER_COLOR, on); }
    // Red, green and blue of c; the alpha byte (the transparency) stays.
    _sModel* setFilterColor(const _sSerial::_sColor8& c);
    const _sSerial::_sColor8& getFilterColor() const { return cFilterColor; }
    _sModel* enableEffectColor(bool on) { return setFlag(kFLAG_EFFECT_COLOR, on); }
    bool isEnableEffectColor() const { return (ulFlags & kFLAG_EFFECT_COLOR) != 0; }
    _sModel* setEffectColor(const _sSerial::_sColor8& c);
    const _sSerial::_sColor8& getEffectColor() const { return cEffectColor; }
    _sModel* setSortGroup(uint16_t group);
    uint16_t getSortGroup() const { return usSortGroup; }

    _sModel* setBlendMode(_sSceneState::BLEND_MODE mode);
    _sSceneState::BLEND_MODE getBlendMode() const { return eBlendMode; }
    _sModel* setBlendFactorSrc(_sSceneState::BLEND_FACTOR factor);
    _sSceneState::BLEND_FACTOR getBlendFactorSrc() const { return eBlendFactorSrc; }
    _sModel* setBlendFactorDst(_sSceneState::BLEND_FACTOR factor);
    _sSceneState::BLEND_FACTOR getBlendFactorDst() const { return eBlendFactorDst; }

    // ---- Callbacks ----
    _sModel* setCallBack(CallbackProc proc, void* data);
    _sModel* setPostCallBack(CallbackProc proc, void* data);
    void precall();
    void postcall();

    // ---- UV sets (0 or 1; other sets are ignored, and read as the defaults) ----
    _sModel* setUVScale(const _sSerial::_sVector2d& scale, uint8_t set);
    const _sSerial::_sVector2d& getUVScale(uint8_t set) const;
    _sModel* setUVOffset(const _sSerial::_sVector2d& offset, uint8_t set);
    const _sSerial::_sVector2d& getUVOffset(uint8_t set) const;

    // ---- Lights, name, instances ----
    // The copy of _sLight::LightInfo taken when the model was queued.
    _sLight::Info& getLightInfo() { return lightInfo; }
    const _sLight::Info& getLightInfo() const { return lightInfo; }
    _sModel* setName(const char* name);
    const char* getName() const { return pName; }
    // Capped at the instance maximum.
    _sModel* setInstanceNumber(uint32_t n);
    uint32_t getInstanceNumber() const { return ulInstanceNumber; }
    uint32_t getInstanceMaxNumber() const { return ulInstanceMaxNumber; }
    // Replaces the instance matrices by n identity matrices (none for 0, and none with maximum
    // 0 when they cannot be allocated); the instance number is capped at the new maximum.
    void setInstanceMaxNumber(uint32_t n);
    _sSerial::_sMatrix34* getInstanceWorldMatrixList() { return pInstanceMatrices; }
    const _sSerial::_sMatrix34* getInstanceWorldMatrixList() const { return pInstanceMatrices; }

    // ---- Handlers ----
    // -1 before the maps are built, for a null name and for a name not in them.
    int32_t getColorHandler(const char* name) const;
    int32_t getUVHandler(const char* name) const;

    void setUVOffsetByHandler(const _sSerial::_sVector2d& offset, int32_t index);
    void setAlphaByHandler(uint8_t alpha, int32_t index);
    void setAmbientColorByHandler(const _sSerial::_sColor8& c, int32_t index);
    void setDiffuseColorByHandler(const _sSerial::_sColor8& c, int32_t index);
    void setSpecularColorByHandler(const _sSerial::_sColor8& c, int32_t index);
    void setEmissionColorByHandler(const _sSerial::_sColor8& c, int32_t index);
    void setConstantColorByHandler(const _sSerial::_sColor8& c, int32_t index);

    _sSerial::_sVector2d& getUVOffsetByHandler(int32_t index);
    const _sSerial::_sVector2d& getUVOffsetByHandler(int32_t index) const;
    const uint8_t& getAlphaByHandler(int32_t index) const;
    _sSerial::_sColor8& getAmbientColorByHandler(int32_t index);
    const _sSerial::_sColor8& getAmbientColorByHandler(int32_t index) const;
    _sSerial::_sColor8& getDiffuseColorByHandler(int32_t index);
    const _sSerial::_sColor8& getDiffuseColorByHandler(int32_t index) const;
    _sSerial::_sColor8& getSpecularColorByHandler(int32_t index);
    const _sSerial::_sColor8& getSpecularColorByHandler(int32_t index) const;
    _sSerial::_sColor8& getEmissionColorByHandler(int32_t index);
    const _sSerial::_sColor8& getEmissionColorByHandler(int32_t index) const;
    _sSerial::_sColor8& getConstantColorByHandler(int32_t index);
    const _sSerial::_sColor8& getConstantColorByHandler(int32_t index) const;

    // Entries in a table; 0 before the tables are built.
    uint32_t getColorTableSize() const { return pDiffuseTable ? pDiffuseTable->getSize() : 0; }
    uint32_t getUVTableSize() const { return pUVOffsetTable ? pUVOffsetTable->getSize() : 0; }

protected:
    _sModel* setFlag(uint32_t bit, bool on)
    {
        ulFlags = on ? (ulFlags | bit) : (ulFlags & ~bit);
        return this;
    }
    uint32_t ulFlags = 0;

private:
    void freeHandlers();
    void setColor(ColorTable* table, uint32_t flag, const _sSerial::_sColor8& c, int32_t index);
    _sSerial::_sColor8& colorEntry(ColorTable* table, int32_t index) const;

    float fOrderingTableBias = 0.0f;
    _sSerial::_sMatrix34* pWorldMatrix = nullptr;
    _sSerial::_sShapeHeader* pShapeHeader = nullptr;
    _sSerial::_sColor8 cFilterColor{0xFFFFFFFFu};
    _sSerial::_sColor8 cEffectColor{0u};
    _sLight::Info lightInfo{};
    CallbackProc pPreCallback = nullptr;
    void* pPreCallbackData = nullptr;
    CallbackProc pPostCallback = nullptr;
    void* pPostCallbackData = nullptr;
    _sSerial::_sVector2d vUVScale[kUV_SETS] = {{1.0f, 1.0f}, {1.0f, 1.0f}};
    _sSerial::_sVector2d vUVOffset[kUV_SETS] = {{0.0f, 0.0f}, {0.0f, 0.0f}};
    const char* pName = nullptr;
    uint16_t usSortGroup = 0;
    _sSceneState::BLEND_MODE eBlendMode = _sSceneState::kBLENDMODE_ADD;
    _sSceneState::BLEND_FACTOR eBlendFactorSrc = _sSceneState::kBLENDFACTOR_SRCALPHA;
    _sSceneState::BLEND_FACTOR eBlendFactorDst = _sSceneState::kBLENDFACTOR_INVSRCALPHA;
    UVTable* pUVOffsetTable = nullptr;
    ColorTable* pDiffuseTable = nullptr;
    AlphaTable* pAlphaTable = nullptr;
    ColorTable* pAmbientTable = nullptr;
    ColorTable* pSpecularTable = nullptr;
    ColorTable* pEmissionTable = nullptr;
    ColorTable* pConstantTable = nullptr;
    HandlerMap* pUVHandlerMap = nullptr;
    HandlerMap* pColorHandlerMap = nullptr;
    uint32_t ulInstanceNumber = 0;
    uint32_t ulInstanceMaxNumber = 0;
    _sSerial::_sMatrix34* pInstanceMatrices = nullptr;

    // What an out-of-range handler index reads; reset before each such read so that a write
    // through an earlier reference does not show.
    mutable _sSerial::_sVector2d vScratchUV{0.0f, 0.0f};
    mutable uint8_t ucScratchAlpha = 255;
    mutable _sSerial::_sColor8 cScratchColor{0xFFFFFFFFu};
};

// A model that owns its world matrix (identity at construction).
class _sStandardModel : public _sModel
{
public:
    _sStandardModel();

private:
    _sSerial::_sMatrix34 mWorld = _sSerial::_sMatrix34::unit;
};

// A skinned model: the GL side blends its vertices with a list of matrices owned by others (the
// vertex-blend matrix buffer of its node tree).
class _sVertexBlendModel : public _sModel
{
public:
    _sVertexBlendModel();

    void setVertexBlendMtx(_sSerial::_sMatrix34* list, uint32_t count);
    _sSerial::_sMatrix34* getVertexBlendMtxList() { return pBlendMatrices; }
    const _sSerial::_sMatrix34* getVertexBlendMtxList() const { return pBlendMatrices; }
    uint32_t getVertexBlendMtxNumber() const { return ulBlendMatrixNumber; }

private:
    _sSerial::_sMatrix34* pBlendMatrices = nullptr;
    uint32_t ulBlendMatrixNumber = 0;
};
