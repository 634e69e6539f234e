// Petit tasks: list order of the hooks, insertion and removal at both ends, deletion after the
// tick pass, and clearing without the delete hook.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/cPetitTask.h"
#include "tests/core/nuvoset/Capture.h"

namespace {

using TaskEvents = std::vector<std::string>;

// Task destructors write here even after a test body has ended, when the fixture destroys its
// manager. At namespace scope the log outlives the fixture, and SetUp wipes such late entries
// before the next test.
TaskEvents g_taskLog;

class Task : public cPetitTask
{
public:
    explicit Task(std::string tagText) : tag(std::move(tagText)) {}
    // Kept distinct from the "onDelete" entry, so a test can tell a task that was destroyed from
    // one whose hook ran first.
    ~Task() override { g_taskLog.push_back("delete " + tag); }

    void onTick() override
    {
        g_taskLog.push_back("tick " + tag);
        // An empty std::function throws when called, so tasks without an action must skip the
        // call. The tick is logged first, which puts it ahead of anything the action logs.
        if (tickAction)
            tickAction(*this);
    }
    void onUpdate() override { g_taskLog.push_back("update " + tag); }
    void onDraw() override { g_taskLog.push_back("draw " + tag); }
    void onDelete() override { g_taskLog.push_back("onDelete " + tag); }

    const std::string tag;
    std::function<void(Task&)> tickAction;
};

// The tags from head to tail, checking the back links on the way.
std::string listOf(const cPetitTaskManager& manager)
{
    std::string tags;
    const cPetitTask* previous = nullptr;
    for (const cPetitTask* task = manager.head; task != nullptr; task = task->next) {
        // EXPECT does not stop the walk, so one broken back link still yields the full string of
        // tags.
        EXPECT_EQ(task->prev, previous);
        // The cast is valid only while the lists under test hold nothing but Task objects.
        tags += static_cast<const Task*>(task)->tag;
        previous = task;
    }
    // With an empty list the loop never runs and previous is still null, so tail must be null too.
    EXPECT_EQ(manager.tail, previous);
    return tags;
}

class PetitTaskTest : public ::testing::Test
{
protected:
    void SetUp() override { g_taskLog.clear(); }

    // Adds a new task to the fixture's manager, which then owns it. The returned pointer is good
    // only until the manager deletes the task.
    Task* tail(const char* tag)
    {
        Task* task = new Task(tag);
        // Nothing follows a task added at the tail, so null is expected whether or not the list
        // held tasks before.
        EXPECT_EQ(manager.addTail(task), nullptr);
        return task;
    }

