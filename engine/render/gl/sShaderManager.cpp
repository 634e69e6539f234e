// Compiles or reloads the vertex and pixel programs, pairs them into named shaders, and binds a
// pair together with its constants. initialize creates the Cg context and picks the profiles, then
// registers vertex programs, pixel programs and finally the pairs, which look up both halves by
// name. A default program comes from a cached compiled text if one is found and accepted, else
// from source composed in memory, whose result is written back to the cache. The manager owns the
// listed objects and the constant state until terminate. Binding skips GL calls through a cache of
// the last programs, so code that replaces or deletes a program must reset its cache entry.
#define GL_GLEXT_PROTOTYPES 1
#include "engine/render/gl/sShaderManager.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "engine/render/gl/sPixelShader.h"
#include "engine/render/gl/sRender.h"
#include "engine/render/gl/sShader.h"
#include "engine/render/gl/sShaderConstant.h"
#include "engine/render/gl/sVertexShader.h"
#include "engine/system/sStorage.h"
#include "platform/cg/CgGL.h"

// Each name serves both as the table key and as the file name: vs_L is read from
// shader/Cg/vs/vs_L.cg below the shader root.
const char* const _sShaderManager::aDefaultVertexShader[kDEFAULT_VERTEX_SHADERS] = {
    "vs",        "vs_C",      "vs_L",     "vs_T",      "vs_T2",       "vs_C_T",      "vs_C_T2",
    "vs_L_C",    "vs_L_T",    "vs_L_T2",  "vs_L_C_T",  "vs_L_C_T2",   "vs_L_W2",     "vs_L_W4",
    "vs_L_T_W2", "vs_L_T_W4", "vs_L_B_T", "vs_L_B_T2", "vs_L_B_T_W2", "vs_L_B_T_W4",
};

const char* const _sShaderManager::aDefaultPixelShader[kDEFAULT_PIXEL_SHADERS] = {
    "ps_C", "ps_C_T", "ps_C_T2", "ps_N_T", "ps_N_T2",
};

// L lighting with a normal, C vertex colour, T / T2 one or two texture-coordinate sets,
// B binormal and tangent, W2 / W4 two or four blend weights; the N pixel programs read the
// tangent-space normal that the B vertex programs pass on.
const _sShaderManager::DefaultShader _sShaderManager::aDefaultShader[kDEFAULT_SHADERS] = {
    {"s", "vs", "ps_C"},
    {"s_C", "vs_C", "ps_C"},
    {"s_L", "vs_L", "ps_C"},
    {"s_T", "vs_T", "ps_C_T"},
    {"s_T2", "vs_T2", "ps_C_T2"},
    {"s_L_C", "vs_L_C", "ps_C"},
    {"s_C_T", "vs_C_T", "ps_C_T"},
    {"s_C_T2", "vs_C_T2", "ps_C_T2"},
    {"s_L_T", "vs_L_T", "ps_C_T"},
    {"s_L_T2", "vs_L_T2", "ps_C_T2"},
    {"s_L_C_T", "vs_L_C_T", "ps_C_T"},
    {"s_L_C_T2", "vs_L_C_T2", "ps_C_T2"},
    {"s_L_W2", "vs_L_W2", "ps_C"},
    {"s_L_W4", "vs_L_W4", "ps_C"},
    {"s_L_T_W2", "vs_L_T_W2", "ps_C_T"},
    {"s_L_T_W4", "vs_L_T_W4", "ps_C_T"},
    {"s_L_B_T", "vs_L_B_T", "ps_N_T"},
    {"s_L_B_T2", "vs_L_B_T2", "ps_N_T2"},
    {"s_L_B_T_W2", "vs_L_B_T_W2", "ps_N_T"},
    {"s_L_B_T_W4", "vs_L_B_T_W4", "ps_N_T"},
};

// compileShader pastes these in order ahead of every default program and looks for the version tag
// at the start of the first one. The null ends the walk.
const char* const _sShaderManager::aDefaultInclude[8] = {
    "ko_shd_base.cg", "ko_shd_vsout.cg", "ko_shd_vsin.cg", "ko_shd_lgt.cg",
    "ko_shd_tex.cg",  "ko_shd_trans.cg", "ko_shd_fog.cg",  nullptr,
};

