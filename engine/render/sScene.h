#pragma once
// The static front of the engine's graphics: graphics start-up and shut-down, the scene tables, the
// draw phase of each frame, the frame wait, and helpers for textures, render textures, occlusion
// queries and immediate 2D drawing. Main thread only.
#include <cstdint>
#include <map>
#include <string>

namespace _sSerial {
class _sSceneDatabase;
class _sTexture;
class _sTextureImage;
}
class _sSceneManager;
class _sLight;
class _sSceneFrameBuffer;
class _sShaderManager;
struct _sSceneInitParam;
struct _sSceneView;
struct _sTextureGL;

class _sScene
{
public:
    // The engine's GL-facing enumerations; their GL values are the tables of _sRender.
    enum BLEND_MODE {
        kBLENDMODE_ADD = 0,
        kBLENDMODE_SUB,
        kBLENDMODE_REVSUB,
        kBLENDMODE_OPMIN,
        kBLENDMODE_OPMAX,
    };
    enum BLEND_FACTOR {
        kBLENDFACTOR_ZERO = 0,
        kBLENDFACTOR_ONE,
        kBLENDFACTOR_SRCCOLOR,
        kBLENDFACTOR_INVSRCCOLOR,
        kBLENDFACTOR_SRCALPHA,
        kBLENDFACTOR_INVSRCALPHA,
        kBLENDFACTOR_DSTCOLOR,
        kBLENDFACTOR_INVDSTCOLOR,
        kBLENDFACTOR_DSTALPHA,
        kBLENDFACTOR_INVDSTALPHA,
        kBLENDFACTOR_SRCALPHASAT,
        kBLENDFACTOR_BLENDFACTOR,
        kBLENDFACTOR_INVBLENDFACTOR,
    };
    // Values 8 to 11 repeat 4 to 7.
    enum CMP_KIND {
        kCMP_NEVER = 0,
        kCMP_ALWAYS,
        kCMP_EQUAL,
        kCMP_NOTEQUAL,
        kCMP_LESS,
        kCMP_LESSEQUAL,
        kCMP_GREATER,
        kCMP_GREATEREQUAL,
        kCMP_LESS2,
        kCMP_LESSEQUAL2,
        kCMP_GREATER2,
        kCMP_GREATEREQUAL2,
    };
    // The front face is clockwise: CW culls front faces, CCW back faces.
    enum CULL_MODE { kCULLMODE_CW = 0, kCULLMODE_CCW, kCULLMODE_NONE };
    enum STENCIL_OP_MODE {
        kSTENCILOP_KEEP = 0,
        kSTENCILOP_ZERO,
        kSTENCILOP_REPLACE,
        kSTENCILOP_INCR_WRAP,
        kSTENCILOP_DECR_WRAP,
        kSTENCILOP_INVERT,
        kSTENCILOP_INCR,
        kSTENCILOP_DECR,
    };
    // 0 = no depth test; every other value = depth test on.
    enum DEPTHBUFFER_KIND { kDEPTHBUFFER_NONE = 0, kDEPTHBUFFER_ZBUFFER = 1, kDEPTHBUFFER_WBUFFER = 2 };
    enum FOG_KIND { kFOG_NONE = 0, kFOG_LINEAR, kFOG_EXP, kFOG_EXP2 };
    enum PRIMITIVE_TYPE {
        kPRIMITIVE_POINTS = 0,
        kPRIMITIVE_LINES,
        kPRIMITIVE_LINE_STRIP,
        kPRIMITIVE_TRIANGLES,
        kPRIMITIVE_TRIANGLE_STRIP,
        kPRIMITIVE_TRIANGLE_FAN,
        kPRIMITIVE_QUADS,
        kPRIMITIVE_LINE_LOOP,
        kPRIMITIVE_QUAD_STRIP,
    };
    // Texture format numbers 0 to 27 (the GL internal formats are _sRender::format_table).
    enum TEXTURE_FORMAT {
        kTEXFORMAT_RGB565 = 0,
        kTEXFORMAT_ARGB8 = 1,
        kTEXFORMAT_ARGB4 = 2,
        kTEXFORMAT_ARGB1555 = 3,
        kTEXFORMAT_LUMINANCE_ALPHA8 = 4,
        kTEXFORMAT_INTENSITY8 = 5,
        kTEXFORMAT_DXT1 = 6,
        kTEXFORMAT_DXT3 = 8,
        kTEXFORMAT_DXT5 = 10,
        kTEXFORMAT_ALPHA8 = 12,
        kTEXFORMAT_DEPTH16 = 14,
        kTEXFORMAT_DEPTH32 = 15,
        kTEXFORMAT_XRGB8 = 16,
        kTEXFORMAT_R16F = 18,
        kTEXFORMAT_RG16F = 19,
        kTEXFORMAT_RGBA16F = 20,
        kTEXFORMAT_R32F = 21,
        kTEXFORMAT_RG32F = 22,
        kTEXFORMAT_RGBA32F = 23,
        kTEXFORMAT_DEPTH24 = 24,
        kTEXFORMAT_DEPTH24_STENCIL8 = 25,
        kTEXFORMAT_COUNT = 28,
    };

