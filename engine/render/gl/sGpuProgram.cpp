#define GL_GLEXT_PROTOTYPES 1
#include "engine/render/gl/sGpuProgram.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <climits>
#include <cstdio>
#include <cstring>

#include "engine/render/gl/glh_helper.h"
#include "engine/render/gl/sShaderConstantTable.h"

namespace _sGpuProgram {

namespace {

// Both 13 bytes: the replacement keeps every other byte of the text in its place.
constexpr char kLOCAL_WORD[] = "program.local";
constexpr char kENV_WORD[] = "  program.env";
static_assert(sizeof(kLOCAL_WORD) == sizeof(kENV_WORD));
constexpr std::size_t kWORD_BYTES = sizeof(kLOCAL_WORD) - 1;

} // namespace

std::string toEnvironment(const char* text)
{
    std::string edited = text ? text : "";
    // The replacement does not contain the searched word, so resuming one byte later cannot match
    // it again.
    for (std::size_t at = edited.find(kLOCAL_WORD); at != std::string::npos;
         at = edited.find(kLOCAL_WORD, at + 1))
        edited.replace(at, kWORD_BYTES, kENV_WORD);
    return edited;
}

ProgramParametersProc nvProgramParameters()
{
    if (!ko::g_glh_helper.bNVProgramParameters)
        return nullptr;
    return reinterpret_cast<ProgramParametersProc>(
        ko::g_glh_helper.getEntryPoint("glProgramParameters4fvNV"));
}

ProgramParametersProc bulkEnvParameters()
{
    if (!ko::g_glh_helper.bNVGpuProgramParameters)
        return nullptr;
    return reinterpret_cast<ProgramParametersProc>(ko::g_glh_helper.pglProgramEnvParameters4fvNV);
}

uint32_t load(uint32_t target, const char* text, bool* accepted)
{
    if (accepted)
        *accepted = false;
    if (!text)
        return 0;

    // The object stays bound to target on return, and its name is returned even for rejected text,
    // so the caller still has to delete it.
    GLuint name = 0;
    glGenProgramsARB(1, &name);
    glBindProgramARB(target, name);

    const std::string loaded = nvProgramParameters() ? toEnvironment(text) : std::string(text);
    // GL takes the length as a signed size; a text past it is not handed over at all.
    if (loaded.size() > std::size_t(INT_MAX)) {
        std::fprintf(stderr, "Program error at position: %d\n%s\n", 0, "program text too long");
        return name;
    }
    glProgramStringARB(target, GL_PROGRAM_FORMAT_ASCII_ARB, GLsizei(loaded.size()), loaded.data());

    GLint position = -1;
    glGetIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &position);
    // GL reports -1 when the text loaded without error; another value is the position of the error
    // in the loaded text.
    if (position != -1) {
        const char* message =
            reinterpret_cast<const char*>(glGetString(GL_PROGRAM_ERROR_STRING_ARB));
        std::fprintf(stderr, "Program error at position: %d\n%s\n", position,
                     message ? message : "");
        return name;
    }
    if (accepted)
        *accepted = true;
    return name;
}

bool build(uint32_t target, const char* text, CGprogram program, uint32_t* programId,
           _sShaderConstantTable** table)
{
    // Given text wins over the compiled program; with neither, nothing is touched and the old
    // table survives.
    if (!text && program)
        text = cgGetProgramString(program, CG_COMPILED_PROGRAM);
    if (!text)
        return false;

    bool accepted = false;
    *programId = load(target, text, &accepted);
    if (*table) {
        (*table)->destroy();
        delete *table;
    }
    // The table reads the text as the compiler wrote it, before any switch to environment
    // parameters.
    *table = new _sShaderConstantTable;
    // Called before the results are combined, so the table is read even when the driver refused
    // the text.
    const bool tableBuilt = (*table)->initialize(text, target == GL_VERTEX_PROGRAM_ARB);
    return accepted && tableBuilt;
}

void release(uint32_t programId, _sShaderConstantTable** table, CGprogram* program)
{
    if (*table) {
        (*table)->destroy();
        delete *table;
        *table = nullptr;
    }
    const GLuint name = programId;
    // GL ignores the name 0, so a program that was never built can be released too.
    glDeleteProgramsARB(1, &name);
    if (*program) {
        cgDestroyProgram(*program);
        *program = nullptr;
    }
}

void copyName(char (&buffer)[kNAME_BYTES], const char* name)
{
    std::size_t length = 0;
    if (name)
        while (length < kNAME_BYTES - 1 && name[length] != '\0')
            ++length;
    // A name of 300 bytes is cut to 255, with the terminator at index 255; a null name gives an
    // empty string.
    if (length)
        std::memcpy(buffer, name, length);
    buffer[length] = '\0';
}

} // namespace _sGpuProgram