namespace {

enum { kSHADER_PATH_BYTES = 4096 };

// One line of a macro list: its text reading (0) and reading (1), and the profile for which it
// reads (1) (none: always (0)).
struct ShaderMacroLine
{
    const char* off;
    const char* on;
    CGprofile onFor;
};

// Builds both readings of a line by joining string literals, so VP40 yields a MODE_VP40 line with
// (0) and one with (1). Each text ends in a line feed because the lines are copied into the source
// as they stand.
#define RC_SHADER_MODE_LINE(mode, profile)                                                         \
    {                                                                                              \
        "#define\tMODE_" mode "\t(0)\n", "#define\tMODE_" mode "\t(1)\n", profile                  \
    }

const char* const kShaderMacroFixed[2] = {
    "#define\tMODE_CREATE_FROM_MEMORY\t(1)\n",
    "#define\tMODE_GL\t\t\t(1)\n",
};

const ShaderMacroLine kShaderVertexMacro[7] = {
    RC_SHADER_MODE_LINE("VS_1_1", CG_PROFILE_UNKNOWN),
    RC_SHADER_MODE_LINE("VS_2_0", CG_PROFILE_UNKNOWN),
    RC_SHADER_MODE_LINE("VS_2_X", CG_PROFILE_UNKNOWN),
    RC_SHADER_MODE_LINE("VP40", CG_PROFILE_VP40),
    RC_SHADER_MODE_LINE("VP30", CG_PROFILE_VP30),
    RC_SHADER_MODE_LINE("VP20", CG_PROFILE_VP20),
    RC_SHADER_MODE_LINE("ARBVP1", CG_PROFILE_ARBVP1),
};

// FP30 programs are also built with the PS_1_2 branch of the sources.
const ShaderMacroLine kShaderPixelMacro[9] = {
    RC_SHADER_MODE_LINE("PS_1_1", CG_PROFILE_UNKNOWN),
    RC_SHADER_MODE_LINE("PS_1_2", CG_PROFILE_FP30),
    RC_SHADER_MODE_LINE("PS_1_3", CG_PROFILE_UNKNOWN),
    RC_SHADER_MODE_LINE("PS_2_0", CG_PROFILE_UNKNOWN),
    RC_SHADER_MODE_LINE("PS_2_X", CG_PROFILE_UNKNOWN),
    RC_SHADER_MODE_LINE("FP40", CG_PROFILE_FP40),
    RC_SHADER_MODE_LINE("FP30", CG_PROFILE_FP30),
    RC_SHADER_MODE_LINE("FP20", CG_PROFILE_FP20),
    RC_SHADER_MODE_LINE("ARBFP1", CG_PROFILE_ARBFP1),
};

#undef RC_SHADER_MODE_LINE

// Candidates in order of preference, the first supported one winning.
const CGprofile kShaderVertexProfiles[4] = {CG_PROFILE_VP40, CG_PROFILE_VP30, CG_PROFILE_VP20,
                                            CG_PROFILE_ARBVP1};
const CGprofile kShaderFragmentProfiles[4] = {CG_PROFILE_FP40, CG_PROFILE_FP30, CG_PROFILE_FP20,
                                              CG_PROFILE_ARBFP1};

bool isOneOfProfiles(CGprofile profile, const CGprofile (&profiles)[4])
{
    for (CGprofile candidate : profiles)
        if (candidate == profile)
            return true;
    return false;
}

// A profile already set is kept if the driver supports it. Otherwise the first supported candidate
// replaces it, and the field ends as CG_PROFILE_UNKNOWN when there is none.
void chooseOneProfile(CGprofile* field, const CGprofile (&candidates)[4])
{
    if (*field == CG_PROFILE_UNKNOWN)
        *field = candidates[0];
    if (cgGLIsProfileSupported(*field))
        return;
    *field = CG_PROFILE_UNKNOWN;
    for (CGprofile candidate : candidates) {
        if (cgGLIsProfileSupported(candidate)) {
            *field = candidate;
            return;
        }
    }
}

// Names are kept in 256-byte buffers; a longer one would be stored cut and never be found again
// under its own name, breaking the one-entry-per-name rule of the tables.
bool isShaderName(const char* name)
{
    // The zero byte needs room too: with 256-byte buffers a name of 255 characters passes and one
    // of 256 does not. strnlen also stops looking at that bound.
    return name && strnlen(name, _sGpuProgram::kNAME_BYTES) < _sGpuProgram::kNAME_BYTES;
}

// The attribute lets the compiler check the arguments against the format, as it does for printf.
bool formatShaderPath(char (&buffer)[kSHADER_PATH_BYTES], const char* format, ...)
    __attribute__((format(printf, 2, 3)));

bool formatShaderPath(char (&buffer)[kSHADER_PATH_BYTES], const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    // vsnprintf returns the length it wanted to write, so a result at or above the buffer size
    // means the path was cut. Failing here keeps a shortened path from naming some other file.
    return n >= 0 && n < int(sizeof buffer);
}

// The composed source of one compile: never longer than its fixed capacity, always ended by a
// zero byte after the bytes used, so that the text can be scanned at any point.
struct ComposedSource
{
    std::unique_ptr<char[]> bytes;
    // Stays below capacity once the buffer is set up, which leaves a byte for the closing zero and
    // keeps capacity - used from wrapping. While both are still 0 every append is refused.
    std::size_t used = 0;
    std::size_t capacity = 0;

