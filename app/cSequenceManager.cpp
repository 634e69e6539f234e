/*
 * Schedules a tree of sequences whose parent, child and sibling links are slot numbers, not
 * pointers. routine drives a frame: it sorts, retires dead leaves, then hands each stub to
 * callback, which calls it on the sequences in priority order. Hooks may register or remove
 * sequences in the middle of a pass, so passes iterate over copies, registration numbers tell
 * newcomers apart, and busy counts hold back deletion. Removals end in _doTerminate, which exits,
 * reports, unlinks and deletes in that order.
 */
#include "app/cSequenceManager.h"

#include <cstring>

#include "app/cSequenceHooks.h"
#include "core/nuvoset/Platform.h"

cSequenceHooks g_sequenceHooks = {};

namespace {

// Keeps a sequence from being deleted while the manager is inside one of its calls.
class BusyScope
{
public:
    // A count instead of a flag because calls nest: a tick hook can have a signal relayed back to
    // its own sequence, and the end of the inner call must not clear the outer one's mark.
    explicit BusyScope(int32_t& counter) : count(counter) { ++count; }
    ~BusyScope() { --count; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    int32_t& count;
};

inline void callHook(void (*hook)())
{
    if (hook != nullptr)
        hook();
}

} // namespace

cSequenceManager::cSequenceManager()
{
    std::memset(order, 0, sizeof order);
}

cSequenceManager::~cSequenceManager() = default;

cSequence* cSequenceManager::find(long slot, const char* operation) const
{
    cSequence* seq = slot >= 0 && slot < kSLOT_COUNT ? slots[slot] : nullptr;
    if (seq == nullptr)
        nuvo::Platform::diagnosis(nuvo::LEVEL_ERROR,
                                  "cSequenceManager : %s : no sequence in slot %ld.\n", operation,
                                  slot);
    return seq;
}

int32_t cSequenceManager::regist(cSequence* seq, long parentSlot)
{
    if (seq == nullptr) {
        nuvo::Platform::diagnosis(nuvo::LEVEL_ERROR,
                                  "cSequenceManager : regist : null sequence.\n");
        return -1;
    }
    // Storing it twice would delete it twice.
    if (isSlot(seq->slot) && slots[seq->slot] == seq) {
        nuvo::Platform::diagnosis(nuvo::LEVEL_ERROR,
                                  "cSequenceManager : regist : sequence already in slot %d.\n",
                                  seq->slot);
        return -1;
    }
    // A negative parent slot registers a root, whose parent field is left alone. A parent that was
    // asked for is looked up before a slot is taken, so a refusal has nothing to undo in the
    // table.
    cSequence* parentSeq = nullptr;
    if (parentSlot >= 0) {
        parentSeq = find(parentSlot, "regist (parent)");
        if (parentSeq == nullptr) {
            delete seq;
            return -1;
        }
    }
    const int32_t taken = add(seq);
    if (taken < 0) {
        nuvo::Platform::diagnosis(nuvo::LEVEL_ERROR,
                                  "cSequenceManager : regist : all %d slots taken; sequence "
                                  "deleted.\n",
                                  kSLOT_COUNT);
        delete seq;
        return -1;
    }
    seq->slot = taken;
    seq->registration = registrations++;
    if (parentSeq != nullptr) {
        seq->parent = static_cast<int32_t>(parentSlot);
        // New children go to the front. Registering slot 5 and then slot 9 under one parent gives
        // firstChild 9, whose nextSibling is 5.
        seq->nextSibling = parentSeq->firstChild;
        parentSeq->firstChild = taken;
    }
    orderDirty = true;
    return taken;
}

void cSequenceManager::sort()
{
    orderCount = 0;
    for (int32_t i = 0; i < kSLOT_COUNT; ++i) {
        if (slots[i] != nullptr)
            order[orderCount++] = i;
    }
    // Bubble sort, swapping only on a strictly smaller priority, so that equal priorities keep
    // ascending slot order; everything past a pass's last swap is in place already.
    int32_t limit = orderCount - 1;
    // Priorities 50, 10, 50 in slots 0, 1, 2 give the order 1, 0, 2: the first pass swaps only at
    // index 0, so the limit drops to 0 and the loop ends. A pass without a swap ends it the same
    // way.
    while (limit > 0) {
        int32_t lastSwap = 0;
        for (int32_t i = 0; i < limit; ++i) {
            if (slots[order[i + 1]]->priority < slots[order[i]]->priority) {
                const int32_t held = order[i];
                order[i] = order[i + 1];
                order[i + 1] = held;
                lastSwap = i;
            }
        }
        limit = lastSwap;
    }
    orderDirty = false;
}

void cSequenceManager::callback(Hook hook, void* arg)
{
    if (orderDirty)
        sort();
    // A copy, so that a hook that rebuilds the order does not shift this pass under its feet.
    int32_t pass[kSLOT_COUNT];
    const int32_t count = orderCount;
    std::memcpy(pass, order, sizeof(int32_t) * static_cast<size_t>(count));
    // With three registrations so far, numbered 0 to 2, this is 3. A sequence registered by a hook
    // during the pass gets number 3 or more and waits for a later pass.
    const uint64_t begun = registrations;
    for (int32_t i = 0; i < count; ++i) {
        cSequence* seq = slots[pass[i]];
        if (seq == nullptr || seq->registration >= begun)
            continue;
        BusyScope busy(seq->busy);
        (seq->*hook)(arg);
    }
}

void callThreads(cSequenceManager::Hook hook)
{
    if (cSequenceManager::_pInstance != nullptr)
        cSequenceManager::_pInstance->callback(hook, nullptr);
}

void cSequenceManager::routine(bool paused)
{
    // Sorted every frame, whatever orderDirty says, because priority is a public field and a
    // change to it marks nothing.
    sort();

    // Termination pass: a subtree goes from the leaves up over successive frames, each parent
    // hearing of each child's end.
    {
        int32_t pass[kSLOT_COUNT];
        const int32_t count = orderCount;
        std::memcpy(pass, order, sizeof(int32_t) * static_cast<size_t>(count));
        const uint64_t begun = registrations;
        for (int32_t i = 0; i < count; ++i) {
            cSequence* seq = slots[pass[i]];
            if (seq == nullptr || seq->registration >= begun)
                continue;
            // With A the parent of B and B of C, a dead A has B killed in this frame; B exits in
            // the tick pass, and C is killed in the next frame. Once C is dead and removed, B has
            // no child left and can go too. A child that was never ticked is left alone until it
            // is running.
            if (seq->life == cSequence::LIFE_RUNNING) {
                const cSequence* parentSeq = get(seq->parent);
                if (parentSeq != nullptr
                    && (parentSeq->life == cSequence::LIFE_EXITING
                        || parentSeq->life == cSequence::LIFE_DEAD))
                    seq->kill();
            }
            if (seq->life == cSequence::LIFE_DEAD && seq->firstChild < 0)
                _doTerminate(pass[i]);
        }
    }

    // While paused, kills stay pending because stubTick applies them, but leaves that are already
    // dead are still removed above.
    if (!paused)
        callback(&cSequence::stubTick, nullptr);

    // A reference, not a copy, so an entry that a sequence sets or clears during a pass counts for
    // the calls that follow in the same frame.
    const cSequenceHooks& hooks = g_sequenceHooks;
    callHook(hooks.pRendererBeginUpdate);
    callback(&cSequence::stubUpdate, nullptr);
    if (hooks.pUpdateCameraChannels != nullptr)
        hooks.pUpdateCameraChannels(paused);
    callHook(hooks.pLayoutPackUpdate);
    callHook(hooks.pLayoutUpdate);
    callHook(hooks.pRendererEndUpdate);

    // With no sequence left the draw phase is skipped; the application then ends.
    if (orderCount == 0)
        return;
    callHook(hooks.pRendererBeginDraw);
    callback(&cSequence::stubDraw, nullptr);
    callHook(hooks.pLayoutBegin);
    callHook(hooks.pLayoutPackDraw);
    callHook(hooks.pLayoutDraw);
    callHook(hooks.pLayoutEnd);
    callHook(hooks.pRendererEndDraw);
}

void cSequenceManager::killSequence(long slot)
{
    const cSequence* seq = find(slot, "killSequence");
    if (seq != nullptr && seq->firstChild < 0)
        _doTerminate(slot);
}

void cSequenceManager::unlinkFromParent(cSequence* seq)
{
    cSequence* parentSeq = get(seq->parent);
    if (parentSeq == nullptr)
        return;
    if (parentSeq->firstChild == seq->slot) {
        parentSeq->firstChild = seq->nextSibling;
        return;
    }
    // At most one step per slot: a damaged chain cannot loop for ever.
    cSequence* sibling = get(parentSeq->firstChild);
    for (int32_t steps = 0; sibling != nullptr && steps < kSLOT_COUNT; ++steps) {
        // In a chain 9, 5, 2, removing 5 makes 9 point to 2. The first child has no older link to
        // patch and is handled above through the parent.
        if (sibling->nextSibling == seq->slot) {
            sibling->nextSibling = seq->nextSibling;
            return;
        }
        sibling = get(sibling->nextSibling);
    }
}

void cSequenceManager::_doTerminate(long slot)
{
    cSequence* seq = find(slot, "_doTerminate");
    if (seq == nullptr)
        return;
    // Deleting it now would pull it from under a hook of its own that is still running, or orphan
    // children whose removal was refused for the same reason: it ends the ordinary way instead.
    if (seq->busy > 0 || seq->firstChild >= 0) {
        nuvo::Platform::diagnosis(nuvo::LEVEL_WARNING,
                                  "cSequenceManager : _doTerminate : the sequence in slot %ld is "
                                  "busy or has children; killed instead.\n",
                                  slot);
        seq->kill();
        return;
    }
    {
        BusyScope busy(seq->busy);
        // A sequence that never ticked gets no exit hook. For a running one, kill records the
        // request and stubTick applies it at once, running onExit. A dead one passes through
        // stubTick without a second exit.
        if (seq->life != cSequence::LIFE_CREATED) {
            if (seq->life == cSequence::LIFE_RUNNING)
                seq->kill();
            seq->stubTick(nullptr);
        }
        cSequence* parentSeq = get(seq->parent);
        // A dead parent has had its own exit and is not called again. The parent is marked busy as
        // well, so its handler cannot get it deleted during the call.
        if (parentSeq != nullptr && parentSeq->life != cSequence::LIFE_DEAD && !terminating) {
            BusyScope parentBusy(parentSeq->busy);
            parentSeq->childTerminationHandler(slot, seq->result);
        }
        // Unlinked after the handler, so that children the handler registered under the same
        // parent, which now stand at the front of the chain, are taken into account.
        unlinkFromParent(seq);
    }
    // The busy scope has to close before the delete, since its destructor still writes to the
    // sequence.
    release(static_cast<int32_t>(slot));
    delete seq;
}

void cSequenceManager::forceTerminate(long slot)
{
    const cSequence* seq = find(slot, "forceTerminate");
    if (seq == nullptr)
        return;
    // The depth tells the starting sequence from its descendants. For 1 over 2 over 3 the calls
    // reach depth 3; on the way back 3 and then 2 see a depth above 0 and are removed, while 1
    // sees 0, stays, and switches the child-termination hooks on again.
    ++terminateDepth;
    terminating = true;
    int32_t child = seq->firstChild;
    for (int32_t steps = 0; child >= 0 && steps < kSLOT_COUNT; ++steps) {
        const cSequence* childSeq = get(child);
        if (childSeq == nullptr)
            break;
        // Read before the recursive call, which normally deletes the child.
        const int32_t next = childSeq->nextSibling;
        forceTerminate(child);
        child = next;
    }
    --terminateDepth;
    if (terminateDepth > 0)
        _doTerminate(slot);
    else
        terminating = false;
}

void cSequenceManager::relaySignal(long senderSlot, long fromSlot, long signal, void* data)
{
    const cSequence* from = find(fromSlot, "relaySignal");
    if (from == nullptr)
        return;
    int32_t child = from->firstChild;
    for (int32_t steps = 0; child >= 0 && steps < kSLOT_COUNT; ++steps) {
        cSequence* childSeq = get(child);
        if (childSeq == nullptr)
            break;
        // Read before the handler runs, so the walk continues from the link as it stood then. A
        // sibling the handler registers goes to the front of the chain, behind this walk.
        const int32_t next = childSeq->nextSibling;
        bool consumed;
        {
            BusyScope busy(childSeq->busy);
            consumed = childSeq->parentSignalHandler(senderSlot, signal, data);
        }
        // senderSlot stays the original sender at every level; only the slot whose children are
        // visited moves down.
        if (!consumed)
            relaySignal(senderSlot, child, signal, data);
        child = next;
    }
}
