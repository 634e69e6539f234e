/*
 * Runs a small word-coded program that chooses the boxes of a talk scene, then works out how the
 * scene fades. beginInit turns the facts into the variable table; endInit loads the program, runs
 * the entry matching the scene name and sets the fade flags. That order matters, because both the
 * run and the fade choice read the variables. Instructions pass values through the operand stack
 * and variables[0], which evaluate writes and the conditional jump tests. The box name table is
 * shared by all instances, and hooks expose the car and stage lookups to the race.
 */
#include "media/cutscene/cDemoScenario.h"

#include <cstring>
#include <iterator>
#include <string>

#include "app/base/cFileUtil.h"
#include "core/nuvoset/ByteOrder.h"
#include "core/nuvoset/Platform.h"
#include "media/cutscene/cDemoDatabase.h"
#include "race/sDemoScenarioHooks.h"

// The position of a name ties it to fadeTbl and to setFadeFlags, which singles out entries 0, 6
// and 12, so moving a name means changing both.
const char* const cDemoScenario::scnNameTbl[kSCENES] = {
    "1st_before",          "1st_beforeno",    "1st_afterWIN",       "1st_afterLOSE",
    "1st_afterLOSEyes",    "1st_afterLOSEno", "2nd_before",         "2nd_beforeno",
    "2nd_afterWIN",        "2nd_afterLOSE",   "2nd_afterLOSEyes",   "2nd_afterLOSEno",
    "3rd_before",          "3rd_beforeno",    "3rd_afterWIN",       "3rd_afterLOSE",
    "3rd_afterLOSEyes",    "3rd_afterLOSEno", "TIMEUP_afterTIMEUP", "TIMEUP_afterTIMEUPyes",
    "TIMEUP_afterTIMEUPno"};
// Each value combines kFADE_IN (1) and kFADE_OUT (2) for the name at the same index: "1st_before"
// has 3, so both, while "1st_afterWIN" has 1, so the fade-in alone.
const uint32_t cDemoScenario::fadeTbl[kSCENES] = {3, 2, 1, 1, 2, 2, 3, 2, 1, 1, 2,
                                                  2, 3, 2, 1, 1, 2, 2, 1, 2, 2};

namespace {

struct StageRow
{
    const char* pack;
    const char* key;
    long stage;
};

// Lookups in either direction scan from the top, so with a repeated key or stage the earlier row
// wins.
const StageRow kSTAGES[] = {
#define DEMO_RIVAL(pack, key, stage) {pack, key, stage},
#include "media/cutscene/DemoNames.def"
};

struct CarRow
{
    const char* name;
    long number;
    long groups[4];
};

// The row KR15L makes initVariableTable set variables 30, 55, 57 and 61 to 1. The -1 entries fill
// unused group slots and fail its range check.
const CarRow kCARS[] = {
    {"KR16T", 28, {55, 57, 60, 61}}, {"KR16L", 29, {55, 57, 60, 61}},
    {"KR15L", 30, {55, 57, 61, -1}}, {"VM20", 31, {56, 57, -1, -1}},
    {"VYX10", 32, {55, 57, -1, -1}}, {"GZR32", 33, {59, 63, 65, -1}},
    {"GZR34", 34, {59, 63, 65, -1}}, {"D13K", 35, {55, 57, 65, -1}},
    {"D14Q", 36, {55, 57, -1, -1}},  {"D15", 37, {55, 57, 65, -1}},
    {"PDX13", 38, {55, 57, 65, -1}}, {"PDX13K", 39, {55, 57, 65, -1}},
    {"HF6", 40, {58, -1, -1, -1}},   {"HF9", 41, {58, -1, -1, -1}},
    {"HT2", 42, {58, -1, -1, -1}},   {"HQ1", 43, {55, 57, -1, -1}},
    {"RV3S", 44, {55, 57, 62, 65}},  {"RW3S", 45, {55, 57, 62, 65}},
    {"RE3P", 46, {55, 57, 62, -1}},  {"MY6CE", 47, {55, 57, -1, -1}},
    {"LN9A", 48, {59, 64, 65, -1}},  {"LN9B", 49, {59, 64, 65, -1}},
    {"LN9C9", 50, {59, 64, 65, -1}}, {"PX8S5", 51, {59, 65, -1, -1}},
    {"PXBE", 52, {59, 65, -1, -1}},  {"PXBF", 53, {59, 65, -1, -1}},
    {"KC11R", 54, {55, 57, 65, -1}},
};

// A row's position is the operand of the box instruction, so inserting or reordering names changes
// which boxes existing programs show.
const char* const kBOX_NAMES[] = {
#define DEMO_BOX(name) name,
#include "media/cutscene/DemoNames.def"
};
constexpr uint32_t kBOX_NAME_COUNT = uint32_t(std::size(kBOX_NAMES));

const char* const* g_boxNames = kBOX_NAMES;
uint32_t g_boxNameCount = kBOX_NAME_COUNT;

void hookCarInfo(const char* name, long& car, long* attributes)
{
    cDemoScenario::getCarInfo(name, car, attributes);
}

long hookStageInfo(const char* key)
{
    return cDemoScenario::getStageInfo(key);
}

} // namespace