    bool append(const char* data, std::size_t length)
    {
        // Equality is refused as well, to leave the byte for the zero: with 10 bytes left, 9 fit
        // and 10 do not.
        if (length >= capacity - used)
            return false;
        std::memcpy(bytes.get() + used, data, length);
        used += length;
        bytes[used] = '\0';
        return true;
    }

    // The whole file at path; false when it cannot be read or does not fit.
    bool appendFile(const char* path)
    {
        std::FILE* file = std::fopen(path, "rb");
        if (!file)
            return false;
        _sFileInfo info;
        info.pHandle = file;
        const long size = _sStorage::getFileSize(&info);
        bool read = size >= 0 && std::size_t(size) < capacity - used;
        // The file is read as a single item, so fread returns 1 only if all of it arrived. An
        // empty file skips the call, since fread of size 0 returns 0 and would count as a failure.
        if (read && size > 0)
            read = std::fread(bytes.get() + used, std::size_t(size), 1, file) == 1;
        std::fclose(file);
        if (!read)
            return false;
        used += std::size_t(size);
        bytes[used] = '\0';
        return true;
    }
};

// "//#version" at the start of the first include: only 0 and the sources' own version pass.
bool isSupportedSourceVersion(const char* text)
{
    static const char kVersionTag[] = "//#version";
    // Text without the tag is accepted; the - 1 leaves the zero byte of the tag out of the
    // comparison.
    if (std::strncmp(text, kVersionTag, sizeof kVersionTag - 1) != 0)
        return true;
    const char* at = text + sizeof kVersionTag - 1;
    while (*at == ' ' || *at == '\t')
        ++at;
    // The digits are read as hexadecimal, matching the hexadecimal literal below. A tag with no
    // number after it reads as 0 and passes.
    const unsigned long version = std::strtoul(at, nullptr, 16);
    return version == 0 || version == 0x20050712ul;
}

void writeCompileErrorFile(const char* path, const ComposedSource& source)
{
    static const char kBanner[] =
        "// *********************************************************************** \n";
    static const char kGenerated[] =
        "//                 This file was generated by zeDAR2.                      \n";
    static const char kEmpty[] =
        "//                                                                         \n";
    static_assert(sizeof kBanner == 77 && sizeof kGenerated == 77 && sizeof kEmpty == 77,
                  "banner lines are 76 bytes with their line feed");
    // Goes to the working folder and replaces the dump of an earlier failure. If it cannot be
    // opened only the dump is lost; the caller reports the failed compile either way.
    std::FILE* file = std::fopen("err.cg", "wb");
    if (!file)
        return;
    std::fputs(kBanner, file);
    std::fputs(kGenerated, file);
    std::fputs(kEmpty, file);
    std::fprintf(file, "//   orig src: %s \n", path);
    std::fputs(kBanner, file);
    std::fputs("\n\n", file);
    if (source.used > 0)
        std::fwrite(source.bytes.get(), source.used, 1, file);
    std::fclose(file);
}

// A new[] copy of the compiled text of program, owned by the caller.
void handBackCompiledText(CGprogram program, const char** text, unsigned long* length)
{
    // The string belongs to the Cg program, so the caller gets a copy to free with delete[]. The
    // length leaves out the zero byte, and a missing string becomes an empty one of length 0.
    const char* compiled = cgGetProgramString(program, CG_COMPILED_PROGRAM);
    if (!compiled)
        compiled = "";
    const std::size_t n = std::strlen(compiled);
    char* copy = new char[n + 1];
    std::memcpy(copy, compiled, n + 1);
    *text = copy;
    *length = n;
}

// The lists of the API are not const, but are only read.
const char** includeList(const char* const* list)
{
    return const_cast<const char**>(list);
}

} // namespace

void sCgErrorCallbackFunc()
{
    // Reading the error also clears it, so after this callback a later cgGetError no longer
    // reports it.
    const CGerror error = cgGetError();
    const char* text = cgGetErrorString(error);
    (void)text;
}

_sShaderManager::_sShaderManager() = default;

_sShaderManager::~_sShaderManager()
{
    // A manager deleted without terminate still gives its programs and context back.
    terminate();
}

