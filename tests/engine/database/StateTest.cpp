// Render states: defaults, the upgrade and numbering after a read, copies, and the stream.

#include "engine/database/sState.h"

#include "core/morvane/ChunkProcessor.h"
#include "core/morvane/ClassObject.h"
#include "core/morvane/FieldObject.h"
#include "core/morvane/Serializer.h"
#include "engine/serial/Lib_sSerial.h"
#include "engine/database/opengl/sTexture.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/engine/vertex/VertexTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using morvane::Object;
using morvane::Serializer;
using namespace _sSerial;
using vertextest::Bytes;
using vertextest::Owned;
using vertextest::writeToMemory;

namespace {

// The result is a raw pointer that the caller has to take over; the tests here hand it to an Owned
// straight away, so a failed ASSERT that returns early does not leave it behind.
_sState* newState()
{
    return enginetest::create<_sState>();
}

_sTexture* newTexture()
{
    return enginetest::create<_sTexture>();
}

// Replaces every occurrence of the library version as the stream's byte order writes it.
int patchLibraryVersion(Bytes& bytes, bool big, uint32_t from, uint32_t to)
{
    int replaced = 0;
    // The window moves one byte at a time, so the version is found at any alignment, and equal
    // bytes that are not a version would be replaced too. Writing the bound as i + 4 <= size keeps
    // a buffer shorter than four bytes from wrapping the unsigned size; it simply gives no pass
    // and a result of 0.
    for (size_t i = 0; i + 4 <= bytes.size(); ++i) {
        uint32_t v = 0;
        for (int k = 0; k < 4; ++k) {
            // The byte is widened to 32 bits before the shift. For 0x20061116 a big-endian stream
            // holds 20 06 11 16, shifted by 24, 16, 8 and 0, while a little-endian one holds 16 11
            // 06 20, shifted by 0, 8, 16 and 24; both give the same v.
            const uint32_t byte = bytes[i + size_t(k)];
            v |= big ? byte << (8 * (3 - k)) : byte << (8 * k);
        }
        if (v != from)
            continue;
        // The new value goes back with the same shifts as the read above, and the cast to uint8_t
        // keeps just the low byte of each shifted word.
        for (int k = 0; k < 4; ++k)
            bytes[i + size_t(k)] = uint8_t(big ? to >> (8 * (3 - k)) : to >> (8 * k));
        ++replaced;
    }
    // The count lets the caller tell a patched stream from one in which the version did not occur.
    return replaced;
}

// Null has two meanings here: nothing could be read, or the root is of another class. In the
// second case the root is unlinked first, since the caller gets no pointer through which it could
// release it.
_sState* readBack(const Bytes& bytes, Serializer& serializer)
{
    // The byte order is not passed in: with the automatic buffer type the same call reads the
    // little-endian and the big-endian streams of the tests below.
    Object* root = serializer.deserializeFromMemory(bytes.data(), unsigned(bytes.size()),
                                                    Serializer::BUFFER_TYPE_AUTO);
    _sState* state = _sState::dynamicCast(root);
    if (root && !state)
        root->unlink();
    return state;
}

// The library table of a stream is looked up and recorded only with class verification on.
struct ClassVerification
{
    // The flag is a static shared by the whole process, so its earlier value is kept and put back
    // in the destructor. That also happens when a failed ASSERT returns from the test, and later
    // tests then see the setting they started with.
    ClassVerification() : saved(morvane::ChunkProcessorBinary::_verifyClass)
    {
        morvane::ChunkProcessorBinary::_verifyClass = true;
    }
    ~ClassVerification() { morvane::ChunkProcessorBinary::_verifyClass = saved; }
    bool saved;
};

TEST(State, NewStateHasTheTableDefaults)
{
    Owned owned(newState());
    _sState* s = _sState::dynamicCast(owned.object);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->fillType, 0);
    EXPECT_EQ(s->alphaRef, 0);
    EXPECT_EQ(s->depthTest, 1);
    EXPECT_EQ(s->depthBias, 0);
    EXPECT_FLOAT_EQ(s->depthBiasRate, 1.0f);
    EXPECT_FLOAT_EQ(s->depthBiasSlope, 0.0f);
    EXPECT_EQ(s->cullMode, 1);
    EXPECT_EQ(s->lightingModel, 1);
    EXPECT_EQ(s->maxInfluence, 0);
    EXPECT_EQ(s->uvSet, 0);
    EXPECT_EQ(s->blendMode, 0);
    EXPECT_EQ(s->blendSrc, 4);
    EXPECT_EQ(s->blendDst, 5);
    EXPECT_FLOAT_EQ(s->shininess, 20.0f);
    EXPECT_EQ(s->opacity, 255);
    EXPECT_EQ(s->ambient.color, 0xFFC0C0C0u);
    EXPECT_EQ(s->diffuse.color, 0xFFFFFFFFu);
    EXPECT_EQ(s->specular.color, 0xFFFFFFFFu);
    EXPECT_EQ(s->emission.color, 0xFF000000u);
    EXPECT_EQ(s->constant.color, 0xFFFFFFFFu);
    EXPECT_EQ(s->shaderDesc, 0u);
    EXPECT_EQ(s->extraShaderDesc, 0u);
    // EXPECT_STREQ treats a null pointer and an empty string as different. Either is accepted for
    // a name that was not set, so null is mapped to "" first.
    EXPECT_STREQ(s->shaderName.getText() ? s->shaderName.getText() : "", "");
    EXPECT_EQ(s->texture.getSize(), 0);
    EXPECT_EQ(s->textureRef.getSize(), 0);
    EXPECT_EQ(s->userParameter.getSize(), 0);
    EXPECT_EQ(s->shaderParameter0.x, 0.0f);
    EXPECT_EQ(s->shaderParameter1.w, 0.0f);
    // From here on the members are run-time ones: none of them is in the field table checked by
    // the next test, so no stream supplies them and creation alone has to give them a defined
    // value.
    EXPECT_EQ(s->shader, nullptr);
    EXPECT_EQ(s->preDrawCallback, nullptr);
    EXPECT_EQ(s->preDrawArgument, nullptr);
    EXPECT_EQ(s->postDrawCallback, nullptr);
    EXPECT_EQ(s->postDrawArgument, nullptr);
    EXPECT_EQ(s->userObject, nullptr);
    EXPECT_EQ(s->stateFlags, 0u);
    EXPECT_EQ(s->stateId, 0);
}

