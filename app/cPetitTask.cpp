/*
 * Keeps per-frame tasks in an intrusive doubly linked list and runs their hooks from head to tail.
 * The link methods of a task only rewire its neighbours; the manager vets tasks before linking
 * them and keeps head and tail in step. A deletion request is carried out only in the second pass
 * of tick, so a flagged task still gets update and draw calls until then.
 */
#include "app/cPetitTask.h"

#include "core/nuvoset/Platform.h"

cPetitTask::~cPetitTask() = default;

void cPetitTask::onTick() {}
void cPetitTask::onUpdate() {}
void cPetitTask::onDraw() {}
void cPetitTask::onDelete() {}

void cPetitTask::linkAsPrev(cPetitTask* other)
{
    // The old neighbour is read before other->prev is overwritten. Inserting B before C in A, C: B
    // takes A and C as links, then A's next and C's prev turn to B. A manager's head is not
    // touched here.
    prev = other->prev;
    next = other;
    if (prev != nullptr)
        prev->next = this;
    other->prev = this;
}

cPetitTask* cPetitTask::linkAsNext(cPetitTask* other)
{
    cPetitTask* following = other->next;
    prev = other;
    next = following;
    if (following != nullptr)
        following->prev = this;
    other->next = this;
    return following;
}

void cPetitTask::unlink()
{
    if (prev != nullptr)
        prev->next = next;
    if (next != nullptr)
        next->prev = prev;
    // Null links are what acceptable takes as the sign of a free task, so a task taken out can be
    // added again.
    prev = nullptr;
    next = nullptr;
}

cPetitTaskManager::~cPetitTaskManager()
{
    removeAll();
}

bool cPetitTaskManager::contains(const cPetitTask* task) const
{
    for (const cPetitTask* t = head; t != nullptr; t = t->next) {
        if (t == task)
            return true;
    }
    return false;
}

// The comparison with head is needed for a list of one, whose only task has two null links just
// like a free task.
bool cPetitTaskManager::acceptable(const cPetitTask* task, const char* operation) const
{
    // A task linked twice would make the list a loop, or be deleted twice.
    if (task == nullptr || task->prev != nullptr || task->next != nullptr || task == head) {
        nuvo::Platform::diagnosis(
            nuvo::LEVEL_ERROR, "cPetitTaskManager : %s : null task or one in a list.\n", operation);
        return false;
    }
    return true;
}

void cPetitTaskManager::addHead(cPetitTask* task)
{
    if (!acceptable(task, "addHead"))
        return;
    if (head == nullptr) {
        head = tail = task;
        return;
    }
    task->linkAsPrev(head);
    head = task;
}

cPetitTask* cPetitTaskManager::addTail(cPetitTask* task)
{
    if (!acceptable(task, "addTail"))
        return nullptr;
    if (tail == nullptr) {
        head = tail = task;
        return nullptr;
    }
    cPetitTask* following = task->linkAsNext(tail);
    tail = task;
    return following;
}

void cPetitTaskManager::addBefore(cPetitTask* task, cPetitTask* before)
{
    if (!acceptable(task, "addBefore"))
        return;
    // An anchor from another list would pull the task into that list while this manager's head or
    // tail missed the change. The check walks the list, so its cost grows with the number of
    // tasks.
    if (before == nullptr || !contains(before)) {
        nuvo::Platform::diagnosis(nuvo::LEVEL_ERROR,
                                  "cPetitTaskManager : addBefore : anchor not in the list.\n");
        return;
    }
    task->linkAsPrev(before);
    if (before == head)
        head = task;
}

void cPetitTaskManager::addAfter(cPetitTask* task, cPetitTask* after)
{
    if (!acceptable(task, "addAfter"))
        return;
    if (after == nullptr || !contains(after)) {
        nuvo::Platform::diagnosis(nuvo::LEVEL_ERROR,
                                  "cPetitTaskManager : addAfter : anchor not in the list.\n");
        return;
    }
    task->linkAsNext(after);
    if (after == tail)
        tail = task;
}

void cPetitTaskManager::unlink(cPetitTask* task)
{
    if (task == nullptr)
        return;
    // Head and tail move first because they are read from the links that task->unlink clears. For
    // the only task in the list both become null.
    if (task == head)
        head = task->next;
    if (task == tail)
        tail = task->prev;
    task->unlink();
}

void cPetitTaskManager::tick()
{
    if (head == nullptr)
        return;
    // The successor is read after the hook, so a task added behind the current one is still ticked
    // in this pass. If A in the list A, B, C flags C, B is ticked, C is skipped, and C is deleted
    // below in the same call.
    for (cPetitTask* task = head; task != nullptr; task = task->next) {
        if (!task->isDeleteRequested())
            task->onTick();
    }
    for (cPetitTask* task = head; task != nullptr;) {
        cPetitTask* following = task->next;
        if (task->isDeleteRequested()) {
            task->onDelete();
            // onDelete may have added a task behind this one.
            following = task->next;
            // Unlinking clears task->next, so the successor has to be saved before this, and the
            // neighbours must let go of the task before it is freed.
            unlink(task);
            delete task;
        }
        task = following;
    }
}

void cPetitTaskManager::update()
{
    for (cPetitTask* task = head; task != nullptr; task = task->next)
        task->onUpdate();
}

void cPetitTaskManager::draw()
{
    for (cPetitTask* task = head; task != nullptr; task = task->next)
        task->onDraw();
}

void cPetitTaskManager::removeAll()
{
    cPetitTask* task = head;
    // The list is emptied before the first deletion, so a task's destructor that looks at the
    // manager does not find tasks already freed.
    head = tail = nullptr;
    while (task != nullptr) {
        cPetitTask* following = task->next;
        delete task;
        task = following;
    }
}

void cPetitTaskManager::initialize()
{
    removeAll();
}

void cPetitTaskManager::terminate()
{
    removeAll();
}
