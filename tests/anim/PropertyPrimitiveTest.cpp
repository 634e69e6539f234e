// The baked records: evaluation like the properties', copies that own their curves, and their
// stream forms in both byte orders, with damaged input refused.
#include "AnimTestSupport.h"

#include "core/morvane/PrimitiveOperatorBE.h"
#include "core/morvane/PrimitiveOperatorLE.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace animtest;

namespace {

// Builds baked records in memory, evaluates them at chosen frames, copies them, and passes them
// through a big-endian or little-endian operator and back. The helpers form a round trip: a record
// is written to bytes, and the bytes are read into another record along with the operator's error
// state, where 0 means success. A shared sample node mixes several curve kinds so that the
// evaluation, copy and stream tests cover the same shapes. The damage tests patch or shorten the
// bytes of that sample, so they depend on its exact layout.
std::unique_ptr<morvane::PrimitiveOperator> makeOperator(bool big)
{
    if (big)
        return std::make_unique<morvane::PrimitiveOperatorBE>();
    return std::make_unique<morvane::PrimitiveOperatorLE>();
}

// Copies the output out of the operator, so the bytes outlive it. An empty buffer returns early,
// because there is no element 0 to point at.
Bytes written(const morvane::PrimitiveOperator& op)
{
    const auto& buffer = op.getOutputBuffer();
    if (buffer.getSize() == 0)
        return Bytes();
    return Bytes(buffer.getPtr(0), buffer.getPtr(0) + buffer.getSize());
}

template <class T>
Bytes writeRecord(const T& record, bool big)
{
    auto op = makeOperator(big);
    *op << record;
    return written(*op);
}

// Reads a record from bytes; the operator's error state.
template <class T>
int readRecord(const Bytes& bytes, bool big, T& record)
{
    // Declared before the operator, which is handed its address, so the stream is destroyed after
    // the operator. The stream is also set up over the caller's bytes, which stay alive for the
    // whole call.
    morvane::MemoryStream stream;
    stream.initializeReadBuffer(bytes.data(), static_cast<unsigned>(bytes.size()));
    auto op = makeOperator(big);
    op->setInputStream(&stream);
    *op >> record;
    return op->getError();
}

// Starts from a node whose curves fill translation x and a whole rotation, then adds a vector
// curve for the whole scale. The stored scale of 1, 2, 3 differs from what the curve gives, so a
// test can tell which of the two was used: z evaluates to 0 from the empty component, not to the
// stored 3.
pelo::SceneNodePropertyPrimitive richNode()
{
    pelo::SceneNodePropertyPrimitive record = nodePrimitive("wheel_L", 2, true, 30.0f);
    record._scale = {1.0f, 2.0f, 3.0f};
    const pelo::HermiteKey keys[2] = {{0.0f, 1.0f, 0.0f, 0.0f}, {30.0f, 4.0f, 0.0f, 0.0f}};
    const float plot[3] = {1.0f, 2.0f, 5.0f};
    // The record takes ownership of the vector curve and, through it, of the two component curves,
    // so nothing is deleted here.
    record.setPrimitiveCurve(7, new pelo::AnimCurvePrimitiveVector(
                                    new pelo::AnimCurvePrimitiveHermite(keys, 2, true),
                                    new pelo::AnimCurvePrimitivePlot(0.0f, plot, 3), nullptr));
    return record;
}

} // namespace