// The class's linked list of fields is walked in step with the rows, so the order counts as well
// as the names. A field inserted or swapped shows up at the first row where the two differ.
TEST(State, FieldTableMatchesTheFileFormat)
{
    // This test creates no state, so it registers the class itself before asking for the class
    // object.
    _sState::registerClass();
    struct Row
    {
        const char* name;
        // Size in bytes of the stored value; the string and the arrays have no fixed size and
        // report 0.
        int storageSize;
        int required;
    };
    const Row rows[] = {
        {"fillType", 1, 0},        {"alphaRef", 1, 0},          {"depthTest", 1, 0},
        {"depthBias", 1, 0},       {"depthBiasRate", 4, 0},     {"depthBiasSlope", 4, 0},
        {"cullMode", 1, 0},        {"lightingModel", 1, 0},     {"maxInfluence", 1, 0},
        {"uvSet", 1, 0},           {"blendMode", 1, 0},         {"blendSrc", 1, 0},
        {"blendDst", 1, 0},        {"shininess", 4, 0},         {"opacity", 1, 0},
        {"ambient", 4, 0},         {"diffuse", 4, 0},           {"specular", 4, 0},
        {"emission", 4, 0},        {"constant", 4, 0},          {"shaderDesc", 4, 1},
        {"extraShaderDesc", 4, 1}, {"shaderName", 0, 1},        {"texture", 0, 0},
        {"textureRef", 0, 0},      {"shaderParameter0", 16, 0}, {"shaderParameter1", 16, 0},
        {"userParameter", 0, 0},
    };
    const morvane::FieldObject* field = _sState::getClassObject()->getFirstField();
    for (const Row& row : rows) {
        // A list shorter than the table has to stop the test here, because the checks below
        // dereference the field.
        ASSERT_NE(field, nullptr) << "missing " << row.name;
        EXPECT_STREQ(field->getFieldName(), row.name);
        EXPECT_EQ(field->getStorageSize(), row.storageSize) << row.name;
        EXPECT_EQ(field->getFieldRequirement(), row.required) << row.name;
        field = field->getNext();
    }
    // After the last row the walk must have reached the end of the list; without this check an
    // extra field at the end would go unnoticed.
    EXPECT_EQ(field, nullptr) << "more fields than the table";
    EXPECT_STREQ(_sState::getClassObject()->getClassName(), "_sSerial::_sState");
}

