/*
 * Keeps the shader compiler's handles, error state and program texts behind a C-style interface.
 * All calls share one Runtime object, which holds the sets of live contexts and programs; a handle
 * is looked up there before it is followed. Creating a program logs the request, picks a compiler,
 * and stores the text with its context, which owns the program from then on. Failures go through
 * raise, which keeps the error for cgGetError and runs the callback.
 */
#include "platform/cg/Cg.h"

#include "platform/cg/Compiler.h"
#include "platform/cg/Runtime.h"

namespace cg::detail {

Runtime& runtime()
{
    // Built on first use, so it exists whichever call comes first.
    static Runtime instance;
    return instance;
}

void raise(CGerror error)
{
    Runtime& rt = runtime();
    // Stored before the callback runs, since the callback fetches it with cgGetError. That read
    // clears it, so the code that made the failing call may then find CG_NO_ERROR.
    rt.error = error;
    if (rt.callback)
        rt.callback();
}

int profileSlot(CGprofile profile)
{
    // The position in this list is the slot that indexes the runtime's support table:
    // CG_PROFILE_ARBFP1 (7000) gives 6. The profile numbers have gaps, hence the search.
    static const CGprofile kProfiles[8] = {CG_PROFILE_VP20,   CG_PROFILE_FP20,   CG_PROFILE_VP30,
                                           CG_PROFILE_FP30,   CG_PROFILE_ARBVP1, CG_PROFILE_FP40,
                                           CG_PROFILE_ARBFP1, CG_PROFILE_VP40};
    for (int i = 0; i < 8; ++i)
        if (kProfiles[i] == profile)
            return i;
    return -1;
}

} // namespace cg::detail

using cg::detail::raise;
using cg::detail::runtime;

CGcontext cgCreateContext()
{
    CGcontext context = new _CGcontext;
    runtime().contexts.insert(context);
    return context;
}

bool cgIsContext(CGcontext context)
{
    // Only the pointer's value is compared, so a handle already destroyed can be asked about
    // without being followed.
    return context && runtime().contexts.count(context) != 0;
}

void cgDestroyContext(CGcontext context)
{
    if (!cgIsContext(context)) {
        raise(CG_INVALID_CONTEXT_HANDLE_ERROR);
        return;
    }
    // Programs are deleted here directly: cgDestroyProgram would erase from the very set this loop
    // walks.
    for (CGprogram program : context->programs) {
        runtime().programs.erase(program);
        delete program;
    }
    runtime().contexts.erase(context);
    delete context;
}

void cgSetErrorCallback(CGerrorCallbackFunc callback)
{
    runtime().callback = callback;
}

CGerrorCallbackFunc cgGetErrorCallback()
{
    return runtime().callback;
}

CGerror cgGetError()
{
    const CGerror error = runtime().error;
    runtime().error = CG_NO_ERROR;
    return error;
}

const char* cgGetErrorString(CGerror error)
{
    switch (error) {
    case CG_NO_ERROR:
        return "no error";
    case CG_COMPILER_ERROR:
        return "the program could not be compiled";
    case CG_INVALID_CONTEXT_HANDLE_ERROR:
        return "invalid context handle";
    case CG_INVALID_PROGRAM_HANDLE_ERROR:
        return "invalid program handle";
    case CG_INVALID_PROFILE_ERROR:
        return "invalid profile";
    case CG_INVALID_ENUMERANT_ERROR:
        return "invalid enumerant";
    case CG_INVALID_PARAMETER_ERROR:
        return "invalid parameter";
    }
    return "unknown error";
}

const char* cgGetLastListing(CGcontext context)
{
    // The pointer is into the context's own string: it ends with the context or when another
    // failed compile replaces the listing. A successful compile leaves the listing as it was.
    return cgIsContext(context) ? context->listing.c_str() : "";
}

