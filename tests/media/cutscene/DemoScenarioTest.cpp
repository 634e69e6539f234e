/*
 * Feeds small hand-built word programs to the scenario interpreter and checks what they leave
 * behind: the result in variable 0, the operand stack, the boxes emitted, the fault text and the
 * return value. The fixture swaps in a three-name box table, and its helper packs a program into
 * words and runs the entry chosen by a scene name. Other tests fill the variable table from race
 * facts, derive fade flags from that table, and query the installed hooks. The box table and the
 * hooks are shared by the whole process, so the fixture clears both after each test.
 */
#include "media/cutscene/cDemoScenario.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "race/sDemoScenarioHooks.h"

namespace {

// A program of one or more entries over one code block.
struct Program
{
    std::vector<std::pair<std::string, uint32_t>> entries;
    std::vector<uint32_t> code;

    std::vector<uint32_t> words() const
    {
        // The layout is an entry count, then 17 words an entry (a 64-byte name and its code
        // offset), then the code. With two entries the code block therefore starts at word 1 + 2 *
        // 17 = 35. Entry offsets count words from the start of that block, not from the start of
        // the program.
        std::vector<uint32_t> out{uint32_t(entries.size())};
        for (const auto& [name, offset] : entries) {
            uint32_t field[16] = {};
            // The terminator is copied too, so a name may have at most 63 characters; the zeroed
            // field pads the rest.
            std::memcpy(field, name.c_str(), name.size() + 1);
            out.insert(out.end(), field, field + 16);
            out.push_back(offset);
        }
        out.insert(out.end(), code.begin(), code.end());
        return out;
    }
};

const char* const kBOXES[] = {"VESKALA01_1st_before_001", "VESKALA01_1st_before_002",
                              "VESKALA01_1st_before_003"};

class DemoScenarioTest : public ::testing::Test
{
protected:
    // The count has to match the array. With three names, box indices 0 to 2 are valid and 3 is
    // the first one to fault.
    void SetUp() override { setDemoScenarioBoxNames(kBOXES, 3); }
    void TearDown() override
    {
        setDemoScenarioBoxNames(nullptr, 0);
        cDemoScenario::removeHooks();
    }

    bool run(const Program& program, const char* scene = "1st_before")
    {
        const std::vector<uint32_t> w = program.words();
        // The size is passed in words, not bytes. The words live only for this call, but the
        // emitted names can be read afterwards because they come from the box-name table and not
        // from the program.
        return scenario.execCode(w.data(), uint32_t(w.size()), scene);
    }

