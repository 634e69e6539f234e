// The math value types move through their field classes with their stream forms.

#include "core/morvane/ArrayField.h"
#include "core/morvane/ClassObject.h"
#include "core/morvane/MemoryStream.h"
#include "core/morvane/ObjectSystem.h"
#include "core/morvane/PrimitiveField.h"
#include "core/morvane/PrimitiveOperatorBE.h"
#include "core/morvane/PrimitiveOperatorLE.h"
#include "core/morvane/Serializer.h"
#include "engine/serial/Lib_sSerial.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/engine/StreamTestSupport.h"
#include "tests/engine/database/MathHolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using morvane::ArrayFieldAbstract;
using morvane::ClassObject;
using morvane::PrimitiveFieldAbstract;
using namespace _sSerial;
using streamtest::Bytes;
using streamtest::makeOperator;
using streamtest::writeToMemory;
using streamtest::written;

namespace {

using Holder = enginetest::Owned<MathHolder>;

const PrimitiveFieldAbstract* valueField(const char* name)
{
    return enginetest::valueField<MathHolder>(name);
}

// Distinct, exactly representable values in every field.
void fill(MathHolder* h)
{
    h->color.color = 0x80FF4020u;
    h->vs2.x = 1.0f, h->vs2.y = -2.0f;
    h->v2.x = 0.5f, h->v2.y = 4.0f;
    h->sv2.x = -3, h->sv2.y = 0x1234;
    h->vs3.x = 1.5f, h->vs3.y = 2.5f, h->vs3.z = -8.0f;
    h->v3.x = 16.0f, h->v3.y = -0.25f, h->v3.z = 3.0f;
    h->sv3.x = 1, h->sv3.y = -2, h->sv3.z = 3, h->sv3.w = -4;
    h->vs4.x = 1, h->vs4.y = 2, h->vs4.z = 3, h->vs4.w = 4;
    h->v4.x = -1, h->v4.y = -2, h->v4.z = -3, h->v4.w = -4;
    h->sv4.x = 100, h->sv4.y = 200, h->sv4.z = -300, h->sv4.w = 0x7FFF;
    h->quat.x = 0.125f, h->quat.y = 0.25f, h->quat.z = 0.5f, h->quat.w = 1.0f;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            h->m34.m[r][c] = static_cast<float>(r * 4 + c + 1);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            h->m44.m[r][c] = static_cast<float>(-(r * 4 + c + 1));
}

struct TypeRow
{
    const char* field;
    const char* valueClass;
    const char* arrayClass;
    int size;
    const morvane::ClassObject* (*valueClassObject)();
    const morvane::ClassObject* (*arrayClassObject)();
};

template <class T>
const morvane::ClassObject* valueClassOf()
{
    return morvane::PrimitiveField<T>::getClassObject();
}

template <class T>
const morvane::ClassObject* arrayClassOf()
{
    morvane::ArrayField<T>::registerClass();
    return morvane::ArrayField<T>::getClassObject();
}

#define ROW(FIELD, T, SIZE)                                                                        \
    {                                                                                              \
#FIELD, "morvane::PrimitiveField<_sSerial::" #T ">",                                       \
            "morvane::ArrayField<_sSerial::" #T ">", SIZE, &valueClassOf < T>, &arrayClassOf < T>  \
    }

const TypeRow kTypes[] = {
    ROW(color, _sColor8, 4),
    ROW(vs2, _sVectorStruct2d, 8),
    ROW(v2, _sVector2d, 8),
    ROW(sv2, _sShortVectorStruct2d, 4),
    ROW(vs3, _sVectorStruct3d, 12),
    ROW(v3, _sVector3d, 12),
    ROW(sv3, _sShortVectorStruct3d, 8),
    ROW(vs4, _sVectorStruct4d, 16),
    ROW(v4, _sVector4d, 16),
    ROW(sv4, _sShortVectorStruct4d, 8),
    ROW(quat, _sQuaternion, 16),
    ROW(m34, _sMatrix34, 48),
    ROW(m44, _sMatrix44, 64),
};
#undef ROW

TEST(MathReflection, FieldClassesAreRegisteredUnderTheSceneLibrary)
{
    morvane::ObjectSystem* system = morvane::Object::getObjectSystem();
    ASSERT_NE(system, nullptr);
    for (const TypeRow& row : kTypes) {
        SCOPED_TRACE(row.field);
        const ClassObject* value = row.valueClassObject();
        ASSERT_NE(value, nullptr);
        EXPECT_STREQ(value->getClassName(), row.valueClass);
        EXPECT_EQ(value->getLibrary(), Lib_sSerial::getLibrary());
        EXPECT_FALSE(value->isConcrete());
        EXPECT_EQ(value->_create(), nullptr);
        EXPECT_EQ(value->getSuperClass(), PrimitiveFieldAbstract::getClassObject());
        EXPECT_EQ(system->getClassByName(row.valueClass), value);

        const ClassObject* array = row.arrayClassObject();
        ASSERT_NE(array, nullptr);
        EXPECT_STREQ(array->getClassName(), row.arrayClass);
        EXPECT_EQ(array->getLibrary(), Lib_sSerial::getLibrary());
        EXPECT_FALSE(array->isConcrete());
        EXPECT_EQ(array->getSuperClass(), ArrayFieldAbstract::getClassObject());
        EXPECT_EQ(system->getClassByName(row.arrayClass), array);
    }
}

TEST(MathReflection, RegisteringTwiceKeepsOneClassObject)
{
    const ClassObject* first = arrayClassOf<_sMatrix44>();
    ASSERT_NE(first, nullptr);
    morvane::ArrayField<_sMatrix44>::registerClass();
    EXPECT_EQ(morvane::ArrayField<_sMatrix44>::getClassObject(), first);
    EXPECT_EQ(morvane::Object::getObjectSystem()->getClassByName(
                  "morvane::ArrayField<_sSerial::_sMatrix44>"),
              first);
}

TEST(MathReflection, StorageSizesAndDumpLengths)
{
    Holder holder;
    ASSERT_NE(holder.object, nullptr);
    fill(holder.object);
    for (const TypeRow& row : kTypes) {
        SCOPED_TRACE(row.field);
        const PrimitiveFieldAbstract* field = valueField(row.field);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->getStorageSize(), row.size);
        for (bool big : {false, true}) {
            auto op = makeOperator(big);
            EXPECT_TRUE(field->dump(holder.object, *op));
            EXPECT_EQ(written(*op).size(), static_cast<size_t>(row.size));
        }
    }
    const morvane::FieldObject* points = MathHolder::getClassObject()->getFieldByName("points");
    const ArrayFieldAbstract* array =
        ArrayFieldAbstract::dynamicCast(static_cast<const morvane::Object*>(points));
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(array->getPrimitiveSize(), 12);
}

