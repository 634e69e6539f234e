#pragma once
// The engine's GL back end: a shadow copy of the GL state that the engine changes, whose setters
// issue a GL call only when the value differs from the cached one; the tables that turn the
// engine's enumerations into GL values; the transforms written into the automatic shader
// constants; clears; and the selection of render targets. Static members only; main thread only,
// on the thread that owns the GL context.
#include <cstdint>

#include "engine/render/gl/sSceneState.h"
#include "engine/scene/math/sColor8.h"
#include "engine/scene/math/sMatrix34.h"
#include "engine/scene/math/sMatrix44.h"
#include "engine/scene/math/sVector2d.h"
#include "engine/scene/math/sVector4d.h"

class _sModel;
class _sSceneFrameBuffer;
class _sShader;
class _sShaderConstant;
class _sVertexDeclaration;
struct _sVertexAttribute;
struct _sViewport;
struct _sPolyVertexP;
struct _sPolyVertexPC;
struct _sPolyVertexPT;
struct _sPolyVertexPCT;
struct _sPolyVertexPT2;
struct _sPolyVertexPCT2;

namespace _sSerial {
class _sDisplayList;
class _sGeometry;
class _sState;
class _sTexture;
} // namespace _sSerial

// The GL state that _sRender shadows, each member initialised to its default: a reset is the
// assignment of a fresh object. Valid for one GL context.
struct _sRenderCache
{
    enum { kTEXTURE_UNITS = 16 };

    bool bk_isAlphaBlend = false;
    bool bk_isBlendModeSeparate = false; // requested only; no GL state of its own
    uint8_t bk_BlendMode = _sSceneState::kBLENDMODE_ADD;
    uint8_t bk_BlendSrc = _sSceneState::kBLENDFACTOR_ONE;
    uint8_t bk_BlendDst = _sSceneState::kBLENDFACTOR_ZERO;
    uint8_t bk_BlendModeAlpha = _sSceneState::kBLENDMODE_ADD;
    uint8_t bk_BlendSrcAlpha = _sSceneState::kBLENDFACTOR_ONE;
    uint8_t bk_BlendDstAlpha = _sSceneState::kBLENDFACTOR_ZERO;
    bool bk_isPunchThrough = false;
    uint32_t bk_AlphaCompareKind = 4; // recorded with every greater-than alpha test
    uint32_t bk_ulThresholdNumber = 128;
    uint8_t bk_CullMode = _sSceneState::kCULLMODE_CCW;
    bool bk_isEnableDepthTest = true;
    uint32_t bk_DepthCompareKind = _sSceneState::kCMP_LESSEQUAL;
    bool bk_isWriteDepth = true;
    bool bk_isPolygonOffsetFill = false;
    int32_t bk_slDepthBias = 0;
    float bk_fDepthBiasSlope = 0.0f;
    bool bk_isFog = false;
    bool bk_isWriteR = true;
    bool bk_isWriteG = true;
    bool bk_isWriteB = true;
    bool bk_isWriteA = true;
    int32_t bk_viewportX = -1; // -1: no viewport set yet, so the first one always differs
    int32_t bk_viewportY = -1;
    uint32_t bk_viewportWidth = 0;
    uint32_t bk_viewportHeight = 0;
    bool bk_isEnableScissorTest = false;
    bool bk_isEnableStencil = false;
    uint32_t bk_stencil_func = _sSceneState::kCMP_ALWAYS;
    int32_t bk_stencil_ref = 0;
    uint32_t bk_stencil_mask = 0xFFFFFFFF;
    uint32_t bk_stencil_write_mask = 0xFFFFFFFF;
    uint32_t bk_stencil_op_fail = _sSceneState::kSTENCILOP_KEEP;
    uint32_t bk_stencil_op_zfail = _sSceneState::kSTENCILOP_KEEP;
    uint32_t bk_stencil_op_pass = _sSceneState::kSTENCILOP_KEEP;
    bool bk_isEnableMultiSample = true;
    bool bk_vertexProgram = false; // kept by the shader manager
    bool bk_fragmentProgram = false;
    int32_t bk_activeTexture = -1;                 // -1: no unit selected yet
    uint32_t bk_texture[kTEXTURE_UNITS] = {};      // per unit, the name bound and enabled; 0 = none
    _sSceneFrameBuffer* bk_pFrameBuffer = nullptr; // null: the primary (window) buffer
    // What is being drawn; a reset forgets it with the rest.
    const _sSerial::_sState* pCurrentState = nullptr;
    const _sModel* pCurrentModel = nullptr;
    const _sSerial::_sDisplayList* pCurrentDisplayList = nullptr;
};

