#pragma once
// The GL half of the extension helper: once the window's GL context exists it looks up GL entry
// points, reads the extension string and records for each extension group whether it is usable.
// Code that uses an extension asks one of these flags first. One process-wide instance.
#include <cstdint>

namespace ko {

class glh_helper
{
public:
    enum { kCORE_ENTRY_POINTS = 336, kGROUP_ENTRY_POINTS = 320 };
    static const char* const kCoreEntryNames[kCORE_ENTRY_POINTS];

    const char* strExtensions; // as returned by GL
    const char* strVersion;
    void* apCoreEntry[kCORE_ENTRY_POINTS];
    void* apGroupEntry[kGROUP_ENTRY_POINTS]; // the groups' entry points, in table order

    // Capability flags, in the order they are decided.
    bool bTextureObject;
    bool bBlendColor;
    bool bPolygonOffset;
    bool bTextureLod;
    bool bBlendEquation;
    bool bDrawRangeElements;
    bool bMultitexture;
    int32_t nTextureUnits; // 1 without multitexturing
    bool bTransposeMatrix;
    bool bSampleCoverage;
    bool bTextureEnvAdd;
    bool bTextureCubeMap;
    bool bTextureCompression;
    bool bPointParameters;
    bool bTextureEnvCombine;
    bool bTextureEnvCrossbar;
    bool bDepthTexture;
    bool bShadow;
    bool bBlendFuncSeparate;
    bool bWindowPos;
    bool bVertexProgram;
    bool bFragmentProgram;
    bool bVertexBufferObject;
    bool bOcclusionQuery;
    bool bShaderObjects;  // required
    bool bVertexShader;   // required
    bool bFragmentShader; // required
    bool bTextureNonPowerOfTwo;
    bool bPointSprite;
    bool bFragmentProgramShadow;
    bool bDrawBuffers;
    bool bTextureRectangle;
    bool bClampColor;
    bool bHalfFloatPixel;
    bool bTextureFloat;
    bool bPixelBufferObject;
    bool bABGR;
    bool bTextureCopy;
    bool bVertexArray;
    bool bAnisotropic;
    float fMaxAnisotropy; // 1.0 without the extension
    int32_t nMaxAnisotropy;
    bool bBlendEquationSeparate;
    bool bFramebufferObject;
    bool bPackedDepthStencil;
    bool bNVCombine4;
    bool bNVFence;
    bool bNVProgramParameters;
    bool bMultisampleFilterHint;
    bool bNVHalfFloat;
    bool bPrimitiveRestart;
    void* pglPrimitiveRestartIndexNV;
    void* pglPrimitiveRestartNV;
    bool bNVGpuProgramParameters;
    void* pglProgramEnvParameters4fvNV;
    void* pglProgramLocalParameters4fvNV;
    bool bNVXInstancedArrays;
    bool bVolatileTexture;
    bool bATICombine3;

    glh_helper();
    ~glh_helper();

    // Fills the table and flags from the current GL context (once, after the primary frame buffer
    // exists).
    void init_extensions();
    // Clears the entry points of the texture-object group, the multitexture calls and the
    // compressed-texture calls; the flags keep their values.
    void term_extensions();

    // The group decisions of init_extensions from given strings: the GL version ("4.5 Mesa ...")
    // and extension list, with entry points looked up through g_pGetProcAddress. An entry-point
    // group is usable when every entry point is found and the GL has the functions: its version
    // includes them, or the extension list names an extension that provides them. Queries of GL
    // values (texture units, anisotropy) are made only with query set.
    void decideGroups(const char* extensions, const char* version, bool query);

    // The stored address of a looked-up group entry point, or null.
    void* getEntryPoint(const char* name) const;
    // The names of the usable (or missing) groups, blank-separated, into buffer.
    void listGroups(bool usable, char* buffer, unsigned long size) const;

    // "NVIDIA %d.%d" from the version string; false (and 0, 0) when it does not hold "NVIDIA ".
    static bool parseNvidiaDriverVersion(const char* version, int* major, int* minor);
    // The wrap table for an extension string (border clamp sought with its leading blank).
    static const uint32_t* chooseWrapTable(const char* extensions);
    // major * 10 + minor of a GL version string, 0 when it cannot be read.
    static int parseGLVersion(const char* version);
};

extern glh_helper g_glh_helper;

} // namespace ko
