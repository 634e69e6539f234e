#include "platform/cg/TestHooks.h"

#include "platform/cg/Runtime.h"

namespace cg::test {

void setCompiler(Compiler compiler)
{
    detail::runtime().compiler = compiler;
}

void setProfileSupport(CGprofile profile, Support support)
{
    const int slot = detail::profileSlot(profile);
    if (slot >= 0)
        detail::runtime().support[slot] = support;
}

void injectCompileErrors(int count)
{
    detail::runtime().injectedErrors = count;
}

std::vector<CompileCall> compileCalls()
{
    return detail::runtime().calls;
}

int liveContexts()
{
    return int(detail::runtime().contexts.size());
}

int livePrograms()
{
    return int(detail::runtime().programs.size());
}

void reset()
{
    detail::Runtime& rt = detail::runtime();
    rt.compiler = nullptr;
    rt.injectedErrors = 0;
    rt.calls.clear();
    for (Support& s : rt.support)
        s = Support::Ask;
}

} // namespace cg::test
