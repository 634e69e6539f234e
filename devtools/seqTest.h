#pragma once
// The developer menu: the tools of seqInfo, moved through with up and down and decided with
// start or the accelerator; a decided tool runs as the menu's child and the menu takes over
// again when it ends. "Return to Game", Escape or the exit input end the menu with result 1.
// Back from a tool the menu takes no key for kBACK_LOCKOUT_MS of game time: a tool that ends
// only after its loads (the loop of every course and car) is left by pressing Escape again and
// again, and a press landing just after it ended must not leave the menu too.
// A row whose tool the program does not hold (DevToolRegistry) is disabled: grey, skipped.
#include <cstdint>

#include "app/base/tSelecter.h"
#include "app/cSequence.h"

struct sSeqInfo
{
    const char* label;
    int32_t id;
    bool enabled;
};

class ModeSelecter : public tSelecter<const sSeqInfo>
{
public:
    void putList(long x, long y, char* title, bool flag) override;
};

class seqTest : public cSequence
{
public:
    static constexpr int32_t kROWS = 20;
    static const sSeqInfo seqInfo[kROWS];
    // The application's state word while the menu runs: developer mode 5, no sub-state.
    static constexpr int32_t kSTATE_WORD = 0x5FFFF;
    // Trigger bits of the UI input device.
    static constexpr uint32_t kEXIT_BITS = 0x8 | 0x8000;
    static constexpr uint32_t kUP_BIT = 0x800;
    static constexpr uint32_t kDOWN_BIT = 0x1000;
    static constexpr uint32_t kDECIDE_BITS = 0x1 | 0x10;
    static constexpr int32_t kBACK_LOCKOUT_MS = 500;

    int32_t childResult = -1; // of the last tool that ended, or -1
    int32_t chosenId = -1;    // the running tool's id, or -1 while the menu is active
    ModeSelecter* selecter = nullptr;
    // The id -d N decides at the first tick, or -1.
    int32_t pendingId = -1;
    // The running tool has ended; kept apart from the result, which a tool may set negative.
    bool childEnded = false;
    int32_t childSlot = -1;
    // The game clock when the last tool ended: keys count again kBACK_LOCKOUT_MS after it.
    int32_t backTime = 0;
    bool backLocked = false;

    explicit seqTest(int32_t decideId = -1);
    ~seqTest() override;

    // The developer program's hook: the menu deciding decideId (or -1) at its first tick.
    static cSequence* make(int32_t decideId);

    void onCreate(void* arg) override;
    void onTick(void* arg) override;
    void onUpdate(void* arg) override;
    void onDraw(void* arg) override;
    void onExit(void* arg) override;
    void childTerminationHandler(long childSlot, long childResult) override;

private:
    // Decides an id: 0 ends the menu, a tool's id starts it; false when the program has no
    // tool of that id (the menu stays).
    bool decide(int32_t id);
    void deleteSelecter();
};
