/*
 * Turns a course's centre line into lists of boxes, those lists into scene specs, and the specs
 * into named byte buffers, along with visibility files and shader settings. courseObjects decides
 * what stands where, objectScene gives each object its skeleton, shapes and textures, and
 * functions such as courseObjectFiles serialise the result under a path below the data folder. The
 * writers save those buffers as loose files, while writeCourseArchive packs them with trees and
 * maps into one archive. The scene-file builders report failure with an empty vector, the writers
 * with false.
 */
#include "tools/coursegen/CourseObjects.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "tools/coursegen/CourseTrees.h"
#include "tools/gamedbgen/GameDbGen.h"
#include "tools/xafgen/XafWriter.h"

namespace coursegen {

namespace {

constexpr uint32_t kKEY = 242;
constexpr int kOBJECT_SPACING = 25;    // centre points between two roadside objects
constexpr float kROADSIDE = 12.0f;     // metres left of the centre line
constexpr int kHILL_POINT = 300;
constexpr float kHILL_HALF = 15.0f;
constexpr float kHILL_OFFSET = 40.0f;  // the hill's centre, left of the road
// Farther out than the hill: beside a road that runs along an axis, the hill covers 25 to 55 m
// left of the centre line and this small box stands at 80 m.
constexpr float kBEHIND_OFFSET = 80.0f;

struct Place
{
    float x, y, z;
};

// Point i of the path and the unit horizontal vector to its left.
Place along(const std::vector<PATH_POINT>& centre, size_t i, float left, float up)
{
    // The remainder folds an index past the end back into the path and gives the last point the
    // first as its neighbour, so the path must not be empty. On a road along +x, left 12 adds 12
    // to z and left -12 takes 12 away.
    const PATH_POINT& p = centre[i % centre.size()];
    const PATH_POINT& q = centre[(i + 1) % centre.size()];
    float dx = q.x - p.x, dz = q.z - p.z;
    const float length = std::sqrt(dx * dx + dz * dz);
    if (length > 0.0f) {
        dx /= length;
        dz /= length;
    }
    return {p.x - dz * left, p.y + up, p.z + dx * left};
}

// Halves red, green and blue and keeps the top byte. The mask clears the bit that each shift drops
// into the channel below: 0xFFC08040 becomes 0xFF604020.
uint32_t darker(uint32_t colour)
{
    return (colour >> 1 & 0x007F7F7Fu) | (colour & 0xFF000000u);
}

// Low byte first whatever the host's order, so 242 becomes F2 00 00 00.
void put32(std::string& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(char(value >> (8 * i) & 0xFFu));
}
void put16(std::string& out, uint16_t value)
{
    out.push_back(char(value & 0xFFu));
    out.push_back(char(value >> 8));
}
void putFloat(std::string& out, float f)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &f, 4);
    put32(out, bits);
}
// Overwrites in put32's byte order and never grows the string, so at + 4 must not pass its end.
void patch32(std::string& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + size_t(i)] = char(value >> (8 * i) & 0xFFu);
}

} // namespace

const char* objectSetFile(ObjectSet set)
{
    switch (set) {
    case kMODEL_DATA:
        return "ModelData.efo";
    case kLOWEST_MODEL_DATA:
        return "LowestModelData.efo";
    case kSPECULAR_MODEL_DATA:
        return "SpecularModelData.efo";
    case kMIRRORED_MODEL_DATA:
        return "MirroredModelData.efo";
    case kDETAILED_SKY_MODEL_DATA:
        return "DetailedSkyModelData.efo";
    case kSPECULAR_SKY_MODEL_DATA:
        return "SpecularSkyModelData.efo";
    case kMIRRORED_SKY_MODEL_DATA:
        return "MirroredSkyModelData.efo";
    default:
        return "MountainModelData.efo";
    }
}