class _sRender
{
public:
    enum { kTEXTURE_UNITS = _sRenderCache::kTEXTURE_UNITS };

    // Cache. Getters return these and never query GL.
    static inline _sRenderCache bk_cache{};
    // The constant blend colour lives outside the cache struct: a reset keeps it.
    static inline uint32_t bk_BlendColor = 0;
    // Every member of the cache by its own name.
    static inline bool& bk_isAlphaBlend = bk_cache.bk_isAlphaBlend;
    static inline bool& bk_isBlendModeSeparate = bk_cache.bk_isBlendModeSeparate;
    static inline uint8_t& bk_BlendMode = bk_cache.bk_BlendMode;
    static inline uint8_t& bk_BlendSrc = bk_cache.bk_BlendSrc;
    static inline uint8_t& bk_BlendDst = bk_cache.bk_BlendDst;
    static inline uint8_t& bk_BlendModeAlpha = bk_cache.bk_BlendModeAlpha;
    static inline uint8_t& bk_BlendSrcAlpha = bk_cache.bk_BlendSrcAlpha;
    static inline uint8_t& bk_BlendDstAlpha = bk_cache.bk_BlendDstAlpha;
    static inline bool& bk_isPunchThrough = bk_cache.bk_isPunchThrough;
    static inline uint32_t& bk_AlphaCompareKind = bk_cache.bk_AlphaCompareKind;
    static inline uint32_t& bk_ulThresholdNumber = bk_cache.bk_ulThresholdNumber;
    static inline uint8_t& bk_CullMode = bk_cache.bk_CullMode;
    static inline bool& bk_isEnableDepthTest = bk_cache.bk_isEnableDepthTest;
    static inline uint32_t& bk_DepthCompareKind = bk_cache.bk_DepthCompareKind;
    static inline bool& bk_isWriteDepth = bk_cache.bk_isWriteDepth;
    static inline bool& bk_isPolygonOffsetFill = bk_cache.bk_isPolygonOffsetFill;
    static inline int32_t& bk_slDepthBias = bk_cache.bk_slDepthBias;
    static inline float& bk_fDepthBiasSlope = bk_cache.bk_fDepthBiasSlope;
    static inline bool& bk_isFog = bk_cache.bk_isFog;
    static inline bool& bk_isWriteR = bk_cache.bk_isWriteR;
    static inline bool& bk_isWriteG = bk_cache.bk_isWriteG;
    static inline bool& bk_isWriteB = bk_cache.bk_isWriteB;
    static inline bool& bk_isWriteA = bk_cache.bk_isWriteA;
    static inline int32_t& bk_viewportX = bk_cache.bk_viewportX;
    static inline int32_t& bk_viewportY = bk_cache.bk_viewportY;
    static inline uint32_t& bk_viewportWidth = bk_cache.bk_viewportWidth;
    static inline uint32_t& bk_viewportHeight = bk_cache.bk_viewportHeight;
    static inline bool& bk_isEnableScissorTest = bk_cache.bk_isEnableScissorTest;
    static inline bool& bk_isEnableStencil = bk_cache.bk_isEnableStencil;
    static inline uint32_t& bk_stencil_func = bk_cache.bk_stencil_func;
    static inline int32_t& bk_stencil_ref = bk_cache.bk_stencil_ref;
    static inline uint32_t& bk_stencil_mask = bk_cache.bk_stencil_mask;
    static inline uint32_t& bk_stencil_write_mask = bk_cache.bk_stencil_write_mask;
    static inline uint32_t& bk_stencil_op_fail = bk_cache.bk_stencil_op_fail;
    static inline uint32_t& bk_stencil_op_zfail = bk_cache.bk_stencil_op_zfail;
    static inline uint32_t& bk_stencil_op_pass = bk_cache.bk_stencil_op_pass;
    static inline bool& bk_isEnableMultiSample = bk_cache.bk_isEnableMultiSample;
    static inline bool& bk_vertexProgram = bk_cache.bk_vertexProgram;
    static inline bool& bk_fragmentProgram = bk_cache.bk_fragmentProgram;
    static inline int32_t& bk_activeTexture = bk_cache.bk_activeTexture;
    static inline uint32_t (&bk_texture)[kTEXTURE_UNITS] = bk_cache.bk_texture;
    static inline _sSceneFrameBuffer*& bk_pFrameBuffer = bk_cache.bk_pFrameBuffer;