    cDemoScenario scenario;
    sDemoScenarioFacts facts;
};

constexpr uint32_t OP_BOX = cDemoScenario::OP_BOX;

TEST_F(DemoScenarioTest, GreaterEqualOfThirtyAndThirteenIsOne)
{
    scenario.initVariableTable(facts);
    EXPECT_EQ(scenario.variables[104], 30);
    EXPECT_EQ(scenario.variables[101], 13);
    // Op 1 pushes a variable, op 2 evaluates with the type that follows, and op 6 ends the run.
    // Here 30 and 13 are pushed and type 16 computes 30 >= 13, so the first value pushed is the
    // left operand.
    Program p{{{"X_1st_before", 0}}, {1, 104, 1, 101, 2, 16, 6}};
    EXPECT_TRUE(run(p));
    EXPECT_EQ(scenario.variables[0], 1);
    // The evaluation took both operands off the stack and put its result in variable 0 instead of
    // pushing it.
    EXPECT_EQ(scenario.stackPointer, 0);
}

TEST_F(DemoScenarioTest, EvaluationTable)
{
    scenario.initVariableTable(facts);
    const struct
    {
        const char* name;
        int32_t x, y;
        uint32_t type;
        int32_t result;
    } cases[] = {
        {"less 3<5", 3, 5, 19, 1},    {"greater 3>5", 3, 5, 18, 0}, {"equal", 7, 7, 20, 1},
        {"not equal", 7, 7, 21, 0},   {"or", 0, 2, 22, 1},          {"and", 0, 2, 23, 0},
        {"less-equal", 5, 5, 17, 1},  {"or type 1", 0, 0, 1, 0},
    };
    for (const auto& c : cases) {
        scenario.variables[1] = c.x;
        scenario.variables[2] = c.y;
        // Variable 1 is pushed before variable 2, so x is the left side: type 19 with 3 and 5 asks
        // 3 < 5 and gives 1, while type 18 asks 3 > 5 and gives 0.
        Program p{{{"X_1st_before", 0}}, {1, 1, 1, 2, 2, c.type, 6}};
        EXPECT_TRUE(run(p)) << c.name;
        EXPECT_EQ(scenario.variables[0], c.result) << c.name;
    }
    const struct
    {
        int32_t x;
        uint32_t type;
        int32_t result;
    } single[] = {{5, 2, 1}, {5, 3, 0}, {2, 4, 1}, {2, 5, 0}, {4, 6, 1},
                  {3, 7, 1}, {3, 8, 1}, {2, 8, 0}, {9, 10, 9}, {0, 11, 0}};
    // These types take one operand, so only one push precedes the evaluation. Results are not
    // limited to 0 and 1: type 10 hands the 9 through unchanged.
    for (const auto& c : single) {
        scenario.variables[1] = c.x;
        Program p{{{"X_1st_before", 0}}, {1, 1, 2, c.type, 6}};
        EXPECT_TRUE(run(p)) << "type " << c.type;
        EXPECT_EQ(scenario.variables[0], c.result) << "type " << c.type << " of " << c.x;
    }
}

TEST_F(DemoScenarioTest, JumpIfZeroWithTargetZeroNeverJumps)
{
    // Result 0, jz 0 falls through to box 1; a real jump would loop to the start.
    Program p{{{"X_1st_before", 0}}, {2, 12, 3, 0, OP_BOX, 1, 6}};
    EXPECT_TRUE(run(p));
    ASSERT_EQ(scenario.boxCount, 1);
    EXPECT_STREQ(scenario.boxNames[0], kBOXES[1]);
    // jz 6 skips the first box and lands on the second.
    Program q{{{"X_1st_before", 0}}, {2, 12, 3, 6, OP_BOX, 0, OP_BOX, 2, 6}};
    EXPECT_TRUE(run(q));
    // A second run on the same object does not reset the box count, so the box of the first
    // program is still in slot 0 and the new one follows it.
    ASSERT_EQ(scenario.boxCount, 2);
    EXPECT_STREQ(scenario.boxNames[1], kBOXES[2]);
}

TEST_F(DemoScenarioTest, EntrySelectedBySceneAfterItsPrefixAndNoneEmitsNothing)
{
    // The first entry's name only begins with the wanted scene, so a match by leading text would
    // wrongly emit box 0. The second entry starts at word 3, just after the first one's end op.
    Program p{{{"X_1st_beforeno", 0}, {"Y_1st_before", 3}}, {OP_BOX, 0, 6, OP_BOX, 2, 6}};
    EXPECT_TRUE(run(p, "1st_before"));
    ASSERT_EQ(scenario.boxCount, 1);
    EXPECT_STREQ(scenario.boxNames[0], kBOXES[2]);
    cDemoScenario fresh;
    const std::vector<uint32_t> w = p.words();
    // A scene without an entry is no fault: the run succeeds and leaves the box list empty.
    EXPECT_TRUE(fresh.execCode(w.data(), uint32_t(w.size()), "2nd_before"));
    EXPECT_EQ(fresh.boxCount, 0);
}

TEST_F(DemoScenarioTest, FaultsEndTheRunKeepingTheBoxesSoFar)
{
    // Each program emits box 0 before its fault, and where box 1 follows the fault it must not
    // appear. The endless loop jumps from word 2 back to word 2, so it emits nothing more and
    // still has to be ended by the interpreter.
    const struct
    {
        const char* name;
        std::vector<uint32_t> code;
        int32_t boxes;
    } cases[] = {
        {"variable past 105", {OP_BOX, 0, 1, 106, OP_BOX, 1, 6}, 1},
        {"jump past the code", {OP_BOX, 0, 4, 99, 6}, 1},
        {"box outside the table", {OP_BOX, 0, OP_BOX, 3, OP_BOX, 1, 6}, 1},
        {"pop of an empty stack", {OP_BOX, 0, 2, 16, 6}, 1},
        {"runs off without an end", {OP_BOX, 0}, 1},
        {"operand past the code", {OP_BOX, 0, 1}, 1},
        {"endless loop", {OP_BOX, 0, 4, 2}, 1},
    };
    for (const auto& c : cases) {
        cDemoScenario s;
        Program p{{{"X_1st_before", 0}}, c.code};
        const std::vector<uint32_t> w = p.words();
        EXPECT_FALSE(s.execCode(w.data(), uint32_t(w.size()), "1st_before")) << c.name;
        EXPECT_EQ(s.boxCount, c.boxes) << c.name;
        EXPECT_STRNE(s.fault, "") << c.name;
    }
    // An entry table longer than the program.
    std::vector<uint32_t> bad{5, 0, 0};
    // Five entries would need 1 + 5 * 17 = 86 words, but the program has three, so it must be
    // refused before the table is read.
    EXPECT_FALSE(scenario.execCode(bad.data(), uint32_t(bad.size()), "1st_before"));
}

TEST_F(DemoScenarioTest, SixteenBoxesAndFifteenValuesAtMost)
{
    std::vector<uint32_t> boxes;
    // The index cycles through 0, 1 and 2 to stay inside the name table, so only the seventeenth
    // box can cause the fault.
    for (int i = 0; i < 17; ++i)
        boxes.insert(boxes.end(), {OP_BOX, uint32_t(i % 3)});
    boxes.push_back(6);
    EXPECT_FALSE(run(Program{{{"X_1st_before", 0}}, boxes}));
    EXPECT_EQ(scenario.boxCount, 16);

    std::vector<uint32_t> pushes;
    for (int i = 0; i < 15; ++i)
        pushes.insert(pushes.end(), {1, 88});
    pushes.push_back(6);
    cDemoScenario fifteen;
    Program p15{{{"X_1st_before", 0}}, pushes};
    std::vector<uint32_t> w = p15.words();
    EXPECT_TRUE(fifteen.execCode(w.data(), uint32_t(w.size()), "1st_before"));
    EXPECT_EQ(fifteen.stackPointer, 15);
    // The extra push goes in before the end op; placed after it, it would never run. The refused
    // push leaves the stack pointer at 15.
    pushes.insert(pushes.end() - 1, {1, 88});
    cDemoScenario sixteen;
    w = Program{{{"X_1st_before", 0}}, pushes}.words();
    EXPECT_FALSE(sixteen.execCode(w.data(), uint32_t(w.size()), "1st_before"));
    EXPECT_EQ(sixteen.stackPointer, 15);
}

TEST_F(DemoScenarioTest, FadeFlagsByScene)
{
    facts.lastStage = 4;
    facts.lastRaceWon = true;
    scenario.initVariableTable(facts);
    EXPECT_EQ(scenario.variables[27], 3);
    EXPECT_EQ(scenario.variables[80], 1);
    scenario.setFadeFlags("2nd_before");
    EXPECT_EQ(scenario.fadeFlags, 1u) << "a won race: fade in only";
    facts.lastRaceWon = false;
    // The fade flags depend on the variable table, so it has to be filled again after a fact
    // changes and before the flags are set.
    scenario.initVariableTable(facts);
    EXPECT_EQ(scenario.variables[27], 6);
    scenario.setFadeFlags("2nd_before");
    EXPECT_EQ(scenario.fadeFlags, 3u);
    scenario.setFadeFlags("3rd_afterLOSEyes");
    EXPECT_EQ(scenario.fadeFlags, 2u);
    scenario.setFadeFlags("TIMEUP_afterTIMEUP");
    EXPECT_EQ(scenario.fadeFlags, 1u);
    // A scene name the fade table does not know clears the flags left by the call before.
    scenario.setFadeFlags("4th_before");
    EXPECT_EQ(scenario.fadeFlags, 0u);
}

TEST_F(DemoScenarioTest, VariableTableFromTheFacts)
{
    facts.stageResult[5] = 3;
    facts.carName = "RV3S";
    // Course i has its flag at variable 66 + i, so courses 1 and 4 show up at 67 and 70.
    facts.courseConquered[1] = true;
    facts.courseConquered[4] = true;
    facts.turbo = 1;
    scenario.initVariableTable(facts);
    EXPECT_EQ(scenario.variables[5], 3);
    EXPECT_EQ(scenario.variables[27], 0) << "no story rival in the last race";
    EXPECT_EQ(scenario.variables[44], 1);
    for (int g : {55, 57, 62, 65})
        EXPECT_EQ(scenario.variables[g], 1) << g;
    EXPECT_EQ(scenario.variables[56], 0);
    EXPECT_EQ(scenario.variables[67], 1);
    EXPECT_EQ(scenario.variables[70], 1);
    EXPECT_EQ(scenario.variables[81], 2);
    EXPECT_EQ(scenario.variables[82], 4);
    EXPECT_EQ(scenario.variables[88], 0);
    EXPECT_EQ(scenario.variables[103], 15);
    EXPECT_EQ(scenario.variables[105], 1);
}

TEST_F(DemoScenarioTest, HooksAnswerCarsAndStagesAndClearAtRemoval)
{
    cDemoScenario::installHooks();
    // The non-zero start values of later calls and the -1 after the last group show what was
    // written: VM20 has two groups, so the third slot ends the list.
    long car = 0;
    long groups[4] = {0, 0, 0, 0};
    demoScenarioCarInfo("VM20", car, groups);
    EXPECT_EQ(car, 31);
    EXPECT_EQ(groups[0], 56);
    EXPECT_EQ(groups[1], 57);
    EXPECT_EQ(groups[2], -1);
    car = 7;
    // Names are matched with their case, so the lower-case form is unknown and the 7 stays.
    demoScenarioCarInfo("vm20", car, groups);
    EXPECT_EQ(car, 7) << "an unknown name stores nothing";
    EXPECT_EQ(demoScenarioStageInfo(cDemoScenario::getRivalKey(1)), 1);
    EXPECT_EQ(demoScenarioStageInfo(cDemoScenario::getRivalKey(26)), 26);
    EXPECT_EQ(demoScenarioStageInfo("nobody"), -1);
    cDemoScenario::removeHooks();
    EXPECT_EQ(g_demoScenarioHooks.pGetStageInfo, nullptr);
    // With the hook gone the wrapper still answers, giving the same -1 as for an unknown rival.
    EXPECT_EQ(demoScenarioStageInfo(cDemoScenario::getRivalKey(1)), -1);
}

} // namespace
