// User parameters and their variants: values by tag, the 28-byte variant form with its integer
// before its float, the parameter form, and a parameter list inside a texture.

#include "core/morvane/ArrayField.h"
#include "engine/serial/Lib_sSerial.h"
#include "engine/database/opengl/sTexture.h"
#include "engine/database/sParameter.h"
#include "tests/engine/database/TexSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

using namespace _sSerial;
using namespace textest;

namespace {

// Checks how variants and parameters keep their values and how they look in a stream, then how a
// parameter list behaves as a field of a texture. The expected bytes are put together word by word
// by variantBytes, apart from the stream operators under test, so a layout mistake made alike in
// writing and reading still shows. The variant and parameter tests first compare the written bytes
// and then read the same bytes into an object filled with other values. The list tests go on to
// whole textures in the object stream, ending with a list count that is patched in the bytes.
void expectColor(const _sVector4d& c, float x, float y, float z, float w)
{
    EXPECT_EQ(c.x, x);
    EXPECT_EQ(c.y, y);
    EXPECT_EQ(c.z, z);
    EXPECT_EQ(c.w, w);
}

// Seven words of 4 bytes: tag, integer, float and the four colour parts, 28 bytes in all. Each
// word is put in the chosen byte order on its own; the order of the words stays the same.
Bytes variantBytes(uint32_t tag, int32_t integer, float value, const _sVector4d& c, bool big)
{
    Bytes out;
    putWord(out, tag, big);
    // The cast keeps the two's complement bits, so -7 goes out as 0xFFFFFFF9.
    putWord(out, static_cast<uint32_t>(integer), big);
    putWord(out, floatBits(value), big);
    for (float f : {c.x, c.y, c.z, c.w})
        putWord(out, floatBits(f), big);
    return out;
}

TEST(TexParameter, FieldClassesAreAbstractAndSized)
{
    // The rows below take their class objects by value, so registration has to come before the
    // table is built.
    morvane::PrimitiveField<_sParameter>::registerClass();
    morvane::ArrayField<_sParameter>::registerClass();
    morvane::PrimitiveField<_sVariant>::registerClass();
    morvane::ArrayField<_sVariant>::registerClass();
    struct Row
    {
        const morvane::ClassObject* classObject;
        const char* name;
        const morvane::ClassObject* kind;
    };
    const Row rows[] = {
        {morvane::PrimitiveField<_sParameter>::getClassObject(),
         "morvane::PrimitiveField<_sSerial::_sParameter>",
         morvane::PrimitiveFieldAbstract::getClassObject()},
        {morvane::ArrayField<_sParameter>::getClassObject(),
         "morvane::ArrayField<_sSerial::_sParameter>",
         morvane::ArrayFieldAbstract::getClassObject()},
        {morvane::PrimitiveField<_sVariant>::getClassObject(),
         "morvane::PrimitiveField<_sSerial::_sVariant>",
         morvane::PrimitiveFieldAbstract::getClassObject()},
        {morvane::ArrayField<_sVariant>::getClassObject(),
         "morvane::ArrayField<_sSerial::_sVariant>", morvane::ArrayFieldAbstract::getClassObject()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_NE(row.classObject, nullptr);
        EXPECT_STREQ(row.classObject->getClassName(), row.name);
        EXPECT_EQ(row.classObject->getLibrary(), Lib_sSerial::getLibrary());
        EXPECT_FALSE(row.classObject->isConcrete());
        // An abstract class has no objects of its own: creating one gives null, not an error.
        EXPECT_EQ(row.classObject->_create(), nullptr);
        EXPECT_EQ(row.classObject->getSuperClass(), row.kind);
    }

    const morvane::FieldObject* list = _sTexture::getClassObject()->getFieldByName("userParameter");
    const auto* array =
        morvane::ArrayFieldAbstract::dynamicCast(static_cast<const morvane::Object*>(list));
    ASSERT_NE(array, nullptr);
    // The size of a record in memory, which is larger than its least size in a stream: 2 bytes of
    // name length and 28 of variant make 30.
    EXPECT_EQ(array->getPrimitiveSize(), 52);
    // The least stream record (empty name and variant), which the reader checks counts against.
    EXPECT_EQ(array->getLeastStoredSize(), 30);
}

TEST(TexParameter, TypedValuesZeroTheOthers)
{
    // A default variant is an integer 0, tag 1, although tag 0, the float, would be the value of
    // zeroed memory.
    const _sVariant byDefault;
    EXPECT_EQ(byDefault.getVariantType(), 1u);
    EXPECT_EQ(byDefault.getS32(), 0);

    const _sVariant f(2.5f);
    EXPECT_EQ(f.getVariantType(), 0u);
    EXPECT_EQ(f.getF32(), 2.5f);
    EXPECT_EQ(f.getS32(), 0);
    expectColor(f.getColor(), 0, 0, 0, 0);

    const _sVariant c(_sVector4d(1, 2, 3, 4));
    EXPECT_EQ(c.getVariantType(), 2u);
    expectColor(c.getColor(), 1, 2, 3, 4);
    EXPECT_EQ(c.getF32(), 0.0f);

    // The variant holds a colour and, set without touching the tag, a float as well. Setting the
    // integer must then wipe both, or stale values would go into the stream, which stores all
    // three.
    _sVariant v(_sVector4d(1, 2, 3, 4));
    v.setInternalValueF32(9.0f);
    v.setS32(7);
    EXPECT_EQ(v.getVariantType(), 1u);
    EXPECT_EQ(v.getS32(), 7);
    EXPECT_EQ(v.getF32(), 0.0f);
    expectColor(v.getColor(), 0, 0, 0, 0);

    // The tag alone changes nothing else, and nothing converts.
    v.setVariantType(2);
    EXPECT_EQ(v.getS32(), 7);
    expectColor(v.getColor(), 0, 0, 0, 0);

    v.setColor(_sVector4d(5, 6, 7, 8));
    // Clearing zeroes the values but keeps the tag, so the variant is still a colour, now all
    // zero.
    v.clear();
    EXPECT_EQ(v.getVariantType(), 2u);
    expectColor(v.getColor(), 0, 0, 0, 0);

    // The internal setters write one value each and leave the tag and the other values alone, so a
    // variant tagged as float can hold 3.0, -4 and a colour at the same time.
    _sVariant internal(3.0f);
    internal.setInternalValueS32(-4);
    internal.setInternalValueColor(_sVector4d(1, 1, 1, 1));
    EXPECT_EQ(internal.getVariantType(), 0u);
    EXPECT_EQ(internal.getInternalValueF32(), 3.0f);
    EXPECT_EQ(internal.getInternalValueS32(), -4);
    expectColor(internal.getInternalValueColor(), 1, 1, 1, 1);
}

TEST(TexParameter, VariantStreamsIntegerBeforeFloatInBothByteOrders)
{
    struct Case
    {
        const char* name;
        _sVariant variant;
        uint32_t tag;
        int32_t integer;
        float value;
        _sVector4d color;
    };
    _sVariant odd;
    // Matches none of the three known tags. With every value filled in, it shows that neither
    // writing nor reading picks values by tag.
    odd.setVariantType(9);
    odd.setInternalValueS32(-2);
    odd.setInternalValueF32(0.5f);
    odd.setInternalValueColor(_sVector4d(1, -1, 2, -2));
    const Case cases[] = {
        {"Float", _sVariant(2.5f), 0, 0, 2.5f, _sVector4d(0, 0, 0, 0)},
        {"Integer", _sVariant(-7L), 1, -7, 0.0f, _sVector4d(0, 0, 0, 0)},
        {"Colour", _sVariant(_sVector4d(0.25f, 0.5f, 0.75f, 1.0f)), 2, 0, 0.0f,
         _sVector4d(0.25f, 0.5f, 0.75f, 1.0f)},
        {"UnknownTagKeepsEverything", odd, 9, -2, 0.5f, _sVector4d(1, -1, 2, -2)},
    };
    for (const Case& c : cases) {
        for (bool big : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (big ? " big" : " little"));
            auto out = makeOperator(big);
            *out << c.variant;
            const Bytes bytes = written(*out);
            EXPECT_EQ(bytes, variantBytes(c.tag, c.integer, c.value, c.color, big));
            ASSERT_EQ(bytes.size(), 28u);

            // Starts as a colour of nines, so each zero in the stream has to be read and stored,
            // not just left over from a fresh object.
            _sVariant back(_sVector4d(9, 9, 9, 9));
            Reader in(bytes, big);
            *in.op >> back;
            EXPECT_EQ(in.op->getError(), 0);
            EXPECT_EQ(back.getVariantType(), c.tag);
            EXPECT_EQ(back.getInternalValueS32(), c.integer);
            EXPECT_EQ(back.getInternalValueF32(), c.value);
            expectColor(back.getInternalValueColor(), c.color.x, c.color.y, c.color.z, c.color.w);
        }
    }
}

TEST(TexParameter, ParameterStreamsNameThenValueAndKeepsTheUserId)
{
    struct Case
    {
        const char* name;
        const char* text;
    };
    const Case cases[] = {{"Named", "gloss"}, {"Unnamed", ""}};
    for (const Case& c : cases) {
        for (bool big : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (big ? " big" : " little"));
            _sParameter parameter;
            parameter.setName(c.text);
            parameter.setValue(_sVariant(1.5f));
            parameter.setUserID(0x80000003u);
            auto out = makeOperator(big);
            *out << parameter;

            Bytes expected;
            const size_t length = std::strlen(c.text);
            // The stored length includes the terminating zero: "gloss" gives 6. An empty name is
            // stored as length 0 with no bytes after it, not as length 1 and a zero.
            const uint16_t count = length ? static_cast<uint16_t>(length + 1) : 0;
            // The length is 16 bits wide, so putWord does not fit. A 6 is 00 06 in big order and
            // 06 00 in little.
            if (big) {
                expected.push_back(static_cast<unsigned char>(count >> 8));
                expected.push_back(static_cast<unsigned char>(count));
            } else {
                expected.push_back(static_cast<unsigned char>(count));
                expected.push_back(static_cast<unsigned char>(count >> 8));
            }
            if (length)
                expected.insert(expected.end(), c.text, c.text + length + 1);
            const Bytes value = variantBytes(0, 0, 1.5f, _sVector4d(0, 0, 0, 0), big);
            expected.insert(expected.end(), value.begin(), value.end());
            const Bytes bytes = written(*out);
            EXPECT_EQ(bytes, expected);

            _sParameter back;
            // The old name must go even when the stored one is empty. The user id of 42 has to
            // survive, while the written parameter had a different one.
            back.setName("previous");
            back.setUserID(42);
            Reader in(bytes, big);
            *in.op >> back;
            EXPECT_EQ(in.op->getError(), 0);
            EXPECT_STREQ(back.getName(), c.text);
            EXPECT_EQ(back.getValue().getVariantType(), 0u);
            EXPECT_EQ(back.getValue().getF32(), 1.5f);
            EXPECT_EQ(back.getUserID(), 42u) << "the user id is not stored";
        }
    }
}

