// The glyph, kerning and texture page objects and the database's class: defaults, the kerning
// search, the fields as streams record them, copies, and registration once.
#include "core/morvane/ClassObject.h"
#include "core/morvane/FieldObject.h"
#include "core/morvane/ObjectArrayField.h"
#include "text/Database.h"
#include "text/Glyph.h"
#include "text/KerningInfo.h"
#include "text/Libsarith.h"
#include "text/TextureResource.h"
#include "tests/core/morvane/ObjectTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fonttest {
namespace {

using morvanetest::make;
using morvanetest::Owned;

// The list must already be long enough for the index. The new entry is stored without an Owned
// around it, as it belongs to the glyph's list from then on.
void addPair(sarith::Glyph* glyph, int index, uint16_t second, int32_t amount)
{
    sarith::KerningInfo* entry = sarith::KerningInfo::_create();
    entry->second = second;
    entry->amount = amount;
    glyph->kerning_info[index] = entry;
}

// The list is sized before the entries are stored, and the count is set separately because the
// search looks at both. Pairs have to be given in ascending order of their second code: nothing
// here sorts them, and a binary search needs that order.
Owned<sarith::Glyph> glyphWithPairs(const std::vector<std::pair<uint16_t, int32_t>>& pairs)
{
    Owned<sarith::Glyph> glyph = make<sarith::Glyph>();
    glyph->kerning_info.setArraySize(int(pairs.size()));
    for (size_t i = 0; i < pairs.size(); ++i)
        addPair(glyph.get(), int(i), pairs[i].first, pairs[i].second);
    glyph->kerning_info_cnt = uint16_t(pairs.size());
    return glyph;
}

TEST(GlyphObjects, NewObjectsHoldTheirDefaults)
{
    Owned<sarith::Glyph> glyph = make<sarith::Glyph>();
    ASSERT_NE(glyph, nullptr);
    EXPECT_EQ(glyph->code, 0);
    EXPECT_EQ(glyph->page, 0) << "0, not the blank marker";
    EXPECT_EQ(glyph->origin_x, 0);
    EXPECT_EQ(glyph->box_x2, 0);
    EXPECT_EQ(glyph->kerning_info_cnt, 0);
    EXPECT_EQ(glyph->kerning_info.getSize(), 0);
    Owned<sarith::KerningInfo> pair = make<sarith::KerningInfo>();
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(pair->second, 0);
    EXPECT_EQ(pair->amount, 0);
    Owned<sarith::TextureResource> resource = make<sarith::TextureResource>();
    ASSERT_NE(resource, nullptr);
    EXPECT_EQ(resource->file.size, 0u);
    EXPECT_EQ(resource->file.data, nullptr);
    Owned<sarith::Database> db = make<sarith::Database>();
    ASSERT_NE(db, nullptr);
    EXPECT_TRUE(db->id.isEmpty());
    EXPECT_EQ(db->glyph.getSize(), 0);
    EXPECT_EQ(db->texture.getSize(), 0);
    // The lookup table has no recorded field, unlike the counts and lists around it, so it isn't
    // part of what the class describes to a stream.
    EXPECT_EQ(db->lookup_table, nullptr);
    EXPECT_EQ(db->glyph_cnt, 0);
}

TEST(GlyphObjects, KerningIsABinarySearchOverTheCountedEntries)
{
    struct Row
    {
        const char* name;
        std::vector<std::pair<uint16_t, int32_t>> pairs;
        uint16_t second;
        int32_t amount;
    };
    // Two entries cover codes below, between and above the pairs. The seven entries of the longer
    // list have 0x50 in the middle, at index 3, and 0x51 falls in the gap after it. A code without
    // a pair gives 0, the same as a pair that moves nothing.
    const std::vector<std::pair<uint16_t, int32_t>> av = {{0x41, -2}, {0x56, -3}};
    const std::vector<std::pair<uint16_t, int32_t>> many = {
        {0x20, 1}, {0x30, 2}, {0x41, 3}, {0x50, 4}, {0x61, 5}, {0x7A, 6}, {0x3042, 7}};
    const Row rows[] = {
        {"second_of_two", av, 0x56, -3},
        {"first_of_two", av, 0x41, -2},
        {"between", av, 0x50, 0},
        {"above_all", av, 0x60, 0},
        {"below_all", av, 0x20, 0},
        {"single_match", {{0x41, 9}}, 0x41, 9},
        {"single_other", {{0x41, 9}}, 0x42, 0},
        {"many_first", many, 0x20, 1},
        {"many_middle", many, 0x50, 4},
        {"many_last", many, 0x3042, 7},
        {"many_missing", many, 0x51, 0},
        {"none", {}, 0x41, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Owned<sarith::Glyph> glyph = glyphWithPairs(row.pairs);
        EXPECT_EQ(glyph->getKerningAmount(row.second), row.amount);
    }
}

TEST(GlyphObjects, TheCountBoundsTheSearch)
{
    Owned<sarith::Glyph> glyph = glyphWithPairs({{0x41, -2}, {0x56, -3}});
    // The entries stay in the list while the count changes, so the results show which of the two
    // limits the search. With a count of 1, the entry for 0x56 at index 1 is out of reach; with
    // 500, the list's own size of 2 is the limit.
    glyph->kerning_info_cnt = 0;
    EXPECT_EQ(glyph->getKerningAmount(0x41), 0) << "a count of 0 whatever the list holds";
    glyph->kerning_info_cnt = 1;
    EXPECT_EQ(glyph->getKerningAmount(0x56), 0) << "only the counted entry is searched";
    // A count read from a file larger than the list searches the list, not beyond it.
    glyph->kerning_info_cnt = 500;
    EXPECT_EQ(glyph->getKerningAmount(0x56), -3);
    EXPECT_EQ(glyph->getKerningAmount(0x99), 0);
}

// Walks the linked list of fields in the order they were registered. A null class gives an empty
// list, so a comparison fails with a readable message instead of a crash.
std::vector<std::string> fieldNames(const morvane::ClassObject* cls)
{
    std::vector<std::string> names;
    for (const morvane::FieldObject* f = cls ? cls->getFirstField() : nullptr; f; f = f->getNext())
        names.push_back(f->getFieldName());
    return names;
}

TEST(GlyphObjects, ClassesRecordTheirFieldsInStreamOrder)
{
    struct Row
    {
        const char* name;
        morvane::ClassObject* cls;
        const char* className;
        std::vector<std::string> fields;
    };
    // The order of the names is part of the check, because it is the order in which a stream holds
    // the values. Adding, removing or moving a field changes what existing files mean.
    const Row rows[] = {
        {"glyph",
         sarith::Glyph::getClassObject(),
         "sarith::Glyph",
         {"code", "cell_inc_x", "cell_inc_y", "page", "origin_x", "origin_y", "box_x1", "box_y1",
          "box_x2", "box_y2", "kerning_info_cnt", "kerning_info"}},
        {"kerning",
         sarith::KerningInfo::getClassObject(),
         "sarith::KerningInfo",
         {"second", "amount"}},
        {"texture", sarith::TextureResource::getClassObject(), "sarith::TextureResource", {"file"}},
        {"database",
         sarith::Database::getClassObject(),
         "sarith::Database",
         {"id", "platform", "library", "name", "comment", "flags", "point", "max_ascent",
          "max_descent", "max_glyph_w", "max_glyph_h", "tex_page", "tex_w", "tex_h", "tex_last_h",
          "glyph_margin", "glyph_cnt", "glyph", "texture"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_NE(row.cls, nullptr);
        EXPECT_STREQ(row.cls->getClassName(), row.className);
        // This compares pointers: the classes have to belong to the very same library object, not
        // to one of equal name.
        EXPECT_EQ(row.cls->getLibrary(), sarith::Libsarith::getLibrary());
        EXPECT_EQ(fieldNames(row.cls), row.fields);
        for (const morvane::FieldObject* f = row.cls->getFirstField(); f; f = f->getNext()) {
            const std::string name = f->getFieldName();
            // Field classes are named after the library and the field.
            EXPECT_EQ(std::string(f->getRTTI()->getClassName()), "sarith::" + name + "Field");
            // Of the four classes' fields, kerning_info alone has requirement 0; the rest have 1.
            EXPECT_EQ(f->getFieldRequirement(), name == "kerning_info" ? 0 : 1) << name;
        }
    }
}

TEST(GlyphObjects, FieldsTellTheirTypesAndStorageSizes)
{
    struct Row
    {
        morvane::ClassObject* cls;
        const char* field;
        const char* typeName;
        int storage;
    };
    // Numbers report their width in bytes. Strings and object lists, whose length varies with the
    // content, report 0, so a caller can't use the storage size to skip over them.
    const Row rows[] = {
        {sarith::Glyph::getClassObject(), "code", "u16", 2},
        {sarith::Glyph::getClassObject(), "origin_y", "s16", 2},
        {sarith::Glyph::getClassObject(), "kerning_info", "ObjectVector", 0},
        {sarith::KerningInfo::getClassObject(), "amount", "s32", 4},
        {sarith::TextureResource::getClassObject(), "file", "FilePrimitive", 24},
        {sarith::Database::getClassObject(), "id", "String", 0},
        {sarith::Database::getClassObject(), "flags", "u32", 4},
        {sarith::Database::getClassObject(), "tex_page", "u32", 4},
        {sarith::Database::getClassObject(), "glyph_cnt", "u16", 2},
        {sarith::Database::getClassObject(), "texture", "ObjectVector", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.field);
        const morvane::FieldObject* f = row.cls->getFieldByName(row.field);
        ASSERT_NE(f, nullptr);
        EXPECT_STREQ(f->getTypeName(), row.typeName);
        EXPECT_EQ(f->getStorageSize(), row.storage);
    }
    // getFieldByName returns the general field type, so the field goes up to Object and is then
    // checked down to the list type. A null result would mean that the field isn't a list of
    // objects.
    const auto* list =
        morvane::ObjectArrayFieldAbstract::dynamicCast(static_cast<const morvane::Object*>(
            sarith::Glyph::getClassObject()->getFieldByName("kerning_info")));
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isStrongLink());
}

TEST(GlyphObjects, ADeepCopyHasItsOwnEntriesAShallowOneSharesThem)
{
    Owned<sarith::Glyph> source = glyphWithPairs({{0x41, -2}, {0x56, -3}});
    source->code = 0x54;
    // clone returns a pointer to the base class. The cast down is valid because the copy has the
    // class of its source, and Owned takes over the new object.
    Owned<sarith::Glyph> deep(
        static_cast<sarith::Glyph*>(morvane::ClassObject::clone(source.get(), true)));
    ASSERT_NE(deep, nullptr);
    EXPECT_EQ(deep->code, 0x54);
    ASSERT_EQ(deep->kerning_info.getSize(), 2);
    // Different pointers with equal contents show that the entries were copied too. The count
    // comes along as well, since the search on the copy would find nothing with a count of 0.
    EXPECT_NE(deep->kerning_info[0], source->kerning_info[0]) << "separate objects";
    EXPECT_EQ(deep->kerning_info[1]->amount, -3);
    EXPECT_EQ(deep->getKerningAmount(0x56), -3);

    sarith::KerningInfo* shared = source->kerning_info[0];
    {
        // The inner block destroys the shallow copy before the source is looked at again. If the
        // copy took the shared entries with it, the reads after the block would reach freed
        // objects.
        Owned<sarith::Glyph> shallow(
            static_cast<sarith::Glyph*>(morvane::ClassObject::clone(source.get(), false)));
        ASSERT_NE(shallow, nullptr);
        EXPECT_EQ(shallow->kerning_info[0], shared) << "the same entries";
    }
    // The copy is gone; the source's entries live on.
    EXPECT_EQ(shared->second, 0x41);
    EXPECT_EQ(source->getKerningAmount(0x41), -2);

    // A copy of a list field onto its own object leaves it as it was.
    const morvane::FieldObject* field =
        sarith::Glyph::getClassObject()->getFieldByName("kerning_info");
    // Source and target are the same list here. A copy that emptied its target first would lose
    // the entries before reading them, so both kinds have to notice the case.
    field->shallowCopy(source.get(), source.get());
    field->deepCopy(source.get(), source.get());
    ASSERT_EQ(source->kerning_info.getSize(), 2);
    EXPECT_EQ(source->kerning_info[0], shared);
}

TEST(GlyphObjects, RegisteringTwiceKeepsOneClassObject)
{
    // The class is already registered at this point, so the calls below are repeats. Comparing the
    // pointer shows that no second class object replaced the first, which other code may hold.
    morvane::ClassObject* before = sarith::Glyph::getClassObject();
    sarith::Glyph::registerClass();
    sarith::KerningInfo::registerClass();
    sarith::Database::registerClass();
    EXPECT_EQ(sarith::Glyph::getClassObject(), before);
    // The field counts match the name lists checked above, 12 for the glyph and 19 for the
    // database. If registering again appended the fields once more, the glyph would have 24.
    EXPECT_EQ(sarith::Glyph::getClassObject()->getNumFields(), 12);
    EXPECT_EQ(sarith::Database::getClassObject()->getNumFields(), 19);
}

} // namespace
} // namespace fonttest