TEST(MathReflection, StreamFormsOfColourShortVectorAndMatrices)
{
    Holder holder;
    ASSERT_NE(holder.object, nullptr);
    fill(holder.object);

    auto colour = makeOperator(true);
    ASSERT_TRUE(valueField("color")->dump(holder.object, *colour));
    EXPECT_EQ(written(*colour), (Bytes{0xFF, 0x40, 0x20, 0x80}));
    auto colourLE = makeOperator(false);
    ASSERT_TRUE(valueField("color")->dump(holder.object, *colourLE));
    EXPECT_EQ(written(*colourLE), (Bytes{0xFF, 0x40, 0x20, 0x80}));

    auto shortVector = makeOperator(false);
    ASSERT_TRUE(valueField("sv3")->dump(holder.object, *shortVector));
    EXPECT_EQ(written(*shortVector), (Bytes{0x01, 0x00, 0xFE, 0xFF, 0x03, 0x00, 0xFC, 0xFF}));

    // Row order: the n-th float of the stream is element n of the rows laid end to end.
    for (const char* name : {"m34", "m44"}) {
        SCOPED_TRACE(name);
        auto op = makeOperator(true);
        ASSERT_TRUE(valueField(name)->dump(holder.object, *op));
        const Bytes bytes = written(*op);
        const float* rows =
            name[1] == '3' ? &holder.object->m34.m[0][0] : &holder.object->m44.m[0][0];
        ASSERT_EQ(bytes.size() % 4, 0u);
        for (size_t i = 0; i < bytes.size() / 4; ++i) {
            const uint32_t bits = (uint32_t(bytes[4 * i]) << 24)
                                  | (uint32_t(bytes[4 * i + 1]) << 16)
                                  | (uint32_t(bytes[4 * i + 2]) << 8) | uint32_t(bytes[4 * i + 3]);
            float value;
            std::memcpy(&value, &bits, 4);
            EXPECT_EQ(value, rows[i]) << "float " << i;
        }
    }
}

