// The animation database class: its reflected fields, an empty database, and a database built
// in code written by the serializer and read back in both byte orders with every table intact;
// damaged streams fail or read, never crash.
#include "AnimTestSupport.h"

#include "core/morvane/ClassObject.h"
#include "core/morvane/FieldObject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace animtest;

namespace {

// Returns the database with the link the reader gave its root, so the caller must drop it, here
// through Owned. The result is null when the stream is refused or when its root is of another
// class.
pelo::AnimDatabase* readBack(const Bytes& bytes)
{
    // The serializer is destroyed on return, so every later use of the database also shows that it
    // needs nothing from its reader.
    morvane::Serializer serializer;
    // No byte order is passed in. BUFFER_TYPE_AUTO leaves it to the reader to find from the bytes,
    // which is why one helper serves both orders.
    morvane::Object* root = serializer.deserializeFromMemory(
        bytes.data(), static_cast<unsigned>(bytes.size()), morvane::Serializer::BUFFER_TYPE_AUTO);
    pelo::AnimDatabase* db = pelo::AnimDatabase::dynamicCast(root);
    // A root of another class casts to null but still carries a link. It is dropped here because
    // the caller only sees null and could not release it.
    if (!db && root)
        root->unlink();
    return db;
}

DatabaseSpec fullSpec()
{
    DatabaseSpec spec;
    spec.name = "full";
    // buildDatabase ends its ramps at this frame, so with 40 the checks at frame 20 sit exactly
    // halfway between the two keys.
    spec.frameNumber = 40;
    // With nodes above 0, buildDatabase skips the baked node records, so this description never
    // covers them.
    spec.nodes = 3;
    spec.modelNodes = true;
    spec.cameras = 2;
    spec.customParameters = true;
    spec.materialAndTexture = true;
    return spec;
}

// Everything a database built from its description holds, compared with what was read.
void expectSameDatabase(const pelo::AnimDatabase& a, const pelo::AnimDatabase& b)
{
    EXPECT_STREQ(a.getName(), b.getName());
    EXPECT_EQ(a.getFrameNumber(), b.getFrameNumber());
    // Frame 0 hits the first key, 7.5 lies between whole frames and 39 is just short of the last
    // key at 40. Values are compared exactly, since equal keys must evaluate to equal floats.
    const float frames[] = {0.0f, 7.5f, 20.0f, 39.0f};
    // The loop indexes b by the size of a, so unequal sizes must stop here. ASSERT only leaves
    // this helper; the calling test carries on after it.
    ASSERT_EQ(a._sceneNodePropertyVector.getSize(), b._sceneNodePropertyVector.getSize());
    for (int i = 0; i < a._sceneNodePropertyVector.getSize(); ++i) {
        // Nodes of a must not be null, which holds for what buildDatabase makes. Only the camera
        // table below accepts null entries.
        const pelo::SceneNodeProperty* p = a._sceneNodePropertyVector[i];
        const pelo::SceneNodeProperty* q = b._sceneNodePropertyVector[i];
        ASSERT_NE(q, nullptr) << i;
        EXPECT_STREQ(p->_name.getText(), q->_name.getText());
        EXPECT_EQ(p->getRTTI(), q->getRTTI()) << "the node's class travels";
        EXPECT_EQ(p->_bHasAnim, q->_bHasAnim);
        for (float f : frames) {
            EXPECT_EQ(p->calcTranslation(f), q->calcTranslation(f)) << f;
            EXPECT_EQ(p->calcRotation(f), q->calcRotation(f)) << f;
            EXPECT_EQ(p->calcScale(f), q->calcScale(f)) << f;
        }
        const auto* pm = pelo::ModelNodeProperty::dynamicCast(p);
        const auto* qm = pelo::ModelNodeProperty::dynamicCast(q);
        // Both casts must agree before the block below, which tests pm alone and then dereferences
        // qm.
        ASSERT_EQ(pm == nullptr, qm == nullptr);
        if (pm) {
            ASSERT_EQ(qm->_shaderNameVec.getSize(), pm->_shaderNameVec.getSize());
            // Entry 0 must exist on both sides. buildDatabase gives each model node exactly one
            // shader name and one colour.
            EXPECT_STREQ(qm->_shaderNameVec[0].getText(), pm->_shaderNameVec[0].getText());
            _sSerial::_sVector4d cp{}, cq{};
            pm->calcDiffuseColor(cp, 20.0f, 0);
            qm->calcDiffuseColor(cq, 20.0f, 0);
            EXPECT_EQ(cp, cq);
        }
    }
    ASSERT_EQ(a._cameraPropertyVector.getSize(), b._cameraPropertyVector.getSize());
    for (int i = 0; i < a._cameraPropertyVector.getSize(); ++i) {
        const pelo::CameraProperty* p = a._cameraPropertyVector[i];
        const pelo::CameraProperty* q = b._cameraPropertyVector[i];
        // A null camera is valid as long as both databases have it at the same index.
        ASSERT_EQ(p == nullptr, q == nullptr) << i;
        if (!p)
            continue;
        EXPECT_EQ(p->_fovY, q->_fovY);
        EXPECT_EQ(p->_upVector, q->_upVector);
        for (float f : frames)
            EXPECT_EQ(p->calcPosition(f), q->calcPosition(f)) << f;
    }
    ASSERT_EQ(a._customParameterSetVector.getSize(), b._customParameterSetVector.getSize());
    for (int i = 0; i < a._customParameterSetVector.getSize(); ++i) {
        const pelo::CustomParameterSetProperty* p = a._customParameterSetVector[i];
        const pelo::CustomParameterSetProperty* q = b._customParameterSetVector[i];
        ASSERT_NE(q, nullptr);
        EXPECT_STREQ(p->_name.getText(), q->_name.getText());
        ASSERT_EQ(p->_customParameterVector.getSize(), q->_customParameterVector.getSize());
        for (int k = 0; k < p->_customParameterVector.getSize(); ++k) {
            const pelo::CustomParameter* pp = p->_customParameterVector[k];
            const pelo::CustomParameter* qp = q->_customParameterVector[k];
            ASSERT_NE(qp, nullptr);
            EXPECT_STREQ(pp->_name.getText(), qp->_name.getText());
            // Of the two parameters buildDatabase makes, "speed" has a curve and "still" has none,
            // so both kinds of evaluation are compared.
            for (float f : frames)
                EXPECT_EQ(pp->calcValue(f), qp->calcValue(f)) << f;
        }
    }
    ASSERT_EQ(a._sceneNodePrimitiveVector.getSize(), b._sceneNodePrimitiveVector.getSize());
    for (int i = 0; i < a._sceneNodePrimitiveVector.getSize(); ++i) {
        // Records are stored by value, so unlike the property tables there is no null entry to
        // check for.
        const pelo::SceneNodePropertyPrimitive& p = a._sceneNodePrimitiveVector[i];
        const pelo::SceneNodePropertyPrimitive& q = b._sceneNodePrimitiveVector[i];
        EXPECT_STREQ(p._name.getText(), q._name.getText());
        EXPECT_EQ(p._sameNameIndex, q._sameNameIndex);
        for (float f : frames) {
            EXPECT_EQ(p.calcTranslation(f), q.calcTranslation(f)) << f;
            EXPECT_EQ(p.calcRotation(f), q.calcRotation(f)) << f;
        }
    }
    ASSERT_EQ(a._materialColorPrimitiveVector.getSize(), b._materialColorPrimitiveVector.getSize());
    for (int i = 0; i < a._materialColorPrimitiveVector.getSize(); ++i) {
        EXPECT_STREQ(a._materialColorPrimitiveVector[i]._name.getText(),
                     b._materialColorPrimitiveVector[i]._name.getText());
        EXPECT_EQ(a._materialColorPrimitiveVector[i].calcColor(20.0f),
                  b._materialColorPrimitiveVector[i].calcColor(20.0f));
    }
    ASSERT_EQ(a._texturePrimitiveVector.getSize(), b._texturePrimitiveVector.getSize());
    for (int i = 0; i < a._texturePrimitiveVector.getSize(); ++i) {
        float au = 0, av = 0, bu = 0, bv = 0;
        // The texture curve has samples 0, 0.5 and 1 from frame 0, so 1.5 falls between the last
        // two. Only one of the record's two curve slots is filled.
        a._texturePrimitiveVector[i].calcOffset(1.5f, au, av);
        b._texturePrimitiveVector[i].calcOffset(1.5f, bu, bv);
        EXPECT_EQ(au, bu);
        EXPECT_EQ(av, bv);
    }
}

} // namespace

