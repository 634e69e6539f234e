#pragma once
// The owner of every GPU program of the engine. It compiles shader sources through the shader
// compiler runtime into ARB program text, keeps that text in a cache file beside each source
// (".asm_gl"), registers vertex programs, pixel programs and shaders (named pairs of one of each)
// in fixed tables by name, builds the engine's 20 default shaders at start-up, picks a default
// shader for a shader description word, and binds shaders for drawing, after which the automatic
// constants are uploaded. One instance, _sScene::pShaderManager; main thread only.
#include <cstdint>

#include "engine/render/gl/sShaderManagerBase.h"
#include "platform/cg/Cg.h"

class _sPixelShader;
class _sShaderConstant;
class _sVertexDeclaration;
class _sVertexShader;
struct _sVertexAttribute;

// The compiler runtime's error callback while the manager runs: takes the pending error and its
// text and drops both, so that an error never stays pending into the next call.
void sCgErrorCallbackFunc();

class _sShaderManager : public _sShaderManagerBase
{
public:
    enum { kVERTEX_SHADERS = 1024, kPIXEL_SHADERS = 512, kSHADERS = 1024 };
    // Bound of a composed source (macro lines, includes and source).
    enum { kSOURCE_BYTES = 1 << 20 };
    enum { kDEFAULT_VERTEX_SHADERS = 20, kDEFAULT_PIXEL_SHADERS = 5, kDEFAULT_SHADERS = 20 };

    // Names of the defaults, in building order; the shader table pairs each default shader with
    // its vertex and pixel program.
    static const char* const aDefaultVertexShader[kDEFAULT_VERTEX_SHADERS];
    static const char* const aDefaultPixelShader[kDEFAULT_PIXEL_SHADERS];
    struct DefaultShader
    {
        const char* name;
        const char* vertexShader;
        const char* pixelShader;
    };
    static const DefaultShader aDefaultShader[kDEFAULT_SHADERS];
    // The include files of every default program, ended by a null pointer.
    static const char* const aDefaultInclude[8];

    _sShaderManager();
    ~_sShaderManager() override;

    // Creates the compiler context, chooses the profiles, creates the automatic constants and
    // builds the default programs and shaders. False on the first failure.
    bool initialize() override;
    // Destroys every program and shader, the automatic constants and the compiler context, and
    // forgets the bound programs and the attribute binding, which pointed into them.
    void terminate() override;

    // Compiling and registering. Macro and include lists end with a null pointer; an empty list
    // is a single null pointer. Names are at most 255 bytes.
    bool compileShader(const char* path, const char* entry, const char** macros,
                       const char* includeDir, const char** includes, CGprofile* profile,
                       CGprogram* program);
    bool addVertexShader(const char* name, const char* path, const char* text, const char** macros,
                         const char* includeDir, const char** includes, CGprofile profile,
                         const char** compiledText, unsigned long* compiledLength);
    bool addPixelShader(const char* name, const char* path, const char** macros,
                        const char* includeDir, const char** includes, CGprofile profile,
                        const char** compiledText, unsigned long* compiledLength);
    bool addVertexShaderFromCompiledCode(const char* name, const char* code, const char* text);
    bool addPixelShaderFromCompiledCode(const char* name, const char* code);
    bool addShader(const char* name, const char* vertexShaderName, const char* pixelShaderName);
    bool setDefaultVertexShader();
    bool setDefaultPixelShader();
    bool setDefaultShader();

    // The compiled-text cache beside each source. On success *text is a new[] buffer of the cache
    // file plus a zero byte, owned by the caller, and *size the file length plus one.
    bool searchCompileShader(const char* sourcePath, const char** text, unsigned long* size,
                             const char* includeDir, const char** includes);
    bool writeCompileShaderCode(const char* sourcePath, const char* text);
    // The cache path of a source: only a path ending in ".cg" has one. False otherwise.
    static bool getCachePath(const char* sourcePath, char* buffer, unsigned long size);
    // *order = -1, 0 or 1 as pathA's modification second is earlier than, equal to or later than
    // pathB's; false when either cannot be examined.
    static bool checkFileUpdate(const char* pathA, const char* pathB, long* order);