// The order of the result matters: visibilityFileVariants numbers its candidates by it and
// objectScene its headers. A path of fewer than two points gives no objects for any set.
std::vector<CourseObject> courseObjects(const Course& course, ObjectSet set)
{
    std::vector<CourseObject> out;
    const std::vector<PATH_POINT>& centre = course.centre;
    if (centre.size() < 2)
        return out;
    const uint32_t skies[3] = {kSKY_COLOUR, kSPECULAR_SKY_COLOUR, kMIRRORED_SKY_COLOUR};
    // Relies on the three sky sets being the last, consecutive values of ObjectSet, since the
    // difference indexes skies. The sky box is centred on the origin, not on the road.
    if (set >= kDETAILED_SKY_MODEL_DATA) {
        out.push_back({"sky", "bg", 0.0f, 0.0f, 0.0f, kSKY_HALF,
                       skies[set - kDETAILED_SKY_MODEL_DATA], 0, 1});
        return out;
    }
    if (set == kSPECULAR_MODEL_DATA || set == kMIRRORED_MODEL_DATA) {
        // The roadside boxes only, in one reflection colour each.
        for (CourseObject object : courseObjects(course, kMODEL_DATA)) {
            // Drops the sign, whose half is 0, and the road shadow, whose shader is another; the
            // hill and the box behind it pass.
            if (object.half <= 0.0f || object.shader != "bg")
                continue;
            object.state = (set == kSPECULAR_MODEL_DATA ? "specular_" : "mirrored_") + object.state;
            object.colour = set == kSPECULAR_MODEL_DATA ? 0xFFE0E0E0u : 0xFF303030u;
            object.fillType = 0;
            object.bones = 1;
            out.push_back(object);
        }
        return out;
    }
    if (set == kMOUNTAIN_MODEL_DATA) {
        // Four hills far off the road, seen over it.
        for (size_t k = 0; k < 4; ++k) {
            // Quarters of the path: with 1000 points the hills stand beside points 0, 250, 500 and
            // 750.
            const Place p = along(centre, k * centre.size() / 4, 500.0f, 0.0f);
            out.push_back({"mountain_" + std::to_string(k), "bg", p.x, p.y, p.z, 50.0f,
                           0xFF406040u, 0, 1});
        }
        return out;
    }
    // Roadside boxes; every third one of another fill type, some of the draw modes' families.
    static const char* const kFamilies[] = {"rock_", "downhill_", "hillclimb_", "rock_"};
    static const uint32_t kColours[] = {0xFFC08040u, 0xFF40C040u, 0xFF4080C0u, 0xFFC0C040u};
    int k = 0;
    // Keeps ten points clear at both ends. Adding to i, rather than subtracting from the unsigned
    // size, keeps a short path from wrapping round. A path of 400 points gets 16 boxes, at 10, 35
    // and on to 385.
    for (size_t i = 10; i + 10 < centre.size(); i += kOBJECT_SPACING, ++k) {
        // Odd k stands left and even k right. Raised by its own half size of 1, the box rests at
        // road height.
        const Place p = along(centre, i, k % 2 ? kROADSIDE : -kROADSIDE, 1.0f);
        // Cycles of 4, 3 and 5 mix the features: k = 4 gives rock_4 in the first colour, with fill
        // type 1 and two bones.
        out.push_back({kFamilies[k % 4] + std::to_string(k), "bg", p.x, p.y, p.z, 1.0f,
                       kColours[k % 4], uint8_t(k % 3), k % 5 == 4 ? 2u : 1u});
    }
    // A path of 300 points or fewer gets neither the hill nor the box behind it.
    if (centre.size() > kHILL_POINT) {
        const Place hill = along(centre, kHILL_POINT, kHILL_OFFSET, 0.0f);
        const Place behind = along(centre, kHILL_POINT, kBEHIND_OFFSET, 1.0f);
        out.push_back({"hill", "bg", hill.x, hill.y, hill.z, kHILL_HALF, 0xFF808080u, 0, 1});
        out.push_back({"behind_hill", "bg", behind.x, behind.y, behind.z, 1.0f, 0xFFFF0000u, 0, 1});
    }
    const Place sign = along(centre, centre.size() / 2, -kROADSIDE, 1.0f);
    // A half of 0 makes objectScene leave the builder's default shape in place instead of asking
    // for a solid box.
    out.push_back({"makersign_board", "bg", sign.x, sign.y, sign.z, 0.0f, 0xFFFFFFFFu, 0, 1});
    const Place shadow = along(centre, 20, 0.0f, 0.05f);
    out.push_back({"road_shadow", "roadShadow", shadow.x, shadow.y, shadow.z, 1.0f, 0xFF000000u, 2,
                   1});
    // The lowest set differs from the full one in colour only; the objects, their order and their
    // places are the same.
    if (set == kLOWEST_MODEL_DATA)
        for (CourseObject& object : out)
            object.colour = darker(object.colour);
    return out;
}

