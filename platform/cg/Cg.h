#pragma once
// Our own shader compiler runtime: contexts, an error callback, programs compiled from a
// composed source for a profile (Compiler.h: the language and the ARB text it gives), and the
// compiled program text. A test may put a compiler of its own in place of ours
// (cg::test::setCompiler). Main thread only.

struct _CGcontext;
struct _CGprogram;
typedef _CGcontext* CGcontext;
typedef _CGprogram* CGprogram;

// Profile numbers are those the engine stores and compares; 0 is "no profile".
enum CGprofile {
    CG_PROFILE_UNKNOWN = 0,
    CG_PROFILE_VP20 = 6146,
    CG_PROFILE_FP20 = 6147,
    CG_PROFILE_VP30 = 6148,
    CG_PROFILE_FP30 = 6149,
    CG_PROFILE_ARBVP1 = 6150,
    CG_PROFILE_FP40 = 6151,
    CG_PROFILE_ARBFP1 = 7000,
    CG_PROFILE_VP40 = 7001,
};

enum CGenum {
    CG_SOURCE = 1,           // cgCreateProgram: the text is source
    CG_OBJECT = 2,           // cgCreateProgram: the text is already compiled (accepted as is)
    CG_COMPILED_PROGRAM = 3, // cgGetProgramString: the compiled text
    CG_PROGRAM_SOURCE = 4,   // cgGetProgramString: the source it was made from
    CG_PROGRAM_ENTRY = 5,    // cgGetProgramString: the entry name
};

enum CGerror {
    CG_NO_ERROR = 0,
    CG_COMPILER_ERROR = 1,
    CG_INVALID_CONTEXT_HANDLE_ERROR = 2,
    CG_INVALID_PROGRAM_HANDLE_ERROR = 3,
    CG_INVALID_PROFILE_ERROR = 4,
    CG_INVALID_ENUMERANT_ERROR = 5,
    CG_INVALID_PARAMETER_ERROR = 6,
};

typedef void (*CGerrorCallbackFunc)();

CGcontext cgCreateContext();
// True for a context made by cgCreateContext and not destroyed yet.
bool cgIsContext(CGcontext context);
// Destroys the context with every program made in it.
void cgDestroyContext(CGcontext context);

// Called, when installed, each time an error is raised; the callback reads it with cgGetError.
void cgSetErrorCallback(CGerrorCallbackFunc callback);
CGerrorCallbackFunc cgGetErrorCallback();
// The error raised last, which this call clears.
CGerror cgGetError();
const char* cgGetErrorString(CGerror error);
// The compiler's messages of the last failed compile ("" when none).
const char* cgGetLastListing(CGcontext context);

// Compiles `text` for `profile` with the entry `entry`; `args` (ended by a null pointer, may be
// null) are the compiler's arguments. Null on any failure, with CG_COMPILER_ERROR raised.
CGprogram cgCreateProgram(CGcontext context, CGenum type, const char* text, CGprofile profile,
                          const char* entry, const char** args);
// True for a program made by cgCreateProgram and not destroyed yet.
bool cgIsProgram(CGprogram program);
// The program's text of the kind asked for, zero-terminated and owned by the program; null for a
// program that is not valid.
const char* cgGetProgramString(CGprogram program, CGenum kind);
CGprofile cgGetProgramProfile(CGprogram program);
void cgDestroyProgram(CGprogram program);

const char* cgGetProfileString(CGprofile profile);
