/*
 * Checks how the "#var" lines in compiled program text become named entries, and how numbered
 * slots are filled from those entries. Most tests build a table from a short text, look a name up
 * and compare the five fields of the parameter copied out. The slots come in two parts: 42
 * automatic ones, matched by name while the text is read, then one more for each entry, which stay
 * unfilled until an ID is bound to a name. Slots exist only between initialize and destroy, while
 * single lines can be parsed without either.
 */
#include "engine/render/gl/sShaderConstantTable.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/render/gl/sShaderConstant.h"

// Names of their own, so that unity batches of the test files stay clean.
namespace constant_table_parse_test {

namespace {

using Param = _sShaderConstantTable::ShaderParam;

// Short forms of the parameter kinds, so that each row of the tables below fits on a few lines.
constexpr int32_t kTEX = _sShaderConstantTable::kKIND_TEXUNIT;
constexpr int32_t kATTR = _sShaderConstantTable::kKIND_ATTRIBUTE;
constexpr int32_t kCONST = _sShaderConstantTable::kKIND_CONSTANT;
constexpr int32_t kNONE = _sShaderConstantTable::kKIND_NONE;

// A table read from text, torn down as its owners do.
struct Table
{
    // Ties the table to a scope: the constructor reads the text and the destructor releases the
    // entries, also when an ASSERT leaves the test early.
    _sShaderConstantTable table;
    explicit Table(const std::string& text, bool vertex = true)
    {
        // The text is passed as a C string, so it ends at its first zero byte. Tests with zeros
        // inside a line call parseLine with a length instead.
        table.initialize(text.c_str(), vertex);
    }
    ~Table() { table.destroy(); }