scenegen::SceneSpec courseObjectScene(const Course& course, ObjectSet set)
{
    return objectScene(objectSetFile(set), courseObjects(course, set));
}

// Flattens the objects into parallel lists: each bone gets its own shape header, look, state and
// texture, all under the same running number h. An object with one bone followed by one with two
// gives headers 0, 1 and 2; the first skeleton refers to 0, the second to 1 and 2.
scenegen::SceneSpec objectScene(const std::string& name, const std::vector<CourseObject>& objects)
{
    scenegen::SceneSpec spec;
    spec.name = name;
    spec.shapesPerHeader = 1;
    spec.verticesPerShape = 1100; // the board's fan: 1098 triangles, under 1 m high
    spec.bones = 0;
    uint32_t headers = 0;
    for (const CourseObject& object : objects) {
        std::vector<scenegen::BoneLook> bones;
        for (uint32_t b = 0; b < object.bones; ++b) {
            const uint32_t h = headers++;
            scenegen::ShapeLook look;
            if (object.half > 0.0f) {
                look.solidBox = true;
                look.boxHalf = object.half * (b == 0 ? 1.0f : 0.5f);
                look.cullMode = 2;
            }
            look.fillType = object.fillType;
            // Fill type 1 gets an alpha reference and type 2 about half opacity; any other type is
            // fully opaque with a reference of 0.
            look.alphaRef = object.fillType == 1 ? 128 : 0;
            look.opacity = object.fillType == 2 ? 128 : 255;
            spec.shapeLooks.push_back(look);
            // Keeps the state names of a two-boned object apart. The suffix is the same for each
            // bone after the first, so a third bone would need another.
            spec.stateNames.push_back(object.state + (b ? "_b" : ""));
            spec.stateShaderNames.push_back(object.shader);
            spec.stateTextures.push_back({h});
            spec.textureTexels.push_back(std::vector<uint32_t>(16, object.colour));
            // Equal default matrices: the second bone stands where the first does.
            bones.push_back({int32_t(h), -object.x, -object.y, -object.z});
        }
        // A count of 0 means that no skeleton has been taken yet: the first object fills the
        // spec's own, and later ones go to moreSkeletons. This is why spec.bones starts at 0
        // above.
        if (spec.bones == 0) {
            spec.boneLooks = bones;
            spec.bones = uint32_t(bones.size());
        } else {
            spec.moreSkeletons.push_back(bones);
        }
    }
    spec.shapeHeaders = headers;
    spec.textures = headers;
    return spec;
}

scenegen::SceneSpec unitCubeScene()
{
    scenegen::SceneSpec cube;
    cube.name = "cube";
    cube.shapeHeaders = 1;
    cube.bones = 0;
    scenegen::ShapeLook box;
    box.solidBox = true;
    box.boxHalf = 0.5f;
    box.cullMode = 2;
    cube.shapeLooks = {box};
    return cube;
}

// ---- Visibility files ----

std::vector<PATH_POINT> visibilitySamples(const std::vector<PATH_POINT>& centre, uint32_t step)
{
    std::vector<PATH_POINT> out;
    // Leaves out the first and last points: ten points at step 4 give points 1 and 5, since 9 is
    // the last. A step of 0 would never advance and gives no samples, as do fewer than three
    // points.
    for (size_t i = 1; step > 0 && i + 1 < centre.size(); i += step)
        out.push_back(centre[i]);
    return out;
}

