// The text table: its library and class registration, the stream forms of its texts and default
// values (bytes included), deep copies of string values, resizing, out-of-range indices and the
// per-trunk user data.
#include "core/morvane/ClassObject.h"
#include "core/morvane/MemoryStream.h"
#include "core/morvane/ObjectSystem.h"
#include "core/morvane/PrimitiveOperatorBE.h"
#include "core/morvane/PrimitiveOperatorLE.h"
#include "core/morvane/Serializer.h"
#include "layout/SarithTextTable.h"
#include "tools/layoutgen/LayoutGenResource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace layouttest {
namespace {

using namespace sarith_text_table_morvane;
using Bytes = std::vector<uint8_t>;

// Copies the bytes from the operator's output buffer into a vector, so the result stays valid
// after the operator is destroyed.
Bytes written(const morvane::PrimitiveOperator& op)
{
    const auto& buffer = op.getOutputBuffer();
    return Bytes(buffer.getPtr(0), buffer.getPtr(0) + buffer.getSize());
}

// No output stream is attached here; the bytes are collected from the operator's own output buffer
// once the value is written.
template <class T>
Bytes writeLE(const T& value)
{
    morvane::PrimitiveOperatorLE op;
    op << value;
    return written(op);
}

// Reads one value from bytes in the given byte order; the operator's error after the read.
template <class T>
int readFrom(const Bytes& bytes, T& value, bool big = false)
{
    // The stream is given a pointer into this copy, not its own bytes. Declaration order matters:
    // the operator is destroyed first, then the stream, then the copy they read from.
    Bytes copy(bytes);
    morvane::MemoryStream stream;
    stream.initializeReadBuffer(copy.data(), static_cast<unsigned>(copy.size()));
    std::unique_ptr<morvane::PrimitiveOperatorBinary> op;
    if (big)
        op = std::make_unique<morvane::PrimitiveOperatorBE>();
    else
        op = std::make_unique<morvane::PrimitiveOperatorLE>();
    op->setInputStream(&stream);
    *op >> value;
    return op->getError();
}

// Holds one created table and gives it up with unlink() at the end of the scope, also when an
// ASSERT leaves the test early. It must not be copied, since both holders would unlink the same
// table.
struct Table
{
    SarithTextTable* table = SarithTextTable::_create();
    ~Table()
    {
        if (table)
            table->unlink();
    }
    SarithTextTable* operator->() const { return table; }
};

// Turns a serialized stream into a table that the caller has to unlink. BUFFER_TYPE_AUTO leaves
// the byte order to the serializer, so the little-endian and big-endian tests can share this
// helper.
SarithTextTable* readTable(const Bytes& stream)
{
    morvane::Serializer serializer;
    morvane::Object* root = serializer.deserializeFromMemory(
        stream.data(), static_cast<unsigned>(stream.size()), morvane::Serializer::BUFFER_TYPE_AUTO);
    // The cast gives null both when nothing was read and when the root is of another class. In the
    // second case the root still exists and has to be unlinked here, because the caller gets only
    // null.
    SarithTextTable* table = SarithTextTable::dynamicCast(root);
    if (!table && root)
        root->unlink();
    return table;
}

TEST(TextTableLibrary, TheRegistrarsRanAtStartUp)
{
    // Set by the library and class registrars when the object system started; nothing here
    // asks for them first.
    ASSERT_NE(Libsarith_text_table_morvane::_pLibrary, nullptr);
    ASSERT_TRUE(morvane::ClassObject::isReady(SarithTextTable::__pClassObject));
    morvane::ObjectSystem* system = morvane::Object::getObjectSystem();
    ASSERT_NE(system, nullptr);
    morvane::ClassObject* cls =
        system->getClassByName("sarith_text_table_morvane::SarithTextTable");
    // Compares pointers, not names: the lookup by name must find the very object the static member
    // holds. The ASSERT also protects the calls on cls below.
    ASSERT_EQ(cls, SarithTextTable::__pClassObject);
    EXPECT_EQ(cls->getLibrary(), Libsarith_text_table_morvane::_pLibrary);
    EXPECT_TRUE(cls->isSubClassOf(morvane::Object::getClassObject()));
    EXPECT_EQ(system->getLibraryByName("sarith_text_table_morvane"),
              Libsarith_text_table_morvane::_pLibrary);
}

TEST(TextTableLibrary, NameVersionAndTheOnlyVersionItReads)
{
    morvane::LibraryBase* library = Libsarith_text_table_morvane::getLibrary();
    ASSERT_NE(library, nullptr);
    EXPECT_STREQ(library->getLibraryName(), "sarith_text_table_morvane");
    EXPECT_EQ(library->getVersion(), 1000);
    EXPECT_EQ(Libsarith_text_table_morvane::_sysVersion, 0x10000);
    // 999 and 1001 lie directly beside the accepted 1000, so a library that accepted older or
    // newer versions would fail here.
    for (int version : {999, 1001, 0, -1})
        EXPECT_FALSE(library->testVersion(version)) << version;
    EXPECT_TRUE(library->testVersion(1000));
}

TEST(TextTableClass, ThreeFieldsInStoredOrderWithTheirTypeNames)
{
    const morvane::ClassObject* cls = SarithTextTable::getClassObject();
    // With the count fixed at 3, the walk over the three rows below covers the whole field list
    // and an additional field is noticed.
    ASSERT_EQ(cls->getNumFields(), 3);
    struct Row
    {
        const char* field;
        const char* type;
        const char* element; // null for the single value
    };
    const Row rows[] = {{"_vecText", "Vector", "SarithText"},
                        {"_vecDefaultData", "Vector", "DefaultData"},
                        {"_strName", "String", nullptr}};
    // The fields form a linked list, and its order is what the rows check. Each step tests for
    // null before the field is used, so a short list fails cleanly.
    const morvane::FieldObject* field = cls->getFirstField();
    for (const Row& row : rows) {
        ASSERT_NE(field, nullptr) << row.field;
        EXPECT_STREQ(field->getFieldName(), row.field);
        EXPECT_STREQ(field->getTypeName(), row.type) << row.field;
        EXPECT_EQ(field->getFieldRequirement(), 1) << row.field;
        if (row.element) {
            // A vector field gives just "Vector" as its type name; the element type has to be
            // asked of the array field interface, hence the cast.
            const auto* array = dynamic_cast<const morvane::ArrayFieldAbstract*>(field);
            ASSERT_NE(array, nullptr) << row.field;
            EXPECT_STREQ(array->getArgTypeName(), row.element);
        }
        field = field->getNext();
    }
    morvane::ObjectSystem* system = morvane::Object::getObjectSystem();
    // The field classes and the array field templates are registered under their own qualified
    // names, apart from the table class itself.
    for (const char* name : {"sarith_text_table_morvane::_vecTextField",
                             "sarith_text_table_morvane::_vecDefaultDataField",
                             "sarith_text_table_morvane::_strNameField",
                             "morvane::ArrayField<sarith_text_table_morvane::SarithText>",
                             "morvane::ArrayField<sarith_text_table_morvane::DefaultData>"})
        EXPECT_NE(system->getClassByName(name), nullptr) << name;
}

TEST(TextTableStream, ElementBytesInLittleEndian)
{
    SarithText text;
    text.id = 7;
    text.text.set("abc");
    // Four bytes of id, then a two-byte length that counts the terminating zero (abc gives 4),
    // then the characters and the zero.
    EXPECT_EQ(writeLE(text), (Bytes{0x07, 0, 0, 0, 0x04, 0, 'a', 'b', 'c', 0}));

    SarithText empty;
    empty.id = 1;
    // The length is 0 and not 1, so no terminator follows: six bytes in total.
    EXPECT_EQ(writeLE(empty), (Bytes{0x01, 0, 0, 0, 0, 0})) << "an empty text is the length 0";

    struct Row
    {
        const char* name;
        int type;
        int32_t word;
        float number;
        const char* text;
        Bytes bytes;
    };
    // Each row is the id 2, the type word and then the value. 1.5f is 0x3FC00000, stored low byte
    // first as 00 00 C0 3F; "xy" has the length 3 because its zero is counted.
    const Row rows[] = {
        {"float 1.5", 2, 0, 1.5f, nullptr, {2, 0, 0, 0, 2, 0, 0, 0, 0x00, 0x00, 0xC0, 0x3F}},
        {"int -2", 0, -2, 0, nullptr, {2, 0, 0, 0, 0, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF}},
        {"uint 9", 1, 9, 0, nullptr, {2, 0, 0, 0, 1, 0, 0, 0, 9, 0, 0, 0}},
        {"string xy", 3, 0, 0, "xy", {2, 0, 0, 0, 3, 0, 0, 0, 3, 0, 'x', 'y', 0}},
        {"empty string", 3, 0, 0, "", {2, 0, 0, 0, 3, 0, 0, 0, 0, 0}},
        {"type 4 (no value): the type word alone", 4, 77, 0, nullptr, {2, 0, 0, 0, 4, 0, 0, 0}},
    };
    for (const Row& row : rows) {
        DefaultData record;
        record.id = 2;
        // setString sets the type and gives the record its own text. The other rows set the type
        // and value directly; for type 4 the 77 is set to show that it does not reach the stream.
        if (row.type == 3) {
            record.setString(row.text);
        } else {
            record.value.type = static_cast<_sFontDef::VariantTypeID>(row.type);
            if (row.type == 2)
                record.value.fValue = row.number;
            else
                record.value.iValue = row.word;
        }
        EXPECT_EQ(writeLE(record), row.bytes) << row.name;
    }
}

TEST(TextTableStream, ElementsReadBackInBothByteOrders)
{
    SarithText text;
    ASSERT_EQ(readFrom(Bytes{0x07, 0, 0, 0, 0x04, 0, 'a', 'b', 'c', 0}, text), 0);
    EXPECT_EQ(text.id, 7u);
    EXPECT_STREQ(text.text.getText(), "abc");

    // The big-endian form has the high byte first in both the id and the two-byte length. Reading
    // into the same object also shows that the earlier "abc" is replaced.
    ASSERT_EQ(readFrom(Bytes{0, 0, 0, 5, 0, 3, 'h', 'i', 0}, text, true), 0);
    EXPECT_EQ(text.id, 5u);
    EXPECT_STREQ(text.text.getText(), "hi");

    DefaultData record;
    ASSERT_EQ(readFrom(Bytes{0, 0, 0, 2, 0, 0, 0, 2, 0x3F, 0xC0, 0, 0}, record, true), 0);
    EXPECT_EQ(record.id, 2u);
    EXPECT_EQ(record.value.type, _sFontDef::kTYPE_FLOAT);
    EXPECT_FLOAT_EQ(record.value.fValue, 1.5f);

    // A stored empty string reads as a one-byte text holding the terminating zero.
    ASSERT_EQ(readFrom(Bytes{1, 0, 0, 0, 3, 0, 0, 0, 0, 0}, record), 0);
    EXPECT_EQ(record.value.type, _sFontDef::kTYPE_STRING);
    // A stored length of 0 must still give a usable pointer, so code that reads the string needs
    // no null case for it.
    ASSERT_NE(record.value.pString, nullptr);
    EXPECT_EQ(record.value.pString[0], '\0');

    // An unknown type is the type word alone, reads as kTYPE_MAX and keeps the value word.
    struct Unknown
    {
        const char* name;
        Bytes bytes;
    };
    // 4 and 6 lie just outside the types with a value, while -1 and 0x7FFFFFFF test a negative and
    // the largest signed word.
    const Unknown unknown[] = {{"4", {1, 0, 0, 0, 4, 0, 0, 0}},
                               {"6", {1, 0, 0, 0, 6, 0, 0, 0}},
                               {"-1", {1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
                               {"0x7FFFFFFF", {1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F}}};
    for (const Unknown& row : unknown) {
        // A fresh record per row, so the type and the 1234 checked below cannot be left over from
        // the previous row.
        DefaultData kept;
        kept.value.iValue = 1234;
        ASSERT_EQ(readFrom(row.bytes, kept), 0) << row.name;
        EXPECT_EQ(kept.value.type, _sFontDef::kTYPE_MAX) << row.name;
        EXPECT_EQ(kept.value.iValue, 1234) << row.name;
    }
    // A string value read over by an unknown type is released, not kept as a stale pointer.
    DefaultData wasText;
    wasText.setString("old");
    ASSERT_EQ(readFrom(Bytes{1, 0, 0, 0, 6, 0, 0, 0}, wasText), 0);
    EXPECT_EQ(wasText.value.type, _sFontDef::kTYPE_MAX);

    // Cut records report an error, never read past the bytes.
    EXPECT_NE(readFrom(Bytes{1, 0, 0, 0, 3, 0, 0, 0, 9, 0, 'a'}, record), 0);
    // Three bytes cannot fill the four-byte id, so the read already fails on the first field.
    EXPECT_NE(readFrom(Bytes{1, 0, 0}, text), 0);
}

TEST(TextTableStream, AWholeTableTravelsThroughTheSerializer)
{
    const layoutgen::TextTableDesc desc = layoutgen::basicTextTable();
    const Bytes stream = layoutgen::textTableStream(desc);
    ASSERT_FALSE(stream.empty());
    // The entry with id 7 and the text abc lies in the stream as its ten bytes.
    const Bytes abc{0x07, 0, 0, 0, 0x04, 0, 'a', 'b', 'c', 0};
    // Searching for the bytes keeps the test independent of where the serializer places the
    // entries.
    EXPECT_NE(std::search(stream.begin(), stream.end(), abc.begin(), abc.end()), stream.end());
    // The default data record with id 2, type 2 (float) and the value 1.5.
    const Bytes half{2, 0, 0, 0, 2, 0, 0, 0, 0x00, 0x00, 0xC0, 0x3F};
    EXPECT_NE(std::search(stream.begin(), stream.end(), half.begin(), half.end()), stream.end());

    SarithTextTable* table = readTable(stream);
    ASSERT_NE(table, nullptr);
    // The flag is static and so shared by all tables; a table read earlier in the same process
    // would have set it already.
    EXPECT_TRUE(SarithTextTable::_bDeserialize) << "set by the first postDeserialize";
    // Loading creates both maps, unlike _create(), after which they stay null until user data is
    // first set.
    EXPECT_NE(table->_mapUserData, nullptr);
    EXPECT_NE(table->_mapUserDataCount, nullptr);
    EXPECT_STREQ(table->_strName.getText(), "table");
    ASSERT_EQ(table->getTextCount(), 3);
    SarithText out;
    const char* texts[] = {"abc", "", "hello"};
    for (unsigned i = 0; i < 3; ++i) {
        table->getSarithText(i, out);
        EXPECT_EQ(out.id, desc.texts[i].id);
        EXPECT_STREQ(out.text.getText(), texts[i]);
    }
    ASSERT_EQ(table->getDefaultDataCount(), 4);
    // One record takes all four values in turn, so the string read at index 2 is then overwritten
    // by the unsigned value at index 3.
    DefaultData d;
    table->getDefaultData(0, d);
    EXPECT_EQ(d.value.type, _sFontDef::kTYPE_SIGNED_INTEGER);
    EXPECT_EQ(d.value.iValue, 7);
    table->getDefaultData(1, d);
    EXPECT_FLOAT_EQ(d.value.fValue, 1.5f);
    table->getDefaultData(2, d);
    ASSERT_EQ(d.value.type, _sFontDef::kTYPE_STRING);
    EXPECT_STREQ(d.value.pString, "xyz");
    table->getDefaultData(3, d);
    EXPECT_EQ(d.value.type, _sFontDef::kTYPE_UNSIGNED_INTEGER);
    EXPECT_EQ(d.value.uValue, 3u);

    // Two tables from two streams are independent.
    SarithTextTable* second = readTable(stream);
    ASSERT_NE(second, nullptr);
    SarithText changed;
    changed.text.set("changed");
    // Index 0 is changed in the second table, then read from the first; a text shared between them
    // would show "changed" there.
    second->setSarithText(0, changed);
    table->getSarithText(0, out);
    EXPECT_STREQ(out.text.getText(), "abc");
    second->unlink();
    table->unlink();
}

TEST(TextTableStream, ABigEndianStreamReadsTheSame)
{
    // The variant is picked by its name. If no variant carries that name, the loop runs out and
    // the test fails instead of passing without a check.
    for (const layoutgen::Variant& v : layoutgen::wellFormedVlrVariants()) {
        if (v.name != "big-endian text table")
            continue;
        // The stream is the chunk's only entry: read it back through the data instance's rule.
        const uint32_t at = uint32_t(v.bytes[28]) | uint32_t(v.bytes[29]) << 8
                            | uint32_t(v.bytes[30]) << 16 | uint32_t(v.bytes[31]) << 24;
        // The offset is put together from bytes 28 to 31 with the low byte first, although the
        // table stream it leads to is big-endian.
        ASSERT_LT(at, v.bytes.size());
        ASSERT_EQ(std::memcmp(v.bytes.data() + at, "XRKQ", 4), 0);
        // As the only entry, the stream can be taken from its start to the end of the chunk
        // without looking up a size.
        SarithTextTable* table = readTable(Bytes(v.bytes.begin() + at, v.bytes.end()));
        ASSERT_NE(table, nullptr);
        SarithText out;
        table->getSarithText(2, out);
        EXPECT_STREQ(out.text.getText(), "hello");
        DefaultData d;
        table->getDefaultData(1, d);
        EXPECT_FLOAT_EQ(d.value.fValue, 1.5f);
        table->unlink();
        return;
    }
    FAIL() << "no big-endian variant";
}

TEST(TextTableValues, StringValuesAreDeepCopies)
{
    Table t;
    ASSERT_NE(t.table, nullptr);
    // The size has to be set first: setDefaultData ignores an index past the end, so the record
    // would otherwise be lost.
    t->setDefaultDataVectorSize(2);
    DefaultData in;
    in.id = 5;
    in.setString("first");
    t->setDefaultData(0, in);
    in.setString("changed"); // the caller's record changes; the table's copy must not
    DefaultData out;
    t->getDefaultData(0, out);
    EXPECT_EQ(out.id, 5u);
    EXPECT_STREQ(out.value.pString, "first");
    // Equal text is not enough; different pointers show that neither record can release the
    // other's text.
    EXPECT_NE(out.value.pString, in.value.pString);

    DefaultData again;
    t->getDefaultData(0, again);
    EXPECT_NE(again.value.pString, out.value.pString) << "each read gets its own text";

    // Overwriting a string with a number releases the text (checked by the leak sanitizer).
    DefaultData number;
    number.value.type = _sFontDef::kTYPE_FLOAT;
    number.value.fValue = 2.0f;
    t->setDefaultData(0, number);
    t->getDefaultData(0, out);
    EXPECT_EQ(out.value.type, _sFontDef::kTYPE_FLOAT);

    // A self copy keeps the text.
    DefaultData self;
    self.setString("self");
    // An assignment that released the old text before copying would read freed memory when both
    // sides are the same record.
    DefaultData& alias = self;
    self = alias;
    EXPECT_STREQ(self.value.pString, "self");
}

TEST(TextTableValues, ResizingKeepsTheFirstEntries)
{
    Table t;
    t->setVectorSize(2);
    SarithText a;
    a.id = 10;
    a.text.set("ten");
    SarithText b;
    b.id = 11;
    b.text.set("eleven");
    t->setSarithText(0, a);
    t->setSarithText(1, b);
    // Growing from 2 to 5 has to carry over both ids and texts; entries 2 to 4 are new and must be
    // empty.
    t->setVectorSize(5);
    ASSERT_EQ(t->getTextCount(), 5);
    SarithText out;
    t->getSarithText(0, out);
    EXPECT_EQ(out.id, 10u);
    EXPECT_STREQ(out.text.getText(), "ten");
    t->getSarithText(1, out);
    EXPECT_EQ(out.id, 11u);
    EXPECT_STREQ(out.text.getText(), "eleven");
    for (unsigned i = 2; i < 5; ++i) {
        t->getSarithText(i, out);
        EXPECT_STREQ(out.text.getText(), "") << i;
    }
    t->setVectorSize(1);
    EXPECT_EQ(t->getTextCount(), 1);
    t->setVectorSize(0);
    EXPECT_EQ(t->getTextCount(), 0);

    t->setDefaultDataVectorSize(3);
    DefaultData s;
    s.setString("kept");
    t->setDefaultData(1, s);
    // Index 1 is the last entry that survives the cut from 3 to 2, so a bound that is off by one
    // would lose "kept".
    t->setDefaultDataVectorSize(2);
    DefaultData out2;
    t->getDefaultData(1, out2);
    EXPECT_STREQ(out2.value.pString, "kept");
    // Entry 0 was never set, so it holds the default, a signed integer 0. The read also has to
    // replace the string still in out2.
    t->getDefaultData(0, out2);
    EXPECT_EQ(out2.value.type, _sFontDef::kTYPE_SIGNED_INTEGER);
    EXPECT_EQ(out2.value.iValue, 0);
    // Shrinking past a string record releases it (leak sanitizer).
    t->setDefaultDataVectorSize(1);
    EXPECT_EQ(t->getDefaultDataCount(), 1);
}

TEST(TextTableValues, IndicesOutOfRangeGiveEmptyValuesAndChangeNothing)
{
    Table t;
    t->setVectorSize(1);
    SarithText stored;
    stored.id = 3;
    stored.text.set("only");
    t->setSarithText(0, stored);
    SarithText out;
    // Filled with values beforehand, so a getter that merely returned early on a bad index would
    // leave them and fail.
    out.id = 99;
    out.text.set("stale");
    // With one entry stored, 1 is the first index past the end, and 0xFFFFFFFF is what -1 becomes
    // as an unsigned index.
    for (unsigned index : {1u, 2u, 0xFFFFFFFFu}) {
        t->getSarithText(index, out);
        EXPECT_EQ(out.id, 0u) << index;
        EXPECT_STREQ(out.text.getText(), "") << index;
        t->setSarithText(index, stored); // ignored
    }
    EXPECT_EQ(t->getTextCount(), 1);

    t->setDefaultDataVectorSize(1);
    DefaultData d;
    d.setString("stale");
    // Default data is tested with signed indices, so a check against the upper bound alone would
    // let -1 through.
    for (int index : {-1, 1, 1000}) {
        t->getDefaultData(index, d);
        EXPECT_EQ(d.value.type, _sFontDef::kTYPE_SIGNED_INTEGER) << index;
        EXPECT_EQ(d.value.iValue, 0) << index;
        t->setDefaultData(index, d);
    }
    EXPECT_EQ(t->getDefaultDataCount(), 1);
}

TEST(TextTableValues, TypeNamesAreExact)
{
    struct Row
    {
        const char* name;
        int type;
    };
    // Matching is by exact case and length: "Int" and "int " are both refused. Unknown, empty and
    // null names all give 4, the type word that is streamed without a value.
    const Row rows[] = {{"int", 0}, {"uint", 1}, {"float", 2}, {"string", 3}, {"Int", 4},
                        {"INT", 4}, {"", 4},     {"int ", 4},  {"double", 4}, {nullptr, 4}};
    for (const Row& row : rows)
        EXPECT_EQ(SarithTextTable::getDefaultDataType(row.name), row.type)
            << (row.name ? row.name : "(null)");
}

TEST(TextTableUserData, TheFirstRecordPerTrunkStays)
{
    Table t;
    EXPECT_EQ(t->_mapUserData, nullptr) << "a created table has no maps yet";
    // No trunk exists at these addresses. They serve purely as map keys, so setUserData must not
    // look into what they point to.
    const auto* trunkA = reinterpret_cast<const _vlkTrunkStatus*>(uintptr_t(0x1000));
    const auto* trunkB = reinterpret_cast<const _vlkTrunkStatus*>(uintptr_t(0x2000));
    // The table records the address of the array and a count, not a copy, so an array must live as
    // long as its entry is used.
    _sFontDef::Variant first[2];
    _sFontDef::Variant second[1];
    t->setUserData(trunkA, first, 2);
    ASSERT_NE(t->_mapUserData, nullptr) << "made on first use";
    ASSERT_NE(t->_mapUserDataCount, nullptr);
    // The second call for trunk A must change neither map: the pointer stays at first and the
    // count at 2, not 1.
    t->setUserData(trunkA, second, 1);
    EXPECT_EQ(t->_mapUserData->at(trunkA), first);
    EXPECT_EQ(t->_mapUserDataCount->at(trunkA), 2u);
    t->setUserData(trunkB, second, 1);
    EXPECT_EQ(t->_mapUserData->size(), 2u);

    // Clearing empties both maps but keeps the map objects, which is why they can still be
    // dereferenced below.
    t->clearUserData();
    EXPECT_TRUE(t->_mapUserData->empty());
    EXPECT_TRUE(t->_mapUserDataCount->empty());
    t->setUserData(trunkA, second, 1);
    EXPECT_EQ(t->_mapUserData->at(trunkA), second) << "recorded again after clearing";
    EXPECT_EQ(t->_mapUserDataCount->at(trunkA), 1u);
}

} // namespace
} // namespace layouttest