TEST(TexParameter, ATruncatedParameterReportsAnError)
{
    _sParameter parameter;
    parameter.setName("n");
    auto out = makeOperator(false);
    *out << parameter;
    const Bytes full = written(*out);
    ASSERT_EQ(full.size(), 2u + 2u + 28u);
    // The name takes 4 bytes and the variant starts at offset 4, so its last colour part lies at
    // offsets 28 to 31. Cutting at 29 leaves one byte of it: everything before reads well, and the
    // error must come from the very last word.
    const Bytes bytes(full.begin(), full.begin() + 29);
    _sParameter back;
    Reader in(bytes, false);
    *in.op >> back;
    EXPECT_NE(in.op->getError(), 0);
}

TEST(TexParameter, ListOfThreeIsCountThenRecords)
{
    Owned<_sTexture> texture;
    ASSERT_NE(texture.object, nullptr);
    texture->userParameter.setArraySize(3);
    const char* names[] = {"a", "bb", ""};
    for (int i = 0; i < 3; ++i) {
        texture->userParameter[i].setName(names[i]);
        texture->userParameter[i].setValue(_sVariant(long(i + 1)));
        texture->userParameter[i].setUserID(100 + i);
    }
    const morvane::FieldObject* object =
        _sTexture::getClassObject()->getFieldByName("userParameter");
    const auto* list =
        morvane::ArrayFieldAbstract::dynamicCast(static_cast<const morvane::Object*>(object));
    ASSERT_NE(list, nullptr);
    auto out = makeOperator(false);
    // The test writes the count itself, as an unsigned 32-bit value; dumpByIndex then adds one
    // record per call.
    const unsigned int count = static_cast<unsigned>(list->getArraySize(texture.object));
    *out << count;
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(list->dumpByIndex(texture.object, i, *out));
    const Bytes bytes = written(*out);
    // 4 for the count, 30 per record plus the names with their zeros: 2 + 3 + 0.
    EXPECT_EQ(bytes.size(), 4u + 3u * 30u + 5u);
    // The stream is in little order, so the low byte of the count comes first.
    EXPECT_EQ(bytes[0], 3u);

    // The object system's copy of a list copies name, value and user id.
    Owned<_sTexture> copy;
    // The target comes first and the source second. The target's list is empty and must grow to
    // three entries.
    list->shallowCopy(copy.object, texture.object);
    ASSERT_EQ(copy->userParameter.getSize(), 3);
    EXPECT_STREQ(copy->userParameter[1].getName(), "bb");
    EXPECT_EQ(copy->userParameter[1].getValue().getS32(), 2);
    // A copy in memory carries the user id, 100 + 1 here, although a stream leaves it out.
    EXPECT_EQ(copy->userParameter[1].getUserID(), 101u);
}