// Layout: key, point count n, n points of three floats, n again as the list count, then for each
// list its index, its id count and its 16-bit ids. Nothing pads an odd number of ids, so the size
// is 12 + 20 * n + 2 * ids bytes: 3 points with 5 ids in all take 82.
std::string visibilityFile(uint32_t key, const std::vector<PATH_POINT>& samples,
                           const std::vector<PATH_POINT>& candidates, float reach)
{
    std::string out;
    put32(out, key);
    put32(out, uint32_t(samples.size()));
    for (const PATH_POINT& p : samples) {
        putFloat(out, p.x);
        putFloat(out, p.y);
        putFloat(out, p.z);
    }
    put32(out, uint32_t(samples.size()));
    for (size_t j = 0; j < samples.size(); ++j) {
        std::vector<std::pair<float, uint16_t>> seen;
        // Ids have 16 bits, so candidates from 65536 on are not listed. Distance is horizontal and
        // kept squared, and the limit itself counts: with a reach of 100, a squared distance of
        // 10000 is still in.
        for (size_t c = 0; c < candidates.size() && c < 0x10000; ++c) {
            const float dx = candidates[c].x - samples[j].x, dz = candidates[c].z - samples[j].z;
            const float d2 = dx * dx + dz * dz;
            if (d2 <= reach * reach)
                seen.push_back({d2, uint16_t(c)});
        }
        // Nearest first, and the lower id first where distances are equal.
        std::sort(seen.begin(), seen.end());
        put32(out, uint32_t(j));
        put32(out, uint32_t(seen.size()));
        for (const auto& [d2, id] : seen)
            put16(out, id);
    }
    return out;
}

// Returns three well-formed files and eleven damaged ones, each with the result expected of a
// reader and, for the damaged, the fault. The patches and cuts work on the file of the first three
// samples. The path needs at least three points, so that there is a first list to patch.
std::vector<VisibilityVariant> visibilityFileVariants(const Course& course)
{
    std::vector<PATH_POINT> candidates;
    for (const CourseObject& object : courseObjects(course, kMODEL_DATA))
        if (candidates.size() < kVISIBILITY_CANDIDATES)
            candidates.push_back({object.x, object.y, object.z, 0.0f});
    const std::vector<PATH_POINT> samples = visibilitySamples(course.centre);
    const std::string good = visibilityFile(kKEY, samples, candidates);
    const std::vector<PATH_POINT> few(samples.begin(), samples.begin() + std::min<size_t>(3, samples.size()));
    const std::string small = visibilityFile(kKEY, few, candidates);
    std::vector<VisibilityVariant> out = {
        {"ok_course", good, true, ""},
        {"ok_three_points", small, true, ""},
        {"ok_empty", visibilityFile(kKEY, {}, candidates), true, ""},
    };
    // Key and point count take 8 bytes and each point 12. Three points put the list count at 44,
    // the first list's index at 48, its id count at 52 and its first id at 56.
    const size_t lists = 8 + 12 * few.size(); // the list count's offset
    const auto damaged = [&](const char* name, std::string bytes, const char* fault) {
        out.push_back({name, std::move(bytes), false, fault});
    };
    // A separate copy for each patch, so that one fault does not mix with another.
    std::string key = small, points = small, count = small, index = small, ids = small, id = small;
    patch32(key, 0, kKEY + 1);
    patch32(points, 4, 0x7FFFFFFFu);
    patch32(count, lists, 0x10000000u);
    patch32(index, lists + 4, uint32_t(few.size()));
    patch32(ids, lists + 8, 0x7FFFFFFFu);
    // The first id of the first list beyond the candidate count.
    if (small.size() > lists + 13) {
        // Low byte first, as put16 writes it. With three points these are bytes 56 and 57, and the
        // check makes sure that both exist.
        id[lists + 12] = char(kVISIBILITY_CANDIDATES & 0xFF);
        id[lists + 13] = char(kVISIBILITY_CANDIDATES >> 8);
    }
    damaged("key_243", key, "another key");
    damaged("points_beyond_file", points, "more points than the file holds");
    damaged("lists_beyond_file", count, "more lists than the file holds");
    damaged("index_not_below_n", index, "a list index equal to the point count");
    damaged("ids_beyond_file", ids, "more ids than the file holds");
    damaged("id_not_below_candidates", id, "an id equal to the candidate count");
    damaged("truncated_header", small.substr(0, 6), "cut in the point count");
    // With three points promised in the header, twenty bytes end just after the first: 8 for the
    // header and 12 for the point.
    damaged("truncated_points", small.substr(0, 20), "cut in the points");
    damaged("truncated_list", small.substr(0, small.size() - 1), "cut in the last list");
    damaged("trailing_bytes", small + std::string(3, '\0'), "bytes after the last list");
    damaged("empty", "", "no bytes");
    return out;
}