    // What is being drawn (set and cleared per shape by the model drawing; read by callbacks and
    // by loadDisplayList, which draws every instance of the current model).
    static inline const _sSerial::_sState*& pCurrentState = bk_cache.pCurrentState;
    static inline const _sModel*& pCurrentModel = bk_cache.pCurrentModel;
    static inline const _sSerial::_sDisplayList*& pCurrentDisplayList =
        bk_cache.pCurrentDisplayList;
    // Not reset: a callback may still read it after a render-target switch.
    static inline long currentStateIndex = 0;
    // Vertex set-up override: when set, loadDisplayList calls it instead of binding the arrays.
    typedef void (*SetVertexElementCallbackProc)(void* data);
    static inline SetVertexElementCallbackProc pSetVertexElementCallbackProc = nullptr;
    static inline void* pSetVertexElementCallbackData = nullptr;
    // Generic vertex-attribute arrays the last vertex set-up enabled (bit n = attribute n).
    static inline uint32_t bk_index_mask = 0;
    // Range draws issued by loadDisplayList since the process started, and the arguments of the
    // last one (tests, performance displays).
    struct RangeDraw
    {
        uint32_t mode;
        uint32_t start;
        uint32_t end;
        uint32_t count;
        uintptr_t byteOffset;
    };
    static inline uint64_t ulRangeDrawCount = 0;
    static inline RangeDraw lastRangeDraw{};

    // The automatic shader constants the transform and material setters write; the shader manager
    // points this at its own object when it starts. Null: those setters write nothing.
    static _sShaderConstant* pShaderConstant;

    // Enumeration tables (index = engine value).
    static const uint32_t bope_list[5];
    static const uint32_t bfct_list[13];
    static const uint32_t zcmp_list[12];
    static const uint32_t stencil_op_table[8];
    static const uint32_t fog_list[4];
    static const uint32_t g_PrimitiveTypeList[9];
    static const uint32_t format_table[_sSceneState::kTEXFORMAT_COUNT];
    static const uint32_t filter_table[3];
    static const uint32_t wrap_tableNormal[4];
    static const uint32_t wrap_tableWithMirror[4];
    static const uint32_t wrap_tableWithBorder[4];
    static const uint32_t wrap_tableWithMirrorAndBorder[4];
    static const uint32_t* wrap_table;

    // Every cache member to its default, then the matching GL state (once after the context
    // exists, and on each render-target switch with re-initialisation).
    static void initializeRenderStatus();
    // GL calls the cache has issued since the process started (tests, performance displays).
    static uint64_t getGLCallCount();

    // Blending.
    static void setEnableAlphaBlend(bool enable);
    static void setEnableBlendModeSeparate(bool enable);
    static void setBlendMode(_sSceneState::BLEND_MODE mode, _sSceneState::BLEND_FACTOR src,
                             _sSceneState::BLEND_FACTOR dst);
    static void setBlendModeSeparate(_sSceneState::BLEND_MODE mode, _sSceneState::BLEND_FACTOR src,
                                     _sSceneState::BLEND_FACTOR dst,
                                     _sSceneState::BLEND_MODE modeAlpha,
                                     _sSceneState::BLEND_FACTOR srcAlpha,
                                     _sSceneState::BLEND_FACTOR dstAlpha);
    static void setBlendColor(const _sSerial::_sColor8& color);
    static void getEnableAlphaBlend(bool* enable);
    static void getEnableBlendModeSeparate(bool* enable);
    static void getBlendMode(_sSceneState::BLEND_MODE* mode, _sSceneState::BLEND_FACTOR* src,
                             _sSceneState::BLEND_FACTOR* dst);
    static void getBlendModeSeparate(_sSceneState::BLEND_MODE* mode,
                                     _sSceneState::BLEND_FACTOR* src,
                                     _sSceneState::BLEND_FACTOR* dst,
                                     _sSceneState::BLEND_MODE* modeAlpha,
                                     _sSceneState::BLEND_FACTOR* srcAlpha,
                                     _sSceneState::BLEND_FACTOR* dstAlpha);
    static void getBlendColor(_sSerial::_sColor8* color);

    // Alpha test (punch-through): greater than threshold / 255.
    static void setEnablePunchThrough(bool enable, unsigned long threshold);
    static void setAlphaTestRef(unsigned long threshold);
    static void setAlphaTestFunc(_sSceneState::CMP_KIND kind);
    static void getEnablePunchThrough(bool* enable, unsigned long* threshold);
    static void getAlphaTestRef(unsigned long* threshold);
    static void getAlphaTestFunc(_sSceneState::CMP_KIND* kind);

