#include "devtools/DevToolRegistry.h"

#include "core/nuvoset/Platform.h"

namespace {

// In a function so that registrars of any file may run before this file's statics.
sDevTool* table()
{
    static sDevTool tools[DevToolRegistry::kMAX_ID + 1] = {};
    return tools;
}

} // namespace

bool DevToolRegistry::add(int32_t id, const char* name, cSequence* (*make)())
{
    if (id < 1 || id > kMAX_ID || !make || table()[id].make)
        return false;
    table()[id] = {id, name ? name : "", make};
    return true;
}

const sDevTool* DevToolRegistry::find(int32_t id)
{
    if (id < 1 || id > kMAX_ID || !table()[id].make)
        return nullptr;
    return &table()[id];
}

cSequence* DevToolRegistry::create(int32_t id)
{
    const sDevTool* tool = find(id);
    return tool ? tool->make() : nullptr;
}

int32_t DevToolRegistry::count()
{
    int32_t n = 0;
    for (int32_t id = 1; id <= kMAX_ID; ++id)
        n += table()[id].make ? 1 : 0;
    return n;
}

sDevTool DevToolRegistry::swap(int32_t id, const char* name, cSequence* (*make)())
{
    if (id < 1 || id > kMAX_ID)
        return {};
    const sDevTool held = table()[id];
    table()[id] = make ? sDevTool{id, name ? name : "", make} : sDevTool{};
    return held;
}

DevToolRegistrar::DevToolRegistrar(int32_t id, const char* name, cSequence* (*make)())
{
    // Two tools on one id is a build mistake; the first keeps the id.
    if (!DevToolRegistry::add(id, name, make))
        nuvo::Platform::printf("[DevToolRegistry] %s not registered on id %d\n", name ? name : "?",
                               int(id));
}