CGprogram cgCreateProgram(CGcontext context, CGenum type, const char* text, CGprofile profile,
                          const char* entry, const char** args)
{
    cg::detail::Runtime& rt = runtime();
    cg::test::CompileCall call;
    call.source = text ? text : "";
    call.profile = profile;
    call.entry = entry ? entry : "";
    for (const char** arg = args; arg && *arg; ++arg)
        call.args.push_back(*arg);
    call.callbackInstalled = rt.callback != nullptr;

    // Failed requests are logged too, and before raise, so the record exists when the callback
    // runs. The call record is moved away here, so nothing may use it afterwards.
    auto fail = [&](CGerror error) -> CGprogram {
        rt.record(std::move(call));
        raise(error);
        return nullptr;
    };
    if (!cgIsContext(context))
        return fail(CG_INVALID_CONTEXT_HANDLE_ERROR);
    if (!text || (type != CG_SOURCE && type != CG_OBJECT))
        return fail(CG_INVALID_PARAMETER_ERROR);
    if (cg::detail::profileSlot(profile) < 0)
        return fail(CG_INVALID_PROFILE_ERROR);

    std::string compiled;
    std::string listing;
    bool ok;
    // An injected error comes before the other cases, so it fails even text that is already
    // compiled.
    if (rt.injectedErrors > 0) {
        --rt.injectedErrors;
        ok = false;
        listing = "compile error injected by a test";
    } else if (type == CG_OBJECT) {
        compiled = text;
        ok = true;
    } else if (rt.compiler) {
        ok = rt.compiler(text, profile, call.entry.c_str(), args, &compiled, &listing);
    } else {
        ok = cg::detail::compileProgram(text, profile, call.entry.c_str(), args, &compiled,
                                        &listing);
    }
    if (!ok) {
        // Set before the error is raised, so that the callback can already read the listing.
        context->listing = listing;
        return fail(CG_COMPILER_ERROR);
    }

    CGprogram program = new _CGprogram;
    program->context = context;
    program->profile = profile;
    // Entry and source are copied out of the call record before it is moved into the log below.
    program->entry = call.entry;
    program->source = call.source;
    program->compiled = compiled;
    context->programs.insert(program);
    rt.programs.insert(program);
    call.succeeded = true;
    rt.record(std::move(call));
    return program;
}

bool cgIsProgram(CGprogram program)
{
    return program && runtime().programs.count(program) != 0;
}

const char* cgGetProgramString(CGprogram program, CGenum kind)
{
    if (!cgIsProgram(program)) {
        raise(CG_INVALID_PROGRAM_HANDLE_ERROR);
        return nullptr;
    }
    switch (kind) {
    case CG_COMPILED_PROGRAM:
        return program->compiled.c_str();
    case CG_PROGRAM_SOURCE:
        return program->source.c_str();
    case CG_PROGRAM_ENTRY:
        return program->entry.c_str();
    default:
        raise(CG_INVALID_ENUMERANT_ERROR);
        return nullptr;
    }
}

CGprofile cgGetProgramProfile(CGprogram program)
{
    return cgIsProgram(program) ? program->profile : CG_PROFILE_UNKNOWN;
}

void cgDestroyProgram(CGprogram program)
{
    if (!cgIsProgram(program)) {
        raise(CG_INVALID_PROGRAM_HANDLE_ERROR);
        return;
    }
    // The context is still there: destroying it would have taken this program out of the live set
    // as well.
    program->context->programs.erase(program);
    runtime().programs.erase(program);
    delete program;
}

const char* cgGetProfileString(CGprofile profile)
{
    switch (profile) {
    case CG_PROFILE_VP20:
        return "vp20";
    case CG_PROFILE_FP20:
        return "fp20";
    case CG_PROFILE_VP30:
        return "vp30";
    case CG_PROFILE_FP30:
        return "fp30";
    case CG_PROFILE_ARBVP1:
        return "arbvp1";
    case CG_PROFILE_FP40:
        return "fp40";
    case CG_PROFILE_ARBFP1:
        return "arbfp1";
    case CG_PROFILE_VP40:
        return "vp40";
    default:
        return "unknown";
    }
}