    // Depth.
    static void setEnableWriteDepth(bool enable);
    static void setDepthMode(_sSceneState::DEPTHBUFFER_KIND kind, _sSceneState::CMP_KIND func,
                             bool write);
    static void getEnableWriteDepth(bool* enable);
    static void getEnableDepthTest(bool* enable);
    static void getDepthMode(_sSceneState::DEPTHBUFFER_KIND* kind, _sSceneState::CMP_KIND* func,
                             bool* write);
    static void getDepthBias(long* bias);
    static void getDepthBias(long* bias, float* slope);
    // Polygon offset (0, 0) and fill off, when a bias or slope is active.
    static void resetDepthBias();

    static void getCullMode(_sSceneState::CULL_MODE* mode);

    // Always reaches GL.
    static void setColorMask(bool r, bool g, bool b, bool a);
    static void getColorMask(bool* r, bool* g, bool* b, bool* a);

    // Stencil.
    static void setEnableStencil(bool enable);
    static void setStencilFunc(_sSceneState::CMP_KIND func);
    static void setStencilRef(long ref);
    static void setStencilMask(unsigned long mask);
    static void setStencilWriteMask(unsigned long mask);
    static void setStencilFail(_sSceneState::STENCIL_OP_MODE op);
    static void setStencilZFail(_sSceneState::STENCIL_OP_MODE op);
    static void setStencilPass(_sSceneState::STENCIL_OP_MODE op);

    // Scissor and viewport. The scissor box and the viewport always reach GL.
    static void setEnableScissorTest(bool enable);
    static void getEnableScissorTest(bool* enable);
    static void setScissor(long x, long y, unsigned long width, unsigned long height);
    static void getScissor(long* x, long* y, unsigned long* width, unsigned long* height);
    // GL bottom-left origin.
    static void setViewport(unsigned long x, unsigned long y, unsigned long width,
                            unsigned long height);
    // A viewport with a top-left origin on a surface of that height (-1 = the window).
    static void setViewportTopLeft(unsigned long x, unsigned long y, unsigned long width,
                                   unsigned long height, long surfaceHeight);
    static void getViewport(unsigned long* x, unsigned long* y, unsigned long* width,
                            unsigned long* height);
    // From a record with a top-left origin (null: nothing happens); always reaches GL.
    static void setViewport(const _sViewport* viewport);
    // The cached bottom-left x, y, width and height; the target size is left alone.
    static void getViewport(_sViewport* viewport);

    static void setEnableMultiSample(bool enable);
    static void getEnableMultiSample(bool& enable);

    // Fog from the scene manager being drawn; off without one.
    static void setEnableFog(bool enable);
    static void getEnableFog(bool* enable);

    // Texture units: binds and enables a texture on a unit (0 unbinds and disables), cached per
    // unit; selects the unit first when multitexturing is offered.
    static void setTexture(uint32_t unit, uint32_t target, uint32_t name);
    static void setActiveTexture(uint32_t unit);
    // Texturing off on every unit that has a texture in the cache, unit 0 first.
    static void disableTextureUnits();
    // A deleted texture: GL unbinds it from every unit, and so does the cache.
    static void forgetTexture(uint32_t name);

    // Shaders, through the engine's shader manager (none: nothing happens). The second argument
    // has no effect. A null shader, or a description word without a default shader, changes
    // nothing.
    static void loadShader(const _sShader* shader, unsigned long unused);
    static void loadShader(unsigned long desc, unsigned long unused);

    // ---- Model and display-list drawing ----
    static void setCurrentState(const _sSerial::_sState* state) { pCurrentState = state; }
    static const _sSerial::_sState* getCurrentState() { return pCurrentState; }
    static void setCurrentModel(const _sModel* model) { pCurrentModel = model; }
    static const _sModel* getCurrentModel() { return pCurrentModel; }
    static void setCurrentDisplayList(const _sSerial::_sDisplayList* list)
    {
        pCurrentDisplayList = list;
    }
    static const _sSerial::_sDisplayList* getCurrentDisplayList() { return pCurrentDisplayList; }
    static void setCurrentStateIndex(long index) { currentStateIndex = index; }
    static long getCurrentStateIndex() { return currentStateIndex; }
    // Installs the vertex set-up override; a null procedure removes it.
    static void setSetVertexElementCallBack(SetVertexElementCallbackProc proc, void* data);