TEST(State, PostDeserializeUpgradesTheConstantColourOfOlderLibraries)
{
    struct Case
    {
        const char* name;
        int version;
        uint8_t lightingModel;
        uint32_t expected;
    };
    // The value read, the emission and white are three different colours, so the result alone
    // tells which way the upgrade went.
    const uint32_t read = 0xFF102030u;
    const uint32_t emission = 0xFF405060u;
    // Together the rows fix the rule: versions from 0x20050222 to 0x20061116, both included,
    // replace the constant colour, with white for lighting model 3 and with the emission for
    // models 0 and 1. So 0x20061116 with model 1 turns 0xFF102030 into 0xFF405060, while
    // 0x20061117 leaves 0xFF102030. Versions 0 and -1 lie below the range and change nothing.
    const Case cases[] = {
        {"newest older version, model 3", 0x20061116, 3, 0xFFFFFFFFu},
        {"newest older version, model 1", 0x20061116, 1, emission},
        {"first accepted version, model 0", 0x20050222, 0, emission},
        {"own version keeps it", 0x20061117, 1, read},
        {"one below the first keeps it", 0x20050221, 3, read},
        {"no recorded version keeps it", 0, 1, read},
        {"negative keeps it", -1, 1, read},
    };
    for (const Case& c : cases) {
        Owned owned(newState());
        _sState* s = _sState::dynamicCast(owned.object);
        ASSERT_NE(s, nullptr);
        s->lightingModel = c.lightingModel;
        s->constant = _sColor8(read);
        s->emission = _sColor8(emission);
        // The call succeeds whether or not it upgrades anything; a false result is kept for values
        // beyond the render limits.
        EXPECT_TRUE(s->postDeserialize(c.version)) << c.name;
        EXPECT_EQ(s->constant.color, c.expected) << c.name;
    }
}

TEST(State, PostDeserializeNumbersTheStateByItsFullName)
{
    struct Case
    {
        const char* name;
        const char* fullName;
        int32_t id;
    };
    // The ids fit a sum of the name's bytes read as signed chars: "abc" is 97 + 98 + 99 = 294,
    // 0xE9 is 233 - 256 = -23, and "a\x80" is 97 - 128 = -31. Reading the bytes as unsigned would
    // change the id of a name with bytes above 0x7F.
    const Case cases[] = {
        {"three letters", "abc", 294},
        {"a byte above 0x7F counts negative", "\xE9", -23},
        {"empty", "", 0},
        {"mixed", "a\x80", 97 - 128},
    };
    for (const Case& c : cases) {
        Owned owned(newState());
        _sState* s = _sState::dynamicCast(owned.object);
        ASSERT_NE(s, nullptr);
        s->fullName.set(c.fullName);
        // A start value that no row expects shows that the id is really written, above all for the
        // empty name, whose 0 is also the default of a new state.
        s->stateId = 77;
        EXPECT_TRUE(s->postDeserialize(Lib_sSerial::kVersion)) << c.name;
        EXPECT_EQ(s->stateId, c.id) << c.name;
    }
    EXPECT_EQ(_sState::computeStateId(nullptr), 0);
}