TEST(SceneNodePropertyPrimitive, EvaluatesWholeVectorAndQuaternionCurves)
{
    const pelo::SceneNodePropertyPrimitive record = richNode();
    EXPECT_TRUE(record.hasAnim());
    // The sample's ramp runs over 30 frames, so frame 15 lies half way and gives x = 15.
    const _sSerial::_sVector3d t = record.calcTranslation(15.0f);
    EXPECT_FLOAT_EQ(t.x, 15.0f) << "slot 0 ramps";
    EXPECT_EQ(t.y, 2.0f) << "empty slot 1: stored";
    EXPECT_EQ(record.calcTranslation(15.0f, true).x, -15.0f);
    // Slot 7 holds a vector curve: step x, plot y, empty z (0).
    const _sSerial::_sVector3d s = record.calcScale(1.5f);
    // The stepped curve holds its first key's value until the next key at frame 30, so frame 1.5
    // still gives 1.
    EXPECT_EQ(s.x, 1.0f);
    // Frame 1.5 falls half way between samples 1 and 2, whose values are 2 and 5: 2 + 0.5 * 3 =
    // 3.5.
    EXPECT_FLOAT_EQ(s.y, 3.5f);
    EXPECT_EQ(s.z, 0.0f);
    // Slot 3 holds a quaternion curve: half way is 45 degrees about Y.
    const _sSerial::_sQuaternion q = record.calcRotation(15.0f);
    EXPECT_NEAR(q.y, 0.38268343f, 1e-5f);
    EXPECT_NEAR(q.w, 0.92387953f, 1e-5f);
    const _sSerial::_sQuaternion m = record.calcRotation(15.0f, true);
    EXPECT_EQ(m, (_sSerial::_sQuaternion{q.x, -q.y, -q.z, q.w}));

    // Without curves: stored values, the rotation normalised.
    pelo::SceneNodePropertyPrimitive still;
    still._quaternion = {0.0f, 3.0f, 0.0f, 0.0f};
    EXPECT_FALSE(still.hasAnim());
    EXPECT_EQ(still.calcTranslation(3.0f), _sSerial::_sVector3d::zero);
    EXPECT_EQ(still.calcRotation(3.0f), (_sSerial::_sQuaternion{0.0f, 1.0f, 0.0f, 0.0f}));
    // Scalar quaternion slots are normalised together.
    still.setCurveVectorSize(10);
    const pelo::HermiteKey two[1] = {{0.0f, 2.0f, 0.0f, 0.0f}};
    still.setPrimitiveCurve(6, new pelo::AnimCurvePrimitiveHermite(two, 1, false));
    // The stored y of 3 is combined with w = 2 from slot 6. The length is sqrt(9 + 4), so y comes
    // out as 3 / sqrt(13), about 0.832. Normalising before the curve value is put in would give a
    // different y.
    EXPECT_NEAR(still.calcRotation(0.0f).y, 3.0f / std::sqrt(13.0f), 1e-5f);
}

TEST(SceneElementPropertyPrimitive, CopiesOwnTheirCurves)
{
    pelo::SceneNodePropertyPrimitive source = richNode();
    pelo::SceneNodePropertyPrimitive copy(source);
    ASSERT_EQ(copy._curveVector.getSize(), source._curveVector.getSize());
    for (int i = 0; i < source._curveVector.getSize(); ++i) {
        if (source._curveVector[i].get()) {
            // A copy sharing a pointer with its source would have two owners, and both destructors
            // would delete the same curve.
            EXPECT_NE(copy._curveVector[i].get(), source._curveVector[i].get()) << i;
        }
    }
    EXPECT_EQ(copy.calcRotation(10.0f), source.calcRotation(10.0f));
    EXPECT_STREQ(copy._name.getText(), "wheel_L");
    EXPECT_EQ(copy._sameNameIndex, 2);

    // Assignment replaces the target's curves; self-assignment keeps them.
    pelo::SceneNodePropertyPrimitive target = nodePrimitive("other", 0, true);
    // The target starts with curves of its own, so the assignment has something to replace.
    target = source;
    EXPECT_EQ(target.calcScale(1.5f), source.calcScale(1.5f));
    const pelo::SceneNodePropertyPrimitive& self = target;
    // Both sides are the same object here. An assignment that freed its old curves before cloning
    // the right-hand side would lose them.
    target = self;
    EXPECT_EQ(target.calcScale(1.5f), source.calcScale(1.5f));

    // A copied table: destroying the source leaves the copy's curves intact.
    auto table = std::make_unique<morvane::Vector<pelo::SceneNodePropertyPrimitive>>();
    table->setArraySize(2);
    (*table)[0] = source;
    (*table)[1] = richNode();
    morvane::Vector<pelo::SceneNodePropertyPrimitive> copied(*table);
    // The source table goes away before the copy is evaluated, so a curve still shared with it
    // would be read after being freed.
    table.reset();
    EXPECT_FLOAT_EQ(copied[1].calcScale(1.5f).y, 3.5f);

    // Slots beyond the holders take nothing and delete what they were given.
    pelo::TexturePropertyPrimitive texture;
    // This record has no holders at all, so slot 3 is out of range. The curve passed in is still
    // the record's to delete, and the caller must not use it afterwards.
    texture.setPrimitiveCurve(3, new pelo::AnimCurvePrimitivePlot());
    EXPECT_EQ(texture.getPrimitiveCurve(3), nullptr);
    texture.setCurveVectorSize(pelo::SceneElementPropertyPrimitive::kMAX_CURVES + 1);
    EXPECT_EQ(texture._curveVector.getSize(), 0) << "an oversized holder count is refused";
}

