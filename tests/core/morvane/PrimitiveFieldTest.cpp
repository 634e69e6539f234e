/*
 * Checks the fields that move one typed member of an object to and from a stream, and the class
 * objects behind them. Most tests find a field by member name through the class object of
 * AllTypes, then dump, restore or copy with it and compare bytes or members. One sample object and
 * one table of stream bytes serve both directions, so the two have to change together. Class
 * objects are shared by the whole process, so a test that clears a pointer to one must put it
 * back.
 */
#include "core/morvane/PrimitiveField.h"

#include "core/morvane/ClassObject.h"
#include "core/morvane/Image.h"
#include "core/morvane/Libmorvane.h"
#include "core/morvane/ObjectSystem.h"
#include "core/morvane/String.h"
#include "tests/core/morvane/ObjectTestSupport.h"
#include "tests/core/morvane_testlib/AllTypes.h"
#include "tests/core/morvane_testlib/LibMorvaneTest.h"
#include "tests/core/morvane_testlib/Part.h"
#include "tests/core/morvane_testlib/Vehicle.h"

#include <gtest/gtest.h>

#include <string>

using morvane::ClassObject;
using morvane::Image;
using morvane::Object;
using morvane::PrimitiveField;
using morvane::PrimitiveFieldAbstract;
using morvane::String;
using morvane_test::AllTypes;
using morvane_test::Point2;
using morvanetest::Bytes;
using morvanetest::make;
using morvanetest::Reader;
using morvanetest::written;

namespace {

// Casts to the base that the value types share, so one loop can serve members of different types.
// A name that finds no field shows up as a null result.
const PrimitiveFieldAbstract* valueField(const char* name)
{
    return morvanetest::field<PrimitiveFieldAbstract>(AllTypes::getClassObject(), name);
}

// Values that differ from every default, with their stream bytes in both byte orders.
void setSample(AllTypes* object)
{
    object->vLong = -2;
    object->vULong = 0x01020304ul;
    // As a 32-bit word this is 0xFFFEEE90. It doesn't fit in 16 bits, so a narrowed transfer would
    // show as well as a swapped one.
    object->vInt = -70000;
    object->vUInt = 0xDEADBEEFu;
    // 258 is 0x0102: two different bytes, so their order can be seen.
    object->vShort = 258;
    object->vUShort = 0xBEEF;
    object->vSChar = -5;
    object->vUChar = 200;
    object->vFloat = 1.0f;
    object->vBool = false;
    object->vString.set("abc");
    const unsigned char blob[] = {1, 2, 3};
    object->vImage.set(blob, sizeof blob);
    object->vPoint = Point2{1.0f, -2.0f};
}

// One expected stream form. The member name selects the field, and the bytes belong to the value
// that setSample gives that member.
struct Sample
{
    const char* member;
    Bytes little;
    Bytes big;
};

// A long takes four bytes here even where the host's long has eight. Text starts with a 16-bit
// length that counts the closing zero, so "abc" is stored as 4 and then four bytes. An image
// starts with a 32-bit length, here 3, and its bytes are not reordered. The point is two floats in
// turn, 1.0f as 0x3F800000 and -2.0f as 0xC0000000, each swapped on its own.
const Sample kSamples[] = {
    {"vLong", {0xFE, 0xFF, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF, 0xFE}},
    {"vULong", {0x04, 0x03, 0x02, 0x01}, {0x01, 0x02, 0x03, 0x04}},
    {"vInt", {0x90, 0xEE, 0xFE, 0xFF}, {0xFF, 0xFE, 0xEE, 0x90}},
    {"vUInt", {0xEF, 0xBE, 0xAD, 0xDE}, {0xDE, 0xAD, 0xBE, 0xEF}},
    {"vShort", {0x02, 0x01}, {0x01, 0x02}},
    {"vUShort", {0xEF, 0xBE}, {0xBE, 0xEF}},
    {"vSChar", {0xFB}, {0xFB}},
    {"vUChar", {0xC8}, {0xC8}},
    {"vFloat", {0x00, 0x00, 0x80, 0x3F}, {0x3F, 0x80, 0x00, 0x00}},
    {"vBool", {0x00}, {0x00}},
    {"vString", {0x04, 0x00, 'a', 'b', 'c', 0x00}, {0x00, 0x04, 'a', 'b', 'c', 0x00}},
    {"vImage", {0x03, 0x00, 0x00, 0x00, 1, 2, 3}, {0x00, 0x00, 0x00, 0x03, 1, 2, 3}},
    {"vPoint",
     {0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0xC0},
     {0x3F, 0x80, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x00}},
};

// A fresh operator for each call means its buffer holds this one field and can be compared whole.
// A failed dump is recorded as a test failure, but the bytes written so far are still returned.
Bytes dumpOne(const PrimitiveFieldAbstract* field, const Object* object, bool big)
{
    auto op = morvanetest::writer(big);
    EXPECT_TRUE(field->dump(object, *op));
    return written(*op);
}

} // namespace

