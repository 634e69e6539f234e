#pragma once
// Hooks of the shader compiler runtime for tests: give it a compiler, force profile answers,
// make compiles fail, and look at what it was asked. Settings hold for the whole process until
// changed or reset.
#include <string>
#include <vector>

#include "platform/cg/Cg.h"

namespace cg::test {

// A compiler: turns a composed source for a profile and entry into program text. False is a
// compile error; `listing` may receive its message.
typedef bool (*Compiler)(const char* source, CGprofile profile, const char* entry,
                         const char* const* args, std::string* compiled, std::string* listing);

// Installs the compiler cgCreateProgram uses instead of the runtime's own (null: its own).
void setCompiler(Compiler compiler);

// Forces cgGLIsProfileSupported's answer for one profile (forced false or true), or lets it ask
// the GL context again (restore).
enum class Support { Ask, Supported, Unsupported };
void setProfileSupport(CGprofile profile, Support support);

// The next `count` compiles fail with CG_COMPILER_ERROR whatever the compiler says.
void injectCompileErrors(int count);

// One cgCreateProgram call, in the order made.
struct CompileCall
{
    std::string source; // the text passed
    CGprofile profile = CG_PROFILE_UNKNOWN;
    std::string entry;
    std::vector<std::string> args;
    bool callbackInstalled = false; // whether an error callback was installed during the call
    bool succeeded = false;
};
std::vector<CompileCall> compileCalls();

// Contexts and programs alive now.
int liveContexts();
int livePrograms();

// The runtime's own compiler, every profile asked, no injected errors, no recorded calls. Contexts and programs
// made before stay valid.
void reset();

} // namespace cg::test
