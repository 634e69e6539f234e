#include "core/morvane/ArrayField.h"

#include "core/morvane/ClassObject.h"
#include "core/morvane/Image.h"
#include "core/morvane/String.h"
#include "tests/core/morvane/ObjectTestSupport.h"
#include "tests/core/morvane_testlib/AllTypes.h"
#include "tests/core/morvane_testlib/Shape.h"

#include <gtest/gtest.h>

#include <string>

using morvane::ArrayField;
using morvane::ArrayFieldAbstract;
using morvane::ClassObject;
using morvane::Image;
using morvane::Object;
using morvane::String;
using morvane_test::AllTypes;
using morvane_test::Point2;
using morvane_test::Samples;
using morvanetest::Bytes;
using morvanetest::DiagnosisLog;
using morvanetest::make;
using morvanetest::own;
using morvanetest::Reader;
using morvanetest::written;

namespace {

const ArrayFieldAbstract* arrayField(const ClassObject* classObject, const char* name)
{
    return morvanetest::field<ArrayFieldAbstract>(classObject, name);
}

const ArrayFieldAbstract* arrayField(const char* name)
{
    return arrayField(AllTypes::getClassObject(), name);
}

const char* const arrays[] = {"aLong",  "aULong", "aInt",  "aUInt",   "aShort", "aUShort", "aSChar",
                              "aUChar", "aFloat", "aBool", "aString", "aImage", "aPoint"};

// Three elements of every array, each different from a default element.
void fillArrays(AllTypes* object)
{
    for (const char* name : arrays)
        arrayField(name)->setArraySize(object, 3);
    for (int i = 0; i < 3; ++i) {
        object->aLong[i] = -1 - i;
        object->aULong[i] = 0x80000000ul + i;
        object->aInt[i] = -100000 * (i + 1);
        object->aUInt[i] = 0xFFFF0000u + i;
        object->aShort[i] = static_cast<int16_t>(-1000 - i);
        object->aUShort[i] = static_cast<uint16_t>(60000 + i);
        object->aSChar[i] = static_cast<int8_t>(-100 + i);
        object->aUChar[i] = static_cast<uint8_t>(250 + i);
        object->aFloat[i] = 0.25f * (i + 1);
        object->aBool[i] = i != 1;
        object->aString[i].format("text %d", i);
        const unsigned char blob[] = {static_cast<unsigned char>(i), 0xAA, 0x55};
        object->aImage[i].set(blob, static_cast<unsigned>(i + 1));
        object->aPoint[i] = Point2{float(i), float(-i)};
    }
}

// The array as the stream writer stores it: the count, then every element.
Bytes dumpArray(const ArrayFieldAbstract* field, const Object* object, bool big)
{
    auto op = morvanetest::writer(big);
    const int count = field->getArraySize(object);
    *op << count;
    for (int i = 0; i < count; ++i)
        EXPECT_TRUE(field->dumpByIndex(object, i, *op)) << field->getFieldName() << " " << i;
    return written(*op);
}

// And as the reader restores it: count, resize, every element.
bool restoreArray(const ArrayFieldAbstract* field, Object* object, const Bytes& bytes, bool big)
{
    Reader reader(bytes, big);
    int count = 0;
    reader.op() >> count;
    field->setArraySize(object, count);
    if (field->getArraySize(object) != count)
        return false;
    for (int i = 0; i < count; ++i) {
        if (!field->restoreByIndex(object, i, reader.op()))
            return false;
    }
    return reader.atEnd();
}

} // namespace

