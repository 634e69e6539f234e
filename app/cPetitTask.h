#pragma once
// Small per-frame objects a sequence or the race starts and forgets (a fade, a flashing cue, a
// timed camera move). A manager keeps them in an intrusive doubly linked list, runs their hooks
// in list order when its owner calls it, and deletes those that asked for it right after the
// tick pass.
#include <cstdint>

class cPetitTaskManager;

class cPetitTask
{
public:
    // Bit of `flags`: delete after the next tick pass. The other bits belong to the derived task.
    static constexpr uint32_t kFLAG_DELETE = 0x2;

    cPetitTask* prev = nullptr;
    cPetitTask* next = nullptr;
    uint32_t flags = 0;

    cPetitTask() = default;
    cPetitTask(const cPetitTask&) = delete;
    cPetitTask& operator=(const cPetitTask&) = delete;
    virtual ~cPetitTask();

    virtual void onTick();
    virtual void onUpdate();
    virtual void onDraw();
    // Once, right before the manager deletes a task that asked for it.
    virtual void onDelete();

    // Inserts this task just before `other`.
    void linkAsPrev(cPetitTask* other);
    // Inserts this task just after `other`; returns the task that followed `other` before.
    cPetitTask* linkAsNext(cPetitTask* other);
    // Joins the neighbours to each other and clears both links.
    void unlink();

    void requestDelete() { flags |= kFLAG_DELETE; }
    bool isDeleteRequested() const { return (flags & kFLAG_DELETE) != 0; }
};

// Owns the tasks in its list. A task belongs to one list at a time; adding one that is linked
// already, or anchoring on a task of no list, is refused and reported.
class cPetitTaskManager
{
public:
    cPetitTask* head = nullptr;
    cPetitTask* tail = nullptr;

    cPetitTaskManager() = default;
    cPetitTaskManager(const cPetitTaskManager&) = delete;
    cPetitTaskManager& operator=(const cPetitTaskManager&) = delete;
    ~cPetitTaskManager();

    void addHead(cPetitTask* task);
    // Returns what followed the old tail: null.
    cPetitTask* addTail(cPetitTask* task);
    void addBefore(cPetitTask* task, cPetitTask* before);
    void addAfter(cPetitTask* task, cPetitTask* after);
    // Takes the task out of the list without deleting it.
    void unlink(cPetitTask* task);

    // onTick on every task not flagged for deletion, then onDelete and deletion of the flagged.
    void tick();
    void update();
    void draw();

    // Each deletes every task without onDelete and leaves the list empty.
    void initialize();
    void terminate();
    void removeAll();

private:
    bool contains(const cPetitTask* task) const;
    bool acceptable(const cPetitTask* task, const char* operation) const;
};