// Each colour component and each offset has its own slot, and a curve there replaces only that
// component's default. The fade reaches 0 at frame 10, so only the third component changes.
TEST(MaterialAndTexturePrimitives, DefaultsReplacedByTheirCurves)
{
    pelo::MaterialColorPropertyPrimitive colour;
    colour._defaultColor = {0.1f, 0.2f, 0.3f, 0.4f};
    colour.setCurveVectorSize(4);
    const pelo::HermiteKey fade[2] = {{0.0f, 1.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 0.0f, 0.0f}};
    colour.setPrimitiveCurve(2, new pelo::AnimCurvePrimitiveHermite(fade, 2, false));
    EXPECT_EQ(colour.calcColor(10.0f), (_sSerial::_sVector4d{0.1f, 0.2f, 0.0f, 0.4f}));

    pelo::TexturePropertyPrimitive texture;
    texture._defaultOffsetU = 0.25f;
    texture._defaultOffsetV = 0.75f;
    float u = 0.0f;
    float v = 0.0f;
    texture.calcOffset(3.0f, u, v);
    EXPECT_EQ(u, 0.25f);
    EXPECT_EQ(v, 0.75f);
    texture.setCurveVectorSize(2);
    const float scroll[2] = {0.0f, 1.0f};
    texture.setPrimitiveCurve(1, new pelo::AnimCurvePrimitivePlot(0.0f, scroll, 2));
    // Slot 1 drives v: half way between samples 0 and 1 gives 0.5 in place of the default 0.75.
    // Slot 0 has a holder but no curve, so u stays at 0.25.
    texture.calcOffset(0.5f, u, v);
    EXPECT_EQ(u, 0.25f);
    EXPECT_FLOAT_EQ(v, 0.5f);
}

TEST(PropertyPrimitiveStream, RecordsReadBackInBothByteOrders)
{
    for (bool big : {false, true}) {
        SCOPED_TRACE(big ? "big-endian" : "little-endian");
        const pelo::SceneNodePropertyPrimitive node = richNode();
        const Bytes bytes = writeRecord(node, big);
        // The record read into already has a name, an index and curves, so the read must replace
        // old contents as well as fill an empty record.
        pelo::SceneNodePropertyPrimitive back = nodePrimitive("stale", 9, true);
        ASSERT_EQ(readRecord(bytes, big, back), 0);
        EXPECT_STREQ(back._name.getText(), "wheel_L");
        EXPECT_EQ(back._sameNameIndex, 2);
        EXPECT_EQ(back._translation, node._translation);
        EXPECT_EQ(back._scale, node._scale);
        ASSERT_EQ(back._curveVector.getSize(), node._curveVector.getSize());
        for (int i = 0; i < node._curveVector.getSize(); ++i) {
            const pelo::AnimCurvePrimitive* a = node._curveVector[i].get();
            const pelo::AnimCurvePrimitive* b = back._curveVector[i].get();
            // Empty slots have to survive the trip as empty. The fatal check also ensures that b
            // is valid wherever a is dereferenced.
            ASSERT_EQ(a == nullptr, b == nullptr) << i;
            if (a) {
                EXPECT_EQ(a->getKind(), b->getKind()) << i;
            }
        }
        for (float f : {0.0f, 1.5f, 7.0f, 15.0f, 29.0f}) {
            // Exact equality is intended: the floats come back bit for bit, so evaluation must
            // give the same results.
            EXPECT_EQ(back.calcTranslation(f), node.calcTranslation(f)) << f;
            EXPECT_EQ(back.calcRotation(f), node.calcRotation(f)) << f;
            EXPECT_EQ(back.calcScale(f), node.calcScale(f)) << f;
        }
        EXPECT_EQ(writeRecord(back, big), bytes) << "a record read back writes the same bytes";

        pelo::MaterialColorPropertyPrimitive colour;
        colour._name.set("body");
        // 513 is 0x0201, whose two bytes differ. Reading it in the wrong order would give 0x0102,
        // or 258, whereas a value with equal bytes would hide the mistake.
        colour._materialIndex = 513;
        colour._defaultColor = {0.5f, 0.25f, 1.0f, 0.75f};
        colour.setCurveVectorSize(4);
        const float samples[2] = {0.0f, 1.0f};
        colour.setPrimitiveCurve(3, new pelo::AnimCurvePrimitivePlot(2.0f, samples, 2));
        pelo::MaterialColorPropertyPrimitive colourBack;
        ASSERT_EQ(readRecord(writeRecord(colour, big), big, colourBack), 0);
        EXPECT_STREQ(colourBack._name.getText(), "body");
        EXPECT_EQ(colourBack._materialIndex, 513);
        EXPECT_EQ(colourBack.calcColor(2.5f), colour.calcColor(2.5f));

        pelo::TexturePropertyPrimitive texture;
        texture._name.set("glass");
        texture._textureIndex = 3;
        texture._defaultOffsetU = 0.125f;
        texture._defaultOffsetV = -0.5f;
        pelo::TexturePropertyPrimitive textureBack;
        ASSERT_EQ(readRecord(writeRecord(texture, big), big, textureBack), 0);
        EXPECT_EQ(textureBack._textureIndex, 3);
        EXPECT_EQ(textureBack._defaultOffsetU, 0.125f);
        EXPECT_EQ(textureBack._defaultOffsetV, -0.5f);
        EXPECT_EQ(textureBack._curveVector.getSize(), 0);
    }
}

