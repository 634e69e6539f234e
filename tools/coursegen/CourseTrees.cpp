/*
 * Builds the trees and spectators of a course in two halves: scene files holding the models, and
 * path files holding one point per placed model. A spec function lays out shapes, states and
 * textures by index, the build function turns it into a database and adds names and bounds by the
 * same index arithmetic, and the file function serializes and unlinks it. The point functions walk
 * the course's centre line, and vertexPathFile packs their result. writeCourseTrees puts both
 * halves on disk, while pathObjectSeeds joins them into single inputs, some deliberately
 * malformed.
 */
#include "tools/coursegen/CourseTrees.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/sBone.h"
#include "engine/database/sShape.h"
#include "engine/database/sShapeHeader.h"
#include "engine/database/sSkeleton.h"

namespace coursegen {

namespace {

// In metres, and the same for every kind whatever its height. treeSpec's card and the bounds set
// in buildTreeScene both use it, so they stay in step.
constexpr float kCARD_HALF_WIDTH = 1.5f;

// Lowest byte first whatever the host's byte order: 0x01020304 is stored as 04 03 02 01. It
// overwrites in place, so the caller must have sized the string to at least at + 4.
void putU32(std::string& out, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[at + size_t(i)] = char(value >> (8 * i) & 0xFFu);
}

// A header's box and sphere (and its shapes'): half-sizes hx, hy, hz about the header's origin.
void setBox(_sSerial::_sShapeHeader* header, float hx, float hy, float hz)
{
    // Callers pass getShapeHeader's result straight in, so a null header is simply left alone.
    if (!header)
        return;
    // Half the box's diagonal, so the sphere reaches the corners: half-sizes of 3, 3, 3 give about
    // 5.2.
    const float r = std::sqrt(hx * hx + hy * hy + hz * hz);
    // The centre stays at zero because the lift off the ground sits on the bone, not in the shape.
    header->BBoxCenter = {0.0f, 0.0f, 0.0f};
    header->BBoxSize = {2.0f * hx, 2.0f * hy, 2.0f * hz};
    header->BSphere = {0.0f, 0.0f, 0.0f, r};
    for (int s = 0; s < header->shape.getSize(); ++s)
        if (_sSerial::_sShape* shape = header->shape[s]) {
            // Every shape takes the whole header's bounds rather than its own.
            shape->BBoxCenter = header->BBoxCenter;
            shape->BBoxSize = header->BBoxSize;
            shape->BSphere = header->BSphere;
        }
}

// The full name is put together from the skeleton's current name, so the skeleton has to be named
// first. A null skeleton, a missing bone or an index past the end is ignored; a negative index is
// not checked for.
void nameBone(_sSerial::_sSkeleton* skeleton, int b, const std::string& name)
{
    if (!skeleton || b >= skeleton->bone.getSize() || !skeleton->bone[b])
        return;
    skeleton->bone[b]->name.set(name.c_str());
    skeleton->bone[b]->fullName.set((std::string(skeleton->name.getText()) + "/" + name).c_str());
}

std::vector<uint32_t> uniform(uint32_t colour, uint32_t texels)
{
    return std::vector<uint32_t>(texels, colour);
}

// Point i of the path, the unit horizontal direction to the next point and its left normal.
void frame(const std::vector<PATH_POINT>& centre, size_t i, float* dx, float* dz)
{
    // Indices wrap, so the last point looks towards the first. The list must not be empty, or the
    // modulo divides by zero.
    const PATH_POINT& p = centre[i % centre.size()];
    const PATH_POINT& q = centre[(i + 1) % centre.size()];
    float x = q.x - p.x, z = q.z - p.z;
    // Height is left out. Two points on the same spot in plan give the direction (1, 0) instead of
    // a division by zero.
    const float length = std::sqrt(x * x + z * z);
    *dx = length > 0.0f ? x / length : 1.0f;
    *dz = length > 0.0f ? z / length : 0.0f;
}

// Each kind gets one skeleton of three bones, one per level of detail: 0 the near box, 1 the
// middle box, 2 the flat card. Shape header, state and texture share the index 3 * k + level, so
// the middle box of the second kind is 4 in all three lists. buildTreeScene relies on this
// numbering.
scenegen::SceneSpec treeSpec()
{
    const std::vector<TreeKind>& kinds = treeKinds();
    scenegen::SceneSpec spec;
    spec.name = "TreeModelData";
    spec.shapeHeaders = uint32_t(3 * kinds.size());
    spec.textures = spec.shapeHeaders;
    spec.textureSize = kCARD_TEXTURE_WIDTH;
    spec.textureHeight = kCARD_TEXTURE_HEIGHT;
    const uint32_t texels = kCARD_TEXTURE_WIDTH * kCARD_TEXTURE_HEIGHT;
    for (size_t k = 0; k < kinds.size(); ++k) {
        const TreeKind& kind = kinds[k];
        const float half = kind.height * 0.5f;
        std::vector<scenegen::BoneLook> bones;
        for (uint32_t level = 0; level < 3; ++level) {
            const uint32_t h = uint32_t(3 * k + level);
            scenegen::ShapeLook look;
            if (level < 2) {
                look.solidBox = true;
                // A 6 m tree has a near half-size of 3 and a middle one of 2.7; buildTreeScene
                // repeats the 0.9 for the bounds, so the two must change together.
                look.boxHalf = level == 0 ? half : half * 0.9f;
                look.cullMode = 2;
            } else {
                look.card = true;
                look.fillType = 1;
                look.alphaRef = 128;
                look.cullMode = 2;
                look.x0 = -kCARD_HALF_WIDTH;
                look.x1 = kCARD_HALF_WIDTH;
                look.y0 = -half;
                look.y1 = half;
            }
            spec.shapeLooks.push_back(look);
            const uint32_t colour =
                level == 0 ? kind.nearColour : level == 1 ? kind.middleColour : kind.cardColour;
            spec.stateNames.push_back("tree" + std::to_string(kind.id) + "_" + char('a' + level));
            spec.stateShaderNames.push_back("bg");
            spec.stateTextures.push_back({h});
            spec.textureTexels.push_back(uniform(colour, texels));
            // Raised by half its height: the tree stands on its point.
            bones.push_back({int32_t(h), 0.0f, -half, 0.0f});
        }
        // The spec keeps its first skeleton in fields of its own and the others in a list, so the
        // first kind is stored apart from the rest.
        if (k == 0) {
            spec.boneLooks = bones;
            spec.bones = uint32_t(bones.size());
        } else {
            spec.moreSkeletons.push_back(bones);
        }
    }
    return spec;
}

// Same scheme as treeSpec with two parts per skeleton: header, state and texture share the index 2
// * k + part, part 0 being the body and 1 the head.
scenegen::SceneSpec gallerySpec()
{
    scenegen::SceneSpec spec;
    spec.name = "GalleryModel";
    const std::vector<std::string>& names = gallerySkeletons();
    spec.shapeHeaders = uint32_t(2 * names.size());
    spec.textures = spec.shapeHeaders;
    for (size_t k = 0; k < names.size(); ++k) {
        std::vector<scenegen::BoneLook> bones;
        for (uint32_t part = 0; part < 2; ++part) {
            const uint32_t h = uint32_t(2 * k + part);
            scenegen::ShapeLook look;
            look.solidBox = true;
            // The body's centre is 0.4 up and it spans 0 to 0.8; the head's is 1.0 up and it spans
            // 0.8 to 1.2, so they just touch. Changing a half-size means changing the bone offsets
            // below and the bounds in buildGalleryScene too.
            look.boxHalf = part == 0 ? 0.4f : 0.2f;
            look.cullMode = 2;
            spec.shapeLooks.push_back(look);
            spec.stateNames.push_back(names[k] + (part == 0 ? "_body" : "_head"));
            spec.stateShaderNames.push_back("bg");
            spec.stateTextures.push_back({h});
            spec.textureTexels.push_back(uniform(galleryColour(k, part), 16));
            // The body on the ground, the head above it.
            bones.push_back({int32_t(h), 0.0f, part == 0 ? -0.4f : -1.0f, 0.0f});
        }
        if (k == 0) {
            spec.boneLooks = bones;
            // Must match the number of parts the loop above adds.
            spec.bones = 2;
        } else {
            spec.moreSkeletons.push_back(bones);
        }
    }
    return spec;
}

} // namespace

const std::vector<TreeKind>& treeKinds()
{
    // Id, near, middle and card colours, height in metres. The order fixes each kind's skeleton,
    // header and texture indices, while the paths carry the id. Ids have to differ in their last
    // two digits, since names keep only those.
    static const std::vector<TreeKind> kinds = {
        {7, 0xFF20A020u, 0xFF108010u, 0xFFE0C020u, 6.0f},
        {12, 0xFF40C040u, 0xFF209020u, 0xFFE0A000u, 8.0f},
        {23, 0xFF208060u, 0xFF106040u, 0xFFF0D040u, 5.0f},
    };
    return kinds;
}

// The caller owns the result and has to unlink it. Null when the scene cannot be built.
_sSerial::_sSceneDatabase* buildTreeScene()
{
    _sSerial::_sSceneDatabase* db = scenegen::buildScene(treeSpec());
    if (!db)
        return nullptr;
    const std::vector<TreeKind>& kinds = treeKinds();
    for (size_t k = 0; k < kinds.size() && int(k) < db->skeleton.getSize(); ++k) {
        _sSerial::_sSkeleton* skeleton = db->skeleton[int(k)];
        char id[8];
        // Two digits with a leading zero: id 7 gives the skeleton "tree07" and the bones "a07",
        // "b07" and "c07". The skeleton is named before its bones because nameBone reads its name.
        std::snprintf(id, sizeof id, "%02u", kinds[k].id % 100);
        if (skeleton)
            skeleton->name.set(("tree" + std::string(id)).c_str());
        const float half = kinds[k].height * 0.5f;
        for (int level = 0; level < 3; ++level) {
            nameBone(skeleton, level, std::string(1, char('a' + level)) + id);
            // The card's box has no depth, so for a 6 m tree its sphere comes from 1.5 and 3
            // alone, about 3.35.
            _sSerial::_sShapeHeader* header = db->getShapeHeader(int32_t(3 * k) + level);
            if (level == 0)
                setBox(header, half, half, half);
            else if (level == 1)
                setBox(header, half * 0.9f, half * 0.9f, half * 0.9f);
            else
                setBox(header, kCARD_HALF_WIDTH, half, 0.0f);
        }
    }
    return db;
}

scenegen::Bytes treeSceneFile()
{
    _sSerial::_sSceneDatabase* db = buildTreeScene();
    if (!db)
        return {};
    // The bytes are taken before the unlink, since the database is not to be used after it.
    scenegen::Bytes bytes = scenegen::serializeScene(db);
    db->unlink();
    return bytes;
}

// Places count trees evenly by centre-point index, not by measured distance, so they stand closer
// where the centre points do. A positive side is left of travel, a negative one right. phase
// shifts the whole row by a fraction of the spacing and must not be negative, because the position
// is converted to an unsigned index.
std::vector<PATH_VERTEX> treePoints(const std::vector<PATH_POINT>& centre, float side,
                                    size_t count, float phase)
{
    std::vector<PATH_VERTEX> out;
    if (centre.size() < 2 || count == 0)
        return out;
    const std::vector<TreeKind>& kinds = treeKinds();
    // With 241 centre points and 24 trees the span is 10 points; tree 1 then stands at point 10
    // with phase 0 and at point 15 with phase 0.5. The early return for a zero count keeps this
    // division valid.
    const float span = float(centre.size() - 1) / float(count);
    for (size_t n = 0; n < count; ++n) {
        const float at = (float(n) + phase) * span;
        // Held to the last but one point so that i + 1 exists even if at reaches the end; the row
        // therefore never wraps round to the start.
        const size_t i = std::min(size_t(at), centre.size() - 2);
        const float t = at - float(i);
        float dx = 0.0f, dz = 0.0f;
        frame(centre, i, &dx, &dz);
        const PATH_POINT& p = centre[i];
        const PATH_POINT& q = centre[i + 1];
        PATH_VERTEX v = {};
        // Left of the travel direction (dx, dz) is (-dz, dx).
        v.x = p.x + (q.x - p.x) * t - dz * side;
        v.y = p.y + (q.y - p.y) * t;
        v.z = p.z + (q.z - p.z) * t + dx * side;
        // The kind's id, not its index in the table: 7, 12, 23 and round again.
        v.U = float(kinds[n % kinds.size()].id);
        v.userA[0] = dx;
        v.userA[1] = 0.0f;
        v.userA[2] = dz;
        v.userB[0] = 0.0f;                       // about x
        // 37 shares no factor with 360, so no angle repeats within 360 trees. The scale runs from
        // 0.8 to 1.2 in five steps against three kinds, so a kind meets the same scale again only
        // after 15 trees.
        v.userB[1] = float((n * 37) % 360);      // about y
        v.userB[2] = 0.0f;                       // about z
        v.userB[3] = 0.8f + 0.1f * float(n % 5); // scale
        out.push_back(v);
    }
    return out;
}

// A header followed by the points as little-endian floats. Two points give a block of 96 bytes and
// a count of 2; header bytes not set here stay zero.
std::string vertexPathFile(const std::vector<PATH_VERTEX>& points)
{
    const size_t block = points.size() * sizeof(PATH_VERTEX);
    std::string out(cPathUtil::kHEADER_BYTES + block, '\0');
    std::memcpy(&out[0], "Path", 4);
    out[4] = char(cPathUtil::kKIND_VERTEX);
    putU32(out, 8, uint32_t(block));
    putU32(out, 12, uint32_t(points.size()));
    size_t at = cPathUtil::kHEADER_BYTES;
    for (const PATH_VERTEX& p : points) {
        float f[12];
        // Ties the copy to the struct's size: a field added to PATH_VERTEX stops the build here
        // instead of being dropped from the file.
        static_assert(sizeof f == sizeof(PATH_VERTEX));
        std::memcpy(f, &p, sizeof f);
        // Written by bit pattern, so NaN and infinity, which pathObjectSeeds puts in, go through
        // unchanged.
        for (float value : f) {
            putU32(out, at, std::bit_cast<uint32_t>(value));
            at += 4;
        }
    }
    return out;
}

// The order matters: gallerySpec, galleryColour and buildGalleryScene all index by position in
// this list.
const std::vector<std::string>& gallerySkeletons()
{
    static const std::vector<std::string> names = {"f30_l45", "f2000_l10"};
    return names;
}

uint32_t galleryColour(size_t k, uint32_t part)
{
    static const uint32_t kColours[] = {0xFF2040C0u, 0xFFE0B090u, 0xFFC02040u, 0xFFE0B090u};
    // Body and head alternate, so the second skeleton's body is entry 2. The modulo makes further
    // skeletons reuse the colours instead of reading past the table.
    return kColours[(2 * k + (part ? 1 : 0)) % 4];
}

// The caller has to unlink the result, as with buildTreeScene. Here a missing skeleton also leaves
// its two headers' bounds unset.
_sSerial::_sSceneDatabase* buildGalleryScene()
{
    _sSerial::_sSceneDatabase* db = scenegen::buildScene(gallerySpec());
    if (!db)
        return nullptr;
    const std::vector<std::string>& names = gallerySkeletons();
    for (size_t k = 0; k < names.size() && int(k) < db->skeleton.getSize(); ++k) {
        _sSerial::_sSkeleton* skeleton = db->skeleton[int(k)];
        if (!skeleton)
            continue;
        skeleton->name.set(names[k].c_str());
        nameBone(skeleton, 0, "body");
        nameBone(skeleton, 1, "head");
        setBox(db->getShapeHeader(int32_t(2 * k)), 0.4f, 0.4f, 0.4f);
        setBox(db->getShapeHeader(int32_t(2 * k + 1)), 0.2f, 0.2f, 0.2f);
    }
    return db;
}

scenegen::Bytes gallerySceneFile()
{
    _sSerial::_sSceneDatabase* db = buildGalleryScene();
    if (!db)
        return {};
    scenegen::Bytes bytes = scenegen::serializeScene(db);
    db->unlink();
    return bytes;
}

// Sets a group of spectators left of the road near the start of the course, two centre points
// apart, with k moving the group one point on and one metre out.
std::vector<PATH_VERTEX> galleryPoints(const std::vector<PATH_POINT>& centre, uint32_t k)
{
    std::vector<PATH_VERTEX> out;
    if (centre.size() < 2)
        return out;
    for (uint32_t s = 0; s < kGALLERY_SPECTATORS; ++s) {
        // On a short course the index stops at the last point, and later spectators gather there,
        // apart only by their side offset. frame then takes its direction from the last point to
        // the first.
        const size_t i = std::min<size_t>(centre.size() - 1, 10 + 2 * s + k);
        float dx = 0.0f, dz = 0.0f;
        frame(centre, i, &dx, &dz);
        // Three staggered rows: spectator 4 of path 1 stands 7 + 1 + 0.8 = 8.8 m out.
        const float side = 7.0f + float(k) + float(s % 3) * 0.8f;
        const PATH_POINT& p = centre[i];
        PATH_VERTEX v = {};
        v.x = p.x - dz * side;
        v.y = p.y;
        v.z = p.z + dx * side;
        // Alternates 0 and 1, the two indices of gallerySkeletons; trees store an id here instead.
        v.U = float(s % 2);
        // Facing the road: the right of the travel direction.
        v.userA[0] = dz;
        v.userA[1] = 0.0f;
        v.userA[2] = -dx;
        // These two slots are read differently from a tree's, where they hold the turn about z and
        // the overall scale.
        v.userB[2] = 1.0f;  // x and z scale
        v.userB[3] = 1.0f + 0.05f * float(s % 4); // y scale
        out.push_back(v);
    }
    return out;
}

scenegen::SceneSpec rippleScene()
{
    scenegen::SceneSpec spec;
    spec.name = "eff_raindrop_ripple_m";
    // A shape with no skeleton to carry it, unlike the tree and gallery scenes.
    spec.bones = 0;
    scenegen::ShapeLook look;
    look.solidBox = true;
    look.boxHalf = 5.0f;
    look.cullMode = 2;
    look.fillType = 2;
    look.opacity = 160;
    spec.shapeLooks = {look};
    spec.stateNames = {"ripple"};
    // An effect material: the ripples' transparency by age reaches its colour.
    spec.stateShaderNames = {"efA"};
    spec.textureTexels = {std::vector<uint32_t>(16, 0xFFFFFFFFu)};
    return spec;
}

// One byte of kind (0 trees, 1 gallery), the scene's length in four bytes, the scene, then the
// path. The path has no length of its own: it is whatever follows the scene.
std::string pathObjectInput(uint8_t kind, const scenegen::Bytes& scene, const std::string& path)
{
    std::string out(5, '\0');
    out[0] = char(kind);
    putU32(out, 1, uint32_t(scene.size()));
    out.append(scene.begin(), scene.end());
    return out + path;
}

// Starts with a well-formed input of each kind, then varies one thing at a time: model ids, bone
// names, an empty scene, a cut scene, a cut path.
std::vector<PathObjectSeed> pathObjectSeeds(const Course& course)
{
    std::vector<PathObjectSeed> out;
    const scenegen::Bytes trees = treeSceneFile();
    const scenegen::Bytes gallery = gallerySceneFile();
    const std::vector<PATH_VERTEX> points = treePoints(course.centre, 9.0f, 24, 0.0f);
    out.push_back({"trees_generated.bin", pathObjectInput(0, trees, vertexPathFile(points))});
    out.push_back({"gallery_generated.bin",
                   pathObjectInput(1, gallery, vertexPathFile(galleryPoints(course.centre, 0)))});
    // Model ids that select nothing, and one that truncates.
    std::vector<PATH_VERTEX> ids = points;
    // Six points at most, one for each value below. 7.9 is the one that truncates to a real id, 7.
    ids.resize(std::min<size_t>(ids.size(), 6));
    const float bad[] = {std::nanf(""), INFINITY, -INFINITY, 1e30f, -5.0f, 7.9f};
    for (size_t i = 0; i < ids.size(); ++i)
        ids[i].U = bad[i % 6];
    out.push_back({"trees_bad_ids.bin", pathObjectInput(0, trees, vertexPathFile(ids))});
    out.push_back({"gallery_bad_ids.bin", pathObjectInput(1, gallery, vertexPathFile(ids))});
    // Bone names outside the rule: short, a digit first, an upper-case letter.
    if (_sSerial::_sSceneDatabase* db = buildTreeScene()) {
        static const char* const kNames[] = {"a7", "7a0", "A07", "", "{07", "c1x"};
        // Counts across skeletons, so with three kinds of two renamed bones each, all six names
        // are used once. Bone 0 keeps its valid name.
        int n = 0;
        for (int k = 0; k < db->skeleton.getSize(); ++k)
            for (int b = 0; db->skeleton[k] && b < db->skeleton[k]->bone.getSize(); ++b)
                if (b != 0)
                    nameBone(db->skeleton[k], b, kNames[n++ % 6]);
        const scenegen::Bytes named = scenegen::serializeScene(db);
        db->unlink();
        out.push_back({"trees_bad_bones.bin", pathObjectInput(0, named, vertexPathFile(points))});
    }
    // No skeletons: no templates, no prototypes.
    scenegen::SceneSpec bare;
    bare.bones = 0;
    // One bare scene serves both kinds, paired with paths that are themselves well formed.
    const scenegen::Bytes none = scenegen::writeScene(bare);
    out.push_back({"gallery_no_templates.bin",
                   pathObjectInput(1, none, vertexPathFile(galleryPoints(course.centre, 1)))});
    out.push_back({"trees_no_prototypes.bin", pathObjectInput(0, none, vertexPathFile(points))});
    const std::string whole = vertexPathFile(points);
    out.push_back({"trees_cut_scene.bin",
                   pathObjectInput(0, scenegen::Bytes(trees.begin(), trees.begin() + trees.size() / 2),
                                   whole)});
    // Seven bytes off the end leave the last 48-byte point incomplete while the header still
    // states the full size and count.
    out.push_back({"trees_cut_path.bin", pathObjectInput(0, trees, whole.substr(0, whole.size() - 7))});
    return out;
}

std::vector<NamedBytes> courseTreeScenes(const std::string& section)
{
    const scenegen::Bytes trees = treeSceneFile();
    const scenegen::Bytes gallery = gallerySceneFile();
    // Both scenes or neither: an empty list is how writeCourseTrees learns of a failure.
    if (trees.empty() || gallery.empty())
        return {};
    const std::string base = "COURSE/" + section + "/Day_Dry/";
    return {{base + "TreeModelData.efo", std::string(trees.begin(), trees.end())},
            {base + "GalleryModel.efo", std::string(gallery.begin(), gallery.end())}};
}

// All scenes are built before the first write, so a failed build leaves the disk untouched. A
// failed write stops at once but leaves the files already written.
bool writeCourseTrees(const Course& course, const std::string& section, const std::string& folder,
                      std::string* error)
{
    const std::string base = folder + "/COURSE/" + section + "/";
    const std::vector<NamedBytes> scenes = courseTreeScenes(section);
    const scenegen::Bytes ripple = scenegen::writeScene(rippleScene());
    if (scenes.empty() || ripple.empty()) {
        if (error)
            *error = "the tree, gallery or ripple scene could not be built";
        return false;
    }
    for (const NamedBytes& scene : scenes)
        if (!writeWhole(folder + "/" + scene.name, scene.bytes, error))
            return false;
    // The right-hand row is half a spacing ahead of the left-hand one, so trees on the two sides
    // alternate instead of standing in pairs.
    if (!writeWhole(base + "tree0.pth", vertexPathFile(treePoints(course.centre, 9.0f, kTREES_PER_PATH, 0.0f)),
                    error) ||
        !writeWhole(base + "tree1.pth",
                    vertexPathFile(treePoints(course.centre, -9.0f, kTREES_PER_PATH, 0.5f)), error))
        return false;
    for (uint32_t k = 0; k < kGALLERY_PATHS; ++k)
        if (!writeWhole(base + "gallery" + std::to_string(k) + ".pth",
                        vertexPathFile(galleryPoints(course.centre, k)), error))
            return false;
    // Sits outside the course's section, so writing another course into the same folder writes
    // this same file again.
    return writeWhole(folder + "/DEMO/eff_raindrop_ripple_m.efo",
                      std::string(ripple.begin(), ripple.end()), error);
}

} // namespace coursegen