void setDemoScenarioBoxNames(const char* const* rows, uint32_t count)
{
    // Just the pointer is kept, so the rows and their strings must outlive this use and any
    // boxNames taken from them. With null rows the passed count is ignored, which keeps pointer
    // and count a matching pair.
    g_boxNames = rows != nullptr ? rows : kBOX_NAMES;
    g_boxNameCount = rows != nullptr ? count : kBOX_NAME_COUNT;
}

const char* cDemoScenario::getBoxName(uint32_t index)
{
    return index < g_boxNameCount ? g_boxNames[index] : nullptr;
}

uint32_t cDemoScenario::getBoxNameCount()
{
    return g_boxNameCount;
}

long cDemoScenario::getStageInfo(const char* rivalKey)
{
    for (const StageRow& row : kSTAGES) {
        if (rivalKey != nullptr && std::strcmp(row.key, rivalKey) == 0)
            return row.stage;
    }
    return -1;
}

const char* cDemoScenario::getRivalKey(int32_t stage)
{
    for (const StageRow& row : kSTAGES) {
        if (row.stage == stage)
            return row.key;
    }
    return nullptr;
}

void cDemoScenario::getCarInfo(const char* carName, long& number, long* groups)
{
    for (const CarRow& row : kCARS) {
        if (carName == nullptr || std::strcmp(row.name, carName) != 0)
            continue;
        // The outputs are written on a match alone, so values the caller preset survive an unknown
        // or null name.
        number = row.number;
        // A non-null groups needs room for four longs, as the whole row is copied.
        if (groups != nullptr)
            std::memcpy(groups, row.groups, sizeof(row.groups));
        return;
    }
}

void cDemoScenario::installHooks()
{
    g_demoScenarioHooks.pGetCarInfo = &hookCarInfo;
    g_demoScenarioHooks.pGetStageInfo = &hookStageInfo;
}

void cDemoScenario::removeHooks()
{
    g_demoScenarioHooks = {};
}

void cDemoScenario::initialize(const char* fileName, const char* sceneName,
                               const sDemoScenarioFacts& facts)
{
    beginInit(facts);
    endInit(fileName, sceneName);
}

void cDemoScenario::beginInit(const sDemoScenarioFacts& facts)
{
    fadeFlags = 0;
    initVariableTable(facts);
}