TEST(State, ValuesBeyondTheRenderTablesAreRefused)
{
    struct Case
    {
        const char* name;
        // A plain function pointer is enough, as lambdas without captures convert to it.
        void (*set)(_sState*);
        bool accepted;
    };
    // Most limits are tested from both sides, the last accepted value and the first refused: cull
    // mode 2 and 3, blend mode 4 and 5, source factor 12 and 13, 16 and 17 textures. Fill type and
    // the further references have no limit at the values tried. The texture rows size the array
    // without setting entries, so the count decides.
    const Case cases[] = {
        {"defaults", [](_sState*) {}, true},
        {"last cull mode", [](_sState* s) { s->cullMode = 2; }, true},
        {"cull mode 3", [](_sState* s) { s->cullMode = 3; }, false},
        {"last blend mode", [](_sState* s) { s->blendMode = 4; }, true},
        {"blend mode 5", [](_sState* s) { s->blendMode = 5; }, false},
        {"last source factor", [](_sState* s) { s->blendSrc = 12; }, true},
        {"source factor 13", [](_sState* s) { s->blendSrc = 13; }, false},
        {"destination factor 255", [](_sState* s) { s->blendDst = 255; }, false},
        {"16 textures", [](_sState* s) { s->texture.setArraySize(16); }, true},
        {"17 textures", [](_sState* s) { s->texture.setArraySize(17); }, false},
        {"fill type with blending", [](_sState* s) { s->fillType = 9; }, true},
        {"many further references", [](_sState* s) { s->textureRef.setArraySize(40); }, true},
    };
    for (const Case& c : cases) {
        Owned owned(newState());
        _sState* s = _sState::dynamicCast(owned.object);
        ASSERT_NE(s, nullptr);
        c.set(s);
        // The check must give the same answer when called directly and through postDeserialize,
        // whose false result stands behind the refused streams further down.
        EXPECT_EQ(s->isWithinRenderLimits(), c.accepted) << c.name;
        EXPECT_EQ(s->postDeserialize(Lib_sSerial::kVersion), c.accepted) << c.name;
    }
}

// Gives the run-time members values that differ from their defaults, so that a copy can be told
// from a fresh state. The pointers are invented addresses, good for comparing but not to be
// dereferenced, so a state prepared this way must not be drawn.
void setCallbackArgs(_sState* s)
{
    s->shader = reinterpret_cast<_sShader*>(0x1234);
    s->preDrawCallback = [](void*) {};
    s->preDrawArgument = reinterpret_cast<void*>(0x10);
    s->postDrawCallback = [](void*) {};
    s->postDrawArgument = reinterpret_cast<void*>(0x20);
    s->stateFlags = _sState::STATE_FLAG_CALLBACK_DRAW;
    s->userObject = reinterpret_cast<void*>(0x30);
    s->stateId = 99;
}