TEST(MathReflection, DumpAndRestoreInBothByteOrders)
{
    Holder source;
    ASSERT_NE(source.object, nullptr);
    fill(source.object);
    source.object->points.setArraySize(2);
    source.object->points[0].x = 1, source.object->points[0].y = 2, source.object->points[0].z = 3;
    source.object->points[1].x = -1, source.object->points[1].y = -2,
    source.object->points[1].z = -3;
    const morvane::FieldObject* pointsObject =
        MathHolder::getClassObject()->getFieldByName("points");
    const ArrayFieldAbstract* points =
        ArrayFieldAbstract::dynamicCast(static_cast<const morvane::Object*>(pointsObject));
    ASSERT_NE(points, nullptr);

    for (bool big : {false, true}) {
        SCOPED_TRACE(big ? "big-endian" : "little-endian");
        auto out = makeOperator(big);
        for (const TypeRow& row : kTypes)
            ASSERT_TRUE(valueField(row.field)->dump(source.object, *out));
        for (int i = 0; i < 2; ++i)
            ASSERT_TRUE(points->dumpByIndex(source.object, i, *out));
        const Bytes bytes = written(*out);

        Holder target;
        ASSERT_NE(target.object, nullptr);
        streamtest::Reader in(bytes, big);
        for (const TypeRow& row : kTypes)
            ASSERT_TRUE(valueField(row.field)->restore(target.object, *in.op)) << row.field;
        points->setArraySize(target.object, 2);
        for (int i = 0; i < 2; ++i)
            ASSERT_TRUE(points->restoreByIndex(target.object, i, *in.op));

        const MathHolder& a = *source.object;
        const MathHolder& b = *target.object;
        EXPECT_EQ(b.color.color, a.color.color);
        EXPECT_EQ(std::memcmp(&b.vs2, &a.vs2, sizeof a.vs2), 0);
        EXPECT_EQ(std::memcmp(&b.v2, &a.v2, sizeof a.v2), 0);
        EXPECT_EQ(std::memcmp(&b.sv2, &a.sv2, sizeof a.sv2), 0);
        EXPECT_EQ(std::memcmp(&b.vs3, &a.vs3, sizeof a.vs3), 0);
        EXPECT_EQ(std::memcmp(&b.v3, &a.v3, sizeof a.v3), 0);
        EXPECT_EQ(std::memcmp(&b.sv3, &a.sv3, sizeof a.sv3), 0);
        EXPECT_EQ(std::memcmp(&b.vs4, &a.vs4, sizeof a.vs4), 0);
        EXPECT_EQ(std::memcmp(&b.v4, &a.v4, sizeof a.v4), 0);
        EXPECT_EQ(std::memcmp(&b.sv4, &a.sv4, sizeof a.sv4), 0);
        EXPECT_EQ(std::memcmp(&b.quat, &a.quat, sizeof a.quat), 0);
        EXPECT_EQ(std::memcmp(&b.m34, &a.m34, sizeof a.m34), 0);
        EXPECT_EQ(std::memcmp(&b.m44, &a.m44, sizeof a.m44), 0);
        ASSERT_EQ(b.points.getSize(), 2);
        EXPECT_EQ(std::memcmp(&b.points[1], &a.points[1], sizeof a.points[1]), 0);
    }
}

TEST(MathReflection, TruncatedInputFailsTheRestore)
{
    const Bytes bytes(47, 0x11); // one byte short of a 3x4 matrix
    Holder target;
    ASSERT_NE(target.object, nullptr);
    streamtest::Reader in(bytes, false);
    EXPECT_FALSE(valueField("m34")->restore(target.object, *in.op));
}

MathHolder* readFromMemory(const Bytes& bytes)
{
    return streamtest::readFromMemory<MathHolder>(bytes);
}

// The math fields through the object stream in both byte orders; a stored field that the class
// no longer has is passed over and the others still arrive.
TEST(MathReflection, ObjectStreamRoundTripAndAFieldTheClassLacks)
{
    Holder source;
    ASSERT_NE(source.object, nullptr);
    fill(source.object);
    for (const char* name : {"math.efo", "math.qkb"}) {
        SCOPED_TRACE(name);
        const Bytes bytes = writeToMemory(source.object, name);
        ASSERT_GT(bytes.size(), 4u);
        Holder back;
        back.object->unlink();
        back.object = readFromMemory(bytes);
        ASSERT_NE(back.object, nullptr);
        EXPECT_EQ(std::memcmp(&back.object->m44, &source.object->m44, sizeof(_sMatrix44)), 0);
        EXPECT_EQ(back.object->color.color, source.object->color.color);
        EXPECT_EQ(
            std::memcmp(&back.object->sv3, &source.object->sv3, sizeof(_sShortVectorStruct3d)), 0);

        ClassObject* classObject = MathHolder::getClassObject();
        morvane::FieldObject* quat = classObject->getFieldByName("quat");
        ASSERT_NE(quat, nullptr);
        classObject->unregisterField(quat);
        Holder without;
        without.object->unlink();
        without.object = readFromMemory(bytes);
        classObject->registerField(quat);
        ASSERT_NE(without.object, nullptr);
        EXPECT_EQ(std::memcmp(&without.object->m34, &source.object->m34, sizeof(_sMatrix34)), 0);
        EXPECT_EQ(std::memcmp(&without.object->m44, &source.object->m44, sizeof(_sMatrix44)), 0);
        EXPECT_EQ(without.object->quat.w, 0.0f) << "the dropped field is not read";
    }
}

} // namespace