void cDemoScenario::initVariableTable(const sDemoScenarioFacts& f)
{
    // Slots not assigned below must read 0, including variables[0], which a conditional jump may
    // test before any evaluation has run.
    std::memset(variables, 0, sizeof(variables));
    for (int stage = 1; stage <= sDemoScenarioFacts::kRIVALS; ++stage)
        variables[stage] = f.stageResult[stage] & 7;
    // Without a last race both slots stay 0. A win stores 3 (bits 0 and 1) and a loss 6 (bits 1
    // and 2), the same bit layout as the stage results.
    if (f.lastStage >= 1 && f.lastStage <= sDemoScenarioFacts::kRIVALS) {
        variables[27] = f.lastRaceWon ? 3 : 6;
        variables[80] = f.lastRaceWon ? 1 : 0;
    }
    // The -1 presets fail both range checks, so an unknown car leaves variables 28 to 65 at 0.
    long car = -1;
    long groups[4] = {-1, -1, -1, -1};
    getCarInfo(f.carName, car, groups);
    if (car >= 28 && car <= 54)
        variables[car] = 1;
    for (long group : groups) {
        if (group >= 55 && group <= 65)
            variables[group] = 1;
    }
    int32_t conquered = 0;
    for (int i = 0; i < sDemoScenarioFacts::kCOURSES; ++i) {
        variables[66 + i] = f.courseConquered[i] ? 1 : 0;
        conquered += f.courseConquered[i] ? 1 : 0;
    }
    variables[72] = f.jumpWenro;
    variables[73] = f.attackPlayer;
    variables[74] = f.attackRival;
    variables[75] = f.attackGutter;
    variables[76] = f.rivalsBeaten;
    variables[77] = f.tuningComplete;
    variables[78] = f.tuningLevel;
    variables[79] = f.aeroParts;
    variables[81] = conquered;
    variables[82] = sDemoScenarioFacts::kCOURSES - conquered;
    variables[83] = f.wallHits;
    variables[84] = f.female;
    variables[85] = f.rivalCollisions;
    variables[86] = f.yellowCar;
    variables[87] = f.part65035;
    // The push instruction takes a variable index, not a literal, so constants live in the table:
    // pushing variable 91 puts 3 on the stack, and variable 104 supplies 30.
    for (int32_t i = 0; i < 16; ++i)
        variables[88 + i] = i;
    variables[104] = 30;
    variables[105] = f.turbo;
    rivalDistance = f.rivalDistance;
}

uint32_t* cDemoScenario::load(const char* fileName, uint32_t& wordCount)
{
    wordCount = 0;
    char path[cDemoDatabase::kSCENE_PATH_BYTES];
    const char* parts[] = {cDemoDatabase::demoPath, "scenario", fileName};
    if (fileName == nullptr || !cDemoDatabase::joinPath(path, sizeof(path), parts, 3))
        return nullptr;
    std::string bytes;
    const cFileUtil::ReadResult result = cFileUtil::readFile(path, kMAX_PROGRAM_BYTES, &bytes);
    if (result != cFileUtil::READ_OK) {
        nuvo::Platform::printf("[cDemoScenario] %s: %s\n", path, cFileUtil::describe(result));
        return nullptr;
    }
    // The division drops a trailing partial word: a 10-byte file gives two words.
    wordCount = uint32_t(bytes.size() / 4);
    // An empty file still returns a non-null buffer with wordCount 0, so execCode reports "empty
    // program" without reading the uninitialised word.
    auto* words = new uint32_t[wordCount > 0 ? wordCount : 1];
    for (uint32_t i = 0; i < wordCount; ++i)
        words[i] = nuvo::loadLE<uint32_t>(bytes.data() + 4 * size_t(i));
    return words;
}

void cDemoScenario::endInit(const char* fileName, const char* sceneName)
{
    // Leftovers of an earlier run must go: old values could satisfy needs(), and old boxes would
    // count towards the limit.
    std::memset(stack, 0, sizeof(stack));
    stackPointer = 0;
    boxPosition = 0;
    boxCount = 0;
    std::memset(boxNames, 0, sizeof(boxNames));
    uint32_t words = 0;
    uint32_t* program = load(fileName, words);
    if (program != nullptr && !execCode(program, words, sceneName))
        nuvo::Platform::printf("[cDemoScenario] %s, scene %s: %s; %d boxes kept\n", fileName,
                               sceneName != nullptr ? sceneName : "", fault, boxCount);
    delete[] program;
    // Done even after a failed load or a fault, since the fades depend on the scene name and
    // variable 27, not on the program.
    setFadeFlags(sceneName);
}