// ---- Blenders ----

std::string blenderFile(uint32_t beginPoint, uint32_t endPoint, bool loop)
{
    // Twenty bytes: the magic and four 32-bit words, the flag being widened to 0 or 1.
    std::string out = "CBSF";
    put32(out, 1);
    put32(out, beginPoint);
    put32(out, endPoint);
    put32(out, loop ? 1u : 0u);
    return out;
}

namespace {

// A shader settings file: four-letter magic, version, little-endian floats.
std::string settingFile(const char* magic, uint32_t version, std::initializer_list<float> values)
{
    // No count of floats is stored, so the length of each list is part of its format. The 18
    // floats of LSSF make a file of 8 + 72 = 80 bytes.
    std::string out(magic, 4);
    put32(out, version);
    for (float v : values)
        putFloat(out, v);
    return out;
}

// Slot 0 bright, slot 1 dimmer: the four settings of one slot, in record order (light
// scattering, car fog, effect, character), as the groups save them.
std::vector<std::string> slotSettings(int slot)
{
    // Dims the sun, effect and ambient values: in slot 1, 0.5 * light is 0.3. The car fog settings
    // are the same in both slots.
    const float light = slot == 0 ? 1.0f : 0.6f;
    return {
        // LSSF 4: shadow-map light, sun direction, sun, Mie and Rayleigh colours, distance
        // scale (0: no scattering), gamma scale, wet UV scale. The wet combine reads the frame
        // (glare - 0.5) x the wet scale away, and where nothing glares that is half the scale:
        // at 1 a wet race showed its frame half a screen off its place, the cars left behind
        // their own smoke. At a fiftieth the frame moves at most a hundredth of its width.
        settingFile("LSSF", 4, {0.3f, -0.9f, 0.3f, 0.0f, 0.8f, 0.6f, light, light, light, 0.2f,
                                0.2f, 0.2f, 0.1f, 0.2f, 0.4f, 0.0f, 1.0f, kWET_UV_SCALE}),
        // CFSF 2: fog colour and scale (0: none), car shadow scale, Fresnel scale.
        settingFile("CFSF", 2, {0.5f, 0.5f, 0.5f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f}),
        // ESSF 0: the effects' shadow colour.
        settingFile("ESSF", 0, {0.5f * light, 0.5f * light, 0.5f * light}),
        // SSSF 1: ambient and camera light, Fresnel colour, scale, bias, binarise threshold and
        // boundary width.
        settingFile("SSSF", 1, {0.5f * light, 0.5f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.5f, 0.1f}),
    };
}

} // namespace

