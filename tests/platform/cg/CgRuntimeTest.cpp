/*
 * Drives the Cg runtime through its C interface and checks handle lifetimes, error reports, stored
 * program texts, profile answers and the record of compile calls. The CgRuntime fixture puts the
 * runtime back to a known state, notes how many contexts and programs are alive, and compares
 * those counts again after the test body. Errors reach a test in two ways: it pulls the pending
 * one with cgGetError, or it installs recordError, which pulls it and leaves it in two globals.
 * testCompiler replaces the runtime's own compiler where a test needs predictable output. Whatever
 * a body creates it must destroy itself, directly or through the context, before TearDown counts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cg/Cg.h"
#include "platform/cg/CgGL.h"
#include "platform/cg/TestHooks.h"

namespace {

// Globals rather than fixture members, because the callback takes no arguments and so has no way
// to reach the fixture. The count keeps growing during a test; loops that expect a count per case
// set it to zero themselves.
int g_callbackCalls = 0;
CGerror g_callbackError = CG_NO_ERROR;

// Like the engine's callback: fetch the pending error and keep it for the test.
void recordError()
{
    // Counting comes before the fetch, so a callback that finds no pending error would still show
    // up as a call.
    ++g_callbackCalls;
    g_callbackError = cgGetError();
}

// Turns "fail" into a compile error, anything else into "!!compiled " + source + the arguments.
bool testCompiler(const char* source, CGprofile, const char* entry, const char* const* args,
                  std::string* compiled, std::string* listing)
{
    // Only this exact text fails. The listing is written on this path alone, and the compiled text
    // on the other.
    if (std::string(source) == "fail") {
        *listing = "error C0000: fail";
        return false;
    }
    *compiled = std::string("!!compiled ") + entry + " " + source;
    // The list ends at a null pointer and may itself be null, as it is for calls without
    // arguments. Source "src" with {"-DA", "-DB", nullptr} becomes "!!compiled main src -DA -DB".
    for (const char* const* arg = args; arg && *arg; ++arg)
        *compiled += std::string(" ") + *arg;
    return true;
}

class CgRuntime : public ::testing::Test
{
protected:
    // Reset drops the recorded calls, the installed compiler and the forced profile support, but
    // not programs or the error callback, so the callback is cleared separately.
    void SetUp() override
    {
        cg::test::reset();
        cgSetErrorCallback(nullptr);
        // The result is thrown away on purpose: fetching clears an error an earlier test left
        // pending, which would otherwise be taken for one of this test's.
        cgGetError();
        g_callbackCalls = 0;
        g_callbackError = CG_NO_ERROR;
        // Counts are compared with this baseline instead of zero, so a leak in one test is not
        // blamed on the ones after it.
        contextsBefore = cg::test::liveContexts();
        programsBefore = cg::test::livePrograms();
    }
    // The callback goes first, so nothing later can still reach recordError. Both checks are
    // EXPECT, so a leaked context does not hide a leaked program.
    void TearDown() override
    {
        cgSetErrorCallback(nullptr);
        cg::test::reset();
        EXPECT_EQ(cg::test::liveContexts(), contextsBefore) << "a test left a context alive";
        EXPECT_EQ(cg::test::livePrograms(), programsBefore) << "a test left a program alive";
    }

    int contextsBefore = 0;
    int programsBefore = 0;
};

} // namespace

TEST_F(CgRuntime, ContextsLiveUntilDestroyed)
{
    CGcontext a = cgCreateContext();
    CGcontext b = cgCreateContext();
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a, b);
    EXPECT_TRUE(cgIsContext(a));
    EXPECT_TRUE(cgIsContext(b));
    EXPECT_EQ(cg::test::liveContexts(), contextsBefore + 2);
    // Asking about null is a plain "no". The CG_NO_ERROR check further down covers this query and
    // the one on the destroyed handle.
    EXPECT_FALSE(cgIsContext(nullptr));

    cgDestroyContext(a);
    EXPECT_FALSE(cgIsContext(a));
    EXPECT_TRUE(cgIsContext(b));
    EXPECT_EQ(cgGetError(), CG_NO_ERROR);

    // Installed only now, so the counts below start from the first refused destroy.
    cgSetErrorCallback(recordError);
    cgDestroyContext(a); // a destroyed handle is refused, not used
    EXPECT_EQ(g_callbackCalls, 1);
    EXPECT_EQ(g_callbackError, CG_INVALID_CONTEXT_HANDLE_ERROR);
    cgDestroyContext(nullptr);
    EXPECT_EQ(g_callbackCalls, 2);
    // A dead context still yields an empty string, not null, so callers can use the result as
    // text.
    EXPECT_STREQ(cgGetLastListing(a), "");
    cgDestroyContext(b);
}

TEST_F(CgRuntime, CompiledTextIsTakenAsIs)
{
    CGcontext context = cgCreateContext();
    // Assembly text with a #var line, as a compiled program would carry it. Given as CG_OBJECT it
    // must come back byte for byte, both as the compiled text and as the source.
    const char* text =
        "!!ARBfp1.0\n#var float4 c :  : c[0] : 1 : 1\nMOV result.color, c[0];\nEND\n";
    CGprogram program =
        cgCreateProgram(context, CG_OBJECT, text, CG_PROFILE_ARBFP1, "main", nullptr);
    ASSERT_NE(program, nullptr);
    EXPECT_TRUE(cgIsProgram(program));
    EXPECT_EQ(cg::test::livePrograms(), programsBefore + 1);
    EXPECT_STREQ(cgGetProgramString(program, CG_COMPILED_PROGRAM), text);
    EXPECT_STREQ(cgGetProgramString(program, CG_PROGRAM_SOURCE), text);
    EXPECT_STREQ(cgGetProgramString(program, CG_PROGRAM_ENTRY), "main");
    EXPECT_EQ(cgGetProgramProfile(program), CG_PROFILE_ARBFP1);
    EXPECT_EQ(cgGetError(), CG_NO_ERROR);

    // CG_SOURCE names a kind of program, not one of its strings. The check just before shows no
    // error was pending, so the one fetched next belongs to this query.
    EXPECT_EQ(cgGetProgramString(program, CG_SOURCE), nullptr);
    EXPECT_EQ(cgGetError(), CG_INVALID_ENUMERANT_ERROR);

    cgDestroyProgram(program);
    EXPECT_FALSE(cgIsProgram(program));
    EXPECT_EQ(cg::test::livePrograms(), programsBefore);
    cgDestroyContext(context);
}

TEST_F(CgRuntime, DestroyedProgramsAreRefused)
{
    CGcontext context = cgCreateContext();
    // One program dies by its own destroy call and the other with its context; both handles must
    // then behave just like null.
    CGprogram destroyed =
        cgCreateProgram(context, CG_OBJECT, "x", CG_PROFILE_ARBVP1, "main", nullptr);
    CGprogram ofContext =
        cgCreateProgram(context, CG_OBJECT, "y", CG_PROFILE_ARBVP1, "main", nullptr);
    ASSERT_NE(destroyed, nullptr);
    ASSERT_NE(ofContext, nullptr);
    cgDestroyProgram(destroyed);
    // Destroying the context takes its remaining program with it.
    cgDestroyContext(context);
    EXPECT_FALSE(cgIsProgram(ofContext));

    cgSetErrorCallback(recordError);
    struct Case
    {
        const char* name;
        CGprogram program;
    } cases[] = {
        {"destroyed", destroyed}, {"of a destroyed context", ofContext}, {"null", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Three calls follow but two callbacks are expected: the profile query answers
        // CG_PROFILE_UNKNOWN without raising an error.
        g_callbackCalls = 0;
        EXPECT_EQ(cgGetProgramString(c.program, CG_COMPILED_PROGRAM), nullptr);
        EXPECT_EQ(g_callbackError, CG_INVALID_PROGRAM_HANDLE_ERROR);
        cgDestroyProgram(c.program);
        EXPECT_EQ(g_callbackError, CG_INVALID_PROGRAM_HANDLE_ERROR);
        EXPECT_EQ(cgGetProgramProfile(c.program), CG_PROFILE_UNKNOWN);
        EXPECT_EQ(g_callbackCalls, 2);
    }
}

TEST_F(CgRuntime, WithoutAnInstalledCompilerTheOwnCompilerRuns)
{
    CGcontext context = cgCreateContext();
    cgSetErrorCallback(recordError);
    // The runtime takes the arguments as a list ended by null, so the terminator is required.
    const char* args[] = {"-DSKIN=1", nullptr};
    CGprogram program =
        cgCreateProgram(context, CG_SOURCE, "float4 main() : COLOR { return SKIN; }",
                        CG_PROFILE_ARBFP1, "main", args);
    // ASSERT, because the next check builds a std::string from the program's text, which must not
    // start from a null program.
    ASSERT_NE(program, nullptr) << cgGetLastListing(context);
    // Eleven characters are the ten of "!!ARBfp1.0" plus its newline, so the header has to stand
    // alone on the first line.
    EXPECT_EQ(std::string(cgGetProgramString(program, CG_COMPILED_PROGRAM)).substr(0, 11),
              "!!ARBfp1.0\n");
    EXPECT_EQ(g_callbackCalls, 0);

    // A source it cannot compile is a compile error with the compiler's message.
    EXPECT_EQ(cgCreateProgram(context, CG_SOURCE, "float4 main() : COLOR { return 1 }",
                              CG_PROFILE_ARBFP1, "main", args),
              nullptr);
    EXPECT_EQ(g_callbackCalls, 1);
    EXPECT_EQ(g_callbackError, CG_COMPILER_ERROR);
    EXPECT_STREQ(cgGetLastListing(context), "line 1: error: expected ';' after return, found '}'");

    // Failed compiles are recorded too, which is why there are two entries.
    const std::vector<cg::test::CompileCall> calls = cg::test::compileCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].source, "float4 main() : COLOR { return SKIN; }");
    EXPECT_EQ(calls[0].profile, CG_PROFILE_ARBFP1);
    EXPECT_EQ(calls[0].entry, "main");
    // The record holds the arguments without the closing null.
    EXPECT_EQ(calls[0].args, std::vector<std::string>{"-DSKIN=1"});
    EXPECT_TRUE(calls[0].callbackInstalled);
    EXPECT_TRUE(calls[0].succeeded);
    EXPECT_FALSE(calls[1].succeeded);
    cgDestroyProgram(program);
    cgDestroyContext(context);
}

TEST_F(CgRuntime, InstalledCompilerMakesPrograms)
{
    CGcontext context = cgCreateContext();
    cg::test::setCompiler(testCompiler);
    // No callback is installed yet. It is set between the two compiles, so callbackInstalled must
    // be false in the first record and true in the second.
    const char* args[] = {"-DA", "-DB", nullptr};
    CGprogram program = cgCreateProgram(context, CG_SOURCE, "src", CG_PROFILE_ARBVP1, "main", args);
    ASSERT_NE(program, nullptr);
    EXPECT_STREQ(cgGetProgramString(program, CG_COMPILED_PROGRAM), "!!compiled main src -DA -DB");
    EXPECT_STREQ(cgGetProgramString(program, CG_PROGRAM_SOURCE), "src");

    // The compiler's own error is a compile error with its listing.
    cgSetErrorCallback(recordError);
    EXPECT_EQ(cgCreateProgram(context, CG_SOURCE, "fail", CG_PROFILE_ARBVP1, "main", nullptr),
              nullptr);
    EXPECT_EQ(g_callbackError, CG_COMPILER_ERROR);
    EXPECT_STREQ(cgGetLastListing(context), "error C0000: fail");

    const std::vector<cg::test::CompileCall> calls = cg::test::compileCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_TRUE(calls[0].succeeded);
    EXPECT_FALSE(calls[0].callbackInstalled);
    EXPECT_FALSE(calls[1].succeeded);
    EXPECT_TRUE(calls[1].callbackInstalled);
    cgDestroyProgram(program);
    cgDestroyContext(context);
}

TEST_F(CgRuntime, BadArgumentsAreRefusedWithTheirError)
{
    CGcontext context = cgCreateContext();
    CGcontext gone = cgCreateContext();
    cgDestroyContext(gone);
    // This compiler accepts "src", so a null program below can come only from the argument checks.
    cg::test::setCompiler(testCompiler);
    cgSetErrorCallback(recordError);
    // One wrong argument per row. The 1234 row uses CG_OBJECT to show that the profile is checked
    // even where the text needs no compiling.
    struct Case
    {
        const char* name;
        CGcontext context;
        CGenum type;
        const char* text;
        CGprofile profile;
        CGerror error;
    } cases[] = {
        {"destroyed context", gone, CG_SOURCE, "src", CG_PROFILE_ARBFP1,
         CG_INVALID_CONTEXT_HANDLE_ERROR},
        {"null context", nullptr, CG_SOURCE, "src", CG_PROFILE_ARBFP1,
         CG_INVALID_CONTEXT_HANDLE_ERROR},
        {"null text", context, CG_SOURCE, nullptr, CG_PROFILE_ARBFP1, CG_INVALID_PARAMETER_ERROR},
        {"not a program type", context, CG_COMPILED_PROGRAM, "src", CG_PROFILE_ARBFP1,
         CG_INVALID_PARAMETER_ERROR},
        {"no profile", context, CG_SOURCE, "src", CG_PROFILE_UNKNOWN, CG_INVALID_PROFILE_ERROR},
        {"unknown profile", context, CG_OBJECT, "src", CGprofile(1234), CG_INVALID_PROFILE_ERROR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_callbackCalls = 0;
        EXPECT_EQ(cgCreateProgram(c.context, c.type, c.text, c.profile, "main", nullptr), nullptr);
        EXPECT_EQ(g_callbackCalls, 1);
        EXPECT_EQ(g_callbackError, c.error);
    }
    // A refused call must not leave a program behind, even one the caller got no handle for.
    EXPECT_EQ(cg::test::livePrograms(), programsBefore);
    cgDestroyContext(context);
}

TEST_F(CgRuntime, InjectedErrorsFailTheNextCompiles)
{
    CGcontext context = cgCreateContext();
    cg::test::setCompiler(testCompiler);
    // The two failures are used up by the next two creations of either kind: first a CG_SOURCE,
    // then a CG_OBJECT. Each error is fetched at once, so the second check cannot see the first
    // one's error.
    cg::test::injectCompileErrors(2);
    EXPECT_EQ(cgCreateProgram(context, CG_SOURCE, "a", CG_PROFILE_ARBVP1, "main", nullptr),
              nullptr);
    EXPECT_EQ(cgGetError(), CG_COMPILER_ERROR);
    EXPECT_EQ(cgCreateProgram(context, CG_OBJECT, "b", CG_PROFILE_ARBVP1, "main", nullptr),
              nullptr);
    EXPECT_EQ(cgGetError(), CG_COMPILER_ERROR);
    CGprogram third = cgCreateProgram(context, CG_SOURCE, "c", CG_PROFILE_ARBVP1, "main", nullptr);
    EXPECT_NE(third, nullptr) << "only two compiles were to fail";
    // Creations that fail by injection are recorded like the others: two failed plus one made.
    EXPECT_EQ(cg::test::compileCalls().size(), 3u);

    cg::test::reset();
    EXPECT_TRUE(cg::test::compileCalls().empty());
    EXPECT_TRUE(cgIsProgram(third)) << "reset leaves programs alone";
    EXPECT_EQ(cgCreateProgram(context, CG_SOURCE, "d", CG_PROFILE_ARBVP1, "main", nullptr), nullptr)
        << "reset puts the runtime's own compiler back, which takes no \"d\"";
    EXPECT_STREQ(cgGetLastListing(context), "line 1: error: expected a type, found 'd'");
    // This also destroys the third program, which the body does not destroy itself; TearDown's
    // program count relies on it.
    cgDestroyContext(context);
}

TEST_F(CgRuntime, ProfilesWithoutAGlContextAreUnsupportedUnlessForced)
{
    const CGprofile all[] = {CG_PROFILE_VP40, CG_PROFILE_VP30, CG_PROFILE_VP20, CG_PROFILE_ARBVP1,
                             CG_PROFILE_FP40, CG_PROFILE_FP30, CG_PROFILE_FP20, CG_PROFILE_ARBFP1};
    for (CGprofile profile : all) {
        SCOPED_TRACE(cgGetProfileString(profile));
        EXPECT_FALSE(cgGLIsProfileSupported(profile));
        cg::test::setProfileSupport(profile, cg::test::Support::Supported);
        EXPECT_TRUE(cgGLIsProfileSupported(profile));
        cg::test::setProfileSupport(profile, cg::test::Support::Unsupported);
        EXPECT_FALSE(cgGLIsProfileSupported(profile));
        // Each profile is left forced to Supported, so the loop after reset proves that the
        // override is gone. Leaving it Unsupported would give the same answer either way.
        cg::test::setProfileSupport(profile, cg::test::Support::Supported);
    }
    cg::test::reset();
    for (CGprofile profile : all)
        EXPECT_FALSE(cgGLIsProfileSupported(profile)) << cgGetProfileString(profile);
    EXPECT_FALSE(cgGLIsProfileSupported(CG_PROFILE_UNKNOWN));
}

TEST_F(CgRuntime, ProfileNames)
{
    struct Case
    {
        CGprofile profile;
        const char* name;
    } cases[] = {
        {CG_PROFILE_VP20, "vp20"},       {CG_PROFILE_FP20, "fp20"},
        {CG_PROFILE_VP30, "vp30"},       {CG_PROFILE_FP30, "fp30"},
        {CG_PROFILE_ARBVP1, "arbvp1"},   {CG_PROFILE_FP40, "fp40"},
        {CG_PROFILE_ARBFP1, "arbfp1"},   {CG_PROFILE_VP40, "vp40"},
        {CG_PROFILE_UNKNOWN, "unknown"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(cgGetProfileString(c.profile), c.name);
}

TEST_F(CgRuntime, ErrorsAreKeptUntilFetched)
{
    // SetUp removed the callback, so the next error has nowhere to go and stays pending.
    EXPECT_EQ(cgGetErrorCallback(), nullptr);
    cgDestroyProgram(nullptr); // no callback: the error waits
    EXPECT_EQ(cgGetError(), CG_INVALID_PROGRAM_HANDLE_ERROR);
    EXPECT_EQ(cgGetError(), CG_NO_ERROR) << "fetching clears it";
    cgSetErrorCallback(recordError);
    EXPECT_EQ(cgGetErrorCallback(), &recordError);
    struct Case
    {
        CGerror error;
        const char* text;
    } cases[] = {
        {CG_NO_ERROR, "no error"},
        {CG_COMPILER_ERROR, "the program could not be compiled"},
        {CG_INVALID_CONTEXT_HANDLE_ERROR, "invalid context handle"},
        {CG_INVALID_PROGRAM_HANDLE_ERROR, "invalid program handle"},
        {CG_INVALID_PROFILE_ERROR, "invalid profile"},
        {CG_INVALID_ENUMERANT_ERROR, "invalid enumerant"},
        {CG_INVALID_PARAMETER_ERROR, "invalid parameter"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(cgGetErrorString(c.error), c.text);
}

// A game compiles as long as it runs: the record of calls keeps the latest 64, oldest dropped.
TEST_F(CgRuntime, TheRecordOfCallsKeepsTheLatest64)
{
    CGcontext context = cgCreateContext();
    cg::test::setCompiler(testCompiler);
    // A hundred calls into a record of 64 drop the first 36, p0 to p35, leaving p36 at the front
    // and p99 at the back. The text and the program are gone by the time the record is read, so
    // its entries must hold their own copy.
    for (int i = 0; i < 100; ++i) {
        const std::string text = "p" + std::to_string(i);
        CGprogram p =
            cgCreateProgram(context, CG_OBJECT, text.c_str(), CG_PROFILE_ARBVP1, "main", nullptr);
        ASSERT_NE(p, nullptr);
        cgDestroyProgram(p);
    }
    const std::vector<cg::test::CompileCall> calls = cg::test::compileCalls();
    // ASSERT, since front() and back() are undefined on an empty vector.
    ASSERT_EQ(calls.size(), 64u);
    EXPECT_EQ(calls.front().source, "p36");
    EXPECT_EQ(calls.back().source, "p99");
    cgDestroyContext(context);
}