    enum { kSCENE_DATABASES = 512, kSCENE_MANAGERS = 48, kLIGHTS = 256 };

    struct MemoryInfo
    {
        uint32_t ulWords[4];
    };

    typedef void (*CallbackProc)(void* data);
    typedef std::map<std::string, _sSerial::_sSceneDatabase*> SceneDatabaseMap;

    // Tables.
    static _sSerial::_sSceneDatabase* pSceneDatabaseList[kSCENE_DATABASES];
    static _sSceneManager* pSceneManagerList[kSCENE_MANAGERS];
    static _sLight* pLightList[kLIGHTS];
    static SceneDatabaseMap* pMapSceneDatabase;
    static _sSceneManager* pCurrentSceneManager;
    static const _sSceneView* pCurrentSceneView;  // what the GL side reads of it; null outside drawing
    static bool bPacketOverflow;
    static bool bPacketOverflowIgnore;

    static _sSceneFrameBuffer* _pPrimaryFrameBuffer;
    static _sShaderManager* pShaderManager;

    static CallbackProc pPreSceneCallbackProc;
    static void* pPreSceneCallbackData;
    static CallbackProc pPostSceneCallbackProc;
    static void* pPostSceneCallbackData;

    static uint32_t ulFSAASample;
    static uint32_t ulFSAASampleQuality;
    static bool _bIsUseFBO;
    static float fTextureLODBiasBase;
    static float fZBufferFar;

    // Life cycle, in the order _sSystem::initialize and _sSystem::terminate call them.
    static void initializeGraph(_sSceneInitParam* param);
    static void initialize();
    static void initializeShader();
    static void terminate();
    static void terminateShader();
    static void terminateGraph();

    // Per frame.
    static uint32_t beginGraph();
    static uint32_t endGraph();
    static void execute();
    static void executeStart();
    static void executeEnd();
    static void waitFrame();
    static void waitMain();
    static void initializePacket();

    // Tables and settings.
    static void setSceneDatabase(uint32_t slot, _sSerial::_sSceneDatabase* database);
    static void setPreSceneCallBack(CallbackProc proc, void* data);
    static void setPostSceneCallBack(CallbackProc proc, void* data);
    static void setIsUseFBO(bool use);
    static void setFSAASampleQuality(uint32_t quality);
    static uint32_t getFSAASampleQuality();
    static MemoryInfo getMemoryInfo();

    // Textures (GL_TEXTURE_2D, unpack alignment 1). A scene texture (_sSerial::_sTexture) is a
    // _sTextureGL and is passed as it is; destroying calls its own terminate.
    static _sTextureGL* createTexture(_sTextureGL* texture, uint16_t width, uint16_t height,
                                      uint8_t format);
    static void createRenderTexture(_sTextureGL* texture, uint16_t width, uint16_t height,
                                    uint8_t format);
    static void destroyTexture(_sTextureGL* texture);
    static void destroyRenderTexture(_sTextureGL* texture);
    // A texture with an image of its own from an image file (DDS, or raw 32-bit pixels) or a
    // memory block: on success both are stored through the out-pointers with one link each (the
    // caller unlinks the texture, then the image); on failure neither is kept and nothing is
    // left in GL.
    static bool createTextureFromFile(const char* path, _sSerial::_sTexture** texture,
                                      _sSerial::_sTextureImage** image);
    static bool createTextureFromMemory(const void* data, unsigned long size,
                                        _sSerial::_sTexture** texture,
                                        _sSerial::_sTextureImage** image);

    // Occlusion queries (samples passed).
    static bool createOcclusionQuery(unsigned* id);
    static void destroyOcclusionQuery(unsigned id);
    static void startOcclusionQuery(unsigned id);
    static void endOcclusionQuery(unsigned id);
    static unsigned getOcclusionResult(unsigned id);

    // Immediate 2D drawing.
    static void initializeDirectRender();
    static void terminateDirectRender();

private:
    static void applySampling(const _sTextureGL& texture, bool lockTexture);
};

namespace ko {
// The frame synchronisation chosen at graphics start-up: true video-sync waits, false swap interval.
extern bool g_bUseUserVideoSyncControl;
} // namespace ko