// Gives 18 files: for each of two prefixes, one .cbs over the whole path and four settings for
// each of two slots. A path of 400 points has the range 0 to 399, an empty one 0 to 0.
std::vector<NamedBytes> blenderFiles(const Course& course)
{
    std::vector<NamedBytes> out;
    const uint32_t last = course.centre.empty() ? 0u : uint32_t(course.centre.size() - 1);
    static const char* const kKinds[4] = {"LightScattering", "CarFogSetting", "EffectShaderSetting",
                                          "SorvelShaderSetting"};
    for (const char* who : {"Race", "Demo"}) {
        out.push_back({std::string(who) + "BlenderSetting.cbs", blenderFile(0, last, false)});
        for (int slot = 0; slot < 2; ++slot) {
            const std::vector<std::string> settings = slotSettings(slot);
            // kKinds has to follow the order of slotSettings, since k picks both the name and the
            // bytes: k = 0 in slot 0 gives RaceLightScattering0.ssf.
            for (int k = 0; k < 4; ++k)
                out.push_back({std::string(who) + kKinds[k] + char('0' + slot) + ".ssf",
                               settings[size_t(k)]});
        }
    }
    return out;
}

std::vector<NamedBytes> courseObjectFiles(const Course& course, const std::string& section)
{
    std::vector<NamedBytes> out;
    const std::string base = "COURSE/" + section + "/Day_Dry/";
    for (ObjectSet set : kALL_OBJECT_SETS) {
        const scenegen::Bytes bytes = scenegen::writeScene(courseObjectScene(course, set));
        // One failed scene drops the whole set, so a caller need only look for an empty vector.
        if (bytes.empty())
            return {};
        out.push_back({base + objectSetFile(set), std::string(bytes.begin(), bytes.end())});
    }
    for (NamedBytes& file : blenderFiles(course))
        out.push_back({base + file.name, std::move(file.bytes)});
    return out;
}

bool writeCourseObjects(const Course& course, const std::string& section, const std::string& folder,
                        std::string* error)
{
    const std::vector<NamedBytes> files = courseObjectFiles(course, section);
    if (files.empty()) {
        if (error)
            *error = "the course-object scenes could not be built";
        return false;
    }
    for (const NamedBytes& file : files)
        if (!writeWhole(folder + "/" + file.name, file.bytes, error))
            return false;
    // The cube belongs to no section: it goes to RENDERER/cube.efo, after the course's own files
    // have been saved.
    const scenegen::Bytes cube = scenegen::writeScene(unitCubeScene());
    return !cube.empty() &&
           writeWhole(folder + "/RENDERER/cube.efo", std::string(cube.begin(), cube.end()), error);
}

std::vector<NamedBytes> selectorFiles()
{
    const gamedbgen::Model model = gamedbgen::makeModel(gamedbgen::SetSize::Small);
    const gamedbgen::CourseModel* stand = nullptr;
    // The loop does not break off, so the last course with the flag is taken. The pointer refers
    // into model, which has to outlive it.
    for (const gamedbgen::CourseModel& c : model.courses)
        if (c.stand)
            stand = &c;
    if (!stand)
        return {};
    // The record's names are "./data/..."; the files go below the data folder.
    const auto below = [&](int field) { return gamedbgen::modelSetFile(*stand, 0, field).substr(7); };
    constexpr uint32_t kSTAND_COLOUR = 0xFF3060A0u;
    // With a half of 1.5 the box spans z from -3.5 to -0.5, wholly on one side of the origin.
    const CourseObject box{"stand", "bg", 0.0f, 0.0f, -2.0f, 1.5f, kSTAND_COLOUR, 0, 1};
    const scenegen::Bytes scene = scenegen::writeScene(objectScene("ModelData", {box}));
    if (scene.empty())
        return {};
    std::vector<NamedBytes> out = {{below(0), std::string(scene.begin(), scene.end())}};
    const std::vector<std::string> settings = slotSettings(0);
    // Fields and settings are paired by position, so kSELECTOR_SETTING_FIELDS has to keep the
    // order of slotSettings.
    for (size_t k = 0; k < settings.size(); ++k)
        out.push_back({below(gamedbgen::kSELECTOR_SETTING_FIELDS[k]), settings[k]});
    return out;
}