TEST(State, CloneSharesTexturesAndTakesOverTheRunTimeMembers)
{
    Owned owned(newState());
    // The textures are declared after the state and so go out of scope before it, while its array
    // still points at them. That relies on a state not touching its textures when it is destroyed.
    Owned t0(newTexture());
    Owned t1(newTexture());
    _sState* s = _sState::dynamicCast(owned.object);
    ASSERT_NE(s, nullptr);
    ASSERT_NE(t0.object, nullptr);
    ASSERT_NE(t1.object, nullptr);
    s->texture.setArraySize(2);
    s->texture[0] = _sTexture::dynamicCast(t0.object);
    s->texture[1] = _sTexture::dynamicCast(t1.object);
    s->shaderName.set("s_L_T");
    s->userParameter.setArraySize(1);
    s->userParameter[0].setName("gloss");
    s->userParameter[0].userID = 7;
    setCallbackArgs(s);
    // Taken once the source array is filled, so a difference later on can come only from the
    // clones.
    const int links0 = t0.object->getReferenceCount();

    // Deep and shallow clones must pass the same checks: the array and the strings are separate,
    // the textures are shared and their reference counts stay as they were.
    for (bool deep : {true, false}) {
        SCOPED_TRACE(deep ? "deep" : "shallow");
        Owned copy(_sState::getClassObject()->clone(s, deep));
        _sState* c = _sState::dynamicCast(copy.object);
        ASSERT_NE(c, nullptr);
        ASSERT_EQ(c->texture.getSize(), 2);
        EXPECT_NE(c->texture.getItems(), s->texture.getItems());
        EXPECT_EQ(c->texture[0], s->texture[0]);
        EXPECT_EQ(c->texture[1], s->texture[1]);
        EXPECT_EQ(t0.object->getReferenceCount(), links0);
        EXPECT_STREQ(c->shaderName.getText(), "s_L_T");
        EXPECT_NE(c->shaderName.getText(), s->shaderName.getText());
        ASSERT_EQ(c->userParameter.getSize(), 1);
        EXPECT_STREQ(c->userParameter[0].name.getText(), "gloss");
        EXPECT_EQ(c->userParameter[0].userID, 7u);
        EXPECT_EQ(c->shader, s->shader);
        EXPECT_EQ(c->preDrawCallback, s->preDrawCallback);
        EXPECT_EQ(c->preDrawArgument, s->preDrawArgument);
        EXPECT_EQ(c->postDrawCallback, s->postDrawCallback);
        EXPECT_EQ(c->postDrawArgument, s->postDrawArgument);
        EXPECT_EQ(c->stateFlags, s->stateFlags);
        // These two are the exceptions among the run-time members: the source holds 0x30 and 99,
        // and the clone must have null and 0 instead.
        EXPECT_EQ(c->userObject, nullptr);
        EXPECT_EQ(c->stateId, 0);
    }
    // Both clones are out of scope by now, so this also covers their destruction: a clone that
    // released its shared textures would have lowered the count.
    EXPECT_EQ(t0.object->getReferenceCount(), links0);
}

TEST(State, UserCopyFromAnotherClassCopiesNothing)
{
    Owned owned(newState());
    Owned other(newTexture());
    _sState* s = _sState::dynamicCast(owned.object);
    ASSERT_NE(s, nullptr);
    // Neither a texture nor null is a state to copy from; the call has to return with the run-time
    // members still at their defaults.
    s->userCopy(other.object);
    s->userCopy(nullptr);
    EXPECT_EQ(s->shader, nullptr);
    EXPECT_EQ(s->stateFlags, 0u);
}

TEST(State, DestroyingAStateLeavesItsTexturesAlone)
{
    Owned texture(newTexture());
    ASSERT_NE(texture.object, nullptr);
    const int links = texture.object->getReferenceCount();
    {
        // The inner scope ends the state's life before the count is compared. Destroying it has to
        // give back exactly as many references as filling its two arrays took, or the texture
        // would be freed too early or kept too long.
        Owned owned(newState());
        _sState* s = _sState::dynamicCast(owned.object);
        ASSERT_NE(s, nullptr);
        s->texture.setArraySize(1);
        s->texture[0] = _sTexture::dynamicCast(texture.object);
        s->textureRef.setArraySize(1);
        s->textureRef[0] = _sTexture::dynamicCast(texture.object);
    }
    EXPECT_EQ(texture.object->getReferenceCount(), links);
}