    cPetitTaskManager manager;
};

TEST_F(PetitTaskTest, InsertionsKeepTheListAndItsEnds)
{
    Task* a = tail("a");
    Task* b = tail("b");
    Task* c = tail("c");
    EXPECT_EQ(listOf(manager), "abc");
    manager.addHead(new Task("h"));
    EXPECT_EQ(listOf(manager), "habc");
    manager.addBefore(new Task("x"), b);
    EXPECT_EQ(listOf(manager), "haxbc");
    manager.addAfter(new Task("y"), c); // after the tail: the new tail
    EXPECT_EQ(listOf(manager), "haxbcy");
    manager.addBefore(new Task("z"), manager.head); // before the head: the new head
    EXPECT_EQ(listOf(manager), "zhaxbcy");
    manager.addAfter(new Task("w"), a);
    EXPECT_EQ(listOf(manager), "zhawxbcy");

    // The hooks follow the links, not the order of creation: z was added next to last and is
    // updated first.
    manager.update();
    EXPECT_EQ(g_taskLog, (TaskEvents{"update z", "update h", "update a", "update w", "update x",
                                     "update b", "update c", "update y"}));
}

TEST_F(PetitTaskTest, FirstTaskOfAnEmptyListIsHeadAndTail)
{
    struct Row
    {
        const char* name;
        std::function<void(cPetitTaskManager&, cPetitTask*)> add;
    };
    const Row rows[] = {
        {"addHead", [](cPetitTaskManager& m, cPetitTask* t) { m.addHead(t); }},
        {"addTail", [](cPetitTaskManager& m, cPetitTask* t) { m.addTail(t); }},
    };
    for (const Row& row : rows) {
        // A fresh manager per row keeps the list empty before the add; its destructor then frees
        // the task.
        cPetitTaskManager local;
        Task* task = new Task("only");
        row.add(local, task);
        EXPECT_EQ(local.head, task) << row.name;
        EXPECT_EQ(local.tail, task) << row.name;
        EXPECT_EQ(task->prev, nullptr) << row.name;
        EXPECT_EQ(task->next, nullptr) << row.name;
    }
}

TEST_F(PetitTaskTest, TaskLinksReportWhatFollowed)
{
    // These tasks live on the stack and no manager is involved, so only the link calls of the task
    // itself are at work.
    Task first("1"), second("2"), third("3");
    EXPECT_EQ(second.linkAsNext(&first), nullptr);
    // second already followed first, so it is handed back and ends up behind third.
    EXPECT_EQ(third.linkAsNext(&first), &second); // 1 3 2
    EXPECT_EQ(first.next, &third);
    EXPECT_EQ(third.next, &second);
    EXPECT_EQ(second.prev, &third);
    Task zero("0");
    zero.linkAsPrev(&first); // 0 1 3 2
    EXPECT_EQ(zero.next, &first);
    EXPECT_EQ(first.prev, &zero);
    third.unlink(); // 0 1 2
    EXPECT_EQ(third.prev, nullptr);
    EXPECT_EQ(third.next, nullptr);
    EXPECT_EQ(first.next, &second);
    EXPECT_EQ(second.prev, &first);
    // first is not unlinked itself. Its links become null because both neighbours leave, and each
    // clears the link that pointed to it.
    zero.unlink();
    second.unlink();
    EXPECT_EQ(first.prev, nullptr);
    EXPECT_EQ(first.next, nullptr);
}

TEST_F(PetitTaskTest, UnlinkFixesTheEnds)
{
    struct Row
    {
        const char* name;
        int which; // index into a, b, c
        const char* left;
    };
    const Row rows[] = {
        {"the head", 0, "bc"},
        {"the middle", 1, "ac"},
        {"the tail", 2, "ab"},
    };
    for (const Row& row : rows) {
        cPetitTaskManager local;
        Task* tasks[3] = {new Task("a"), new Task("b"), new Task("c")};
        for (Task* task : tasks)
            local.addTail(task);
        // Unlike the task's own unlink, the manager's must also move head or tail when an end is
        // taken out.
        local.unlink(tasks[row.which]);
        EXPECT_EQ(listOf(local), row.left) << row.name;
        EXPECT_EQ(tasks[row.which]->prev, nullptr) << row.name;
        EXPECT_EQ(tasks[row.which]->next, nullptr) << row.name;
        // An unlinked task no longer belongs to the manager, so the test deletes it. The other two
        // go with local.
        delete tasks[row.which];
    }

    // A single task is head and tail at once, so both ends must become null.
    Task* only = tail("o");
    manager.unlink(only);
    EXPECT_EQ(manager.head, nullptr);
    EXPECT_EQ(manager.tail, nullptr);
    delete only;
}

TEST_F(PetitTaskTest, SelfFlaggedTaskGoesAfterEveryTickOfThatPass)
{
    tail("a");
    Task* b = tail("b");
    tail("c");
    b->tickAction = [](Task& task) { task.requestDelete(); };
    manager.tick();
    // b is flagged during its own tick, yet c is still ticked before b is removed: deletion waits
    // for the end of the pass.
    EXPECT_EQ(g_taskLog, (TaskEvents{"tick a", "tick b", "tick c", "onDelete b", "delete b"}));
    EXPECT_EQ(listOf(manager), "ac");
    g_taskLog.clear();
    manager.tick();
    EXPECT_EQ(g_taskLog, (TaskEvents{"tick a", "tick c"}));
}

TEST_F(PetitTaskTest, TaskFlaggedByAnotherDuringTheTickIsNotTickedAfterward)
{
    Task* a = tail("a");
    Task* b = tail("b");
    Task* c = tail("c");
    // c is flagged before the pass reaches it, so it gets no tick.
    a->tickAction = [c](Task&) { c->requestDelete(); };
    b->tickAction = [a](Task&) { a->requestDelete(); }; // a ticked already this pass
    manager.tick();
    // The deletions come in list order, a before c, although c was flagged first.
    EXPECT_EQ(g_taskLog,
              (TaskEvents{"tick a", "tick b", "onDelete a", "delete a", "onDelete c", "delete c"}));
    EXPECT_EQ(listOf(manager), "b");
}

TEST_F(PetitTaskTest, FlaggedTaskIsUpdatedAndDrawnUntilTheNextTick)
{
    tail("a");
    Task* b = tail("b");
    // The flag alone removes nothing; only tick acts on it, so update and draw still reach b.
    b->requestDelete();
    manager.update();
    manager.draw();
    EXPECT_EQ(g_taskLog, (TaskEvents{"update a", "update b", "draw a", "draw b"}));
    g_taskLog.clear();
    manager.tick();
    // Flagged before the tick: not ticked, removed after the pass.
    EXPECT_EQ(g_taskLog, (TaskEvents{"tick a", "onDelete b", "delete b"}));
    g_taskLog.clear();
    manager.draw();
    EXPECT_EQ(g_taskLog, (TaskEvents{"draw a"}));
}

TEST_F(PetitTaskTest, TickOfAnEmptyListDoesNothing)
{
    manager.tick();
    manager.update();
    manager.draw();
    EXPECT_TRUE(g_taskLog.empty());
    EXPECT_EQ(manager.head, nullptr);
}

TEST_F(PetitTaskTest, ClearingDeletesEveryTaskWithoutTheDeleteHook)
{
    struct Row
    {
        const char* name;
        // Takes the pointer by reference so that the destructor row can set the caller's copy to
        // null.
        std::function<void(cPetitTaskManager*&)> clear;
    };
    const Row rows[] = {
        {"initialize", [](cPetitTaskManager*& m) { m->initialize(); }},
        {"terminate", [](cPetitTaskManager*& m) { m->terminate(); }},
        {"removeAll", [](cPetitTaskManager*& m) { m->removeAll(); }},
        {"destructor",
         [](cPetitTaskManager*& m) {
             delete m;
             m = nullptr;
         }},
    };
    for (const Row& row : rows) {
        cPetitTaskManager* local = new cPetitTaskManager;
        for (const char* tag : {"a", "b", "c"})
            local->addTail(new Task(tag));
        // Flags b, the middle task, to show that even a task waiting for deletion gets no onDelete
        // when the list is cleared.
        static_cast<Task*>(local->head->next)->requestDelete();
        g_taskLog.clear();
        row.clear(local);
        EXPECT_EQ(g_taskLog, (TaskEvents{"delete a", "delete b", "delete c"})) << row.name;
        // The destructor row has left null here. The other rows leave an empty manager that still
        // has to be deleted.
        if (local != nullptr) {
            EXPECT_EQ(local->head, nullptr) << row.name;
            EXPECT_EQ(local->tail, nullptr) << row.name;
            delete local;
        }
    }
}

TEST_F(PetitTaskTest, LinkedTasksAndForeignAnchorsAreRefused)
{
    Task* a = tail("a");
    Task* b = tail("b");
    // A real task that is in no list. It is on the stack, so a manager that took it in would later
    // delete memory it must not free.
    Task stranger("s");
    struct Row
    {
        const char* name;
        std::function<void()> call;
    };
    // Shared by two rows. Both refuse it, so it remains the test's own until the last insertion
    // below.
    Task* fresh = new Task("f");
    const Row rows[] = {
        {"addTail of a task in the list", [&] { manager.addTail(a); }},
        {"addHead of the head", [&] { manager.addHead(a); }},
        {"addHead of null", [&] { manager.addHead(nullptr); }},
        {"addBefore a foreign anchor", [&] { manager.addBefore(fresh, &stranger); }},
        {"addAfter a null anchor", [&] { manager.addAfter(fresh, nullptr); }},
        {"addAfter of a linked task", [&] { manager.addAfter(b, a); }},
    };
    for (const Row& row : rows) {
        // A new recorder for each row, so the count of one report below belongs to that call
        // alone.
        nuvotest::DiagnosisRecorder recorder;
        row.call();
        EXPECT_EQ(listOf(manager), "ab") << row.name;
        EXPECT_EQ(recorder.reports().size(), 1u) << row.name;
    }
    // The refusals must have left fresh unlinked, or this insertion would be refused as well. From
    // here the manager owns it.
    manager.addAfter(fresh, a);
    EXPECT_EQ(listOf(manager), "afb");
}

} // namespace