void cDemoScenario::setFadeFlags(const char* sceneName)
{
    // A null or unlisted scene name leaves both bits clear.
    fadeFlags &= ~(kFADE_IN | kFADE_OUT);
    if (sceneName == nullptr)
        return;
    for (int i = 0; i < kSCENES; ++i) {
        if (std::strcmp(scnNameTbl[i], sceneName) != 0)
            continue;
        fadeFlags |= fadeTbl[i];
        // A won race goes straight on from the talk before the next one: no fade-out.
        const bool before = i == 0 || i == 6 || i == 12;
        // A last win has bit 0 set in variable 27, turning 3 into 1. A loss (6) or no last race
        // (0) keeps the 3.
        if (before && (variables[27] & 1) != 0)
            fadeFlags &= ~kFADE_OUT;
        return;
    }
}

bool cDemoScenario::execCode(const uint32_t* program, uint32_t wordCount, const char* sceneName)
{
    fault = "";
    if (program == nullptr || wordCount == 0) {
        fault = "empty program";
        return false;
    }
    const uint32_t entries = program[0];
    // Dividing instead of multiplying keeps a huge entry count from wrapping round and passing the
    // check.
    if (entries > (wordCount - 1) / kENTRY_WORDS) {
        fault = "entry table past the end";
        return false;
    }
    // The layout is a count word, 17 words per entry, then the code. With two entries the code
    // starts at word 35; entry offsets and jump targets count from there.
    const uint32_t* code = program + 1 + size_t(entries) * kENTRY_WORDS;
    const uint32_t codeWords = wordCount - 1 - entries * kENTRY_WORDS;
    // Signed 64 bits keep -1 distinct from every 32-bit offset an entry can hold.
    int64_t start = -1;
    for (uint32_t e = 0; e < entries && sceneName != nullptr; ++e) {
        const char* name = reinterpret_cast<const char*>(program + 1 + size_t(e) * kENTRY_WORDS);
        // strchr and strcmp need a terminator, so an entry without one in its 64 bytes is skipped.
        if (std::memchr(name, '\0', kENTRY_NAME_BYTES) == nullptr)
            continue;
        // Scene names contain underscores themselves, so the split is at the first one:
        // "AB_1st_before" is compared as "1st_before". The first matching entry wins.
        const char* underscore = std::strchr(name, '_');
        if (underscore != nullptr && std::strcmp(underscore + 1, sceneName) == 0) {
            start = program[1 + size_t(e) * kENTRY_WORDS + 16];
            break;
        }
    }
    // No entry for the scene: nothing is shown rather than another scene's boxes.
    if (start < 0)
        return true;
    // Every instruction takes at least one word, and a jump may loop: a run that executes more
    // instructions than a bound well above any straight program is endless.
    const uint64_t maxSteps = uint64_t(codeWords) * 64 + 1024;
    uint64_t pc = uint64_t(start);
    for (uint64_t steps = 0; steps < maxSteps; ++steps) {
        if (pc >= codeWords) {
            fault = "ran off the code";
            return false;
        }
        const uint32_t op = code[pc];
        if (op == OP_END)
            return true;
        // OP_END was handled above, so what lands here is no known instruction; it is stepped over
        // as a single word and still counts as a step.
        if (op < OP_PUSH || op > OP_BOX) {
            ++pc;
            continue;
        }
        if (pc + 1 >= codeWords) {
            fault = "operand past the code";
            return false;
        }
        const uint32_t operand = code[pc + 1];
        // Moving past the operand before the dispatch lets a taken jump simply overwrite pc and an
        // untaken one fall through.
        pc += 2;
        switch (op) {
        case OP_PUSH:
            if (!push(operand))
                return false;
            break;
        case OP_EVAL:
            if (!evaluate(operand))
                return false;
            break;
        case OP_JZ:
            // The signed test makes an operand of 0, or one with the top bit set, fall through to
            // the next instruction instead of jumping or faulting.
            if (variables[0] == 0 && int32_t(operand) > 0) {
                if (operand >= codeWords) {
                    fault = "jump past the code";
                    return false;
                }
                pc = operand;
            }
            break;
        case OP_JUMP:
            if (operand >= codeWords) {
                fault = "jump past the code";
                return false;
            }
            pc = operand;
            break;
        case OP_BOX:
            if (!box(operand))
                return false;
            break;
        default:
            break;
        }
    }
    fault = "endless program";
    return false;
}