TEST(AnimDatabaseClass, SevenFieldsInOrderWithTheirFieldClasses)
{
    pelo::AnimDatabase::registerClass();
    const morvane::ClassObject* classObject = pelo::AnimDatabase::getClassObject();
    ASSERT_NE(classObject, nullptr);
    EXPECT_STREQ(classObject->getClassName(), "pelo::AnimDatabase");
    EXPECT_STREQ(classObject->getLibrary()->getLibraryName(), "pelo");
    struct Row
    {
        const char* field;
        const char* fieldClass;
    };
    const Row rows[] = {
        {"_pSceneProperty", "pelo::_pScenePropertyField"},
        {"_cameraPropertyVector", "pelo::_cameraPropertyVectorField"},
        {"_sceneNodePropertyVector", "pelo::_sceneNodePropertyVectorField"},
        {"_customParameterSetVector", "pelo::_customParameterSetVectorField"},
        {"_sceneNodePrimitiveVector", "pelo::_sceneNodePrimitiveVectorField"},
        {"_materialColorPrimitiveVector", "pelo::_materialColorPrimitiveVectorField"},
        {"_texturePrimitiveVector", "pelo::_texturePrimitiveVectorField"},
    };
    // Walks the linked field list in step with the rows, so a missing, extra or reordered field
    // fails.
    const morvane::FieldObject* field = classObject->getFirstField();
    for (const Row& row : rows) {
        ASSERT_NE(field, nullptr) << row.field;
        EXPECT_STREQ(field->getFieldName(), row.field);
        EXPECT_STREQ(field->getRTTI()->getClassName(), row.fieldClass);
        field = field->getNext();
    }
    // The list must end right after the seventh row.
    EXPECT_EQ(field, nullptr);
    // Registering again must keep the same class object and must not append the fields a second
    // time, hence the count of 7 below.
    pelo::AnimDatabase::registerClass();
    EXPECT_EQ(pelo::AnimDatabase::getClassObject(), classObject);
    EXPECT_EQ(classObject->getNumFields(), 7);
    // The record tables are array fields of the record types.
    EXPECT_NE(morvane::ArrayField<pelo::SceneNodePropertyPrimitive>::getClassObject(), nullptr);
    EXPECT_STREQ(
        morvane::ArrayField<pelo::TexturePropertyPrimitive>::getClassObject()->getClassName(),
        "morvane::ArrayField<pelo::TexturePropertyPrimitive>");
}

