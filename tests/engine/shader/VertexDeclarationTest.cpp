/*
 * Checks how a list of vertex elements is sorted into a fixed array of attribute slots, and what
 * the shader objects keep of their names, programs and callback. A declaration base holds the
 * caller's list and counts it up to the end marker; the declaration built from it picks a slot by
 * usage and fills in component count, GL type and normalisation from the type code. The last tests
 * cover names cut to a fixed length, a shader pair and the vertex inputs of a program that has no
 * constant table. No GL context is created here.
 */
#include "engine/render/gl/sVertexDeclaration.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/render/gl/sPixelShader.h"
#include "engine/render/gl/sShader.h"
#include "engine/render/gl/sVertexShader.h"

// Names of their own, so that unity batches of the test files stay clean.
namespace vertex_declaration_test {

namespace {

// The end marker stands in the first field of an element, where the others have their offset.
constexpr uint32_t kEND = _sVertexDeclarationBase::kDECL_END;
// Marks an unused slot through its offset. Zero would not do, since an element may start at byte 0
// of the vertex.
constexpr uint32_t kEMPTY = _sVertexDeclaration::kSLOT_EMPTY;

// Usage codes of the element table.
enum : uint32_t {
    // An unscoped enum with a uint32_t base, so the names convert without a cast in the element
    // lists. Blend indices and depth are listed because they have no slot, and a test checks that
    // they are ignored.
    kPOSITION = 0,
    kBLENDWEIGHT = 1,
    kBLENDINDICES = 2,
    kNORMAL = 3,
    kTEXCOORD = 5,
    kTANGENT = 6,
    kBINORMAL = 7,
    kCOLOR = 10,
    kDEPTH = 12,
};

void expectSlot(const _sVertexDeclaration::Slot& slot, uint32_t offset, int32_t count,
                int32_t glType, uint8_t normalized)
{
    EXPECT_EQ(slot.offset, offset);
    EXPECT_EQ(slot.componentNum, count);
    EXPECT_EQ(slot.glType, glType);
    EXPECT_EQ(slot.normalized, normalized);
}

// Beside the offset marker, an empty slot has count, type and normalisation at zero.
void expectEmpty(const _sVertexDeclaration::Slot& slot)
{
    expectSlot(slot, kEMPTY, 0, 0, 0);
}

} // namespace

// The codes named "offset only" have no known format. Their slot still gets the offset, with count
// and GL type 0, so it is not equal to an empty slot. Code using a slot has to look at the
// component count as well as the offset.
TEST(VertexDeclaration, TypeCodesGiveCountTypeAndNormalisation)
{
    struct Case
    {
        const char* name;
        uint32_t type;
        int32_t count;
        int32_t glType;
        uint8_t normalized;
    } cases[] = {
        {"one float", 0, 1, GL_FLOAT, 0},
        {"two floats", 1, 2, GL_FLOAT, 0},
        {"three floats", 2, 3, GL_FLOAT, 0},
        {"four floats", 3, 4, GL_FLOAT, 0},
        {"packed colour", 4, 4, GL_UNSIGNED_BYTE, 1},
        {"four unsigned bytes", 5, 4, GL_UNSIGNED_BYTE, 0},
        {"two shorts", 6, 2, GL_SHORT, 0},
        {"four shorts", 7, 4, GL_SHORT, 0},
        {"four normalised bytes", 8, 4, GL_UNSIGNED_BYTE, 1},
        {"two normalised shorts", 9, 2, GL_SHORT, 1},
        {"four normalised shorts", 10, 4, GL_SHORT, 1},
        {"two normalised unsigned shorts", 11, 2, GL_UNSIGNED_SHORT, 1},
        {"four normalised unsigned shorts", 12, 4, GL_UNSIGNED_SHORT, 1},
        {"two half floats", 15, 2, GL_HALF_FLOAT_ARB, 0},
        {"four half floats", 16, 4, GL_HALF_FLOAT_ARB, 0},
        {"code 13: offset only", 13, 0, 0, 0},
        {"code 14: offset only", 14, 0, 0, 0},
        {"code 17: offset only", 17, 0, 0, 0},
        {"largest code: offset only", 0xFFFFFFFEu, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One normal at offset 12, so that the offset in the slot differs from both the default
        // and the marker.
        const KOVERTEXDECL elements[] = {{12, c.type, 0, kNORMAL}, {kEND, 0, 0, 0}};
        const _sVertexDeclarationBase base("n", elements, 24);
        // The declaration is built from a pointer to the base, so the base is declared first and
        // outlives it.
        const _sVertexDeclaration decl(&base);
        expectSlot(decl.getDeclArray()[kVERTEX_INPUT_NORMAL], 12, c.count, c.glType, c.normalized);
    }
}

TEST(VertexDeclaration, UsagesChooseTheSlots)
{
    // The texture coordinates come first in the list and still take slot 4 onwards.
    const KOVERTEXDECL elements[] = {
        {0, 1, 0, kTEXCOORD},     {8, 1, 0, kTEXCOORD},     {16, 1, 0, kTEXCOORD},
        {24, 1, 0, kTEXCOORD},    {32, 2, 0, kPOSITION},    {44, 2, 0, kNORMAL},
        {56, 3, 0, kTANGENT},     {72, 2, 0, kBINORMAL},    {84, 4, 0, kCOLOR},
        {88, 8, 0, kBLENDWEIGHT}, {92, 5, 0, kBLENDWEIGHT}, {kEND, 0, 0, 0},
    };
    // The offsets follow the sizes of the types: four pairs of floats take 32 bytes, then 12, 12,
    // 16 and 12 for the vectors bring it to 84, and three packed values of 4 bytes end at 96, the
    // stride.
    const _sVertexDeclarationBase base("full", elements, 96);
    // The list has 12 rows, and the end marker is not counted.
    EXPECT_EQ(base.getElementNum(), 11u);
    EXPECT_EQ(base.getStrideSize(), 96u);
    EXPECT_STREQ(base.getName(), "full");
    const _sVertexDeclaration decl(&base);
    EXPECT_EQ(decl.getElementNum(), 11u);
    EXPECT_EQ(decl.getStrideSize(), 96u);
    const _sVertexDeclaration::Slot* s = decl.getDeclArray();
    // Repeated usages take the slots of their kind in list order, so the element at offset 0 is
    // TEXCOORD0 and the one at 24 is TEXCOORD3.
    expectSlot(s[kVERTEX_INPUT_TEXCOORD0], 0, 2, GL_FLOAT, 0);
    expectSlot(s[kVERTEX_INPUT_TEXCOORD1], 8, 2, GL_FLOAT, 0);
    expectSlot(s[kVERTEX_INPUT_TEXCOORD2], 16, 2, GL_FLOAT, 0);
    expectSlot(s[kVERTEX_INPUT_TEXCOORD3], 24, 2, GL_FLOAT, 0);
    expectSlot(s[kVERTEX_INPUT_POSITION], 32, 3, GL_FLOAT, 0);
    expectSlot(s[kVERTEX_INPUT_NORMAL], 44, 3, GL_FLOAT, 0);
    expectSlot(s[kVERTEX_INPUT_TANGENT], 56, 4, GL_FLOAT, 0);
    expectSlot(s[kVERTEX_INPUT_BINORMAL], 72, 3, GL_FLOAT, 0);
    expectSlot(s[kVERTEX_INPUT_COLOR], 84, 4, GL_UNSIGNED_BYTE, 1);
    // The two weights have different type codes, 8 and 5, so a swap would show in the normalised
    // flag as well as in the offset.
    expectSlot(s[kVERTEX_INPUT_WEIGHT0], 88, 4, GL_UNSIGNED_BYTE, 1);
    expectSlot(s[kVERTEX_INPUT_WEIGHT1], 92, 4, GL_UNSIGNED_BYTE, 0);
    // The array is longer than the number of inputs, and the rest must stay empty even when each
    // input is filled.
    for (int i = kVERTEX_INPUTS; i < _sVertexDeclaration::kSLOTS; ++i)
        expectEmpty(s[i]);
}

// Unknown usages, and repeats beyond two blend weights or four texture coordinates, are skipped.
// They neither overwrite a filled slot nor spill into the next one.
TEST(VertexDeclaration, ElementsWithoutASlotAreIgnored)
{
    const KOVERTEXDECL elements[] = {
        {0, 2, 0, kBLENDINDICES}, // no slot: must not land in slot 0
        {4, 2, 0, kPOSITION},     {16, 4, 0, kDEPTH},       {20, 1, 0, 9},
        {24, 1, 0, 0xFFFFu},      {28, 0, 0, kBLENDWEIGHT}, {32, 0, 0, kBLENDWEIGHT},
        {36, 0, 0, kBLENDWEIGHT}, // a third blend weight
        {40, 1, 0, kTEXCOORD},    {48, 1, 0, kTEXCOORD},    {56, 1, 0, kTEXCOORD},
        {64, 1, 0, kTEXCOORD},    {72, 3, 0, kTEXCOORD}, // a fifth texture coordinate
        {kEND, 0, 0, 0},
    };
    const _sVertexDeclarationBase base("odd", elements, 88);
    const _sVertexDeclaration decl(&base);
    const _sVertexDeclaration::Slot* s = decl.getDeclArray();
    // Offset 4 belongs to the position element. The blend indices have offset 0, so they would be
    // noticed here.
    expectSlot(s[kVERTEX_INPUT_POSITION], 4, 3, GL_FLOAT, 0);
    expectSlot(s[kVERTEX_INPUT_WEIGHT0], 28, 1, GL_FLOAT, 0);
    expectSlot(s[kVERTEX_INPUT_WEIGHT1], 32, 1, GL_FLOAT, 0);
    // The fourth coordinate, at 64 with two floats, stays. The fifth, at 72 with four floats,
    // would change both offset and count.
    expectSlot(s[kVERTEX_INPUT_TEXCOORD3], 64, 2, GL_FLOAT, 0);
    expectEmpty(s[kVERTEX_INPUT_NORMAL]);
    expectEmpty(s[kVERTEX_INPUT_COLOR]);
    for (int i = kVERTEX_INPUTS; i < _sVertexDeclaration::kSLOTS; ++i)
        expectEmpty(s[i]);
}

TEST(VertexDeclaration, EmptyAndMissingListsGiveEmptySlots)
{
    // The marker alone ends the list. The type and usage beside it look like a valid position
    // element but are not read as one.
    const KOVERTEXDECL endOnly[] = {{kEND, 3, 0, kPOSITION}};
    struct Case
    {
        const char* name;
        _sVertexDeclarationBase base;
        // The stride is kept as given, even when there are no elements.
        unsigned long stride;
    } cases[] = {
        {"end marker first", _sVertexDeclarationBase("e", endOnly, 16), 16},
        {"no array", _sVertexDeclarationBase("none", nullptr, 12), 12},
        {"default", _sVertexDeclarationBase(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.base.getElementNum(), 0u);
        EXPECT_EQ(c.base.getStrideSize(), c.stride);
        const _sVertexDeclaration decl(&c.base);
        for (int i = 0; i < _sVertexDeclaration::kSLOTS; ++i)
            expectEmpty(decl.getDeclArray()[i]);
    }
    EXPECT_STREQ(_sVertexDeclarationBase().getName(), "UNNAME");
    EXPECT_EQ(_sVertexDeclarationBase().getDeclArray(), nullptr);

    // A null base is accepted and gives the same result as an empty list, with a stride of 0.
    const _sVertexDeclaration none(nullptr);
    EXPECT_EQ(none.getElementNum(), 0u);
    EXPECT_EQ(none.getStrideSize(), 0u);
    for (int i = 0; i < _sVertexDeclaration::kSLOTS; ++i)
        expectEmpty(none.getDeclArray()[i]);
    const _sVertexDeclaration unnamed;
    EXPECT_STREQ(unnamed.getName(), "UNNAME");
    EXPECT_EQ(unnamed.getElementNum(), 0u);
    expectEmpty(unnamed.getDeclArray()[0]);
}

TEST(VertexDeclaration, BaseForgetsItsArrayOnDestroy)
{
    const KOVERTEXDECL elements[] = {{0, 2, 0, kPOSITION}, {kEND, 0, 0, 0}};
    _sVertexDeclarationBase base("b", elements, 12);
    // Compares addresses: the base keeps the caller's pointer and makes no copy, so the array has
    // to live as long as the base uses it.
    EXPECT_EQ(base.getDeclArray(), elements);
    // Only the pointer is dropped. The array is a local of this test, so destroy must not free it.
    base.destroy();
    EXPECT_EQ(base.getDeclArray(), nullptr);
}

// Shader, vertex shader and declaration base follow the same limit. A name of 255 bytes is kept
// whole, and from 256 bytes on the first 255 remain, followed by the closing zero.
TEST(ShaderNames, NamesAreCutAt255Bytes)
{
    struct Case
    {
        const char* name;
        std::string given;
        std::string kept;
    } cases[] = {
        {"short", "lambert", "lambert"},
        {"255 bytes", std::string(255, 'a'), std::string(255, 'a')},
        {"256 bytes", std::string(256, 'b'), std::string(255, 'b')},
        {"long", std::string(1000, 'c'), std::string(255, 'c')},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const _sShader shader(3, c.given.c_str(), nullptr, nullptr);
        EXPECT_EQ(std::string(shader.getName()), c.kept);
        const _sVertexShader vertex(1, c.given.c_str(), nullptr);
        EXPECT_EQ(std::string(vertex.getName()), c.kept);
        const _sVertexDeclarationBase base(c.given.c_str(), nullptr, 0);
        EXPECT_EQ(std::string(base.getName()), c.kept);
    }
    // A shader with a null name gets an empty one, unlike a default declaration, which is called
    // "UNNAME".
    const _sShader unnamed(0, nullptr, nullptr, nullptr);
    EXPECT_STREQ(unnamed.getName(), "");
}

TEST(ShaderPair, HoldsItsProgramsAndCallback)
{
    _sVertexShader vertexProgram(1, "v", nullptr);
    _sPixelShader pixelProgram(2, "p", nullptr);
    _sVertexShader* vertex = &vertexProgram;
    _sPixelShader* pixel = &pixelProgram;
    // The pair stores the two pointers as given, and the programs here are locals that belong to
    // the test.
    _sShader shader(7, "pair", vertex, pixel);
    EXPECT_EQ(shader.getID(), 7u);
    EXPECT_EQ(shader.getVertexShader(), vertex);
    EXPECT_EQ(shader.getPixelShader(), pixel);
    EXPECT_EQ(shader.getConstantCallbackProc(), nullptr);
    EXPECT_EQ(shader.getConstantCallbackData(), nullptr);

    static int calls = 0;
    int data = 0;
    shader.setConstantCallback(
        [](void* d) {
            ++*static_cast<int*>(d);
            ++calls;
        },
        &data);
    // Setting the callback does not run it. The user of the shader fetches function and data
    // separately and makes the call, as done here.
    shader.getConstantCallbackProc()(shader.getConstantCallbackData());
    EXPECT_EQ(data, 1);
    EXPECT_EQ(calls, 1);
    shader.setVertexShader(nullptr);
    shader.setPixelShader(nullptr);
    EXPECT_EQ(shader.getVertexShader(), nullptr);
    EXPECT_EQ(shader.getPixelShader(), nullptr);
}

TEST(VertexAttributes, AProgramWithoutTableHasNoInputs)
{
    // These names have to match the input names in the compiled text letter for letter, because an
    // input is found through its name.
    EXPECT_STREQ(_sVertexAttribute::aInputName[kVERTEX_INPUT_POSITION], "_Input.Position");
    EXPECT_STREQ(_sVertexAttribute::aInputName[kVERTEX_INPUT_COLOR], "_Input.Color");
    EXPECT_STREQ(_sVertexAttribute::aInputName[kVERTEX_INPUT_WEIGHT1], "_Input.Weight1");
    _sVertexShader shader(2, "v", nullptr);
    EXPECT_EQ(shader.getID(), 2);
    EXPECT_EQ(shader.getProgramID(), 0u);
    EXPECT_EQ(shader.getShaderConstTable(), nullptr);
    EXPECT_EQ(shader.getVertexAttr()->entry[0].index, 0) << "all zero before initialize";
    EXPECT_FALSE(shader.initialize(nullptr)) << "neither text nor program";
    // The default is -1 for each input, meaning that the program does not use it. The zeros before
    // this call would not say so, since 0 is itself a valid attribute index.
    shader.createDefaultVertexAttr();
    for (int i = 0; i < kVERTEX_INPUTS; ++i) {
        EXPECT_EQ(shader.getVertexAttr()->entry[i].index, -1);
        EXPECT_EQ(shader.getVertexAttr()->entry[i].reserved, 0);
    }
}

} // namespace vertex_declaration_test