bool cDemoScenario::push(uint32_t variable)
{
    if (variable >= uint32_t(kVARIABLES)) {
        fault = "variable out of the table";
        return false;
    }
    // The pointer is raised before the store, so slot 0 stays unused and 15 values fit; one more
    // would be written past the array.
    if (stackPointer >= kSTACK - 1) {
        fault = "stack full";
        return false;
    }
    // Pushing variable 0 hands the last result to the next evaluation, which lets conditions be
    // chained.
    stack[++stackPointer] = variables[variable];
    return true;
}

int32_t cDemoScenario::pop()
{
    if (stackPointer <= 0)
        return 0;
    const int32_t value = stack[stackPointer];
    stack[stackPointer--] = 0;
    return value;
}

bool cDemoScenario::needs(int32_t values)
{
    if (stackPointer >= values)
        return true;
    fault = "stack empty";
    return false;
}

bool cDemoScenario::popPair(int32_t& x, int32_t& y)
{
    // Checked before either pop, so a fault leaves the stack unchanged.
    if (!needs(2))
        return false;
    // The top value was pushed last, so it is the right-hand operand: pushing 5 and then 3 gives x
    // = 5 and y = 3, and type 18 yields 1.
    y = pop();
    x = pop();
    return true;
}

bool cDemoScenario::evaluate(uint32_t type)
{
    // Types 12 to 15 return with this 0 and pop nothing.
    variables[0] = 0;
    int32_t x = 0;
    int32_t y = 0;
    switch (type) {
    case 0:
    case 11:
        if (!needs(1))
            return false;
        variables[0] = pop() != 0;
        return true;
    case 2:
    case 7:
    case 8: // stays equal to 7, as the programs are compiled against it
        if (!needs(1))
            return false;
        variables[0] = pop() & 1;
        return true;
    case 3:
        if (!needs(1))
            return false;
        variables[0] = (pop() & 1) == 0;
        return true;
    case 4:
        if (!needs(1))
            return false;
        // Tests bit 1. A value of 6 gives 1 here and in type 6, but 0 in type 2.
        variables[0] = (pop() >> 1) & 1;
        return true;
    case 5:
        if (!needs(1))
            return false;
        variables[0] = ((pop() >> 1) & 1) == 0;
        return true;
    case 6:
        if (!needs(1))
            return false;
        variables[0] = (pop() >> 2) & 1;
        return true;
    case 10:
        if (!needs(1))
            return false;
        variables[0] = pop();
        return true;
    case 9: {
        if (!popPair(x, y))
            return false;
        // The bounds may be pushed in either order and are inclusive: 50 and 20 accept a distance
        // of 30.
        const float low = float(x < y ? x : y);
        const float high = float(x < y ? y : x);
        variables[0] = rivalDistance >= low && rivalDistance <= high;
        return true;
    }
    case 12:
    case 13:
    case 14:
    case 15:
        return true;
    case 1:
    case 22:
    case 16:
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
    case 23:
        break;
    default:
        fault = "unknown evaluation";
        return false;
    }
    // One-operand and no-operand types have returned by now, so whatever gets here needs a pair.
    if (!popPair(x, y))
        return false;
    switch (type) {
    case 1:
    case 22:
        variables[0] = x != 0 || y != 0;
        break;
    case 16:
        variables[0] = x >= y;
        break;
    case 17:
        variables[0] = x <= y;
        break;
    case 18:
        variables[0] = x > y;
        break;
    case 19:
        variables[0] = x < y;
        break;
    case 20:
        variables[0] = x == y;
        break;
    case 21:
        variables[0] = x != y;
        break;
    case 23:
        variables[0] = x != 0 && y != 0;
        break;
    default:
        break;
    }
    return true;
}

bool cDemoScenario::box(uint32_t index)
{
    const char* name = getBoxName(index);
    // Null covers both an index past the table and an empty row.
    if (name == nullptr) {
        fault = "box outside the box name table";
        return false;
    }
    if (boxCount >= kBOXES) {
        fault = "more than 16 boxes";
        return false;
    }
    boxNames[boxPosition++] = name;
    ++boxCount;
    return true;
}