    // Macro lists for the current profiles (rebuilt by each call), and the shader root: NUVO_DIR,
    // or "." when it is unset or empty.
    const char** getVertexShaderMacro();
    const char** getPixelShaderMacro();
    static const char* getShaderFilePath();
    void chooseProfile();

    // Lookups.
    _sShader* getShaderByName(const char* name) const;
    _sVertexShader* getVertexShaderByName(const char* name) const;
    _sPixelShader* getPixelShaderByName(const char* name) const;
    _sShader* getShaderByID(unsigned long id) const;
    _sVertexShader* getVertexShaderByID(unsigned long id) const;
    _sPixelShader* getPixelShaderByID(unsigned long id) const;
    _sVertexDeclaration* getVertexDeclarationByID(unsigned long id) const;
    unsigned long getShaderNumber() const { return shaderNumber; }
    unsigned long getVertexShaderNumber() const { return vertexShaderNumber; }
    unsigned long getPixelShaderNumber() const { return pixelShaderNumber; }
    unsigned long getVertexDeclarationNumber() const { return vertexDeclarationNumber; }
    CGcontext getCgContext() const { return cgContext; }
    CGprofile getVertexProfile() const { return vertexProfile; }
    CGprofile getFragmentProfile() const { return fragmentProfile; }
    _sShaderConstant* getShaderConstant() const { return pShaderConstant; }

    _sShader* getShaderByDesc(unsigned long desc) override;
    // A simpler default shader for a description word that getShaderByDesc has none for; the
    // base shader "s" when even that has none, null without it.
    _sShader* getReplacementShader(unsigned long desc);

    // Binding. A program is bound only when it differs from the one bound last; its target is
    // enabled whenever the render-state cache says it is off. A replaced program counts as new.
    void loadShader(const _sShader* shader) override;
    void loadVertexShader(_sVertexShader* shader);
    void loadPixelShader(_sPixelShader* shader);
    bool setShaderConstant(const _sShader* shader);
    static _sVertexShader* getCurrentVertexShader() { return bk_pVertexShader; }
    static _sPixelShader* getCurrentPixelShader() { return bk_pPixelShader; }
    // Forgets the programs bound last, so the next bind reaches GL.
    static void clearShadowingShader()
    {
        bk_pVertexShader = nullptr;
        bk_pPixelShader = nullptr;
    }
    static _sVertexAttribute* getVertexAttr() { return pVertexAttr; }
    // Program binds that reached GL, for benchmarks and tests.
    static inline uint64_t s_ullProgramBinds = 0;
    static void setVertexAttr(_sVertexAttribute* attribute) { pVertexAttr = attribute; }

private:
    // Registers program under name from text (null: the program's compiled text), replacing a
    // program of that name in place. False, with nothing new registered, when the table is full
    // or the text is not accepted; a replaced program then stays in its slot without a usable
    // GL program.
    bool registerVertexShader(const char* name, CGprogram program, const char* text);
    bool registerPixelShader(const char* name, CGprogram program, const char* text);
    // One default program group from the cache, or compiled and then cached.
    bool setDefaultPrograms(bool vertex);

    CGcontext cgContext = nullptr;
    CGprofile vertexProfile = CG_PROFILE_UNKNOWN;
    CGprofile fragmentProfile = CG_PROFILE_UNKNOWN;
    _sVertexShader* pVertexShaderList[kVERTEX_SHADERS] = {};
    _sPixelShader* pPixelShaderList[kPIXEL_SHADERS] = {};
    _sShader* pShaderList[kSHADERS] = {};
    uint32_t vertexShaderNumber = 0;
    uint32_t pixelShaderNumber = 0;
    uint32_t vertexDeclarationNumber = 0;
    uint32_t shaderNumber = 0;
    _sShaderConstant* pShaderConstant = nullptr;

    static inline _sVertexShader* bk_pVertexShader = nullptr;
    static inline _sPixelShader* bk_pPixelShader = nullptr;
    static inline _sVertexAttribute* pVertexAttr = nullptr;
};