TEST(PropertyPrimitiveStream, DamagedRecordsSetTheErrorStateAndHoldNoCurve)
{
    const Bytes good = writeRecord(richNode(), false);
    // Offsets into the little-endian form: name (2 + 8 bytes), index, 40 bytes of values, then
    // the u16 holder count at 51 and the first holder's kind byte at 53.
    const size_t kCountAt = 2 + 8 + 1 + 40;
    const size_t kFirstKindAt = kCountAt + 2;
    // The patches below write up to four bytes starting just after the kind byte and do no bounds
    // check of their own, so the form must be long enough to hold them.
    ASSERT_GT(good.size(), kFirstKindAt + 5);
    // In little-endian order the low byte of the holder count comes first, so ten holders show up
    // as a single byte of 10 here.
    ASSERT_EQ(good[kCountAt], 10);
    ASSERT_EQ(good[kFirstKindAt], pelo::AnimCurvePrimitive::kKIND_HERMITE);

    struct Row
    {
        const char* name;
        Bytes bytes;
    };
    std::vector<Row> rows;
    // Each row patches a fresh copy of the good bytes, so one kind of damage does not carry over
    // into the next row.
    auto damaged = [&](const char* name, size_t at, std::initializer_list<unsigned char> patch) {
        Bytes b = good;
        size_t i = at;
        for (unsigned char c : patch)
            b[i++] = c;
        rows.push_back({name, b});
    };
    damaged("unknown curve kind", kFirstKindAt, {77});
    damaged("holder count beyond the limit", kCountAt, {0xFF, 0xFF});
    // Read in little-endian order, the four bytes are 0x0FFFFFFF, a positive count of about 268
    // million keys. The reader has to compare it with the input that is left, as a sign check does
    // not catch it.
    damaged("key count beyond the input", kFirstKindAt + 1, {0xFF, 0xFF, 0xFF, 0x0F});
    damaged("negative key count", kFirstKindAt + 1, {0xFF, 0xFF, 0xFF, 0xFF});
    // The cuts fall inside the name's length, one byte into the stored values, between the two
    // bytes of the holder count, right after that count with no holder following, and just before
    // the last byte.
    for (size_t cut : {size_t(1), size_t(12), kCountAt + 1, kFirstKindAt, good.size() - 1})
        rows.push_back({"cut short", Bytes(good.begin(), good.begin() + long(cut))});

    // A vector curve holding a vector curve.
    pelo::SceneNodePropertyPrimitive nested;
    nested.setCurveVectorSize(1);
    nested.setPrimitiveCurve(0, new pelo::AnimCurvePrimitiveVector());
    Bytes vectorInVector = writeRecord(nested, false);
    // An empty vector curve ends the record with four bytes: its own kind, then one kind byte for
    // each of its three components. The byte at size - 3 is therefore the x component's kind,
    // which the next rows overwrite.
    ASSERT_EQ(vectorInVector[vectorInVector.size() - 4], pelo::AnimCurvePrimitive::kKIND_VECTOR);
    vectorInVector[vectorInVector.size() - 3] = pelo::AnimCurvePrimitive::kKIND_VECTOR;
    rows.push_back({"vector inside a vector", vectorInVector});
    Bytes quaternionInVector = writeRecord(nested, false);
    quaternionInVector[quaternionInVector.size() - 3] = pelo::AnimCurvePrimitive::kKIND_QUATERNION;
    rows.push_back({"quaternion inside a vector", quaternionInVector});

    for (const Row& row : rows) {
        pelo::SceneNodePropertyPrimitive record;
        EXPECT_NE(readRecord(row.bytes, false, record), 0) << row.name;
        // A failed read may leave some curves in the record. Evaluating each one makes sure that
        // none was left half built, and the record's destructor then runs over the same holders.
        for (int i = 0; i < record._curveVector.getSize(); ++i) {
            // Whatever was read before the damage is whole.
            if (const pelo::AnimCurvePrimitive* curve = record._curveVector[i].get())
                (void)curve->calcValue(1.0f);
        }
    }
}
