#pragma once
// The scenario program of a story rival: a small stack machine that picks the boxes of a rival's
// pack for a situation and whether the talk fades in and out. Variables 1..105 describe the
// player's story progress, car and last race; the program's entry for the scene name pushes,
// evaluates, jumps and emits full box names ("<pack>_<scene>_<box>") by their row in the box name
// table. Every operand, jump, the stack depth and the box count are checked: a fault ends the
// run with the boxes emitted so far.
#include <cstddef>
#include <cstdint>

// What the variable table is filled from; the caller gathers it from the game session.
struct sDemoScenarioFacts
{
    static constexpr int kRIVALS = 26;
    static constexpr int kCOURSES = 6;

    // Story result per stage 1..26 (index 0 unused): bit 0 won, bit 1 fought, bit 2 lost.
    int32_t stageResult[kRIVALS + 1] = {};
    // Stage (1..26) of the last story race's rival, 0 when none; lastRaceWon: stored result >= 2.
    int32_t lastStage = 0;
    bool lastRaceWon = false;
    const char* carName = nullptr; // the player's car code name, null when none
    bool courseConquered[kCOURSES] = {};
    // Special actions and counts of the last race and the player record (variables 72..87).
    int32_t jumpWenro = 0, attackPlayer = 0, attackRival = 0, attackGutter = 0;
    int32_t rivalsBeaten = 0, tuningComplete = 0, tuningLevel = 0, aeroParts = 0;
    int32_t wallHits = 0, female = 0, rivalCollisions = 0, yellowCar = 0, part65035 = 0;
    int32_t turbo = 0;
    // Distance to the rival in the last race, for evaluation type 9.
    float rivalDistance = 0.0f;
};

class cDemoScenario
{
public:
    static constexpr int kVARIABLES = 106;
    static constexpr int kSTACK = 16; // slots 1..15 hold values
    static constexpr int kBOXES = 16;
    static constexpr int kSCENES = 21;
    static constexpr int kENTRY_WORDS = 17;
    static constexpr int kENTRY_NAME_BYTES = 64;
    // A program is a few hundred words; anything beyond this is no scenario program.
    static constexpr size_t kMAX_PROGRAM_BYTES = size_t(1) << 20;
    static constexpr uint32_t kFADE_IN = 1;
    static constexpr uint32_t kFADE_OUT = 2;

    enum Op : uint32_t { OP_PUSH = 1, OP_EVAL = 2, OP_JZ = 3, OP_JUMP = 4, OP_BOX = 5, OP_END = 6 };

    int32_t variables[kVARIABLES] = {};
    int32_t stack[kSTACK] = {};
    int32_t stackPointer = 0;
    int32_t boxPosition = 0;
    int32_t boxCount = 0;
    const char* boxNames[kBOXES] = {};
    uint32_t fadeFlags = 0;
    // Why the last run stopped early; empty when it reached its end (or matched no entry).
    const char* fault = "";
    float rivalDistance = 0.0f;

    static const char* const scnNameTbl[kSCENES];
    static const uint32_t fadeTbl[kSCENES];

    // ---- Runs ----
    void initialize(const char* fileName, const char* sceneName, const sDemoScenarioFacts& facts);
    void beginInit(const sDemoScenarioFacts& facts);
    void endInit(const char* fileName, const char* sceneName);
    void terminate() {}
    void initVariableTable(const sDemoScenarioFacts& facts);
    // The program "<demoPath>/scenario/<fileName>" as words (owned by the caller, delete[]);
    // null, wordCount 0, when it cannot be read.
    static uint32_t* load(const char* fileName, uint32_t& wordCount);
    // Runs the entry for sceneName; no matching entry emits nothing. False on a fault.
    bool execCode(const uint32_t* program, uint32_t wordCount, const char* sceneName);
    void setFadeFlags(const char* sceneName);

    // ---- Instructions (false on a fault) ----
    bool push(uint32_t variable);
    int32_t pop();
    bool evaluate(uint32_t type);
    bool box(uint32_t index);
    int32_t doCustomize(const char*, int32_t) { return 1; }

    // ---- Tables ----
    // Stage 1..26 of a rival key, -1 when not found.
    static long getStageInfo(const char* rivalKey);
    // The car's variable and four group variables (-1 none); an unknown name stores nothing.
    static void getCarInfo(const char* carName, long& number, long* groups);
    // The box name table; rows index the box operand. Null name: the row is empty.
    static const char* getBoxName(uint32_t index);
    static uint32_t getBoxNameCount();
    static const char* getRivalKey(int32_t stage); // 1..26, null outside
    // Fills and clears the race's scenario hooks.
    static void installHooks();
    static void removeHooks();

private:
    bool needs(int32_t values);
    bool popPair(int32_t& x, int32_t& y);
};

// Installs the box name table the programs' box operands index (rows stay the caller's); null
// puts back the built-in table of the story's 919 boxes (media/cutscene/DemoNames.def).
void setDemoScenarioBoxNames(const char* const* rows, uint32_t count);