bool _sShaderManager::initialize()
{
    // A repeated initialize keeps a valid context, and below it keeps the constant state too.
    if (!cgIsContext(cgContext))
        cgContext = cgCreateContext();
    cgSetErrorCallback(sCgErrorCallbackFunc);
    // Must come before the default programs, whose macro lists and compiles use the chosen
    // profiles. The support test asks the driver, so the GL context has to be current.
    chooseProfile();
    if (!pShaderConstant)
        pShaderConstant = new _sShaderConstant();
    // _sRender only borrows the state; the manager keeps ownership and takes the pointer back in
    // terminate.
    _sRender::pShaderConstant = pShaderConstant;
    // The order is fixed, because pairs find their programs by name. The first failure stops the
    // chain and leaves what was already registered in place until terminate.
    return setDefaultVertexShader() && setDefaultPixelShader() && setDefaultShader();
}

// Programs are released before the Cg context, because cgDestroyContext deletes the programs in it
// and would leave their handles stale. Counts and pointers are reset on the way, so a second run,
// such as the one from the destructor, finds nothing left to free.
void _sShaderManager::terminate()
{
    for (uint32_t i = 0; i < vertexShaderNumber; ++i) {
        pVertexShaderList[i]->destroy();
        delete pVertexShaderList[i];
        pVertexShaderList[i] = nullptr;
    }
    vertexShaderNumber = 0;
    for (uint32_t i = 0; i < pixelShaderNumber; ++i) {
        pPixelShaderList[i]->destroy();
        delete pPixelShaderList[i];
        pPixelShaderList[i] = nullptr;
    }
    pixelShaderNumber = 0;
    for (uint32_t i = 0; i < shaderNumber; ++i) {
        delete pShaderList[i];
        pShaderList[i] = nullptr;
    }
    shaderNumber = 0;
    // Cleared only while it still points to this manager's state, so a pointer set by someone else
    // survives.
    if (_sRender::pShaderConstant == pShaderConstant)
        _sRender::pShaderConstant = nullptr;
    delete pShaderConstant;
    pShaderConstant = nullptr;
    if (cgIsContext(cgContext))
        cgDestroyContext(cgContext);
    cgContext = nullptr;
    // The callback swallows every pending error; once the manager is gone, errors stay for
    // whoever asks for them.
    if (cgGetErrorCallback() == sCgErrorCallbackFunc)
        cgSetErrorCallback(nullptr);
    // The binding cache and the attribute binding point into the programs just deleted; a later
    // manager's program at the same address must not be taken for the one bound.
    clearShadowingShader();
    pVertexAttr = nullptr;
}

void _sShaderManager::chooseProfile()
{
    chooseOneProfile(&vertexProfile, kShaderVertexProfiles);
    chooseOneProfile(&fragmentProfile, kShaderFragmentProfiles);
}

// The list lives in a static array that is refilled on every call: callers must not free it, and a
// later call overwrites it after a change of profile. Its 19 places hold 2 fixed, 7 vertex and 9
// pixel lines and the closing null.
const char** _sShaderManager::getVertexShaderMacro()
{
    static const char* pMacro[2 + 7 + 9 + 1];
    int n = 0;
    for (const char* line : kShaderMacroFixed)
        pMacro[n++] = line;
    // The test is needed because an unset profile is CG_PROFILE_UNKNOWN, which equals onFor in the
    // lines that have no profile of their own and would turn them all to (1). Without a known
    // profile the vertex lines are left out altogether.
    if (isOneOfProfiles(vertexProfile, kShaderVertexProfiles))
        for (const ShaderMacroLine& line : kShaderVertexMacro)
            pMacro[n++] = line.onFor == vertexProfile ? line.on : line.off;
    for (const ShaderMacroLine& line : kShaderPixelMacro)
        pMacro[n++] = line.off;
    pMacro[n] = nullptr;
    return pMacro;
}

// Mirror image of the vertex list: the vertex lines all read (0) and the pixel lines follow
// fragmentProfile. It has a static array of its own, so both lists can be held at once.
const char** _sShaderManager::getPixelShaderMacro()
{
    static const char* pMacro[2 + 7 + 9 + 1];
    int n = 0;
    for (const char* line : kShaderMacroFixed)
        pMacro[n++] = line;
    for (const ShaderMacroLine& line : kShaderVertexMacro)
        pMacro[n++] = line.off;
    // Guarded for the same reason as the vertex lines: an unknown profile would match every line
    // without one.
    if (isOneOfProfiles(fragmentProfile, kShaderFragmentProfiles))
        for (const ShaderMacroLine& line : kShaderPixelMacro)
            pMacro[n++] = line.onFor == fragmentProfile ? line.on : line.off;
    pMacro[n] = nullptr;
    return pMacro;
}

const char* _sShaderManager::getShaderFilePath()
{
    // Unset or empty: the working folder, never the root of the file system.
    const char* root = std::getenv("NUVO_DIR");
    return root && *root ? root : ".";
}

