#pragma once
// The only scheduler of the game flow. It owns every registered sequence in a 256-slot table;
// once per frame it sorts them by priority, removes the finished ones from the leaves up, and runs
// the tick, update and draw passes, bracketing the last two with the renderer's and the layout
// managers' passes (through g_sequenceHooks). Main thread only.
//
// A pass works on the order it began with: a sequence removed during a pass is skipped, and so is
// one registered during it, even when it took a slot freed meanwhile. A sequence is never deleted
// while the manager is inside one of its hooks; such a removal kills it instead, and the
// termination pass removes it later.
#include <cstdint>

#include "app/base/tPointerManager.h"
#include "app/base/tSingletonSupport.h"
#include "app/cSequence.h"

class cSequenceManager : public tPointerManager<cSequence, 8>,
                         public tSingletonSupport<cSequenceManager>
{
public:
    typedef void (cSequence::*Hook)(void* arg);

    int32_t order[kSLOT_COUNT];
    int32_t orderCount = 0;
    bool orderDirty = false;
    bool terminating = false; // suppresses the child-termination hooks during forceTerminate
    int32_t terminateDepth = 0;

    cSequenceManager();
    // Deletes every sequence still registered, in slot order, without exit hooks.
    ~cSequenceManager() override;

    // Takes ownership of `seq`. The slot, or -1 when `seq` is refused: null, already registered,
    // a parent slot that holds no sequence, or a full table; a refused sequence is deleted
    // (except one that is registered already) and the refusal reported.
    int32_t regist(cSequence* seq, long parentSlot);
    // One frame; `paused` skips the tick pass.
    void routine(bool paused);

    // Removes the sequence at once when it has no children; otherwise does nothing.
    void killSequence(long slot);
    // Removes one sequence: its exit hook when it ever ran, its parent's child-termination hook,
    // then deletion.
    void _doTerminate(long slot);
    // Removes every descendant of the sequence, deepest first, without child-termination hooks;
    // the sequence itself stays.
    void forceTerminate(long slot);
    // Sends `signal` down the subtree under `fromSlot`, depth first; a child that consumes it
    // keeps it from its own children.
    void relaySignal(long senderSlot, long fromSlot, long signal, void* data);

    // Rebuilds `order`: occupied slots ascending, then a stable sort by priority.
    void sort();
    // Calls `hook` on every sequence in pass order (rebuilding it first when dirty).
    void callback(Hook hook, void* arg);

private:
    // The sequence in `slot`, or null with an error report naming the operation.
    cSequence* find(long slot, const char* operation) const;
    void unlinkFromParent(cSequence* seq);

    uint64_t registrations = 0;
};

// callback on the manager singleton with a null argument; nothing without a manager.
void callThreads(cSequenceManager::Hook hook);