TEST(ArrayFieldTemplates, NamesAndSizesOfTheBuiltInTypes)
{
    struct Case
    {
        const char* member;
        const char* className;
        int primitiveSize;
    };
    const Case cases[] = {
        {"aLong", "morvane::ArrayField<signed long>", int(sizeof(long))},
        {"aULong", "morvane::ArrayField<unsigned long>", int(sizeof(unsigned long))},
        {"aInt", "morvane::ArrayField<s32>", 4},
        {"aUInt", "morvane::ArrayField<u32>", 4},
        {"aShort", "morvane::ArrayField<s16>", 2},
        {"aUShort", "morvane::ArrayField<u16>", 2},
        {"aSChar", "morvane::ArrayField<s8>", 1},
        {"aUChar", "morvane::ArrayField<u8>", 1},
        {"aFloat", "morvane::ArrayField<float>", 4},
        {"aBool", "morvane::ArrayField<bool>", 1},
        {"aString", "morvane::ArrayField<morvane::String>", int(sizeof(String))},
        {"aImage", "morvane::ArrayField<morvane::Image>", int(sizeof(Image))},
        {"aPoint", "morvane::ArrayField<morvane_test::Point2>", 8},
    };
    for (const Case& c : cases) {
        const ArrayFieldAbstract* field = arrayField(c.member);
        ASSERT_NE(field, nullptr) << c.member;
        const ClassObject* templateClass = field->getRTTI()->getSuperClass();
        EXPECT_EQ(std::string(templateClass->getClassName()), c.className) << c.member;
        EXPECT_EQ(templateClass->getSuperClass(), ArrayFieldAbstract::getClassObject()) << c.member;
        EXPECT_FALSE(templateClass->isConcrete()) << c.member;
        EXPECT_EQ(field->getStorageSize(), 0) << c.member;
        EXPECT_EQ(field->getPrimitiveSize(), c.primitiveSize) << c.member;
        EXPECT_EQ(std::string(field->getTypeName()), "Vector") << c.member;
    }
    EXPECT_EQ(std::string(arrayField("aString")->getArgTypeName()), "String");
    EXPECT_EQ(std::string(arrayField("aPoint")->getArgTypeName()), "Point2");
}

TEST(ArrayFieldTemplates, CreatingFromTheTemplateClassIsReported)
{
    struct Case
    {
        const char* member;
        bool withPlace;
    } cases[] = {{"aInt", false}, {"aInt", true}, {"aString", false}, {"aPoint", true}};
    for (const Case& c : cases) {
        const ArrayFieldAbstract* field = arrayField(c.member);
        ASSERT_NE(field, nullptr) << c.member;
        const ClassObject* templateClass = field->getRTTI()->getSuperClass();
        ASSERT_NE(templateClass, nullptr) << c.member;
        DiagnosisLog log;
        EXPECT_EQ(c.withPlace ? templateClass->_create("f", 1) : templateClass->_create(), nullptr)
            << c.member;
        ASSERT_EQ(DiagnosisLog::messages().size(), 1u) << c.member;
        EXPECT_EQ(DiagnosisLog::messages()[0], "can't create from abstract class ArrayField")
            << c.member;
    }
}

TEST(ArrayFieldTransfer, EveryBuiltInTypeRoundTripsInBothByteOrders)
{
    auto source = make<AllTypes>();
    fillArrays(source.get());
    for (bool big : {false, true}) {
        auto target = make<AllTypes>();
        for (const char* name : arrays) {
            const ArrayFieldAbstract* field = arrayField(name);
            const Bytes bytes = dumpArray(field, source.get(), big);
            EXPECT_TRUE(restoreArray(field, target.get(), bytes, big)) << name;
            EXPECT_EQ(dumpArray(field, target.get(), big), bytes) << name;
        }
        EXPECT_EQ(target->aLong[2], -3);
        EXPECT_EQ(target->aULong[1], 0x80000001ul);
        EXPECT_EQ(std::string(target->aString[2].getText()), "text 2");
        EXPECT_EQ(target->aImage[1].getSize(), 2u);
        EXPECT_FALSE(target->aBool[1]);
        EXPECT_EQ(target->aPoint[2], (Point2{2.0f, -2.0f}));
    }
}

TEST(ArrayFieldTransfer, StreamFormOfAShortArray)
{
    auto object = make<AllTypes>();
    const ArrayFieldAbstract* field = arrayField("aUShort");
    field->setArraySize(object.get(), 2);
    object->aUShort[0] = 0x0102;
    object->aUShort[1] = 0x0304;
    EXPECT_EQ(dumpArray(field, object.get(), false), (Bytes{2, 0, 0, 0, 0x02, 0x01, 0x04, 0x03}));
    EXPECT_EQ(dumpArray(field, object.get(), true), (Bytes{0, 0, 0, 2, 0x01, 0x02, 0x03, 0x04}));
}