    // Culling, depth, blending, fill type, textures and depth bias of a material state for a
    // model (null model: no forced flags, sort group 0). A null state, or one outside the render
    // limits, changes nothing.
    static void loadState(const _sSerial::_sState* state, const _sModel* model);
    // Binds a texture with its sampling parameters on a unit 0..15 and writes the unit's UV
    // constants; null unbinds the unit. Units past 15 are ignored.
    static void loadTexture(unsigned long unit, const _sSerial::_sTexture* texture);
    // All textures of a state, a null entry unbinding its unit.
    static void executeTexture(const _sSerial::_sState* state);
    // Sets up the vertex arrays (null attribute: the table of the vertex program bound last) and
    // draws every primitive list, once per instance of the current model. A display list that is
    // not ready to draw (no vertex or index buffer, ranges outside the buffer) draws nothing.
    static void loadDisplayList(const _sSerial::_sDisplayList* displayList,
                                const _sVertexAttribute* attribute);
    // Interleaved layout of the description bits, from base (client memory or an offset into
    // the bound vertex buffer); the mask of enabled arrays is cleared first, then records each
    // array enabled.
    static void setVertexAttr(const _sVertexAttribute* attribute, unsigned long desc,
                              unsigned long stride, void* base);
    // The same from a vertex declaration, whose stride is the stride.
    static void setVertexAttr(const _sVertexDeclaration* declaration,
                              const _sVertexAttribute* attribute, void* base);
    // Disables every generic attribute array in the mask, and clears the mask.
    static void unsetVertexAttr();
    // No effect.
    static void drawModel(const _sModel* model);
    static void setVertexBuffer(_sSerial::_sGeometry* geometry);

    // ---- Immediate primitives ----
    // count vertices of layout desc (1 position; 9 position, colour; 33 position, texture
    // coordinates; 41 position, colour, texture coordinates; each packed in that order, the
    // colour one 0xAARRGGBB word) as primitive type, in one begin/end pair, with the shader,
    // textures and render state as they are. Any other layout or type, or no vertices with a
    // non-zero count, issues no GL call.
    static void drawVerticesUP(_sSceneState::PRIMITIVE_TYPE type, unsigned long count,
                               const void* vertices, unsigned long desc);
    // The drawPrimitive family (vertex types in sPolyVertex.h): binds the textures, makes the
    // default shader of the vertex type current ("s", "s_C", "s_T", "s_C_T", "s_T2", "s_C_T2";
    // without a shader manager or that shader, the current one stays) and draws count vertices
    // as type in one begin/end pair. Textures and shader stay bound afterwards. A vertex colour
    // reaches GL as its bytes r, g, b, a. A type past the table, or no vertices with a non-zero
    // count, changes nothing.
    // Untextured: unit 0 is left without a texture.
    static void drawPrimitive(_sSceneState::PRIMITIVE_TYPE type, unsigned long count,
                              const _sPolyVertexP* vertices);
    static void drawPrimitive(_sSceneState::PRIMITIVE_TYPE type, unsigned long count,
                              const _sPolyVertexPC* vertices);
    // One texture, on unit 0 (null: unit 0 without a texture).
    static void drawPrimitive(_sSceneState::PRIMITIVE_TYPE type, unsigned long count,
                              const _sPolyVertexPT* vertices, _sSerial::_sTexture* texture);
    static void drawPrimitive(_sSceneState::PRIMITIVE_TYPE type, unsigned long count,
                              const _sPolyVertexPCT* vertices, _sSerial::_sTexture* texture);
    // Two textures on units 0 and 1, read with coordinate sets 0 and 1 whatever uvSetIndex they
    // hold (their uvSetIndex is the same again afterwards); a null texture leaves its unit
    // without a texture. PT2: unit 0 takes the first coordinate pair, unit 1 the second. PCT2:
    // unit 0 takes the second pair, unit 1 the first. The arrays hold textures for units 0 and
    // 1; a null array is two null textures.
    static void drawPrimitive(_sSceneState::PRIMITIVE_TYPE type, unsigned long count,
                              const _sPolyVertexPT2* vertices, _sSerial::_sTexture* texture0,
                              _sSerial::_sTexture* texture1);
    static void drawPrimitive(_sSceneState::PRIMITIVE_TYPE type, unsigned long count,
                              const _sPolyVertexPT2* vertices,
                              _sSerial::_sTexture* const textures[2]);
    static void drawPrimitive(_sSceneState::PRIMITIVE_TYPE type, unsigned long count,
                              const _sPolyVertexPCT2* vertices, _sSerial::_sTexture* texture0,
                              _sSerial::_sTexture* texture1);
    static void drawPrimitive(_sSceneState::PRIMITIVE_TYPE type, unsigned long count,
                              const _sPolyVertexPCT2* vertices,
                              _sSerial::_sTexture* const textures[2]);
    // The same through shader instead of the vertex type's default (null: the default).
    static void drawPrimitive(_sSceneState::PRIMITIVE_TYPE type, unsigned long count,
                              const _sPolyVertexPCT2* vertices, _sSerial::_sTexture* texture0,
                              _sSerial::_sTexture* texture1, const _sShader* shader);