// Composes one text in the order macro lines, include files, program file, and compiles it from
// memory. Any piece that is unreadable or does not fit ends the attempt before Cg is called.
// program is written only on success.
bool _sShaderManager::compileShader(const char* path, const char* entry, const char** macros,
                                    const char* includeDir, const char** includes,
                                    CGprofile* profile, CGprogram* program)
{
    if (!path || !entry || !profile || !program)
        return false;
    ComposedSource source;
    // Running out of memory is reported as false, like the other failures, instead of throwing.
    source.bytes.reset(new (std::nothrow) char[kSOURCE_BYTES]);
    if (!source.bytes)
        return false;
    source.capacity = kSOURCE_BYTES;
    source.bytes[0] = '\0';

    for (const char* const* line = macros; line && *line; ++line)
        if (!source.append(*line, std::strlen(*line)))
            return false;
    // Marks where the first include begins, for the version check. With no includes it is the
    // position of the closing zero byte, where no tag is found and the check passes.
    const std::size_t macroEnd = source.used;

    for (const char* const* name = includes; name && *name; ++name) {
        char includePath[kSHADER_PATH_BYTES];
        if (!includeDir || !formatShaderPath(includePath, "%s%s", includeDir, *name)
            || !source.appendFile(includePath))
            return false;
    }
    // Runs before the program file is appended, so a version tag is looked for only in the
    // includes.
    if (!isSupportedSourceVersion(source.bytes.get() + macroEnd))
        return false;
    if (!source.appendFile(path))
        return false;

    // With the callback off, an error raised by the compile stays pending in Cg instead of being
    // consumed. Afterwards sCgErrorCallbackFunc is installed, whatever callback was set before.
    cgSetErrorCallback(nullptr);
    CGprogram compiled =
        cgCreateProgram(cgContext, CG_SOURCE, source.bytes.get(), *profile, entry, macros);
    cgSetErrorCallback(sCgErrorCallbackFunc);
    if (compiled) {
        *program = compiled;
        return true;
    }
    writeCompileErrorFile(path, source);
    return false;
}

namespace {

// Registers a vertex or pixel program under name at the end of its table, or re-initialises the
// one of that name in place (keeping its id and slot). bound is the table's binding cache entry.
template <class Program>
bool registerProgram(Program** list, uint32_t& count, uint32_t capacity, Program*& bound,
                     Program* existing, const char* name, CGprogram program, const char* text)
{
    if (existing) {
        // Its GL program is about to change: the next bind must reach GL.
        if (existing == bound)
            bound = nullptr;
        // The old program is released before its handle is overwritten. The object itself stays,
        // so shaders that point to it pick up the new program without being changed.
        existing->destroy();
        existing->setProgram(program);
        // The entry remains in the table whatever this returns, unlike a new program, which is
        // listed only after it has initialised.
        return existing->initialize(text);
    }
    // The Cg program is handed over with the call, so a refusal has to destroy it. It is null when
    // the program comes from compiled text.
    if (count >= capacity) {
        if (program)
            cgDestroyProgram(program);
        return false;
    }
    // The id is the index the program is about to take in the list, which is what the lookups by
    // id rely on.
    Program* created = new Program(long(count), name, program);
    if (!created->initialize(text)) {
        created->destroy();
        delete created;
        return false;
    }
    list[count++] = created;
    return true;
}

} // namespace

// The callers below pass one of the two sources: a Cg program with null text, or compiled text
// with a null program.
bool _sShaderManager::registerVertexShader(const char* name, CGprogram program, const char* text)
{
    return registerProgram(pVertexShaderList, vertexShaderNumber, kVERTEX_SHADERS, bk_pVertexShader,
                           getVertexShaderByName(name), name, program, text);
}

bool _sShaderManager::registerPixelShader(const char* name, CGprogram program, const char* text)
{
    return registerProgram(pPixelShaderList, pixelShaderNumber, kPIXEL_SHADERS, bk_pPixelShader,
                           getPixelShaderByName(name), name, program, text);
}

