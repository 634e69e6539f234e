// The camera resource: its library and class registration, defaults, the stored field order with
// the stored form of each field, and the versions the library reads.
#include "core/morvane/ChunkProcessor.h"
#include "core/morvane/ClassObject.h"
#include "core/morvane/FieldObject.h"
#include "core/morvane/ObjectSystem.h"
#include "core/morvane/Serializer.h"
#include "core/nuvoset/ByteOrder.h"
#include "layout/VelotraCameraResource.h"
#include "tools/layoutgen/LayoutGenResource.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace layouttest {
namespace {

using velotra_nuvo::Libvelotra_nuvo;
using velotra_nuvo::VelotraCameraResource;
using Bytes = std::vector<uint8_t>;

// Deserializes a whole stream and hands back its root object as a camera. A failed read and a root
// of another type both come back as null, so callers assert before they use the pointer. A root
// that is no camera is unlinked here, since the caller gets no pointer to release it by; a
// returned camera has to be released by the caller with unlink().
VelotraCameraResource* readCamera(const Bytes& stream)
{
    morvane::Serializer serializer;
    morvane::Object* root = serializer.deserializeFromMemory(
        stream.data(), static_cast<unsigned>(stream.size()), morvane::Serializer::BUFFER_TYPE_AUTO);
    VelotraCameraResource* camera = VelotraCameraResource::dynamicCast(root);
    if (!camera && root)
        root->unlink();
    return camera;
}

// The first byte after the stream header (whose checksum changes with any field) at which two
// streams differ; -1 when they do not.
long firstDifference(const Bytes& a, const Bytes& b)
{
    // The comparison stops at the end of the shorter stream, so two streams that differ only in
    // length also give -1.
    for (size_t i = 16; i < a.size() && i < b.size(); ++i)
        if (a[i] != b[i])
            return long(i);
    return -1;
}

// After a patch the body checksum in the stream header must be written again.
void reseal(Bytes& stream)
{
    // The word at offset 12 holds the CRC of everything from byte 16 to the end. The stream must
    // hold at least 16 bytes, or the unsigned subtraction would wrap.
    nuvo::storeLE<uint32_t>(stream.data() + 12,
                            morvane::calc_crc(stream.data() + 16, unsigned(stream.size() - 16)));
}

TEST(CameraResourceLibrary, TheRegistrarsRanAtStartUp)
{
    // The static pointers are read directly, not through getLibrary() or getClassObject(), so the
    // checks pass only if something had filled them before this test's body began.
    ASSERT_NE(Libvelotra_nuvo::_pLibrary, nullptr);
    ASSERT_TRUE(morvane::ClassObject::isReady(VelotraCameraResource::__pClassObject));
    morvane::ObjectSystem* system = morvane::Object::getObjectSystem();
    morvane::ClassObject* cls = system->getClassByName("velotra_nuvo::VelotraCameraResource");
    ASSERT_EQ(cls, VelotraCameraResource::__pClassObject);
    EXPECT_EQ(cls->getLibrary(), Libvelotra_nuvo::_pLibrary);
    EXPECT_EQ(system->getLibraryByName("velotra_nuvo"), Libvelotra_nuvo::_pLibrary);
}

TEST(CameraResourceLibrary, ReadsVersions1000To1002)
{
    morvane::LibraryBase* library = Libvelotra_nuvo::getLibrary();
    ASSERT_NE(library, nullptr);
    EXPECT_STREQ(library->getLibraryName(), "velotra_nuvo");
    EXPECT_EQ(library->getVersion(), 1002);
    EXPECT_EQ(Libvelotra_nuvo::_sysVersion, 0x10000);
    struct Row
    {
        int version;
        bool read;
    };
    // The rows sit on both sides of each bound: 999 and 1003 are the nearest versions refused,
    // 1000 and 1002 the outermost ones read.
    const Row rows[] = {{999, false}, {1000, true},  {1001, true},
                        {1002, true}, {1003, false}, {0, false}};
    for (const Row& row : rows)
        EXPECT_EQ(library->testVersion(row.version), row.read) << row.version;
}

TEST(CameraResource, ACreatedResourceHoldsTheDefaults)
{
    VelotraCameraResource* camera = VelotraCameraResource::_create();
    ASSERT_NE(camera, nullptr);
    // This single reference is the test's own, and the unlink() at the end gives it back.
    EXPECT_EQ(camera->getReferenceCount(), 1);
    EXPECT_EQ(camera->_cameraID, 0);
    for (const _sSerial::_sVector3d* v :
         {&camera->_position, &camera->_target, &camera->_upVector}) {
        EXPECT_EQ(v->x, 0.0f);
        EXPECT_EQ(v->y, 0.0f);
        EXPECT_EQ(v->z, 0.0f);
    }
    EXPECT_EQ(camera->_fFovY, 0.0f);
    EXPECT_EQ(camera->_fAspect, 0.0f);
    EXPECT_EQ(camera->_fNear, 1.0f);
    EXPECT_EQ(camera->_fFar, 1000.0f);
    EXPECT_TRUE(camera->_bPerspective);
    EXPECT_EQ(camera->_width, 0u);
    EXPECT_EQ(camera->_height, 0u);
    camera->unlink();
}

TEST(CameraResource, ElevenFieldsInStoredOrder)
{
    struct Row
    {
        const char* field;
        const char* type;
        const char* fieldClass;
    };
    const Row rows[] = {
        {"_cameraID", "u8", "velotra_nuvo::_cameraIDField"},
        {"_position", "_sVector3d", "velotra_nuvo::_positionField"},
        {"_target", "_sVector3d", "velotra_nuvo::_targetField"},
        {"_upVector", "_sVector3d", "velotra_nuvo::_upVectorField"},
        {"_fFovY", "f32", "velotra_nuvo::_fFovYField"},
        {"_fAspect", "f32", "velotra_nuvo::_fAspectField"},
        {"_fNear", "f32", "velotra_nuvo::_fNearField"},
        {"_fFar", "f32", "velotra_nuvo::_fFarField"},
        {"_width", "u32", "velotra_nuvo::_widthField"},
        {"_height", "u32", "velotra_nuvo::_heightField"},
        {"_bPerspective", "bool", "velotra_nuvo::_bPerspectiveField"},
    };
    const morvane::ClassObject* cls = VelotraCameraResource::getClassObject();
    // The exact count matters because the loop below visits only as many fields as there are rows;
    // a twelfth field at the end of the list would otherwise go unnoticed.
    ASSERT_EQ(cls->getNumFields(), 11);
    // Runs parallel to the rows by index, so a new field needs an entry in both arrays. A vector
    // is three 4-byte floats, hence 12; u8 and bool take one byte each.
    const int sizes[] = {1, 12, 12, 12, 4, 4, 4, 4, 4, 4, 1};
    const morvane::FieldObject* field = cls->getFirstField();
    morvane::ObjectSystem* system = morvane::Object::getObjectSystem();
    for (size_t i = 0; i < std::size(rows); ++i) {
        ASSERT_NE(field, nullptr) << rows[i].field;
        EXPECT_STREQ(field->getFieldName(), rows[i].field);
        EXPECT_STREQ(field->getTypeName(), rows[i].type) << rows[i].field;
        EXPECT_EQ(field->getFieldRequirement(), 1) << rows[i].field;
        EXPECT_EQ(field->getStorageSize(), sizes[i]) << rows[i].field;
        EXPECT_NE(system->getClassByName(rows[i].fieldClass), nullptr) << rows[i].fieldClass;
        field = field->getNext();
    }
}

TEST(CameraResourceStream, FieldBytesInStoredOrder)
{
    layoutgen::CameraDesc base;
    base.name = "probe";
    base.position[0] = 1.0f;
    base.width = 640;
    base.height = 480;
    const Bytes plain = layoutgen::cameraStream(base);
    ASSERT_FALSE(plain.empty());

    // Each field found as the bytes that change with it alone.
    auto changed = [&](auto&& change) {
        // Each probe starts from a fresh copy of the base, so the differences found come from one
        // field and do not add up over the calls.
        layoutgen::CameraDesc d = base;
        change(d);
        return firstDifference(plain, layoutgen::cameraStream(d));
    };
    const long id = changed([](layoutgen::CameraDesc& d) { d.cameraId = 5; });
    // The offset found is that of the first differing byte, not of the field's start: 1.0f is 00
    // 00 80 3F and 2.0f is 00 00 00 40 in little-endian order, so this one lies two bytes into x.
    // The checks on position therefore compare order only.
    const long position = changed([](layoutgen::CameraDesc& d) { d.position[0] = 2.0f; });
    const long fov = changed([](layoutgen::CameraDesc& d) { d.fovY = 30.0f; });
    // Going from 640 to 641 changes the lowest byte, which is stored first, so here the offset is
    // the field's start. The same holds for 480 and 481, which allows the exact distances of 4
    // checked below.
    const long width = changed([](layoutgen::CameraDesc& d) { d.width = 641; });
    const long height = changed([](layoutgen::CameraDesc& d) { d.height = 481; });
    const long perspective = changed([](layoutgen::CameraDesc& d) { d.perspective = false; });
    // A probe that found no difference would give -1. With the id known to be at least 0, the
    // chain of comparisons that follows rules that out for the other fields too.
    ASSERT_GE(id, 0);
    EXPECT_LT(id, position);
    EXPECT_LT(position, fov);
    EXPECT_LT(fov, width);
    EXPECT_EQ(width + 4, height) << "_height follows _width";
    EXPECT_EQ(height + 4, perspective) << "_bPerspective is stored last, after _height";
    ASSERT_GT(perspective, 0);
    EXPECT_EQ(plain[size_t(perspective)], 0xFF) << "true is stored as 0xFF";
    EXPECT_EQ(plain[size_t(width)], 0x80); // 640 little-endian
    EXPECT_EQ(plain[size_t(width) + 1], 0x02);

    // Any non-zero byte reads as true.
    Bytes one = plain;
    one[size_t(perspective)] = 0x01;
    // The patched byte lies in the part the checksum covers, so the stream has to be resealed
    // before it is read.
    reseal(one);
    VelotraCameraResource* camera = readCamera(one);
    ASSERT_NE(camera, nullptr);
    EXPECT_TRUE(camera->_bPerspective);
    EXPECT_EQ(camera->_position.x, 1.0f);
    EXPECT_EQ(camera->_width, 640u);
    EXPECT_EQ(camera->_height, 480u);
    camera->unlink();

    Bytes zero = plain;
    zero[size_t(perspective)] = 0x00;
    reseal(zero);
    camera = readCamera(zero);
    ASSERT_NE(camera, nullptr);
    EXPECT_FALSE(camera->_bPerspective);
    camera->unlink();
}

TEST(CameraResourceStream, EveryFieldReadsBack)
{
    layoutgen::CameraDesc d;
    d.name = "full";
    d.cameraId = 47;
    d.position[0] = 1.5f;
    d.position[1] = -2.0f;
    d.position[2] = 30.0f;
    d.target[1] = 4.0f;
    d.up[0] = 1.0f;
    d.up[1] = 0.0f;
    // Every float in this test has an exact binary form, so the values can be compared for
    // equality after the round trip.
    d.fovY = 60.0f;
    d.aspect = 1.25f;
    d.nearClip = 0.5f;
    d.farClip = 500.0f;
    d.perspective = false;
    d.width = 1360;
    d.height = 768;
    // The stream is a temporary that is gone after this statement, so the checks below read values
    // the camera holds on its own.
    VelotraCameraResource* camera = readCamera(layoutgen::cameraStream(d));
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->_cameraID, 47);
    EXPECT_EQ(camera->_position.x, 1.5f);
    EXPECT_EQ(camera->_position.y, -2.0f);
    EXPECT_EQ(camera->_position.z, 30.0f);
    EXPECT_EQ(camera->_target.y, 4.0f);
    EXPECT_EQ(camera->_upVector.x, 1.0f);
    EXPECT_EQ(camera->_fFovY, 60.0f);
    EXPECT_EQ(camera->_fAspect, 1.25f);
    EXPECT_EQ(camera->_fNear, 0.5f);
    EXPECT_EQ(camera->_fFar, 500.0f);
    EXPECT_FALSE(camera->_bPerspective);
    EXPECT_EQ(camera->_width, 1360u);
    EXPECT_EQ(camera->_height, 768u);
    camera->unlink();
}

} // namespace
} // namespace layouttest