TEST(AnimDatabaseClass, CreatedEmpty)
{
    Owned<pelo::AnimDatabase> db(create<pelo::AnimDatabase>());
    ASSERT_NE(db.get(), nullptr);
    EXPECT_EQ(db->_pSceneProperty, nullptr);
    EXPECT_EQ(db->_cameraPropertyVector.getSize(), 0);
    EXPECT_EQ(db->_sceneNodePropertyVector.getSize(), 0);
    EXPECT_EQ(db->_customParameterSetVector.getSize(), 0);
    EXPECT_EQ(db->_sceneNodePrimitiveVector.getSize(), 0);
    EXPECT_EQ(db->_materialColorPrimitiveVector.getSize(), 0);
    EXPECT_EQ(db->_texturePrimitiveVector.getSize(), 0);
    EXPECT_EQ(db->_databaseID, 0u);
    EXPECT_STREQ(db->getName(), "");
    EXPECT_EQ(db->getFrameNumber(), 0);
}

TEST(AnimDatabaseStream, WrittenAndReadBackInBothByteOrders)
{
    // The extension picks the handler that writes: "qkl" little-endian, "qkb" big-endian.
    for (const char* fileName : {"anim.qkl", "anim.qkb"}) {
        SCOPED_TRACE(fileName);
        Owned<pelo::AnimDatabase> built(buildDatabase(fullSpec()));
        const Bytes bytes = serialize(built.get(), fileName);
        // serialize returns an empty buffer on failure, which is caught here before anything is
        // read.
        ASSERT_GT(bytes.size(), 16u);
        Owned<pelo::AnimDatabase> back(readBack(bytes));
        ASSERT_NE(back.get(), nullptr);
        expectSameDatabase(*built.get(), *back.get());
        // Comparing the bytes also covers stored data that expectSameDatabase does not look at.
        EXPECT_EQ(serialize(back.get(), fileName), bytes) << "read back, it writes the same stream";
    }
    // Baked node records instead of properties.
    DatabaseSpec baked;
    // nodes stays 0, without which buildDatabase would ignore primitives. The frame count stays at
    // its default of 60.
    baked.primitives = 4;
    baked.cameras = 1;
    Owned<pelo::AnimDatabase> built(buildDatabase(baked));
    // The stream is a temporary that is gone after this statement, so the comparisons below also
    // show that the database does not point into it.
    Owned<pelo::AnimDatabase> back(readBack(serialize(built.get())));
    ASSERT_NE(back.get(), nullptr);
    EXPECT_EQ(back->_sceneNodePropertyVector.getSize(), 0);
    expectSameDatabase(*built.get(), *back.get());
}