    // Shader-side values (no GL call).
    static void setMaterialColor(const _sSerial::_sVector4d& color);
    static void setScreenOffset(const _sSerial::_sVector2d& offset);

    // The cached render target, or the primary frame buffer when none is set.
    static _sSceneFrameBuffer* getCurrentFrameBuffer();

    // Lookups (no range checks).
    static uint32_t getNativePrimitiveType(unsigned long type);
    static uint32_t convertFormat(_sSceneState::TEXTURE_FORMAT format);
    static unsigned long getPrimCount(unsigned long count, unsigned int glPrimitive);
    static unsigned long getDepthTexSize(unsigned long n);
    static const char* getGLEnumToString(long value);
    // Prints the GL state read back from GL; changes nothing.
    static void putCurrentRenderState();

    // Transforms, written into the automatic shader constants.
    static void setMatrix(const _sSerial::_sMatrix34& world, const _sSerial::_sMatrix34& view,
                          const _sSerial::_sMatrix44& projection);
    static void setViewProjMatrix(const _sSerial::_sMatrix44& viewProjection, uint32_t projKind);
    static void setViewProjMatrix(const _sSerial::_sMatrix34& view,
                                  const _sSerial::_sMatrix44& projection, uint32_t projKind);
    static void setProjectCameraMatrix();
    static void set2DScreenMatrix();
    static void setUnprojectZViewMatrix();
    static void setUnprojectZWorldMatrix();
    // The inverse world matrix: [R' | -R' t] with R' the inverse of the linear part, or the identity
    // when that is practically singular.
    static void computeInverseWorld(const _sSerial::_sMatrix34& world, _sSerial::_sMatrix34* out);

    // Clears the requested buffers of the current render target.
    static void clear(bool color, bool depth, bool stencil, _sSerial::_sColor8 colorValue,
                      float depthValue, unsigned long stencilValue);

    // Makes target (null = the primary frame buffer) the current render target. False when its GL
    // context could not be made current: the previous target then stays current, in the cache
    // and in GL.
    static bool setRenderTarget(_sSceneFrameBuffer* target, bool unused, bool reinitialize);
    // A frame-buffer object that was just unbound and deleted: the cache forgets it as bound object
    // and, when it was the current target, falls back to the primary frame buffer.
    static void forgetFrameBuffer(const _sSceneFrameBuffer* target);
    // The frame-buffer object the cache has bound (0 = none).
    static uint32_t getBoundFrameBufferObject();

private:
    // The poly-vertex types, for the emission shared by the drawPrimitive family.
    enum PolyLayout { kPOLY_P, kPOLY_PC, kPOLY_PT, kPOLY_PCT, kPOLY_PT2, kPOLY_PCT2 };
    // Whether drawPrimitive may draw: a type in the primitive table, and vertices unless the count
    // is 0.
    static bool isPolyDrawable(_sSceneState::PRIMITIVE_TYPE type, unsigned long count,
                               const void* vertices);
    // One begin/end pair of count vertices of layout; the arguments must be drawable.
    static void emitPolyVertices(_sSceneState::PRIMITIVE_TYPE type, unsigned long count,
                                 const void* vertices, PolyLayout layout);
    // The drawPrimitive family: textures (texture1 only for the two-set layouts), default shader
    // and emission.
    static void drawPoly(_sSceneState::PRIMITIVE_TYPE type, unsigned long count,
                         const void* vertices, PolyLayout layout, _sSerial::_sTexture* texture0,
                         _sSerial::_sTexture* texture1, const _sShader* shader = nullptr);
    static void writeTransforms(const _sSerial::_sMatrix34& world, const _sSerial::_sMatrix34& view,
                                const _sSerial::_sMatrix44& projection);
};
