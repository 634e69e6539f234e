#pragma once
// Internal: the state behind the runtime's handles, shared by its source files.
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/cg/Cg.h"
#include "platform/cg/TestHooks.h"

struct _CGcontext
{
    std::set<CGprogram> programs;
    std::string listing; // messages of the last failed compile
};

struct _CGprogram
{
    CGcontext context = nullptr;
    CGprofile profile = CG_PROFILE_UNKNOWN;
    std::string entry;
    std::string source;
    std::string compiled;
};

namespace cg::detail {

struct Runtime
{
    std::set<CGcontext> contexts;
    std::set<CGprogram> programs;
    CGerrorCallbackFunc callback = nullptr;
    CGerror error = CG_NO_ERROR;
    test::Compiler compiler = nullptr;
    int injectedErrors = 0;
    // The latest compile calls, for the tests: a running game compiles on, so the record keeps
    // only the last kRECORDED rather than every source it was ever given.
    static constexpr size_t kRECORDED = 64;
    std::vector<test::CompileCall> calls;
    void record(test::CompileCall&& call)
    {
        if (calls.size() >= kRECORDED)
            calls.erase(calls.begin());
        calls.push_back(std::move(call));
    }
    test::Support support[8] = {}; // by profileSlot
};

Runtime& runtime();
// Records the error and calls the installed callback.
void raise(CGerror error);
// Index of a profile in Runtime::support, -1 for an unknown one.
int profileSlot(CGprofile profile);

} // namespace cg::detail