TEST(AnimDatabaseStream, NullEntriesAndCopiesOfTheDatabase)
{
    Owned<pelo::AnimDatabase> built(buildDatabase(fullSpec()));
    // The array keeps two entries, so the stream has to carry the gap. If the null were dropped,
    // the second camera would move to index 0.
    built->_cameraPropertyVector.setItem(0, nullptr);
    Owned<pelo::AnimDatabase> back(readBack(serialize(built.get())));
    ASSERT_NE(back.get(), nullptr);
    ASSERT_EQ(back->_cameraPropertyVector.getSize(), 2);
    EXPECT_EQ(back->_cameraPropertyVector[0], nullptr);
    EXPECT_NE(back->_cameraPropertyVector[1], nullptr);

    // A deep copy of the whole database copies the record tables with their own curves.
    Owned<morvane::Object> copied(morvane::ClassObject::clone(back.get(), true));
    // This pointer borrows the link held by copied and must not be unlinked itself.
    auto* copy = pelo::AnimDatabase::dynamicCast(copied.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->_cameraPropertyVector[0], nullptr);
    ASSERT_EQ(copy->_materialColorPrimitiveVector.getSize(), 1);
    // Records hold their curves by pointer, so a memberwise copy would show the same address on
    // both sides.
    EXPECT_NE(copy->_materialColorPrimitiveVector[0].getPrimitiveCurve(0),
              back->_materialColorPrimitiveVector[0].getPrimitiveCurve(0));
    expectSameDatabase(*back.get(), *copy);
    // The copy outlives its source: its curves are its own.
    back.object->unlink();
    // The link was dropped by hand, so the holder is cleared to keep its destructor from dropping
    // it again.
    back.object = nullptr;
    // Red fades from 1 to 0 over 40 frames with flat tangents, so at frame 20, t = 0.5 and the
    // value is 2(0.125) - 3(0.25) + 1 = 0.5.
    EXPECT_FLOAT_EQ(copy->_materialColorPrimitiveVector[0].calcColor(20.0f).x, 0.5f);
}

TEST(AnimDatabaseStream, DamagedStreamsFailOrReadNeverCrash)
{
    Owned<pelo::AnimDatabase> built(buildDatabase(fullSpec()));
    const Bytes good = serialize(built.get());
    ASSERT_GT(good.size(), 100u);
    QuietDiagnosis quietReader;
    size_t read = 0;
    size_t refused = 0;
    // Each attempt ends as refused or read. The holder inside drops the database before the next
    // attempt.
    auto attempt = [&](const Bytes& bytes) {
        Owned<pelo::AnimDatabase> db(readBack(bytes));
        if (!db.get()) {
            ++refused;
            return;
        }
        ++read;
        // What was read is whole enough to evaluate and write again.
        for (int i = 0; i < db->_sceneNodePropertyVector.getSize(); ++i) {
            // A changed stream may still read with null nodes in the table, so each entry is
            // tested first.
            if (const pelo::SceneNodeProperty* node = db->_sceneNodePropertyVector[i])
                (void)node->calcRotation(3.0f);
        }
        for (int i = 0; i < db->_sceneNodePrimitiveVector.getSize(); ++i)
            (void)db->_sceneNodePrimitiveVector[i].calcRotation(3.0f);
        (void)serialize(db.get());
    };
    // Every cut of the stream.
    for (size_t cut = 0; cut < good.size(); cut += 3)
        attempt(Bytes(good.begin(), good.begin() + long(cut)));
    // Cuts are tried every 3 bytes, about a third of the size, so more than three quarters of them
    // must be refused: of 400 cuts in 1200 bytes, over 300. The check comes before the next loop
    // because that loop adds to the same counters.
    EXPECT_GT(refused, good.size() / 4) << "cut streams must be refused";
    // Every byte changed in turn, to a large and to a small value.
    for (size_t at = 16; at < good.size(); ++at) {
        for (unsigned char value : {0xFF, 0x01}) {
            // Starts from the good stream each time, so just one byte differs per attempt.
            Bytes bytes = good;
            bytes[at] = value;
            attempt(bytes);
        }
    }
    // Without at least one stream that reads, the evaluating and rewriting in attempt would never
    // have run.
    EXPECT_GT(read, 0u);
}