TEST(PrimitiveFieldTemplates, NamesSizesAndKindOfTheBuiltInTypes)
{
    struct Case
    {
        const char* member;
        const char* className;
        int storageSize;
    };
    // The size is 0 for text and image, whose stream form carries its own length. For the others
    // it equals the byte count in kSamples, for example 4 for vLong and 1 for vBool.
    const Case cases[] = {
        {"vLong", "morvane::PrimitiveField<signed long>", 4},
        {"vULong", "morvane::PrimitiveField<unsigned long>", 4},
        {"vInt", "morvane::PrimitiveField<s32>", 4},
        {"vUInt", "morvane::PrimitiveField<u32>", 4},
        {"vShort", "morvane::PrimitiveField<s16>", 2},
        {"vUShort", "morvane::PrimitiveField<u16>", 2},
        {"vSChar", "morvane::PrimitiveField<s8>", 1},
        {"vUChar", "morvane::PrimitiveField<u8>", 1},
        {"vFloat", "morvane::PrimitiveField<float>", 4},
        {"vBool", "morvane::PrimitiveField<bool>", 1},
        {"vString", "morvane::PrimitiveField<morvane::String>", 0},
        {"vImage", "morvane::PrimitiveField<morvane::Image>", 0},
    };
    for (const Case& c : cases) {
        const PrimitiveFieldAbstract* field = valueField(c.member);
        ASSERT_NE(field, nullptr) << c.member;
        // The field's run-time class is the one of its member. The class of the template, shared
        // by value type, is its direct super class.
        const ClassObject* templateClass = field->getRTTI()->getSuperClass();
        ASSERT_NE(templateClass, nullptr) << c.member;
        EXPECT_EQ(std::string(templateClass->getClassName()), c.className) << c.member;
        EXPECT_EQ(templateClass->getSuperClass(), PrimitiveFieldAbstract::getClassObject())
            << c.member;
        EXPECT_EQ(templateClass->getLibrary(), morvane::Libmorvane::getLibrary()) << c.member;
        EXPECT_FALSE(templateClass->isConcrete()) << c.member;
        EXPECT_EQ(templateClass->_create(), nullptr) << c.member;
        EXPECT_EQ(templateClass->_create("f", 1), nullptr) << c.member;
        EXPECT_EQ(field->getStorageSize(), c.storageSize) << c.member;
    }
}

// Field objects come only from the member classes: the template's class object refuses, says so
// and names the template, through both create operations and for library value types too.
TEST(PrimitiveFieldTemplates, CreatingFromTheTemplateClassIsReported)
{
    struct Case
    {
        const char* member;
        bool withPlace;
    } cases[] = {{"vInt", false}, {"vInt", true}, {"vImage", false}, {"vPoint", true}};
    for (const Case& c : cases) {
        const PrimitiveFieldAbstract* field = valueField(c.member);
        ASSERT_NE(field, nullptr) << c.member;
        const ClassObject* templateClass = field->getRTTI()->getSuperClass();
        ASSERT_NE(templateClass, nullptr) << c.member;
        // Made inside the loop because its constructor empties the shared message list. That is
        // why each case can expect exactly one message.
        morvanetest::DiagnosisLog log;
        EXPECT_EQ(c.withPlace ? templateClass->_create("f", 1) : templateClass->_create(), nullptr)
            << c.member;
        ASSERT_EQ(morvanetest::DiagnosisLog::messages().size(), 1u) << c.member;
        EXPECT_EQ(morvanetest::DiagnosisLog::messages()[0],
                  "can't create from abstract class PrimitiveField")
            << c.member;
    }
}

TEST(PrimitiveFieldTemplates, RegisteringTwiceKeepsOneClassObject)
{
    ClassObject* before = PrimitiveField<int>::getClassObject();
    ASSERT_NE(before, nullptr);
    // Counted once the class object is known to exist, so the calls below have nothing left to
    // add.
    const int classes = Object::getObjectSystem()->getNumClasses();
    PrimitiveField<int>::registerClass();
    PrimitiveField<int>::registerClass();
    EXPECT_EQ(PrimitiveField<int>::getClassObject(), before);
    EXPECT_EQ(Object::getObjectSystem()->getNumClasses(), classes);
    EXPECT_EQ(std::string(before->getClassName()), "morvane::PrimitiveField<s32>");
}

