// Fuzz target of the compiler runtime's own compiler, which reads the shader sources and include
// files the shader manager composes from the data folders: the first byte picks the profile (its
// low bit vertex or fragment) and whether a "-D" argument is passed, the rest is the source. A
// compile either fails with a "line N: error: " listing and no program, or gives a program text
// from "!!ARB" to "END" that the constant tables read without a GL context.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/render/gl/sShaderConstantTable.h"
#include "fuzz/FuzzSupport.h"
#include "platform/cg/Cg.h"
#include "platform/cg/TestHooks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using fuzzsupport::check;
    static CGcontext context = cgCreateContext();
    // The runtime keeps a record of every compile for the tests; a fuzzing run drops it.
    cg::test::reset();
    if (size == 0)
        return 0;
    const bool vertex = data[0] & 1;
    static const CGprofile kPROFILES[2][2] = {{CG_PROFILE_ARBFP1, CG_PROFILE_FP30},
                                              {CG_PROFILE_ARBVP1, CG_PROFILE_VP40}};
    const CGprofile profile = kPROFILES[vertex][(data[0] >> 1) & 1];
    const char* withDefine[] = {"-DMODE_GL=1", "#define\tMODE_ARBFP1\t(1)\n", nullptr};
    const char* const* args = (data[0] & 4) ? withDefine : nullptr;
    // The manager hands over a zero-terminated text, so the source ends at its first NUL.
    const std::string source(reinterpret_cast<const char*>(data) + 1, size - 1);

    CGprogram program = cgCreateProgram(context, CG_SOURCE, source.c_str(), profile, "main",
                                        const_cast<const char**>(args));
    const std::string listing = cgGetLastListing(context);
    if (!program) {
        check(listing.compare(0, 5, "line ") == 0
              && listing.find(": error: ") != std::string::npos);
        cgGetError();
        return 0;
    }
    const std::string text = cgGetProgramString(program, CG_COMPILED_PROGRAM);
    check(text.compare(0, 11, vertex ? "!!ARBvp1.0\n" : "!!ARBfp1.0\n") == 0);
    check(text.size() >= 4 && text.compare(text.size() - 4, 4, "END\n") == 0);
    _sShaderConstantTable table;
    check(table.initialize(text.c_str(), vertex));
    table.destroy();
    cgDestroyProgram(program);
    return 0;
}