// Nearly every stored scalar and colour differs from its default, so a field skipped by the reader
// would show; lightingModel stays at 1. The blend mode and the source factor sit on their upper
// limits, 4 and 12, which must still be accepted. Returns null if creation fails, and the callers
// assert on that.
_sState* makeStreamedState()
{
    _sState* s = newState();
    if (!s)
        return nullptr;
    s->fillType = 2;
    s->alphaRef = 128;
    s->depthTest = 0;
    // Negative on purpose: a one-byte field read back without its sign would give 253.
    s->depthBias = -3;
    s->depthBiasRate = 2.5f;
    s->depthBiasSlope = -1.25f;
    s->cullMode = 2;
    s->lightingModel = 1;
    s->maxInfluence = 4;
    s->uvSet = 1;
    s->blendMode = 4;
    s->blendSrc = 12;
    s->blendDst = 0;
    s->shininess = 64.0f;
    s->opacity = 200;
    // The four bytes within each colour differ, so a word read in the wrong byte order cannot come
    // out right by chance.
    s->ambient = _sColor8(0x80112233u);
    s->diffuse = _sColor8(0x90445566u);
    s->specular = _sColor8(0xA0778899u);
    s->emission = _sColor8(0xB0AABBCCu);
    s->constant = _sColor8(0xC0DDEEFFu);
    s->shaderDesc = 0x10102;
    s->extraShaderDesc = 0x80000001u;
    s->shaderName.set("s_L_T");
    s->shaderParameter0 = _sVector4d(1.0f, -2.0f, 3.5f, 4.0f);
    s->shaderParameter1 = _sVector4d(-0.5f, 0.25f, 8.0f, -16.0f);
    s->userParameter.setArraySize(2);
    s->userParameter[0].setName("gloss");
    s->userParameter[0].value.setF32(0.75f);
    s->userParameter[1].setName("tint");
    s->userParameter[1].value.setColor(_sVector4d(0.1f, 0.2f, 0.3f, 0.4f));
    s->fullName.set("car/body");
    s->name.set("body");
    return s;
}

TEST(State, StreamRoundTripInBothByteOrders)
{
    Owned source(makeStreamedState());
    _sState* s = _sState::dynamicCast(source.object);
    ASSERT_NE(s, nullptr);
    // The file name's ending selects the byte order: .efo is written little-endian and .qkb
    // big-endian.
    for (const char* file : {"state.efo", "state.qkb"}) {
        SCOPED_TRACE(file);
        const Bytes bytes = writeToMemory(source.object, file);
        ASSERT_GT(bytes.size(), 4u);
        ClassVerification verification;
        Serializer serializer;
        Owned back(readBack(bytes, serializer));
        _sState* b = _sState::dynamicCast(back.object);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->fillType, 2);
        EXPECT_EQ(b->alphaRef, 128);
        EXPECT_EQ(b->depthTest, 0);
        EXPECT_EQ(b->depthBias, -3);
        EXPECT_FLOAT_EQ(b->depthBiasRate, 2.5f);
        EXPECT_FLOAT_EQ(b->depthBiasSlope, -1.25f);
        EXPECT_EQ(b->cullMode, 2);
        EXPECT_EQ(b->maxInfluence, 4);
        EXPECT_EQ(b->uvSet, 1);
        EXPECT_EQ(b->blendMode, 4);
        EXPECT_EQ(b->blendSrc, 12);
        EXPECT_EQ(b->blendDst, 0);
        EXPECT_FLOAT_EQ(b->shininess, 64.0f);
        EXPECT_EQ(b->opacity, 200);
        EXPECT_EQ(b->ambient.color, 0x80112233u);
        EXPECT_EQ(b->diffuse.color, 0x90445566u);
        EXPECT_EQ(b->specular.color, 0xA0778899u);
        EXPECT_EQ(b->emission.color, 0xB0AABBCCu);
        // Written by the library's own version: no upgrade.
        EXPECT_EQ(b->constant.color, 0xC0DDEEFFu);
        EXPECT_EQ(b->shaderDesc, 0x10102u);
        EXPECT_EQ(b->extraShaderDesc, 0x80000001u);
        EXPECT_STREQ(b->shaderName.getText(), "s_L_T");
        EXPECT_FLOAT_EQ(b->shaderParameter0.z, 3.5f);
        EXPECT_FLOAT_EQ(b->shaderParameter1.w, -16.0f);
        ASSERT_EQ(b->userParameter.getSize(), 2);
        EXPECT_STREQ(b->userParameter[0].name.getText(), "gloss");
        EXPECT_FLOAT_EQ(b->userParameter[0].value.getF32(), 0.75f);
        EXPECT_STREQ(b->userParameter[1].name.getText(), "tint");
        EXPECT_FLOAT_EQ(b->userParameter[1].value.getColor().y, 0.2f);
        EXPECT_STREQ(b->fullName.getText(), "car/body");
        // The id is not stored; postDeserialize works it out from the full name that was read,
        // here 787 for "car/body".
        EXPECT_EQ(b->stateId, _sState::computeStateId("car/body"));
        EXPECT_EQ(b->shader, nullptr);
    }
}

