#pragma once
// One scene of the game flow. Sequences form a tree through the slots of the sequence manager,
// which owns them and drives them once per frame through the stubs below; a derived sequence keeps
// its own state machine in `state` and reacts in the hooks.
#include <cstdint>

class cSequenceManager;

class cSequence
{
public:
    // Life states.
    enum : int32_t {
        LIFE_CREATED = 0, // never ticked
        LIFE_RUNNING = 1,
        LIFE_EXITING = 2, // its exit hook runs at the next tick
        LIFE_DEAD = 4,    // exit done, waiting to be removed
    };
    static constexpr int32_t kNO_STATE = -10;
    static constexpr int32_t kDEFAULT_PRIORITY = 50;

    int32_t state = kNO_STATE;
    int32_t nextState = kNO_STATE;
    bool stateChanged = false;
    bool flag = false;
    int32_t param = 0;
    int32_t stateCount = 0; // zeroed whenever `state` changes
    int32_t work[2] = {0, 0};
    int32_t slot = -1;
    int32_t parent = -1;
    int32_t firstChild = -1;  // the most recently registered child
    int32_t nextSibling = -1; // the next older sibling
    int32_t result = 0;
    int32_t priority = kDEFAULT_PRIORITY; // lower runs first
    int32_t timeMark = 0;                 // a game-clock time of the derived sequence
    char* name = nullptr;                 // made at the first tick
    int32_t life = LIFE_CREATED;
    int32_t nextLife = LIFE_CREATED;
    bool lifeChangePending = false;

    cSequence();
    cSequence(const cSequence&) = delete;
    cSequence& operator=(const cSequence&) = delete;

    // Hooks; the manager passes a null argument.
    virtual void onCreate(void* arg);
    virtual void onTick(void* arg);
    virtual void onExit(void* arg);
    virtual void onUpdate(void* arg);
    virtual void onDraw(void* arg);
    virtual void childTerminationHandler(long childSlot, long childResult);
    // True consumes the signal: this sequence's own subtree does not see it.
    virtual bool parentSignalHandler(long senderSlot, long signal, void* data);
    virtual ~cSequence();
    // Allocates `name`; the base writes "cSequence [<address>]".
    virtual void makeName();

    // The manager's drivers of one sequence.
    void stubTick(void* arg);
    void stubUpdate(void* arg);
    void stubDraw(void* arg);

    // Asks the sequence to end: it exits at its next tick. Exiting and dead sequences are left as
    // they are.
    void kill();
    // Enters `next` at the next tick; before the first tick at once.
    void changeState(int32_t next);

protected:
    // Replaces `name` by a copy of `text`.
    void setName(const char* text);

private:
    friend class cSequenceManager;

    // Manager bookkeeping: the registration's serial number, which lets a pass skip sequences
    // registered after it began, and how many of the manager's calls into this sequence are under
    // way, which keeps it from being deleted under its own hooks.
    uint64_t registration = 0;
    int32_t busy = 0;
};

inline void cSequence::changeState(int32_t next)
{
    nextState = next;
    if (life == LIFE_CREATED) {
        state = next;
        stateCount = 0;
    }
}