bool _sShaderManager::addVertexShader(const char* name, const char* path, const char*,
                                      const char** macros, const char* includeDir,
                                      const char** includes, CGprofile profile,
                                      const char** compiledText, unsigned long* compiledLength)
{
    if (!isShaderName(name))
        return false;
    // A full table takes no new name: refuse before compiling.
    if (vertexShaderNumber >= kVERTEX_SHADERS && !getVertexShaderByName(name))
        return false;
    // A profile given by the caller wins over the one the manager chose, and only for this
    // compile, as chosen is a local copy.
    CGprofile chosen = profile != CG_PROFILE_UNKNOWN ? profile : vertexProfile;
    CGprogram program = nullptr;
    if (!compileShader(path, "main", macros, includeDir, includes, &chosen, &program))
        return false;
    // Registration takes over the Cg program, also when it fails, so nothing is released here.
    if (!registerVertexShader(name, program, nullptr))
        return false;
    // The copy is made only if both outputs are given. On every failing path they are left
    // untouched, so callers should set them beforehand.
    if (compiledText && compiledLength)
        handBackCompiledText(program, compiledText, compiledLength);
    return true;
}

// Takes the same steps as addVertexShader, with the pixel table and the fragment profile.
bool _sShaderManager::addPixelShader(const char* name, const char* path, const char** macros,
                                     const char* includeDir, const char** includes,
                                     CGprofile profile, const char** compiledText,
                                     unsigned long* compiledLength)
{
    if (!isShaderName(name))
        return false;
    if (pixelShaderNumber >= kPIXEL_SHADERS && !getPixelShaderByName(name))
        return false;
    CGprofile chosen = profile != CG_PROFILE_UNKNOWN ? profile : fragmentProfile;
    CGprogram program = nullptr;
    if (!compileShader(path, "main", macros, includeDir, includes, &chosen, &program))
        return false;
    if (!registerPixelShader(name, program, nullptr))
        return false;
    if (compiledText && compiledLength)
        handBackCompiledText(program, compiledText, compiledLength);
    return true;
}

// No Cg compile takes place: the text goes straight to the program's initialize, which decides
// whether it is accepted. The last parameter is ignored.
bool _sShaderManager::addVertexShaderFromCompiledCode(const char* name, const char* code,
                                                      const char*)
{
    if (!isShaderName(name) || !code)
        return false;
    return registerVertexShader(name, nullptr, code);
}

bool _sShaderManager::addPixelShaderFromCompiledCode(const char* name, const char* code)
{
    if (!isShaderName(name) || !code)
        return false;
    return registerPixelShader(name, nullptr, code);
}

// Both programs must already be registered, and a null or unknown name is refused. A shader that
// exists is pointed at the new pair in place, which keeps its id and address and works even when
// the table is full.
bool _sShaderManager::addShader(const char* name, const char* vertexShaderName,
                                const char* pixelShaderName)
{
    if (!isShaderName(name))
        return false;
    _sVertexShader* vertexShader = getVertexShaderByName(vertexShaderName);
    _sPixelShader* pixelShader = getPixelShaderByName(pixelShaderName);
    if (!vertexShader || !pixelShader)
        return false;
    if (_sShader* existing = getShaderByName(name)) {
        existing->setVertexShader(vertexShader);
        existing->setPixelShader(pixelShader);
        return true;
    }
    if (shaderNumber >= kSHADERS)
        return false;
    // As with the programs, the id equals the index in the list, so the count is raised only
    // afterwards.
    pShaderList[shaderNumber] = new _sShader(shaderNumber, name, vertexShader, pixelShader);
    ++shaderNumber;
    return true;
}

// Registers the default programs of one kind, trying the cache before the compiler for each name.
// It stops at the first program that neither way can provide; those registered before it stay.
bool _sShaderManager::setDefaultPrograms(bool vertex)
{
    const char* root = getShaderFilePath();
    char includeDir[kSHADER_PATH_BYTES];
    if (!formatShaderPath(includeDir, "%s/shader/Cg/inc/", root))
        return false;
    const char* const* names = vertex ? aDefaultVertexShader : aDefaultPixelShader;
    const int count = vertex ? kDEFAULT_VERTEX_SHADERS : kDEFAULT_PIXEL_SHADERS;
    for (int i = 0; i < count; ++i) {
        const char* name = names[i];
        char source[kSHADER_PATH_BYTES];
        // For vs_L_T and an unset root this gives ./shader/Cg/vs/vs_L_T.cg. The same path is the
        // key for looking up and writing the cached text.
        if (!formatShaderPath(source, "%s/shader/Cg/%s/%s.cg", root, vertex ? "vs" : "ps", name))
            return false;

        const char* cached = nullptr;
        unsigned long cachedSize = 0;
        if (searchCompileShader(source, &cached, &cachedSize, includeDir,
                                includeList(aDefaultInclude))
            && cachedSize != 0) {
            const bool registered = vertex ? addVertexShaderFromCompiledCode(name, cached, "")
                                           : addPixelShaderFromCompiledCode(name, cached);
            // The text is freed here whether or not it was accepted, because the continue below
            // leaves this round.
            delete[] cached;
            // A cached text the driver rejects is not used; the source is compiled instead.
            if (registered)
                continue;
        }

        const char* compiled = nullptr;
        unsigned long compiledLength = 0;
        // CG_PROFILE_UNKNOWN selects the manager's own profile, the same one the macro list was
        // built from.
        const bool added = vertex ? addVertexShader(name, source, "", getVertexShaderMacro(),
                                                    includeDir, includeList(aDefaultInclude),
                                                    CG_PROFILE_UNKNOWN, &compiled, &compiledLength)
                                  : addPixelShader(name, source, getPixelShaderMacro(), includeDir,
                                                   includeList(aDefaultInclude), CG_PROFILE_UNKNOWN,
                                                   &compiled, &compiledLength);
        if (!added)
            return false;
        // A cache that cannot be written only costs the next start-up a compile.
        writeCompileShaderCode(source, compiled);
        // handBackCompiledText allocated this copy with new[], and it is needed only for writing
        // the cache.
        delete[] compiled;
    }
    return true;
}

