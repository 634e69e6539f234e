#pragma once
// What the layers under the scene front share with it: the GL-facing enumerations, the scene
// database table, the view being drawn and the primary frame buffer. _sScene derives from this,
// so above the GL layer all of it is named through _sScene; the GL state cache and the scene
// database, which sit below the scene front, name it through _sSceneState. Main thread only.
#include <cstdint>
#include <map>
#include <string>

namespace _sSerial {
class _sSceneDatabase;
}
class _sSceneFrameBuffer;
class _sShaderManager;
struct _sSceneView;

class _sSceneState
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
    enum DEPTHBUFFER_KIND {
        kDEPTHBUFFER_NONE = 0,
        kDEPTHBUFFER_ZBUFFER = 1,
        kDEPTHBUFFER_WBUFFER = 2
    };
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

    enum { kSCENE_DATABASES = 512 };

    typedef std::map<std::string, _sSerial::_sSceneDatabase*> SceneDatabaseMap;

    static _sSerial::_sSceneDatabase* pSceneDatabaseList[kSCENE_DATABASES];
    static SceneDatabaseMap* pMapSceneDatabase;
    static const _sSceneView*
        pCurrentSceneView; // what the GL side reads of it; null outside drawing
    static _sSceneFrameBuffer* _pPrimaryFrameBuffer;
    static bool _bIsUseFBO;
    static uint32_t ulFSAASample; // window and primary frame buffer visuals; 0 = no multisampling
    // The engine's one shader manager, made at start-up when GL has shader objects; null before
    // and after, and in a GL without them.
    static _sShaderManager* pShaderManager;

    // Stores a database in its slot; a slot past the table is refused with a message.
    static void setSceneDatabase(uint32_t slot, _sSerial::_sSceneDatabase* database);
};