    // Returns a copy, so the result stays valid after the table is gone. An absent name shows as
    // index -1.
    Param get(const char* name) const
    {
        Param out;
        table.getParameter(name, &out);
        return out;
    }
};

// Uses EXPECT for all five fields, so one wrong entry reports each field that differs and not just
// the first.
void expectParam(const Param& p, int32_t index, int32_t elements, int32_t components,
                 int32_t registers, int32_t kind)
{
    EXPECT_EQ(p.index, index);
    EXPECT_EQ(p.elementNum, elements);
    EXPECT_EQ(p.componentNum, components);
    EXPECT_EQ(p.registerNum, registers);
    EXPECT_EQ(p.kind, kind);
}

// The state of a slot without a constant: index -1, all counts zero and no kind. Register 0 is a
// valid index, so 0 could not mark it.
void expectUnfilled(const Param& p)
{
    expectParam(p, -1, 0, 0, 0, kNONE);
}

} // namespace

// The type gives the components: 4 for float4x4, 3 for float3x4, 2 for sampler2D, 1 for plain
// float. The binding gives index, registers and kind: "c[12], 3" is constant 12 over 3 registers,
// and without a count there is 1. A binding that is neither "c[" nor "texunit" counts as an
// attribute, with index -1 if its word is unknown. Numbers past 32 bits stop at INT32_MAX, and a
// missing or negative register gives -1.
TEST(ShaderConstantTableParse, LinesOfTheCompilerYieldTheirEntries)
{
    struct Case
    {
        const char* name;
        const char* text;
        // The name to look up, which can differ from the one in the text: array elements are
        // stored without their brackets. In the last case the dropped bytes are "  # c", so
        // "omment" is taken as the type and "#var" as the name.
        const char* key;
        // Fields in order: index, elements, components, registers, kind. The array of two is {5,
        // 2, 4, 1}, because it starts at c[5], has two elements of four components and takes one
        // register for each element.
        Param expected;
    } cases[] = {
        {"matrix",
         "#var float4x4 mtxWorldViewProj :  : c[0], 4 : 1 : 1",
         "mtxWorldViewProj",
         {0, 1, 4, 4, kCONST}},
        {"array of two",
         "#var float4 aLightDirection[0] :  : c[5] : 5 : 1\n"
         "#var float4 aLightDirection[1] :  : c[6] : 5 : 1",
         "aLightDirection",
         {5, 2, 4, 1, kCONST}},
        {"sampler", "#var sampler2D texBase :  : texunit 1 : 3 : 1", "texBase", {1, 1, 2, 1, kTEX}},
        {"position input",
         "#var float4 IN.position : $vin.POSITION : POSITION : 0 : 1",
         "IN.position",
         {0, 1, 4, 1, kATTR}},
        {"texcoord input",
         "#var float4 IN.uv : $vin.TEXCOORD0 : TEXCOORD0 : 0 : 1",
         "IN.uv",
         {8, 1, 4, 1, kATTR}},
        {"float3x4 counts three",
         "#var float3x4 m :  : c[2], 3 : 1 : 1",
         "m",
         {2, 1, 3, 3, kCONST}},
        {"plain float", "#var float f :  : c[9] : 4 : 1", "f", {9, 1, 1, 1, kCONST}},
        {"register and count", "#var float4 a :  : c[12], 3 : 1 : 1", "a", {12, 1, 4, 3, kCONST}},
        {"texunit 0", "#var sampler2D t :  : texunit 0 : 1 : 1", "t", {0, 1, 2, 1, kTEX}},
        {"TEXCOORD2 has no attribute",
         "#var float4 IN.t2 : $vin.TEXCOORD2 : TEXCOORD2 : 0 : 1",
         "IN.t2",
         {-1, 1, 4, 1, kATTR}},
        {"output HPOS",
         "#var float4 OUT.hpos : $vout.HPOS : HPOS : -1 : 1",
         "OUT.hpos",
         {-1, 1, 4, 1, kATTR}},
        {"weight",
         "#var float4 _Input.Weight0 : $vin.WEIGHT : WEIGHT : 0 : 1",
         "_Input.Weight0",
         {1, 1, 4, 1, kATTR}},
        {"normal",
         "#var float3 _Input.Normal : $vin.NORMAL : NORMAL : 0 : 1",
         "_Input.Normal",
         {2, 1, 3, 1, kATTR}},
        {"colour 0", "#var float4 c0 : $vin.COLOR0 : COLOR0 : 0 : 1", "c0", {3, 1, 4, 1, kATTR}},
        {"colour 1", "#var float4 c1 : $vin.COLOR1 : COLOR1 : 0 : 1", "c1", {4, 1, 4, 1, kATTR}},
        {"texcoord 1",
         "#var float2 t1 : $vin.TEXCOORD1 : TEXCOORD1 : 0 : 1",
         "t1",
         {9, 1, 2, 1, kATTR}},
        {"ATTR1 is not ATTR10",
         "#var float4 a10 : $vin.ATTR10 : ATTR10 : 0 : 1",
         "a10",
         {10, 1, 4, 1, kATTR}},
        {"ATTR14",
         "#var float4 _Input.Tangent : $vin.ATTR14 : ATTR14 : 0 : 1",
         "_Input.Tangent",
         {14, 1, 4, 1, kATTR}},
        {"ATTR7",
         "#var float4 _Input.Weight1 : $vin.ATTR7 : ATTR7 : 0 : 1",
         "_Input.Weight1",
         {7, 1, 4, 1, kATTR}},
        {"referenced flag with blanks",
         "#var float g :  : c[3] : 2 :    7",
         "g",
         {3, 1, 1, 1, kCONST}},
        {"line ending in CR", "#var float4 v :  : c[4] : 1 : 1\r", "v", {4, 1, 4, 1, kCONST}},
        {"empty brackets", "#var float4 e :  : c[] : 1 : 1", "e", {-1, 1, 4, 1, kCONST}},
        {"bracket never closed", "#var float4 o :  : c[21 : 1 : 1", "o", {21, 1, 4, 1, kCONST}},
        {"texunit without number",
         "#var sampler2D s :  : texunit : 1 : 1",
         "s",
         {-1, 1, 2, 1, kTEX}},
        {"nothing before the comma", "#var float4 n :  : , 4 : 1 : 1", "n", {-1, 1, 4, 4, kATTR}},
        {"empty binding", "#var float4 eb :  :  : 1 : 1", "eb", {-1, 1, 4, 1, kATTR}},
        {"register past 32 bits",
         "#var float4 h :  : c[99999999999999999999] : 1 : 1",
         "h",
         {INT32_MAX, 1, 4, 1, kCONST}},
        {"count past 32 bits",
         "#var float4 hc :  : c[1], 99999999999999999999 : 1 : 1",
         "hc",
         {1, 1, 4, INT32_MAX, kCONST}},
        {"negative register", "#var float4 neg :  : c[-7] : 1 : 1", "neg", {-1, 1, 4, 1, kCONST}},
        // The first five bytes are dropped unseen, whatever they are.
        {"marker inside a line",
         "  # comment #var float4 x :  : c[1] : 1 : 1",
         "#var",
         {1, 1, 1, 1, kCONST}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Table t(c.text);
        // Each text yields exactly one entry, the two array lines included, since they share one
        // name.
        ASSERT_EQ(t.table.getEntryNumber(), 1u);
        const Param p = t.get(c.key);
        expectParam(p, c.expected.index, c.expected.elementNum, c.expected.componentNum,
                    c.expected.registerNum, c.expected.kind);
    }
}

// A line counts only if it starts with the marker, has a type, a name and its colons, and ends in
// a flag that reads as a number other than 0. Anything else is skipped without an error, so
// instruction lines can stand between the "#var" lines.
TEST(ShaderConstantTableParse, LinesThatRecordNothing)
{
    struct Case
    {
        const char* name;
        const char* text;
    } cases[] = {
        {"not referenced", "#var float fUnused :  : c[9] : 4 : 0"},
        {"flag not a number", "#var float f :  : c[9] : 4 : yes"},
        {"no colons", "#var float4 name c[0] 1"},
        {"one colon", "#var float4 name : c[0]"},
        {"no blank after the type", "#var float4"},
        {"only the marker", "#var "},
        {"shorter than the marker", "#va"},
        {"missing flag", "#var float4 a :  : c[0] : 1 :"},
        {"instruction lines", "!!ARBvp1.0\nPARAM c[4] = { program.local[0..3] };\nEND\n"},
        {"var without blank", "#varfloat4 a :  : c[0] : 1 : 1"},
        {"empty text", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Table t(c.text);
        EXPECT_EQ(t.table.getEntryNumber(), 0u);
        // Each entry adds a slot, so a count equal to the automatic slots confirms that nothing
        // was recorded.
        EXPECT_EQ(t.table.getSlotNumber(), _sShaderConstantTable::kAUTOMATIC_SLOTS);
    }
}

TEST(ShaderConstantTableParse, TextWithoutVarLinesHasOnlyUnfilledAutomaticSlots)
{
    Table t("!!ARBfp1.0\nMOV result.color, fragment.color;\nEND\n", false);
    EXPECT_FALSE(t.table.isVertex());
    // Must be an ASSERT, because the loop below dereferences the pointer for each ID and an ID
    // past the slots gives null.
    ASSERT_EQ(t.table.getSlotNumber(), 42);
    for (int32_t id = 0; id < 42; ++id)
        expectUnfilled(*t.table.getParamByID(id));
    // IDs outside 0 to 41 give a null pointer and not an unfilled slot, so a caller has to check
    // for both.
    EXPECT_EQ(t.table.getParamByID(42), nullptr);
    EXPECT_EQ(t.table.getParamByID(-1), nullptr);
}

TEST(ShaderConstantTableParse, FirstLineOfANameWins)
{
    // The second line differs in type, register and count, so any field taken from it would show
    // in the result.
    Table t("#var float4 a :  : c[3] : 1 : 1\n#var float4x4 a :  : c[8], 4 : 1 : 1\n");
    expectParam(t.get("a"), 3, 1, 4, 1, kCONST);
}

// Element 0 has the flag 0 and is dropped. Element 1 then creates the entry with index 5, and
// element 2 only raises the count, so the result is index 5 with 2 elements. The count is that of
// the referenced elements, not the declared length of 3.
TEST(ShaderConstantTableParse, ArrayTakesItsFirstReferencedElement)
{
    Table t("#var float4 arr[0] :  : c[4] : 2 : 0\n"
            "#var float4 arr[1] :  : c[5] : 2 : 1\n"
            "#var float4 arr[2] :  : c[6] : 2 : 1\n");
    expectParam(t.get("arr"), 5, 2, 4, 1, kCONST);
    Param missing;
    missing.elementNum = 77;
    // The entry is stored as "arr", so a name with brackets does not find it. The lookup still
    // writes index -1, which is the field to test for absence.
    t.table.getParameter("arr[1]", &missing);
    EXPECT_EQ(missing.index, -1);
    EXPECT_EQ(missing.elementNum, 77) << "an absent name leaves the other fields alone";
}

TEST(ShaderConstantTableParse, AutomaticSlotsFollowTheConstantNames)
{
    // Slot 0 and the last automatic slot by their names, one name the program lacks, and a
    // present name whose binding has no register (index -1 stays unfilled).
    const std::string first = _sShaderConstant::aConstantName[0];
    // The automatic slots use the position in the name list as their ID, so 41 is the last of 42.
    const std::string last = _sShaderConstant::aConstantName[41];
    const std::string third = _sShaderConstant::aConstantName[2];
    Table t("#var float4x4 " + first + " :  : c[0], 4 : 1 : 1\n" + "#var float4 " + last
            + " :  : c[30] : 2 : 1\n" + "#var float4 " + third + " :  : c[] : 3 : 1\n"
            + "#var float4 gameValue :  : c[40] : 4 : 1\n");
    // All four lines count, including the one without a register. An entry adds a slot even when
    // its own index is -1.
    ASSERT_EQ(t.table.getSlotNumber(), 42 + 4);
    expectParam(*t.table.getParamByID(0), 0, 1, 4, 4, kCONST);
    expectParam(*t.table.getParamByID(41), 30, 1, 4, 1, kCONST);
    expectUnfilled(*t.table.getParamByID(1));
    expectUnfilled(*t.table.getParamByID(2));
    // The slots after the automatic ones start unfilled, although the text has four entries. They
    // wait for addShaderParamID, which decides which name belongs to which ID.
    for (int32_t id = 42; id < 46; ++id)
        expectUnfilled(*t.table.getParamByID(id));
}

TEST(ShaderConstantTableParse, IdsBindSlotsBelowTheSlotCount)
{
    const std::string first = _sShaderConstant::aConstantName[0];
    Table t("#var float4 " + first + " :  : c[0] : 1 : 1\n#var float4 mine :  : c[7] : 2 : 1\n");
    // Two entries give 42 + 2 = 44 slots, so 43 is the highest ID that can be bound.
    ASSERT_EQ(t.table.getSlotNumber(), 44);

    t.table.addShaderParamID("mine", 43);
    expectParam(*t.table.getParamByID(43), 7, 1, 4, 1, kCONST);
    // An automatic slot bound to a name the program lacks switches that constant off.
    t.table.addShaderParamID("notDeclared", 0);
    EXPECT_EQ(t.table.getParamByID(0)->index, -1);
    // A null name empties the slot that was filled above, as an unknown name does.
    t.table.addShaderParamID(nullptr, 43);
    EXPECT_EQ(t.table.getParamByID(43)->index, -1);

    // Refused: nothing changes and nothing outside the slots is touched.
    t.table.addShaderParamID("mine", 44);
    t.table.addShaderParamID("mine", -1);
    t.table.addShaderParamID("mine", INT32_MAX);
    EXPECT_EQ(t.table.getParamByID(44), nullptr);
    EXPECT_EQ(t.table.getParamByID(43)->index, -1);
}

TEST(ShaderConstantTableParse, DestroyEmptiesTheTable)
{
    // Before initialize there are no slots at all, not even the automatic ones. That differs from
    // a table read from empty text, which has 42.
    _sShaderConstantTable table;
    EXPECT_EQ(table.getSlotNumber(), 0);
    table.addShaderParamID("x", 0); // no slots yet: refused
    ASSERT_TRUE(table.initialize("#var float4 a :  : c[0] : 1 : 1\n", true));
    EXPECT_TRUE(table.isVertex());
    EXPECT_EQ(table.getSlotNumber(), 43);
    table.destroy();
    EXPECT_EQ(table.getSlotNumber(), 0);
    EXPECT_EQ(table.getEntryNumber(), 0u);
    EXPECT_EQ(table.getParamByID(0), nullptr);
    // The same object can be initialized again after destroy. Without text the call still succeeds
    // and sets up the automatic slots.
    EXPECT_TRUE(table.initialize(nullptr, false)) << "no text is an empty table";
    EXPECT_EQ(table.getSlotNumber(), 42);
    table.destroy();
}

TEST(ShaderConstantTableParse, LinesAreReadWithinTheirLength)
{
    _sShaderConstantTable table;
    // The length ends the line before the referenced flag: nothing is recorded.
    const char text[] = "#var float4 a :  : c[3] : 1 : 1";
    // sizeof counts the closing zero, so minus 1 is the whole line and minus 3 also cuts the final
    // " 1". The line then ends at the last colon, and the flag behind it must not be read although
    // it is there in memory.
    table.parseLine(text, sizeof(text) - 3);
    EXPECT_EQ(table.getEntryNumber(), 0u);
    table.parseLine(text, sizeof(text) - 1);
    EXPECT_EQ(table.getEntryNumber(), 1u);
    // A null line and a length of 0 are both ignored, so the entry count stays at 1.
    table.parseLine(nullptr, 10);
    table.parseLine(text, 0);
    EXPECT_EQ(table.getEntryNumber(), 1u);

    // Embedded NULs are bytes like others: the name keeps them and the flag is still read.
    const char withNul[] = "#var float4 n\0b :  : c[2] : 1 : 1";
    // The length comes from sizeof, because strlen would stop at the zero inside the name.
    table.parseLine(withNul, sizeof(withNul) - 1);
    EXPECT_EQ(table.getEntryNumber(), 2u);
    Param p;
    table.getParameter("n", &p);
    EXPECT_EQ(p.index, -1) << "the NUL is part of the name";

    // A NUL in the binding hides no attribute word.
    const char nulBinding[] = "#var float4 q : $vin.POSITION : \0POSITION : 0 : 1";
    table.parseLine(nulBinding, sizeof(nulBinding) - 1);
    table.getParameter("q", &p);
    EXPECT_EQ(p.index, -1);
    // A lookup that fails leaves the kind alone, so the attribute kind here shows that the entry
    // exists. Only its index is -1, as the word starts with a zero byte and does not match
    // POSITION.
    EXPECT_EQ(p.kind, kATTR);
    // This test uses the table without the wrapper above, so it has to release the entries itself.
    table.destroy();
}

TEST(ShaderConstantTableParse, ProgramTextOfTheCompilerReadsWhole)
{
    const char* text = "!!ARBvp1.0\n"
                       "# cgc version 1.5, build date\n"
                       "#var float4x4 mtxWVP :  : c[0], 4 : 1 : 1\n"
                       "#var float4 _Input.Position : $vin.POSITION : POSITION : 0 : 1\n"
                       "#var float4 _Input.Color : $vin.COLOR0 : COLOR0 : 0 : 1\n"
                       "#var float4 aLight[0] :  : c[4] : 2 : 1\n"
                       "#var float4 aLight[1] :  : c[5] : 2 : 1\n"
                       "#var float4 aLight[2] :  : c[6] : 2 : 1\n"
                       "#var float4 out.hpos : $vout.HPOS : HPOS : -1 : 1\n"
                       "PARAM c[7] = { program.local[0..6] };\n"
                       "DP4 result.position.x, c[0], vertex.attrib[0];\n"
                       "END\n"
                       "#var float4 afterEnd :  : c[9] : 3 : 1"; // last line without a line feed
    Table t(text);
    // Eight "#var" lines give 6 entries, because the three aLight elements share one. Reading does
    // not stop at END, and the last line counts even without a line feed.
    EXPECT_EQ(t.table.getEntryNumber(), 6u);
    expectParam(t.get("mtxWVP"), 0, 1, 4, 4, kCONST);
    expectParam(t.get("_Input.Color"), 3, 1, 4, 1, kATTR);
    expectParam(t.get("aLight"), 4, 3, 4, 1, kCONST);
    expectParam(t.get("afterEnd"), 9, 1, 4, 1, kCONST);
    EXPECT_EQ(t.get("nothing").index, -1);
    // 42 automatic slots and one for each of the 6 entries.
    EXPECT_EQ(t.table.getSlotNumber(), 48);
}

} // namespace constant_table_parse_test