TEST(State, StreamOfAnOlderLibraryIsUpgradedWhenRead)
{
    // Must be on before the stream is written, or no library version is recorded for the patch to
    // find, and has to stay on for the reading, which looks that version up.
    ClassVerification verification;
    Owned source(makeStreamedState());
    _sState* s = _sState::dynamicCast(source.object);
    ASSERT_NE(s, nullptr);
    for (uint8_t model : {uint8_t(1), uint8_t(3)}) {
        s->lightingModel = model;
        for (bool big : {false, true}) {
            SCOPED_TRACE(big ? "big-endian" : "little-endian");
            Bytes bytes = writeToMemory(source.object, big ? "state.qkb" : "state.efo");
            // Stops the test if the version was not found; otherwise the colour check would run on
            // a stream that still carries the current version.
            ASSERT_GE(patchLibraryVersion(bytes, big, Lib_sSerial::kVersion, 0x20061116u), 1);
            Serializer serializer;
            Owned back(readBack(bytes, serializer));
            _sState* b = _sState::dynamicCast(back.object);
            ASSERT_NE(b, nullptr);
            // Model 3 gives white and model 1 the emission, 0xB0AABBCC; the 0xC0DDEEFF that was
            // written must not survive in either case.
            EXPECT_EQ(b->constant.color, model == 3 ? 0xFFFFFFFFu : 0xB0AABBCCu) << int(model);
        }
    }
}

TEST(State, StreamHoldingAValueBeyondTheRenderTablesIsRefused)
{
    struct Case
    {
        const char* name;
        void (*set)(_sState*);
    };
    const Case cases[] = {
        {"blend mode", [](_sState* s) { s->blendMode = 5; }},
        {"source factor", [](_sState* s) { s->blendSrc = 13; }},
        {"destination factor", [](_sState* s) { s->blendDst = 200; }},
        {"cull mode", [](_sState* s) { s->cullMode = 3; }},
    };
    for (const Case& c : cases) {
        // A fresh source for each case keeps the bad value of one row from carrying over into the
        // next.
        Owned source(makeStreamedState());
        _sState* s = _sState::dynamicCast(source.object);
        ASSERT_NE(s, nullptr);
        c.set(s);
        for (const char* file : {"state.efo", "state.qkb"}) {
            const Bytes bytes = writeToMemory(source.object, file);
            Serializer serializer;
            Owned back(readBack(bytes, serializer));
            // The whole object is refused; the reader does not hand back a state with the value
            // clamped or reset.
            EXPECT_EQ(back.object, nullptr) << c.name << " " << file;
        }
    }
}

TEST(State, StreamWithMoreTexturesThanUnitsIsRefused)
{
    Owned source(makeStreamedState());
    _sState* s = _sState::dynamicCast(source.object);
    ASSERT_NE(s, nullptr);
    // These start without objects and are filled on demand: the first pass creates 16 textures,
    // the second reuses them and creates one more.
    Owned textures[17];
    for (int count : {16, 17}) {
        s->texture.setArraySize(count);
        for (int i = 0; i < count; ++i) {
            if (!textures[i].object)
                textures[i].object = newTexture();
            ASSERT_NE(textures[i].object, nullptr);
            s->texture[i] = _sTexture::dynamicCast(textures[i].object);
        }
        const Bytes bytes = writeToMemory(source.object, "state.efo");
        Serializer serializer;
        Owned back(readBack(bytes, serializer));
        EXPECT_EQ(back.object != nullptr, count <= 16) << count;
        if (_sState* b = _sState::dynamicCast(back.object)) {
            EXPECT_EQ(b->texture.getSize(), count);
        }
    }
    // The textures go out of scope before the source state, so its array is emptied while they
    // still exist.
    s->texture.setArraySize(0);
}

} // namespace