TEST(ArrayFieldAccess, ElementsOutsideTheArrayAreNotReached)
{
    auto object = make<AllTypes>();
    const auto* field = ArrayField<uint16_t>::dynamicCast(arrayField("aUShort"));
    ASSERT_NE(field, nullptr);
    field->setArraySize(object.get(), 2);
    field->setByIndex(object.get(), 1, 77);
    EXPECT_EQ(*field->getByIndex(static_cast<const Object*>(object.get()), 1), 77);
    EXPECT_EQ(field->getByIndex(object.get(), 2), nullptr);
    EXPECT_EQ(field->getByIndex(object.get(), -1), nullptr);
    field->setByIndex(object.get(), 2, 5);

    auto op = morvanetest::writer(false);
    EXPECT_FALSE(field->dumpByIndex(object.get(), 2, *op));
    EXPECT_TRUE(written(*op).empty());
    Reader reader({1, 0}, false);
    EXPECT_FALSE(field->restoreByIndex(object.get(), 5, reader.op()));
    EXPECT_EQ(field->getArraySize(nullptr), 0);
    field->setArraySize(nullptr, 3);
}

TEST(ArrayFieldAccess, ResizingNeverKeepsOldElements)
{
    auto object = make<AllTypes>();
    fillArrays(object.get());
    arrayField("aString")->setArraySize(object.get(), 4);
    ASSERT_EQ(object->aString.getSize(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(object->aString[i].isEmpty());
    arrayField("aInt")->setArraySize(object.get(), 0);
    EXPECT_EQ(object->aInt.getData(), nullptr);
    arrayField("aInt")->setArraySize(object.get(), -1);
    EXPECT_EQ(arrayField("aInt")->getArraySize(object.get()), -1);
    EXPECT_EQ(object->aInt.getData(), nullptr);
}

TEST(ArrayFieldAccess, ACountBeyondAnyStreamIsRefused)
{
    auto object = make<AllTypes>();
    DiagnosisLog log;
    arrayField("aPoint")->setArraySize(object.get(), 0x10000000);
    EXPECT_EQ(arrayField("aPoint")->getArraySize(object.get()), 0);
    EXPECT_TRUE(log.contains("field [aPoint] : array of 268435456 elements refused"));
    // A count that fits stays allowed.
    EXPECT_TRUE(ArrayFieldAbstract::checkArraySize(0x7FFFFFFF, 1, "bytes"));
    EXPECT_FALSE(ArrayFieldAbstract::checkArraySize(0x40000000, 2, "shorts"));
    EXPECT_TRUE(ArrayFieldAbstract::checkArraySize(-5, 1000, "negative"));
}

TEST(ArrayFieldCopy, ADeepCloneCopiesEveryArrayIntoStorageOfItsOwn)
{
    auto object = make<AllTypes>();
    fillArrays(object.get());
    auto copy = own(static_cast<AllTypes*>(ClassObject::clone(object.get(), true)));
    ASSERT_NE(copy, nullptr);
    for (const char* name : arrays)
        EXPECT_EQ(dumpArray(arrayField(name), copy.get(), false),
                  dumpArray(arrayField(name), object.get(), false))
            << name;
    EXPECT_NE(copy->aString[0].getText(), object->aString[0].getText());
    EXPECT_NE(copy->aImage[2].getData(), object->aImage[2].getData());
    object->aInt[0] = 1;
    EXPECT_EQ(copy->aInt[0], -100000);
}

TEST(ArrayFieldCustom, AnArrayKeptByItsClassWorksThroughTheSameField)
{
    const ArrayFieldAbstract* field = arrayField(Samples::getClassObject(), "samples");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(std::string(field->getTypeName()), "Vector");
    EXPECT_EQ(std::string(field->getArgTypeName()), "s16");
    EXPECT_EQ(field->getPrimitiveSize(), 2);
    EXPECT_EQ(field->getFieldRequirement(), 1);

    auto samples = make<Samples>();
    const auto* typed = ArrayField<int16_t>::dynamicCast(field);
    ASSERT_NE(typed, nullptr);
    typed->setArraySize(samples.get(), 3);
    EXPECT_EQ(samples->count, 3);
    typed->setByIndex(samples.get(), 0, -1);
    typed->setByIndex(samples.get(), 2, 300);
    EXPECT_EQ(samples->buffer[2], 300);

    const Bytes bytes = dumpArray(field, samples.get(), false);
    EXPECT_EQ(bytes, (Bytes{3, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0x2C, 0x01}));
    auto read = make<Samples>();
    EXPECT_TRUE(restoreArray(field, read.get(), bytes, false));
    EXPECT_EQ(read->buffer[0], -1);

    auto copy = own(static_cast<Samples*>(ClassObject::clone(samples.get(), true)));
    ASSERT_EQ(copy->count, 3);
    EXPECT_NE(copy->buffer, samples->buffer);
    EXPECT_EQ(copy->buffer[2], 300);
}
