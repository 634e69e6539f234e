/*
 * Registers as tool 6 a sequence that kills itself in its first tick and, on exit, destroys the
 * layout objects in its list.
 */
#include "devtools/seqVelotra.h"

#include "devtools/DevToolRegistry.h"
#include "ui/layout/cVeloObject.h"

namespace {

// The menu row "Velotra test".
const DevToolRegistrar kVelotraTool(6, "seqVelotra", []() -> cSequence* { return new seqVelotra; });

} // namespace

seqVelotra* seqVelotra::_pMy = nullptr;

void seqVelotra::makeName()
{
    setName("seqVelotra");
}

void seqVelotra::onCreate(void*)
{
    _pMy = this;
    entries.clear();
}

void seqVelotra::onTick(void*)
{
    kill();
}

void seqVelotra::onExit(void*)
{
    for (sEntry& entry : entries) {
        if (entry.object == nullptr)
            continue;
        entry.object->destroy();
        delete entry.object;
        entry.object = nullptr;
    }
    entries.clear();
    // A later instance may have put itself here in its onCreate; its pointer must survive this
    // exit.
    if (_pMy == this)
        _pMy = nullptr;
}