bool _sShaderManager::setDefaultVertexShader()
{
    return setDefaultPrograms(true);
}

bool _sShaderManager::setDefaultPixelShader()
{
    return setDefaultPrograms(false);
}

// Needs both sets of default programs to be registered; the first row with a missing half ends the
// loop with false.
bool _sShaderManager::setDefaultShader()
{
    for (const DefaultShader& row : aDefaultShader)
        if (!addShader(row.name, row.vertexShader, row.pixelShader))
            return false;
    return true;
}

// A linear search by exact name. Names are unique because registering a known one replaces it in
// place. Null finds nothing, and so do the two program lookups below, which lets addShader refuse
// null program names.
_sShader* _sShaderManager::getShaderByName(const char* name) const
{
    if (!name)
        return nullptr;
    for (uint32_t i = 0; i < shaderNumber; ++i)
        if (std::strcmp(pShaderList[i]->getName(), name) == 0)
            return pShaderList[i];
    return nullptr;
}

_sVertexShader* _sShaderManager::getVertexShaderByName(const char* name) const
{
    if (!name)
        return nullptr;
    for (uint32_t i = 0; i < vertexShaderNumber; ++i)
        if (std::strcmp(pVertexShaderList[i]->getName(), name) == 0)
            return pVertexShaderList[i];
    return nullptr;
}

_sPixelShader* _sShaderManager::getPixelShaderByName(const char* name) const
{
    if (!name)
        return nullptr;
    for (uint32_t i = 0; i < pixelShaderNumber; ++i)
        if (std::strcmp(pPixelShaderList[i]->getName(), name) == 0)
            return pPixelShaderList[i];
    return nullptr;
}

// The id is an index into the list; being unsigned, a negative number passed in turns into a huge
// one and is refused.
_sShader* _sShaderManager::getShaderByID(unsigned long id) const
{
    return id < shaderNumber ? pShaderList[id] : nullptr;
}

_sVertexShader* _sShaderManager::getVertexShaderByID(unsigned long id) const
{
    return id < vertexShaderNumber ? pVertexShaderList[id] : nullptr;
}

_sPixelShader* _sShaderManager::getPixelShaderByID(unsigned long id) const
{
    return id < pixelShaderNumber ? pPixelShaderList[id] : nullptr;
}

// No vertex declarations are kept here, so every id gives null.
_sVertexDeclaration* _sShaderManager::getVertexDeclarationByID(unsigned long) const
{
    return nullptr;
}

namespace {

// Shader description words and the default shader they select, one row per shader (0 ends a
// row). 0x2 is in every word; 0x100 / 0x200 lighting with a normal; 0x400 vertex colour;
// 0x10000 / 0x20000 one or two texture-coordinate sets; 0x100000 binormal and tangent;
// 0x4 / 0x8 two blend weights, 0xC / 0x10 four; 0x200000 goes with one texture set and weights.
struct ShaderDescRow
{
    const char* shader;
    // The longest row has eight words, so at least one zero is left in each row.
    uint32_t desc[9];
};

// The words are sums of the bits above: 0x10502 is 0x10000 + 0x400 + 0x100 + 0x2, one texture set,
// vertex colour and lighting, and selects s_L_C_T.
const ShaderDescRow kShaderDescTable[] = {
    {"s", {0x2}},
    {"s_L", {0x102, 0x202}},
    {"s_C", {0x402}},
    {"s_L_C", {0x502, 0x602}},
    {"s_T", {0x10002}},
    {"s_T2", {0x20002}},
    {"s_C_T", {0x10402}},
    {"s_C_T2", {0x20402}},
    {"s_L_T", {0x10102, 0x10202}},
    {"s_L_T2", {0x20102, 0x20202}},
    {"s_L_C_T", {0x10502, 0x10602}},
    {"s_L_C_T2", {0x20502, 0x20602}},
    {"s_L_W2", {0x106, 0x206, 0x10A, 0x20A}},
    {"s_L_W4", {0x10E, 0x20E, 0x112, 0x212}},
    {"s_L_T_W2", {0x10106, 0x10206, 0x1010A, 0x1020A, 0x210106, 0x210206, 0x21010A, 0x21020A}},
    {"s_L_T_W4", {0x1010E, 0x1020E, 0x10112, 0x10212, 0x21010E, 0x21020E, 0x210112, 0x210212}},
    {"s_L_B_T", {0x110102, 0x110202}},
    {"s_L_B_T2", {0x120102, 0x120202}},
    {"s_L_B_T_W2", {0x110106, 0x110206, 0x11010A, 0x11020A}},
    {"s_L_B_T_W4", {0x11010E, 0x11020E, 0x110112, 0x110212}},
};

} // namespace