TEST(PrimitiveFieldTemplates, UnregisterForgetsTheClassObjectWithoutDestroyingIt)
{
    ClassObject* before = PrimitiveField<float>::getClassObject();
    PrimitiveField<float>::unregisterClass();
    EXPECT_EQ(PrimitiveField<float>::getClassObject(), nullptr);
    // The object system still finds the class by name, which shows that unregistering cleared the
    // static pointer and left the registry entry alone.
    EXPECT_EQ(Object::getObjectSystem()->getClassByName("morvane::PrimitiveField<float>"), before);
    // Restores the pointer by hand. Without this, later uses of
    // PrimitiveField<float>::getClassObject() in the same process, such as those in the cast test,
    // would get null.
    PrimitiveField<float>::__pClassObject = before;
}

TEST(PrimitiveFieldTemplates, CastsFollowTheValueType)
{
    const Object* speed = morvane_test::Vehicle::getClassObject()->getFieldByName("speed");
    EXPECT_EQ(PrimitiveField<float>::dynamicCast(speed), speed);
    EXPECT_EQ(PrimitiveField<int>::dynamicCast(speed), nullptr);
    EXPECT_EQ(PrimitiveField<float>::dynamicCast(static_cast<const Object*>(nullptr)), nullptr);
    // The class object has to agree with the static cast above: the field itself for float, null
    // for int.
    EXPECT_EQ(PrimitiveField<float>::getClassObject()->dynamicCast(speed), speed);
    EXPECT_EQ(PrimitiveField<int>::getClassObject()->dynamicCast(speed), nullptr);

    // The template's class object is abstract: destroy leaves an instance alone.
    auto part = make<morvane_test::Part>();
    PrimitiveField<float>::getClassObject()->destroy(part.get());
    // The count still belongs to the owner in part, which drops it at the end of the scope. If
    // destroy had ended the object, that would be a second release.
    EXPECT_EQ(part->getReferenceCount(), 1);
}

TEST(PrimitiveFieldTemplates, AValueTypeJoinsTheFamilyInItsOwnLibrary)
{
    const PrimitiveFieldAbstract* point = valueField("vPoint");
    ASSERT_NE(point, nullptr);
    const ClassObject* templateClass = point->getRTTI()->getSuperClass();
    EXPECT_EQ(templateClass, PrimitiveField<Point2>::getClassObject());
    EXPECT_EQ(std::string(templateClass->getClassName()),
              "morvane::PrimitiveField<morvane_test::Point2>");
    // The library follows the value type: Point2 belongs to the test library, while the templates
    // of the built-in types belong to Libmorvane.
    EXPECT_EQ(templateClass->getLibrary(), morvane_test::LibMorvaneTest::getLibrary());
    // Two floats of 4 bytes each.
    EXPECT_EQ(point->getStorageSize(), 8);
    // The type name has no namespace, unlike the class name checked above.
    EXPECT_EQ(std::string(point->getTypeName()), "Point2");
}

TEST(PrimitiveFieldTransfer, EveryBuiltInTypeDumpsItsStreamFormInBothByteOrders)
{
    auto object = make<AllTypes>();
    setSample(object.get());
    for (const Sample& sample : kSamples) {
        const PrimitiveFieldAbstract* field = valueField(sample.member);
        ASSERT_NE(field, nullptr) << sample.member;
        EXPECT_EQ(dumpOne(field, object.get(), false), sample.little) << sample.member;
        EXPECT_EQ(dumpOne(field, object.get(), true), sample.big) << sample.member;
    }
}

TEST(PrimitiveFieldTransfer, EveryBuiltInTypeRestoresWhatWasDumped)
{
    auto source = make<AllTypes>();
    setSample(source.get());
    for (bool big : {false, true}) {
        // A new target for each byte order, so the second pass can't succeed on values left over
        // from the first.
        auto target = make<AllTypes>();
        for (const Sample& sample : kSamples) {
            const PrimitiveFieldAbstract* field = valueField(sample.member);
            // The reader holds the bytes of this one member, so reaching the end proves that the
            // field took exactly its own form.
            Reader reader(big ? sample.big : sample.little, big);
            EXPECT_TRUE(field->restore(target.get(), reader.op())) << sample.member;
            EXPECT_TRUE(reader.atEnd()) << sample.member << " left bytes unread";
            // Dumping both objects compares the members without knowing their types. A mistake
            // shared by dump and restore could cancel out here, which is why typed checks follow
            // the loop.
            EXPECT_EQ(dumpOne(field, target.get(), big), dumpOne(field, source.get(), big))
                << sample.member;
        }
        EXPECT_EQ(target->vLong, -2);
        EXPECT_EQ(target->vULong, 0x01020304ul);
        EXPECT_EQ(target->vInt, -70000);
        EXPECT_EQ(target->vUShort, 0xBEEF);
        EXPECT_EQ(target->vSChar, -5);
        EXPECT_FALSE(target->vBool);
        EXPECT_EQ(std::string(target->vString.getText()), "abc");
        ASSERT_EQ(target->vImage.getSize(), 3u);
        EXPECT_EQ(target->vImage.getData()[2], 3);
        EXPECT_EQ(target->vPoint, (Point2{1.0f, -2.0f}));
    }
}

