/*
 * Builds resource objects in memory, serialises each into a byte stream and packs the streams into
 * one VLRS chunk. The stream builders return empty bytes on the failures they check for, and the
 * chunk writer turns empty data into an entry without a pointer. On top of that sit a basic set of
 * six resources, well-formed and damaged variants of its chunk, and the fuzz seeds that pair each
 * variant with one layout. The variants address entries by index, so they depend on the order of
 * the basic set.
 */
#include "tools/layoutgen/LayoutGenResource.h"

#include "anim/AnimCurve.h"
#include "anim/AnimDatabase.h"
#include "anim/SceneNodeProperty.h"
#include "anim/SceneProperty.h"
#include "core/morvane/MemoryStream.h"
#include "core/morvane/Serializer.h"
#include "core/morvane/ObjectDatabase.h"
#include "core/nuvoset/ByteOrder.h"
#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/opengl/sTexture.h"
#include "engine/database/sState.h"
#include "layout/SarithTextTable.h"
#include "layout/VelotraCameraResource.h"
#include "tools/scenegen/SceneGen.h"

#include <algorithm>
#include <cstring>

namespace layoutgen {

namespace {

constexpr uint32_t kVersion = 2004083102u;
// Bytes before the entry table. The code below uses three of its words: the version at 16, the
// entry count at 20 and the POF0 offset at 24.
constexpr uint32_t kCommonHeader = 28;

// Drops the creator's link when it goes out of scope.
template <class T>
struct Link
{
    T* object;
    explicit Link(T* o) : object(o) {}
    ~Link()
    {
        // Null is accepted, so a failed _create can be wrapped first and tested afterwards.
        if (object)
            object->unlink();
    }
    // A copy would unlink the same object a second time.
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;
};

// The bytes as little-endian words, zero-padded to a whole word: ChunkWriter stores its words
// little-endian, so the stream's bytes land unchanged.
std::vector<uint32_t> wordsOf(const Bytes& bytes)
{
    // Rounds up: 5 bytes give (5 + 3) / 4 = 2 words, the last three bytes being zero.
    std::vector<uint32_t> words((bytes.size() + 3) / 4, 0);
    Bytes padded(bytes);
    padded.resize(words.size() * 4, 0);
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = nuvo::loadLE<uint32_t>(padded.data() + i * 4);
    return words;
}

void storeWord(Bytes& bytes, size_t at, uint32_t value)
{
    // A position whose four bytes do not fit is skipped, leaving the bytes as they were.
    if (at + 4 <= bytes.size())
        nuvo::storeLE<uint32_t>(bytes.data() + at, value);
}

uint32_t loadWord(const Bytes& bytes, size_t at)
{
    // Reads 0 when the word does not fit, the same value a null pointer word has.
    return at + 4 <= bytes.size() ? nuvo::loadLE<uint32_t>(bytes.data() + at) : 0;
}

// Where entry n's data starts in a written chunk.
uint32_t dataOffset(const Bytes& vlr, uint32_t n)
{
    // An entry is eight bytes, the data pointer and then the virtual id, so entry 3's pointer is
    // at 28 + 3 * 8 = 52. The value counts from the start of the chunk.
    return loadWord(vlr, kCommonHeader + n * 8);
}

} // namespace

// Leaves root's links to the caller, which has to keep the object alive during the call. A null
// root, a failed serialisation and an empty buffer all give empty bytes.
Bytes objectStream(morvane::Object* root, const char* databaseName)
{
    if (!root)
        return Bytes();
    morvane::Serializer serializer;
    morvane::MemoryStream stream;
    stream.initializeWriteBuffer(0);
    if (!serializer.serialize(root, "resource.efo", databaseName, &stream))
        return Bytes();
    const auto& buffer = stream.getWriteBuffer();
    if (buffer.getSize() == 0)
        return Bytes();
    // Copied out here because the buffer belongs to the local stream.
    return Bytes(buffer.getPtr(0), buffer.getPtr(0) + buffer.getSize());
}

// The caller receives the creator's link and has to drop it, which both users do through Link.
// Null means the table could not be created.
static sarith_text_table_morvane::SarithTextTable* buildTextTable(const TextTableDesc& desc)
{
    using namespace sarith_text_table_morvane;
    SarithTextTable* table = SarithTextTable::_create();
    if (!table)
        return nullptr;
    table->_strName.set(desc.name.c_str());
    // The sizes are set before the items, which are then stored by index.
    table->setVectorSize(static_cast<unsigned>(desc.texts.size()));
    for (size_t i = 0; i < desc.texts.size(); ++i) {
        SarithText text;
        text.id = desc.texts[i].id;
        text.text.set(desc.texts[i].text.c_str());
        table->setSarithText(static_cast<unsigned>(i), text);
    }
    table->setDefaultDataVectorSize(static_cast<unsigned>(desc.defaults.size()));
    for (size_t i = 0; i < desc.defaults.size(); ++i) {
        const DefaultDesc& d = desc.defaults[i];
        DefaultData record;
        record.id = d.id;
        // A string goes in through setString. For the others the type code is stored first and
        // then one value: floatValue for the float type, intValue for every remaining code.
        if (d.type == _sFontDef::kTYPE_STRING) {
            record.setString(d.text.c_str());
        } else {
            record.value.type = static_cast<_sFontDef::VariantTypeID>(d.type);
            if (d.type == _sFontDef::kTYPE_FLOAT)
                record.value.fValue = d.floatValue;
            else
                record.value.iValue = d.intValue;
        }
        table->setDefaultData(static_cast<int>(i), record);
    }
    return table;
}

Bytes textTableStream(const TextTableDesc& desc)
{
    Link<sarith_text_table_morvane::SarithTextTable> table(buildTextTable(desc));
    return objectStream(table.object, desc.name.c_str());
}

// Copies the description into a fresh camera object field by field, with no range checks, so
// unusual values such as a camera id of 255 reach the stream as given.
Bytes cameraStream(const CameraDesc& desc)
{
    Link<velotra_nuvo::VelotraCameraResource> camera(
        velotra_nuvo::VelotraCameraResource::_create());
    if (!camera.object)
        return Bytes();
    velotra_nuvo::VelotraCameraResource& c = *camera.object;
    c._cameraID = desc.cameraId;
    c._position = _sSerial::_sVector3d(desc.position[0], desc.position[1], desc.position[2]);
    c._target = _sSerial::_sVector3d(desc.target[0], desc.target[1], desc.target[2]);
    c._upVector = _sSerial::_sVector3d(desc.up[0], desc.up[1], desc.up[2]);
    c._fFovY = desc.fovY;
    c._fAspect = desc.aspect;
    c._fNear = desc.nearClip;
    c._fFar = desc.farClip;
    c._bPerspective = desc.perspective;
    c._width = desc.width;
    c._height = desc.height;
    return objectStream(camera.object, desc.name.c_str());
}

Bytes motionStream(const std::string& name, int32_t frames)
{
    // No curves means no node properties: the motion has just its name and frame count.
    return motionStream(name, frames, {});
}

// Writes one property per distinct node, however many curves name it. Curves for bone0, bone1 and
// bone0 again give two properties, the first with two curves, one for each slot named.
Bytes motionStream(const std::string& name, int32_t frames,
                   const std::vector<MotionNodeCurve>& curves)
{
    Link<pelo::AnimDatabase> database(pelo::AnimDatabase::_create());
    // Held as a plain pointer because its creator's link goes to the database below. Until that
    // assignment the failure path has to unlink it by hand.
    pelo::SceneProperty* scene = pelo::SceneProperty::_create();
    if (!database.object || !scene) {
        if (scene)
            scene->unlink();
        return Bytes();
    }
    scene->_animationName.set(name.c_str());
    scene->_frameNumber = frames;
    database.object->_pSceneProperty = scene;
    std::vector<std::string> nodes;
    for (const MotionNodeCurve& c : curves)
        if (std::find(nodes.begin(), nodes.end(), c.node) == nodes.end())
            nodes.push_back(c.node);
    auto& properties = database.object->_sceneNodePropertyVector;
    properties.setArraySize(int(nodes.size()));
    for (size_t i = 0; i < nodes.size(); ++i) {
        pelo::SceneNodeProperty* property = pelo::SceneNodeProperty::_create();
        if (!property)
            return Bytes();
        property->_name.set(nodes[i].c_str());
        // Every node starts at zero translation, scale one and the unit quaternion; curves are
        // added for the named slots only.
        property->_translation = _sSerial::_sVector3d::zero;
        property->_scale = _sSerial::_sVector3d::one;
        property->_quaternion = _sSerial::_sQuaternion::unit;
        property->_bHasAnim = true;
        for (const MotionNodeCurve& c : curves) {
            if (c.node != nodes[i])
                continue;
            pelo::AnimCurveFloat* curve = pelo::AnimCurveFloat::_create();
            if (!curve)
                break;
            curve->_keyVec.setArraySize(2);
            // Two keys span the whole motion. With 60 frames, from 0 and to 6, they are value 0 at
            // time 0 and value 6 at time 60.
            curve->_keyVec[0] = pelo::HermiteKey{0.0f, c.from, 0.0f, 0.0f};
            curve->_keyVec[1] = pelo::HermiteKey{float(frames), c.to, 0.0f, 0.0f};
            property->setCurve(c.slot, curve); // the property takes its own link
            curve->unlink();
        }
        properties.setItem(int(i), property);
        // The array keeps the property, so the creator's link is dropped here, as with the curve
        // above.
        property->unlink();
    }
    return objectStream(database.object, name.c_str());
}

Bytes sceneStream(const std::string& name, bool textureOnly, const std::vector<uint32_t>& texels,
                  uint32_t size)
{
    scenegen::SceneSpec spec;
    spec.name = name;
    spec.textureSize = size;
    // When textureOnly is false, the scene writer's default shapes and bones stay.
    if (textureOnly) {
        spec.shapeHeaders = 0;
        spec.bones = 0;
    }
    // Empty texels leave the texture contents to the scene writer's default.
    if (!texels.empty())
        spec.textureTexels.push_back(texels);
    return scenegen::writeScene(spec);
}

namespace {

// Returns the creator's link, which the callers hand to a Link. The short and the full name are
// set to the same string.
_sSerial::_sSceneDatabase* emptyDatabase(const std::string& name)
{
    _sSerial::_sSceneDatabase* db = _sSerial::_sSceneDatabase::_create();
    if (!db)
        return nullptr;
    db->name.set(name.c_str());
    db->fullName.set(name.c_str());
    db->setVersion(0x04112904);
    db->setPlatform(0);
    return db;
}

// The stream of root with an export or an import of one object under "paint".
Bytes linkedStream(morvane::Object* root, const std::string& name, morvane::Object* exported,
                   morvane::Object* imported, const std::string& from)
{
    morvane::Serializer serializer;
    // Symbols live in this serializer's own database, so they have to be set before serialize
    // runs. Here from names the database that the import is looked up in.
    if (imported)
        serializer.getDatabase()->setImportSymbol(imported, "paint", from.c_str());
    if (exported) {
        // The objects under root are entered first, so that the exported one is already in the
        // database when its symbol is set.
        serializer.getDatabase()->addObjectRecursive(root);
        serializer.getDatabase()->setExportSymbol(exported, "paint");
    }
    morvane::MemoryStream stream;
    stream.initializeWriteBuffer(0);
    if (!serializer.serialize(root, "scene.efo", name.c_str(), &stream))
        return Bytes();
    const auto& buffer = stream.getWriteBuffer();
    if (buffer.getSize() == 0)
        return Bytes();
    return Bytes(buffer.getPtr(0), buffer.getPtr(0) + buffer.getSize());
}

} // namespace

// The counterpart of importingSceneStream: baseName here has to equal the baseName given there,
// and both use the symbol "paint".
Bytes exportingSceneStream(const std::string& baseName)
{
    Link<_sSerial::_sSceneDatabase> base(emptyDatabase(baseName));
    if (!base.object)
        return Bytes();
    base.object->createTexture(1);
    _sSerial::_sTexture* shared = base.object->getTexture(0);
    shared->name.set("paint");
    return linkedStream(base.object, baseName, shared, nullptr, "");
}

Bytes importingSceneStream(const std::string& name, const std::string& baseName)
{
    // The imported object is written as a reference only: a texture of a scratch base.
    Link<_sSerial::_sSceneDatabase> base(emptyDatabase(baseName));
    // Two databases are needed: user is the root that gets written, while base only supplies the
    // texture the state refers to.
    Link<_sSerial::_sSceneDatabase> user(emptyDatabase(name));
    if (!base.object || !user.object)
        return Bytes();
    base.object->createTexture(1);
    _sSerial::_sTexture* shared = base.object->getTexture(0);
    shared->name.set("paint");
    user.object->createState(1);
    _sSerial::_sState* state = user.object->getState(0);
    state->texture.setArraySize(1);
    state->texture[0] = shared;
    // The state has to hold the texture while the stream is written. It is cleared afterwards so
    // that it no longer points into base when the two databases are released.
    Bytes bytes = linkedStream(user.object, name, nullptr, shared, baseName);
    state->texture[0] = nullptr;
    return bytes;
}

TextTableDesc basicTextTable()
{
    TextTableDesc desc;
    desc.name = "table";
    // The ids 7, 8 and 9 differ from the indices 0 to 2, so a mix-up of id and index shows. The
    // middle text is empty.
    desc.texts = {{7, "abc"}, {8, ""}, {9, "hello"}};
    DefaultDesc i;
    i.id = 1;
    i.type = 0;
    i.intValue = 7;
    DefaultDesc f;
    f.id = 2;
    f.type = 2;
    f.floatValue = 1.5f;
    DefaultDesc s;
    s.id = 3;
    s.type = 3;
    s.text = "xyz";
    DefaultDesc u;
    u.id = 4;
    u.type = 1;
    u.intValue = 3;
    // The four defaults carry type codes 0 to 3, each with the value field that goes with its
    // code.
    desc.defaults = {i, f, s, u};
    return desc;
}

std::vector<ResourceDesc> basicVlr()
{
    CameraDesc camera0;
    camera0.name = "camera0";
    camera0.cameraId = 1;
    CameraDesc camera1;
    camera1.name = "camera1";
    camera1.cameraId = 2;
    camera1.perspective = false;
    camera1.position[2] = 100.0f;
    // The order is relied on below: the variants take entry 1 as the texture, 2 as the motion, 3
    // as the text table and 4 as the first camera. Virtual ids run from 100 in the same order.
    return {
        {"model", sceneStream("model", false), 100},
        {"texture", sceneStream("texture", true), 101},
        {"motion", motionStream("motion", 60), 102},
        {"table", textTableStream(basicTextTable()), 103},
        {"camera0", cameraStream(camera0), 104},
        {"camera1", cameraStream(camera1), 105},
    };
}

// The header and entry table are reserved first and the streams appended in entry order. For six
// entries the table ends at 28 + 6 * 8 = 76.
Bytes writeVlr(const std::vector<ResourceDesc>& resources)
{
    const auto entries = uint32_t(resources.size());
    ChunkWriter w("VLRS", kCommonHeader + entries * 8);
    for (uint32_t i = 0; i < entries; ++i) {
        w.setWord(kCommonHeader + i * 8 + 4, resources[i].virtualId);
        // An entry without data keeps its place, its virtual id and its share of the count, but
        // gets no pointer.
        if (resources[i].data.empty())
            continue;
        const uint32_t at = w.appendWords(wordsOf(resources[i].data));
        w.setPointer(kCommonHeader + i * 8, at);
    }
    return w.finish(kVersion, entries);
}

std::vector<Variant> wellFormedVlrVariants()
{
    std::vector<Variant> out;
    const std::vector<ResourceDesc> basic = basicVlr();
    out.push_back({"basic", writeVlr(basic)});

    std::vector<ResourceDesc> withNull = basic;
    // The texture entry loses its data but still counts as one of the six.
    withNull[1].data.clear();
    out.push_back({"null entry", writeVlr(withNull)});

    out.push_back({"texts and cameras only", writeVlr({basic[3], basic[4], basic[5]})});

    // The Link keeps the table alive while it is serialised below.
    Link<sarith_text_table_morvane::SarithTextTable> table(buildTextTable(basicTextTable()));
    out.push_back({"big-endian text table",
                   writeVlr({{"table", scenegen::serializeBigEndian(table.object), 7}})});
    return out;
}

std::vector<Variant> damagedVlrVariants()
{
    std::vector<Variant> out;
    const Bytes basic = writeVlr(basicVlr());
    // Each change works on a fresh copy of the basic chunk, so damages never add up and every
    // variant differs from it in one respect.
    auto variant = [&](const char* name, auto&& change) {
        Bytes bytes = basic;
        change(bytes);
        out.push_back({name, bytes});
    };
    // Read once from the undamaged chunk. The lambdas can use it for their copies, because the
    // position is the same there.
    const uint32_t pof0 = loadWord(basic, 24);

    // Header words.
    variant("wrong tag", [](Bytes& b) { b[0] = 'X'; });
    // One below the version the writer stores.
    variant("wrong version", [](Bytes& b) { storeWord(b, 16, 2004083101u); });
    variant("POF0 offset past the end",
            [&](Bytes& b) { storeWord(b, 24, uint32_t(b.size()) + 4); });
    variant("POF0 offset unaligned", [&](Bytes& b) { storeWord(b, 24, pof0 + 1); });
    // Entry counts.
    variant("entry count past the table", [](Bytes& b) { storeWord(b, 20, 0x10000000u); });
    // Claims a seventh entry at byte 76, just past the table the writer laid out.
    variant("entry count one more", [](Bytes& b) { storeWord(b, 20, loadWord(b, 20) + 1); });
    variant("entry count zero", [](Bytes& b) { storeWord(b, 20, 0); });
    // POF0 positions and targets.
    variant("POF0 table length huge",
            [&](Bytes& b) { storeWord(b, pof0 + loadWord(b, pof0 + 8), 0x7FFFFFF0u); });
    variant("POF0 first code points outside", [&](Bytes& b) {
        // The word at 8 in the POF0 block is the distance from the block's start to its table. The
        // table opens with its length word, and the codes follow at 4.
        const uint32_t table = pof0 + loadWord(b, pof0 + 8);
        // The codes are written byte by byte, without storeWord's bounds test, so the range is
        // tested here.
        if (table + 8 <= b.size()) {
            b[table + 4] = 0xFF; // a 4-byte code with a huge distance
            b[table + 5] = 0xFF;
            b[table + 6] = 0xFF;
            b[table + 7] = 0xFF;
        }
    });
    variant("data pointer outside",
            [](Bytes& b) { storeWord(b, kCommonHeader, uint32_t(b.size()) + 64); });
    // The target stays inside the chunk but is two bytes off a word boundary.
    variant("data pointer unaligned",
            [](Bytes& b) { storeWord(b, kCommonHeader, loadWord(b, kCommonHeader) + 2); });
    variant("data pointer at the POF0 block", [&](Bytes& b) { storeWord(b, kCommonHeader, pof0); });
    // Stream lengths: the stream header's size word (at 8 in the stream).
    variant("stream length past the chunk", [](Bytes& b) {
        const uint32_t at = dataOffset(b, 0);
        // The stream starts after the entry table, so a length equal to the whole chunk's size
        // runs past the end.
        storeWord(b, at + 8, uint32_t(b.size()));
    });
    variant("stream length huge", [](Bytes& b) {
        const uint32_t at = dataOffset(b, 3);
        // Added to the stream's offset in 32 bits, this wraps round to eight bytes before the
        // stream.
        storeWord(b, at + 8, 0xFFFFFFF8u);
    });
    variant("stream length short", [](Bytes& b) {
        const uint32_t at = dataOffset(b, 3);
        // A length of 8 ends before the size word itself, which occupies bytes 8 to 11.
        storeWord(b, at + 8, 8);
    });
    variant("stream magic broken", [](Bytes& b) {
        const uint32_t at = dataOffset(b, 2);
        if (at + 1 < b.size())
            b[at] = 'Z';
    });
    variant("stream body garbled", [](Bytes& b) {
        const uint32_t at = dataOffset(b, 3);
        // Streams lie in entry order, so entry 4's offset bounds entry 3's stream.
        const uint32_t end = dataOffset(b, 4);
        // Starts at 24 to leave the magic and the size word intact. Every third byte is then
        // changed, since XOR with a nonzero value always alters it.
        for (uint32_t i = at + 24; i < end && i < b.size(); i += 3)
            b[i] = uint8_t(b[i] ^ 0x5A);
    });
    // Camera ids: well-formed streams (the stream checksum covers the field) naming the last
    // camera group, the first id past the table and the largest id.
    for (uint8_t id : {uint8_t(47), uint8_t(48), uint8_t(255)}) {
        std::vector<ResourceDesc> resources = basicVlr();
        CameraDesc camera;
        camera.name = "camera" + std::to_string(id);
        camera.cameraId = id;
        // Only the stream is replaced; the entry keeps the name camera0 and the virtual id 104.
        resources[4].data = cameraStream(camera);
        out.push_back({"camera id " + std::to_string(id), writeVlr(resources)});
    }
    // Cut short.
    variant("cut in the entry table", [](Bytes& b) { b.resize(kCommonHeader + 4); });
    // Leaves 40 bytes of stream 0, so its size word survives but the rest does not. The header's
    // POF0 offset now points past the end.
    variant("cut in the first stream", [](Bytes& b) { b.resize(dataOffset(b, 0) + 40); });
    return out;
}

std::vector<Variant> resourceFuzzSeeds()
{
    // Every seed shares this layout, so they differ in the resource chunk alone.
    const Bytes vld = writeVld(basicVld());
    std::vector<Variant> out;
    auto add = [&](const std::vector<Variant>& variants) {
        for (const Variant& v : variants) {
            // Spaces and hyphens become underscores: "big-endian text table" turns into
            // "vlr_res_big_endian_text_table".
            std::string name = "vlr_res_" + v.name;
            for (char& c : name)
                if (c == ' ' || c == '-')
                    c = '_';
            out.push_back({name, fuzzInput(vld, v.bytes)});
        }
    };
    add(wellFormedVlrVariants());
    add(damagedVlrVariants());
    return out;
}

} // namespace layoutgen