// Parameter records are shorter in a stream (30 bytes and the name) than in memory: a list near
// the end of a stream reads back whole.
TEST(TexParameter, ALongListAtTheEndOfAStreamReadsBack)
{
    Owned<_sTexture> texture;
    // Twelve unnamed records take 12 * 30 = 360 bytes in the stream but 12 * 52 = 624 in memory. A
    // count check that used the memory size could refuse this valid list for want of bytes behind
    // it.
    texture->userParameter.setArraySize(12);
    for (int i = 0; i < 12; ++i)
        texture->userParameter[i].setValue(_sVariant(long(i)));
    const Bytes bytes = writeToMemory(texture.object, "params.efo");
    ASSERT_FALSE(bytes.empty());
    Owned<_sTexture> back(readFromMemory<_sTexture>(bytes));
    ASSERT_NE(back.object, nullptr);
    ASSERT_EQ(back->userParameter.getSize(), 12);
    EXPECT_EQ(back->userParameter[11].getValue().getS32(), 11);
}

// A damaged parameter count in a scene stream is refused before it sizes the list.
TEST(TexParameter, DamagedListCountsAreRefused)
{
    Owned<_sTexture> texture;
    texture->userParameter.setArraySize(1);
    // The name serves as a landmark: the test finds the record in the raw bytes by searching for
    // it, without knowing the rest of the stream's layout.
    texture->userParameter[0].setName("MARKERNAME");
    const Bytes good = writeToMemory(texture.object, "count.efo");
    const std::string text(good.begin(), good.end());
    const size_t marker = text.find("MARKERNAME");
    ASSERT_NE(marker, std::string::npos);
    // The offsets are unsigned, so a marker nearer to the start would make the subtraction below
    // wrap round.
    ASSERT_GE(marker, 6u);
    // Going back from the name, there are 2 bytes of name length and before them the 4 bytes of
    // the list count. A marker at 100 puts the count at 94.
    const size_t countAt = marker - 2 - 4;
    // The count is 1, so the place of its 1 gives the stream's byte order: first byte for little,
    // fourth for big.
    const bool little = good[countAt] == 1;
    ASSERT_TRUE(little || good[countAt + 3] == 1) << "the count 1 precedes the first record";

    struct Case
    {
        const char* name;
        uint32_t count;
    };
    // As signed numbers these are the largest positive one, -16, and 2. The last is the hardest to
    // notice, as it asks for just one record that was never written.
    const Case cases[] = {
        {"Huge", 0x7FFFFFFFu}, {"Negative", 0xFFFFFFF0u}, {"OneMoreThanStored", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes damaged = good;
        Bytes word;
        // The patch has to use the order found above, or the reader would see another number than
        // the case names.
        putWord(word, c.count, !little);
        std::copy(word.begin(), word.end(), damaged.begin() + long(countAt));
        Owned<_sTexture> back(readFromMemory<_sTexture>(damaged));
        // The whole load is refused: no texture comes back with a shortened or empty list.
        EXPECT_EQ(back.object, nullptr);
    }
    // The unpatched bytes still load, so it was the count that caused the refusals and not the
    // stream itself.
    Owned<_sTexture> intact(readFromMemory<_sTexture>(good));
    ASSERT_NE(intact.object, nullptr);
    EXPECT_STREQ(intact->userParameter[0].getName(), "MARKERNAME");
}

} // namespace