bool writeSelectorObjects(const std::string& folder, std::string* error)
{
    const std::vector<NamedBytes> files = selectorFiles();
    // The vector is also empty when the model has no course with the stand flag, which then gives
    // this same message.
    if (files.empty()) {
        if (error)
            *error = "the stand's scene could not be built";
        return false;
    }
    for (const NamedBytes& file : files)
        if (!writeWhole(folder + "/" + file.name, file.bytes, error))
            return false;
    return true;
}

std::vector<NamedBytes> viewerCourseFiles()
{
    static const char* const kSETTING_FILES[4] = {"default.lss", "default.cfs", "default.ess",
                                                  "default.sss"};
    // The day sets take the bright slot 0 and the ngt sets the dimmer slot 1. Within each pair
    // only the folder and the ground colour differ.
    const struct
    {
        const char* folder;
        int slot;
        uint32_t colour;
    } sets[] = {
        {"day_dry", 0, 0xFF50A050u},
        {"day_ran", 0, 0xFF408060u},
        {"ngt_dry", 1, 0xFF305030u},
        {"ngt_ran", 1, 0xFF284038u},
    };
    std::vector<NamedBytes> out;
    for (const auto& set : sets) {
        const std::string base = std::string("TEST/VIEWER/COURSE/") + set.folder + "/";
        // A half of 50 centred 50 below the origin puts the top face at y = 0, reaching 50 each
        // way in x and z.
        const CourseObject ground{"ground", "bg", 0.0f, -50.0f, 0.0f, 50.0f, set.colour, 0, 1};
        const scenegen::Bytes scene = scenegen::writeScene(objectScene("course", {ground}));
        if (scene.empty())
            return {};
        out.push_back({base + "course.efo", std::string(scene.begin(), scene.end())});
        out.push_back({base + "default.cbs", blenderFile(0, 0, false)});
        const std::vector<std::string> settings = slotSettings(set.slot);
        // kSETTING_FILES is matched to slotSettings by position as well. With the scene and the
        // blender, each set comes to six files, 24 in all.
        for (size_t k = 0; k < settings.size(); ++k)
            out.push_back({base + kSETTING_FILES[k], settings[k]});
    }
    return out;
}

bool writeViewerCourses(const std::string& folder, std::string* error)
{
    const std::vector<NamedBytes> files = viewerCourseFiles();
    if (files.empty()) {
        if (error)
            *error = "the test course's scene could not be built";
        return false;
    }
    for (const NamedBytes& file : files)
        if (!writeWhole(folder + "/" + file.name, file.bytes, error))
            return false;
    return true;
}

// Gathers the entries in memory and writes only once the archive has been built. The objects come
// from the one course passed in, the maps from each eligible course of the model, and all of them
// follow the entries that the spec already holds.
bool writeCourseArchive(const gamedbgen::Model& model, const Course& course,
                        const std::string& section, const std::string& folder, std::string* error)
{
    xafgen::Spec spec = gamedbgen::courseArchiveSpec(model);
    std::vector<NamedBytes> files = courseObjectFiles(course, section);
    std::vector<NamedBytes> trees = courseTreeScenes(section);
    if (files.empty() || trees.empty()) {
        if (error)
            *error = "the course-object, tree or gallery scenes could not be built";
        return false;
    }
    for (NamedBytes& tree : trees)
        files.push_back(std::move(tree));
    std::vector<NamedBytes> maps = courseMapFiles(model);
    if (maps.empty()) {
        if (error)
            *error = "the course maps could not be built";
        return false;
    }
    for (NamedBytes& map : maps)
        files.push_back(std::move(map));
    for (const NamedBytes& file : files) {
        xafgen::Entry entry;
        entry.path = file.name;
        entry.data.assign(file.bytes.begin(), file.bytes.end());
        spec.entries.push_back(std::move(entry));
    }
    xafgen::Image image;
    if (!xafgen::build(spec, &image, error))
        return false;
    // Written beside and renamed over, so that a reader never opens half an archive.
    const std::string path = folder + "/COURSE.xaf";
    std::string bytes(image.archive.begin(), image.archive.end());
    return writeWhole(path, bytes, error);
}

} // namespace coursegen