TEST(PrimitiveFieldTransfer, ALongStoredAsANegativeWordComesBackSigned)
{
    auto object = make<AllTypes>();
    // The word is 0x80000000. Where long has 64 bits, a restore without sign extension would give
    // +2147483648 instead.
    Reader reader({0x00, 0x00, 0x00, 0x80}, false);
    EXPECT_TRUE(valueField("vLong")->restore(object.get(), reader.op()));
    // Written as a subtraction because the minus sign is not part of a literal, and 2147483648 is
    // beyond the range of a 32-bit long.
    EXPECT_EQ(object->vLong, -2147483647L - 1);
}

TEST(PrimitiveFieldTransfer, RestoringAnImageReplacesItsBlockAndAZeroLengthEmptiesIt)
{
    auto object = make<AllTypes>();
    // Five bytes, so that the restore of two has an older and longer block to replace.
    const unsigned char old[] = {9, 9, 9, 9, 9};
    object->vImage.set(old, sizeof old);
    {
        // The reader and its bytes are gone before the checks below, so what they see must be held
        // by the image itself.
        Reader reader({0x02, 0x00, 0x00, 0x00, 7, 8}, false);
        EXPECT_TRUE(valueField("vImage")->restore(object.get(), reader.op()));
    }
    ASSERT_EQ(object->vImage.getSize(), 2u);
    EXPECT_EQ(object->vImage.getData()[0], 7);
    {
        // A length of 0 with nothing after it is complete input: the restore succeeds and leaves
        // no block, so the data pointer is null.
        Reader reader({0x00, 0x00, 0x00, 0x00}, false);
        EXPECT_TRUE(valueField("vImage")->restore(object.get(), reader.op()));
    }
    EXPECT_EQ(object->vImage.getSize(), 0u);
    EXPECT_EQ(object->vImage.getData(), nullptr);
}

TEST(PrimitiveFieldTransfer, AShortInputFailsTheRestore)
{
    auto object = make<AllTypes>();
    struct Case
    {
        const char* member;
        Bytes bytes;
    };
    // Each input stops too early: two bytes of a four-byte word, nothing at all, text that
    // announces 9 bytes and has 1, an image that announces 16 and has 1, and a point with just its
    // first float.
    const Case cases[] = {
        {"vInt", {0x01, 0x02}},
        {"vFloat", {}},
        {"vString", {0x09, 0x00, 'a'}},
        {"vImage", {0x10, 0x00, 0x00, 0x00, 1}},
        {"vPoint", {0x00, 0x00, 0x80, 0x3F}},
    };
    for (const Case& c : cases) {
        // A reader for each case, so the error left by one can't be taken for that of the next.
        Reader reader(c.bytes, false);
        EXPECT_FALSE(valueField(c.member)->restore(object.get(), reader.op())) << c.member;
        EXPECT_NE(reader.op().getError(), 0) << c.member;
    }
}

TEST(PrimitiveFieldAccess, TypedGetAndSetAndCopies)
{
    auto a = make<AllTypes>();
    auto b = make<AllTypes>();
    const auto* text = PrimitiveField<String>::dynamicCast(valueField("vString"));
    ASSERT_NE(text, nullptr);
    text->set(a.get(), String("wheel"));
    EXPECT_EQ(std::string(text->get(static_cast<const Object*>(a.get()))->getText()), "wheel");
    text->shallowCopy(b.get(), a.get());
    a->vString.set("other");
    EXPECT_EQ(std::string(b->vString.getText()), "wheel")
        << "the text is copied into b's own buffer";

    const auto* image = PrimitiveField<Image>::dynamicCast(valueField("vImage"));
    const unsigned char blob[] = {5, 6};
    a->vImage.set(blob, 2);
    image->deepCopy(b.get(), a.get());
    ASSERT_EQ(b->vImage.getSize(), 2u);
    // Different addresses show that there are two blocks, not one held by both objects.
    EXPECT_NE(b->vImage.getData(), a->vImage.getData());

    // With no object there is no member to reach: get answers null and dump returns false.
    EXPECT_EQ(text->get(static_cast<const Object*>(nullptr)), nullptr);
    auto op = morvanetest::writer(false);
    EXPECT_FALSE(text->dump(nullptr, *op));
}