// Only an exact match counts: a word with one bit more than a listed one gives null. Zero entries
// are padding and are skipped, so a desc of 0 matches nothing.
_sShader* _sShaderManager::getShaderByDesc(unsigned long desc)
{
    for (const ShaderDescRow& row : kShaderDescTable)
        for (uint32_t word : row.desc)
            if (word != 0 && word == desc)
                return getShaderByName(row.shader);
    return nullptr;
}

_sShader* _sShaderManager::getReplacementShader(unsigned long desc)
{
    // Lighting wins over colour; only the first texture set and the four-weight bits survive.
    unsigned long reduced = desc & 0x10000;
    // Either lighting bit becomes 0x102, so 0x10602 reduces to 0x10102 and selects s_L_T, losing
    // the vertex colour.
    if (desc & 0x300)
        reduced |= 0x102;
    else if (desc & 0x400)
        reduced |= 0x402;
    else
        reduced |= 0x2;
    // The mask also covers 0x8, so 0x1010A becomes 0x10112 and selects s_L_T_W4, while 0x4 alone
    // adds no weights.
    if (desc & 0x18)
        reduced |= 0x10;
    if (_sShader* shader = getShaderByDesc(reduced))
        return shader;
    // Reached when the reduced word has no row: 0x1040A becomes 0x10412, weights without lighting,
    // and ends up with the plain shader s. The result is null only if that one is not registered
    // either.
    return getShaderByDesc(0x2);
}

// Null leaves the current binding as it is. The comparison is by address, which is why
// registerProgram clears the cache entry when it swaps the GL program inside an object.
void _sShaderManager::loadVertexShader(_sVertexShader* shader)
{
    if (!shader)
        return;
    if (shader != bk_pVertexShader) {
        bk_pVertexShader = shader;
        ++s_ullProgramBinds;
        glBindProgramARB(GL_VERTEX_PROGRAM_ARB, shader->getProgramID());
    }
    // Checked on every bind: other code may have switched the target off through the cache.
    if (!_sRender::bk_vertexProgram) {
        glEnable(GL_VERTEX_PROGRAM_ARB);
        _sRender::bk_vertexProgram = true;
    }
    // Set even when the bind was skipped, so it always belongs to the shader loaded last.
    pVertexAttr = shader->getVertexAttr();
}

void _sShaderManager::loadPixelShader(_sPixelShader* shader)
{
    if (!shader)
        return;
    if (shader != bk_pPixelShader) {
        bk_pPixelShader = shader;
        ++s_ullProgramBinds;
        glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, shader->getProgramID());
    }
    // Tested apart from the program cache, for the same reason as the vertex target.
    if (!_sRender::bk_fragmentProgram) {
        glEnable(GL_FRAGMENT_PROGRAM_ARB);
        _sRender::bk_fragmentProgram = true;
    }
}

// Binding comes first because, without the environment paths, constants are written into the local
// parameters of whichever program is bound. The callback runs last, so values it sets are not
// overwritten by the automatic upload.
void _sShaderManager::loadShader(const _sShader* shader)
{
    if (!shader)
        return;
    loadVertexShader(shader->getVertexShader());
    loadPixelShader(shader->getPixelShader());
    if (pShaderConstant)
        pShaderConstant->load(shader);
    if (_sShader::ConstantCallback callback = shader->getConstantCallbackProc())
        callback(shader->getConstantCallbackData());
}

// Uploads again without binding anything, for state that changed after loadShader. The shader
// should still be the bound one, since local parameters go to the bound programs. The result is
// true even when there was nothing to upload.
bool _sShaderManager::setShaderConstant(const _sShader* shader)
{
    if (pShaderConstant && shader)
        pShaderConstant->load(shader);
    return true;
}
