/*
 * Test doubles for the in-shop match, steered through public fields. A test writes the answers it
 * wants into ScriptedMatch and reads back the call counts and the last values sent; nothing
 * advances by itself. ShopMonitor fixes its link state when built and hands out its own host
 * records. SessionHooksScope points the global session hooks at the match's virtual methods, and
 * it has to live as long as a session may call them. Its destroy hook deletes the match, so a
 * match that goes through it must come from new.
 */
#pragma once
// What the versus tests share: a scripted in-shop match interface (its progress set by the test,
// its calls counted), a linked or standalone shop monitor with the own seat, and the session
// hooks that reach the scripted interface.
#include <atomic>
#include <cstdint>

#include "net/cMatchInterface.h"
#include "net/cStoreMonitor.h"
#include "net/sHostStatus.h"
#include "player/sSessionHooks.h"

namespace versus_test {

class ScriptedMatch : public cMatchInterface
{
public:
    int progress = 0;
    int resultWord = 0;
    int initialized = 0, entries = 0, leaves = 0, cleanups = 0;
    int infoRequests = 0, readySent = 0, courseNumbers = 0;
    unsigned long sentCourse = 0;
    bool sentBoost = false;
    uint32_t agreedCourse = 0xFFFF00FFu;
    bool agreedBoost = false;
    int startTimeValue = -1;
    int raceStartReady = 0;
    // Shared by all instances and not reset by them, so a test can still see that a match was
    // deleted after its pointer is gone.
    static int s_alive;
    static int s_deleted;

    ScriptedMatch() { ++s_alive; }
    ~ScriptedMatch() override
    {
        --s_alive;
        ++s_deleted;
    }
    // Counts the call, then returns 1 whatever happened before; the other calls written this way
    // do the same.
    int initialize() override { return ++initialized, 1; }
    void cleanup() override { ++cleanups; }
    int entry() override { return ++entries, 1; }
    int leave() override { return ++leaves, 1; }
    int requestOpponentInfo() override { return ++infoRequests, 1; }
    int getProgress() override { return progress; }
    int getResult() override { return resultWord; }
    void sendCourseSelectReady() override { ++readySent; }
    // Keeps the latest course and boost only; courseNumbers shows whether there was more than one
    // call.
    void sendCourseNumber(unsigned long course, bool boost) override
    {
        ++courseNumbers;
        sentCourse = course;
        sentBoost = boost;
    }
    uint32_t getCourseNumber() override { return agreedCourse; }
    bool isBoostEnable() override { return agreedBoost; }
    void sendRaceStartReady() override { ++raceStartReady; }
    int getStartTime() override { return startTimeValue; }
};

class ShopMonitor : public cStoreMonitor
{
public:
    explicit ShopMonitor(bool linked, uint8_t seat = 0)
    {
        own.init();
        // Set after init(), so that init() cannot overwrite the seat.
        own.ucSeat = seat;
        pair.init();
        nState = STATE_RUNNING;
        nLinkState = linked ? LINK_LINKED : LINK_STANDALONE;
    }
    int initialize() override { return 1; }
    void terminate() override {}
    void destroy() override {}
    // The condition picks which of the two counters goes up by one.
    void setEnableStoreMatchMode(bool on) override { (on ? modeOn : modeOff) += 1; }
    const sHostStatus* getOwnHost() override { return &own; }
    // Never null, even when the monitor was built as standalone.
    const sHostStatus* getPairHost() override { return &pair; }
    sHostStatus own, pair;
    int modeOn = 0, modeOff = 0;
};

// The session reaches the scripted interface through these; the previous hooks come back after.
class SessionHooksScope
{
public:
    // Saves the whole set of hooks but replaces three; the others keep working as before.
    SessionHooksScope() : saved(g_sessionHooks)
    {
        g_sessionHooks.getProgress = [](cMatchInterface* m) { return int32_t(m->getProgress()); };
        g_sessionHooks.leave = [](cMatchInterface* m) { return int32_t(m->leave()); };
        g_sessionHooks.destroy = [](cMatchInterface* m) { delete m; };
    }
    ~SessionHooksScope() { g_sessionHooks = saved; }
    // A copy would put the saved hooks back a second time, perhaps over those of a later scope.
    SessionHooksScope(const SessionHooksScope&) = delete;
    SessionHooksScope& operator=(const SessionHooksScope&) = delete;

private:
    sSessionHooks saved;
};

} // namespace versus_test
