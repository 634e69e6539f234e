// The damaged and the well-formed variants of the basic scene.

#include "tools/scenegen/SceneGen.h"

#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/common/sTextureImage.h"
#include "engine/database/opengl/sDisplayList.h"
#include "engine/database/opengl/sGeometry.h"
#include "engine/database/opengl/sPrimitiveList.h"
#include "engine/database/opengl/sTexture.h"
#include "engine/database/sBone.h"
#include "engine/database/sShape.h"
#include "engine/database/sShapeHeader.h"
#include "engine/database/sSkeleton.h"
#include "engine/database/sState.h"
#include "engine/vertex/sVertexArray.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace scenegen {

using namespace _sSerial;

namespace {

// Vertex 0 of the first geometry gets this position, so that its record can be found in the bytes.
constexpr float kMarker[3] = {1234.5f, -777.25f, 31.5f};
// rootNameBytes() searches the stream for this text, so it has to occur there exactly once. A name
// that another record also carried would leave name_length_huge.efo without bytes.
const char* const kRootName = "damageRoot";

SceneSpec damageSpec()
{
    SceneSpec spec;
    spec.name = kRootName;
    return spec;
}

// Null when the scene has no geometry, no vertex array or no vertices; built() then leaves the
// marker out, and the patches that search for it come back empty.
_sVertexPnCT* firstVertex(_sSceneDatabase* db)
{
    if (db->geometry.getSize() < 1 || !db->geometry[0] || !db->geometry[0]->vertexArray)
        return nullptr;
    // The cast is unchecked: it holds only while buildScene() gives the first geometry PnCT
    // vertices. Another vertex format there needs a change here too.
    auto* array = static_cast<_sVertexArrayPnCT*>(db->geometry[0]->vertexArray);
    return array->getVertexNumber() ? array->getRecords() : nullptr;
}

// The basic scene (damage spec) after change, written; empty when it cannot be built.
Bytes built(const std::function<void(_sSceneDatabase&)>& change,
            const SceneSpec& spec = damageSpec())
{
    _sSceneDatabase* db = buildScene(spec);
    if (!db)
        return Bytes();
    // The marker goes in before change runs, so a change sees the marked vertex and must leave its
    // position alone if the bytes are to be searched for it afterwards.
    if (_sVertexPnCT* v = firstVertex(db))
        v->position = {kMarker[0], kMarker[1], kMarker[2]};
    change(*db);
    Bytes out = serializeScene(db, "efo");
    // The database is needed only until its bytes exist; the returned copy does not depend on it.
    db->unlink();
    return out;
}

// Overwrites in place, lowest byte first, and never grows the buffer: bytes that would fall past
// the end are dropped.
void putLE(Bytes& bytes, size_t offset, uint32_t value, int width)
{
    for (int i = 0; i < width && offset + size_t(i) < bytes.size(); ++i)
        bytes[offset + size_t(i)] = uint8_t(value >> (8 * i));
}

void appendLE(Bytes& out, uint32_t value, int width)
{
    for (int i = 0; i < width; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

// Offset of the only occurrence of pattern; SIZE_MAX when it occurs never or more than once.
size_t findOnce(const Bytes& bytes, const Bytes& pattern)
{
    auto at = std::search(bytes.begin(), bytes.end(), pattern.begin(), pattern.end());
    if (at == bytes.end())
        return SIZE_MAX;
    // The second search starts one byte after the first hit, not after the whole pattern, so an
    // overlapping repeat counts as ambiguous too.
    if (std::search(at + 1, bytes.end(), pattern.begin(), pattern.end()) != bytes.end())
        return SIZE_MAX;
    return size_t(at - bytes.begin());
}

// The three marker floats as they lie in a little-endian stream: 1234.5f has the bits 0x449A5000
// and gives 00 50 9A 44. The patches reach the fields in front of the vertex records by negative
// offsets from this pattern.
Bytes markerBytes()
{
    Bytes pattern;
    for (float f : kMarker) {
        uint32_t word;
        std::memcpy(&word, &f, 4);
        appendLE(pattern, word, 4);
    }
    return pattern;
}

// The index field of the first display list: field length, count, then the six indices.
Bytes indexFieldBytes()
{
    Bytes pattern;
    // The field length counts what follows it: 4 bytes of count and six 2-byte indices, 16 in all.
    // With the length itself the pattern is 20 bytes long.
    appendLE(pattern, 4 + 6 * 2, 4);
    appendLE(pattern, 6, 4);
    for (uint32_t index : {0u, 1u, 2u, 0u, 2u, 3u})
        appendLE(pattern, index, 2);
    return pattern;
}

Bytes rootNameBytes()
{
    Bytes pattern;
    // The stored length includes the terminating zero, so the ten letters of the root name give
    // 11, written as 0B 00, and the zero is copied along with the text.
    appendLE(pattern, uint32_t(std::strlen(kRootName) + 1), 2);
    pattern.insert(pattern.end(), kRootName, kRootName + std::strlen(kRootName) + 1);
    return pattern;
}

// The basic bytes with a word written at (occurrence of pattern) + delta; empty when the pattern
// is not found exactly once.
Bytes patched(const Bytes& basic, const Bytes& pattern, long delta, uint32_t value, int width)
{
    const size_t at = findOnce(basic, pattern);
    // A negative delta may not reach in front of the first byte. With the pattern at 500 and delta
    // -4 the word lands on 496 to 499; with the pattern at 2 the result is empty.
    if (at == SIZE_MAX || (delta < 0 && at < size_t(-delta)))
        return Bytes();
    Bytes out = basic;
    putLE(out, size_t(long(at) + delta), value, width);
    return out;
}

// Needs a scene with at least one skeleton. The callers also index bones 0 to 2 directly, so the
// default spec must go on giving three bones or more.
_sSkeleton& skeleton(_sSceneDatabase& db)
{
    return *db.skeleton[0];
}

// A second image and texture, so that two separate shares exist.
SceneSpec twoSeparateImages()
{
    SceneSpec spec = damageSpec();
    spec.textures = 2;
    spec.shapesPerHeader = 2;
    spec.separateImage = true;
    return spec;
}

// The two-image separate scene written in place, then its stream written again after change
// (offsets are fixed-size fields, so the stream keeps its length) in front of the same data.
Bytes replaced(const std::function<void(_sSceneDatabase&)>& change)
{
    _sSceneDatabase* db = buildScene(twoSeparateImages());
    if (!db)
        return Bytes();
    // This first write fixes the layout and the separate image data. Since change runs afterwards,
    // only the stream written next carries the altered offsets, and the data behind it stays where
    // it was.
    Bytes out = serializeScene(db, "efo");
    change(*db);
    const Bytes stream = serialize(db, "efo");
    db->unlink();
    // The stream must fit into the bytes already written, as the copy below overwrites their front
    // without growing them. It is normally shorter, because the image data follows it.
    if (out.empty() || stream.empty() || stream.size() > out.size())
        return Bytes();
    std::copy(stream.begin(), stream.end(), out.begin());
    return out;
}

// The offset counts from the start of the DDS file, its 4-byte magic included: flags lie at 8,
// height at 12, width at 16 and the mip count at 28. An image with no buffer, or one too short for
// the word, stays unchanged.
void setDdsWord(_sTextureImage& image, size_t offset, uint32_t value)
{
    _sFile& file = image.getFile();
    auto* bytes = static_cast<uint8_t*>(file.getBuffer());
    if (!bytes || file.getFileSize() < offset + 4)
        return;
    for (int i = 0; i < 4; ++i)
        bytes[offset + size_t(i)] = uint8_t(value >> (8 * i));
}

} // namespace

// The counterpart of damagedVariants(): scenes with nothing altered, one for each layout a reader
// has to cope with. The big-endian entry is missing from the list when its scene cannot be built.
std::vector<Variant> wellFormedVariants()
{
    std::vector<Variant> out;
    out.push_back({"basic.efo", writeScene(SceneSpec()), STAGE_UPLOAD, ""});
    SceneSpec separate;
    separate.name = "separate";
    separate.separateImage = true;
    out.push_back({"separate_image.efo", writeScene(separate), STAGE_UPLOAD, ""});
    SceneSpec many;
    many.name = "many";
    // Two headers of three shapes give six shapes over two textures, so loops that happen to work
    // for a single element are exercised with several.
    many.shapeHeaders = 2;
    many.shapesPerHeader = 3;
    many.verticesPerShape = 12;
    many.textures = 2;
    many.textureSize = 16;
    many.mipLevels = 0;
    many.textureFormat = TEXTURE_DXT1;
    many.bones = 5;
    out.push_back({"many_dxt.efs", writeScene(many, "efs"), STAGE_UPLOAD, ""});
    if (_sSceneDatabase* db = buildScene(SceneSpec())) {
        out.push_back({"basic_big_endian.efo", serializeBigEndian(db), STAGE_UPLOAD, ""});
        db->unlink();
    }
    return out;
}

// The truncations and byte patches all start from one unchanged scene, while the other entries
// build a scene of their own, so no damage carries over into the next. An entry is added even when
// its bytes came out empty, which a caller can tell by their size.
std::vector<Variant> damagedVariants()
{
    std::vector<Variant> out;
    const Bytes basic = built([](_sSceneDatabase&) {});
    auto add = [&out](const char* name, Bytes bytes, Stage stage, const char* fault) {
        out.push_back({name, std::move(bytes), stage, fault});
    };

    // Truncations.
    add("truncated_header.efo",
        Bytes(basic.begin(), basic.begin() + std::min<size_t>(12, basic.size())), STAGE_READ,
        "stream cut inside its header");
    add("truncated_half.efo", Bytes(basic.begin(), basic.begin() + basic.size() / 2), STAGE_READ,
        "stream cut in half");
    // The end is padded to 32 bytes, which a reader need not see: cut into the last record.
    add("truncated_tail.efo",
        Bytes(basic.begin(), basic.end() - long(std::min<size_t>(40, basic.size()))), STAGE_READ,
        "stream lacks its last 40 bytes");

    // Counts and lengths in the bytes.
    const Bytes marker = markerBytes();
    // The count lies directly in front of the first record, hence -4. A position alone takes 12
    // bytes, so this count times the record size is far beyond 32 bits.
    add("vertex_count_huge.efo", patched(basic, marker, -4, 0x7FFFFFFF, 4), STAGE_READ,
        "vertex count far beyond the field");
    add("vertex_count_negative.efo", patched(basic, marker, -4, 0xFFFFFFFF, 4), STAGE_READ,
        "negative vertex count");
    // The basic geometry stores four vertices, the ones its indices 0 to 3 name. Five is the
    // smallest count that runs past them, which a check for absurd values alone would let through.
    add("vertex_count_plus_one.efo", patched(basic, marker, -4, 5, 4), STAGE_READ,
        "vertex count one above the records stored");
    // The field length lies before the count, hence -8. Added to a stream position of 16 or more
    // it passes the largest signed 32-bit number.
    add("vertex_field_length_huge.efo", patched(basic, marker, -8, 0x7FFFFFF0, 4), STAGE_READ,
        "field length beyond the stream");
    const Bytes indexField = indexFieldBytes();
    // Delta 4 skips the field length and hits the count. At 2 bytes an index this makes 0x80000000
    // bytes, one more than a signed 32-bit size can hold.
    add("index_count_huge.efo", patched(basic, indexField, 4, 0x40000000, 4), STAGE_READ,
        "index count far beyond the field");
    // Doubled in 32 bits this count becomes 0, so a size computed before the sign is tested would
    // look harmless.
    add("index_count_negative.efo", patched(basic, indexField, 4, 0x80000000u, 4), STAGE_READ,
        "negative index count");
    add("name_length_huge.efo", patched(basic, rootNameBytes(), 0, 0xFFFF, 2), STAGE_READ,
        "text length beyond its field");

    // Skeletons the scene tree could not build.
    add("skeleton_parent_out_of_order.efo",
        built([](_sSceneDatabase& db) { skeleton(db).bone[1]->parentIndex = 2; }), STAGE_READ,
        "parent index names a later bone");
    add("skeleton_parent_out_of_range.efo",
        built([](_sSceneDatabase& db) { skeleton(db).bone[2]->parentIndex = 1000; }), STAGE_READ,
        "parent index past the bone list");
    // Index 0 makes the first bone its own parent, so a walk up the parents would never end.
    add("skeleton_root_with_parent.efo",
        built([](_sSceneDatabase& db) { skeleton(db).bone[0]->parentIndex = 0; }), STAGE_READ,
        "first bone has a parent");
    add("skeleton_blend_index.efo",
        built([](_sSceneDatabase& db) { skeleton(db).bone[2]->blendIndex = 7; }), STAGE_READ,
        "blend index past the blend table");
    add("skeleton_sibling_cycle.efo",
        built([](_sSceneDatabase& db) { skeleton(db).bone[2]->sibling = skeleton(db).bone[1]; }),
        STAGE_READ, "sibling links form a cycle");

    // Render states beyond the renderer's tables and units.
    add("state_cull_mode.efo", built([](_sSceneDatabase& db) { db.state[0]->cullMode = 9; }),
        STAGE_READ, "cull mode outside the GL table");
    add("state_texture_units.efo", built([](_sSceneDatabase& db) {
            _sTexture* texture = db.texture[0];
            // All 17 slots get the same valid texture, which leaves their number as the only thing
            // wrong with the state.
            db.state[0]->texture.setArraySize(17);
            for (int i = 0; i < 17; ++i)
                db.state[0]->texture[i] = texture;
        }),
        STAGE_READ, "more textures than texture units");

    // Separate image layouts: written in place, then the offsets changed in the stream alone.
    add("separate_offset_zero.efo",
        replaced([](_sSceneDatabase& db) { db.textureImage[0]->setSeparateImageOffset(0); }),
        STAGE_READ, "separate data at offset 0");
    add("separate_out_of_order.efo", replaced([](_sSceneDatabase& db) {
            db.textureImage[1]->setSeparateImageOffset(
                db.textureImage[0]->getSeparateImageOffset());
        }),
        STAGE_READ, "second separate share overlaps the first");
    // This offset leaves 16 bytes below 4 GB. The end of a longer share wraps to a small number
    // when it is added in 32 bits, and would then seem to lie inside the file.
    add("separate_past_32_bits.efo", replaced([](_sSceneDatabase& db) {
            db.textureImage[1]->setSeparateImageOffset(0xFFFFFFF0u);
        }),
        STAGE_READ, "separate share ends beyond 32 bits");
    {
        Bytes bytes = built([](_sSceneDatabase&) {}, twoSeparateImages());
        // The cut falls at the end, where the separate data lies, so the stream in front still
        // reads whole and the fault belongs to the upload. The size test keeps the subtraction
        // from wrapping.
        if (bytes.size() > 100)
            bytes.resize(bytes.size() - 100);
        add("separate_truncated.efo", bytes, STAGE_UPLOAD, "separate data shorter than announced");
    }

    // Ranges and indexes the upload must refuse.
    add("primitive_range.efo",
        built([](_sSceneDatabase& db) { db.displayList[0]->primitiveList[0]->indexNumber = 600; }),
        STAGE_UPLOAD, "primitive range beyond the index array");
    add("primitive_start.efo", built([](_sSceneDatabase& db) {
            db.displayList[0]->primitiveList[0]->indexStart = 0xFFFFFFF0u;
        }),
        STAGE_UPLOAD, "primitive range start wraps around");
    add("primitive_type.efo",
        built([](_sSceneDatabase& db) { db.displayList[0]->primitiveList[0]->primitiveType = 42; }),
        STAGE_UPLOAD, "primitive type outside the mode table");
    // 60000 still fits a 16-bit index, so the stream itself is sound; only a comparison with the
    // geometry's four vertices shows the fault.
    add("index_beyond_vertices.efo",
        built([](_sSceneDatabase& db) { db.displayList[0]->index[2] = 60000; }), STAGE_UPLOAD,
        "vertex index beyond the geometry");
    add("geometry_vertex_size.efo",
        built([](_sSceneDatabase& db) { db.geometry[0]->vertexSize = 1u << 30; }), STAGE_UPLOAD,
        "vertex size beyond the vertex array");
    // Only the stride changes: four vertices of 4096 bytes would need about 16 KB, while the
    // geometry keeps its old vertex size.
    add("geometry_stride.efo",
        built([](_sSceneDatabase& db) { db.geometry[0]->strideSize = 4096; }), STAGE_UPLOAD,
        "vertices of the stride beyond the vertex size");
    add("display_list_cycle.efo", built([](_sSceneDatabase& db) {
            _sDisplayList* first = db.displayList[0];
            first->link(); // kept over the list's resize
            db.displayList.setArraySize(2);
            _sDisplayList* second = _sDisplayList::_create();
            db.displayList[1] = second;
            // The resize does not keep the old entries, so the first list is put back into its
            // slot by hand, before the extra link that kept it alive is given up below.
            db.displayList.setItem(0, first);
            second->name.set("displayList1");
            // The second list borrows valid geometry and has no primitives of its own, so neither
            // a missing geometry nor a bad range can get it refused ahead of the cycle.
            second->geometry = first->geometry;
            second->createPrimitiveList(0);
            // The references now run first, second, first and so on without reaching null; code
            // that follows them needs a limit or a record of the lists it has visited.
            first->displayListRef = second;
            second->displayListRef = first;
            first->unlink();
        }),
        STAGE_UPLOAD, "display lists naming each other");
    add("display_list_null_geometry.efo",
        built([](_sSceneDatabase& db) { db.displayList[0]->geometry = nullptr; }), STAGE_UPLOAD,
        "display list without geometry");
    add("shape_null_state.efo",
        built([](_sSceneDatabase& db) { db.shapeHeader[0]->shape[0]->state = nullptr; }),
        STAGE_UPLOAD, "shape without render state");
    add("shape_null_display_list.efo",
        built([](_sSceneDatabase& db) { db.shapeHeader[0]->shape[0]->displayList = nullptr; }),
        STAGE_UPLOAD, "shape without display list");
    // Emptying the slot keeps the array's size, so the header still counts a shape where a loop
    // over it finds null.
    add("shape_slot_empty.efo",
        built([](_sSceneDatabase& db) { db.shapeHeader[0]->shape.setItem(0, nullptr); }),
        STAGE_UPLOAD, "shape header with an empty shape slot");
    add("dds_zero_width.efo",
        built([](_sSceneDatabase& db) { setDdsWord(*db.textureImage[0], 16, 0); }), STAGE_UPLOAD,
        "embedded image of width 0");
    add("dds_huge_height.efo",
        built([](_sSceneDatabase& db) { setDdsWord(*db.textureImage[0], 12, 1u << 20); }),
        STAGE_UPLOAD, "embedded image taller than its data");
    add("dds_mip_count.efo", built([](_sSceneDatabase& db) {
            // In a DDS header the flag 0x20000 declares the mip count valid, so it is set along
            // with the count; otherwise a reader could ignore the 40. Halving a side of 32 bits
            // gives at most 32 levels.
            setDdsWord(*db.textureImage[0], 8, 0x1007 | 0x20000);
            setDdsWord(*db.textureImage[0], 28, 40);
        }),
        STAGE_UPLOAD, "more mip levels than an image can have");
    return out;
}

} // namespace scenegen
