// The course's files as bytes, their damaged variants, the data folder's course files and the
// fuzz seeds.
#include "tools/coursegen/CourseGen.h"

#include <bit>
#include <cstring>
#include <cstdio>
#include <filesystem>

#include "app/base/cCornerSegment.h"
#include "core/nuvoset/ByteOrder.h"
#include "core/nuvoset/HostFile.h"
#include "tools/gamedbgen/GameDbGen.h"

namespace coursegen {
namespace {

constexpr uint32_t kLIGHT_MAGIC = 0x46534C43; // "CLSF" read as a little-endian word
constexpr uint32_t kLIGHT_VERSION = 1;
constexpr size_t kLIGHT_HEADER = 12;
constexpr size_t kLIGHT_RECORD = 40;
// The light reader refuses more lights than this, and model index files with more numbers or
// more bytes than these.
constexpr uint32_t kMAX_LIGHTS = 65536;
constexpr size_t kMAX_INDEX_NUMBERS = 65536;
constexpr size_t kMAX_INDEX_BYTES = 1 << 20;

void putU32(std::string& out, size_t at, uint32_t value)
{
    nuvo::storeLE<uint32_t>(&out[at], value);
}

void putF32(std::string& out, size_t at, float value)
{
    putU32(out, at, std::bit_cast<uint32_t>(value));
}

uint32_t getU32(const std::string& in, size_t at)
{
    return nuvo::loadLE<uint32_t>(&in[at]);
}

std::string withU32(std::string bytes, size_t at, uint32_t value)
{
    if (at + 4 <= bytes.size())
        putU32(bytes, at, value);
    return bytes;
}

} // namespace

std::string pathFile(const std::vector<PATH_POINT>& points)
{
    const size_t block = points.size() * sizeof(PATH_POINT);
    std::string out(cPathUtil::kHEADER_BYTES + block, '\0');
    std::memcpy(&out[0], "Path", 4);
    out[4] = char(cPathUtil::kKIND_POINT);
    putU32(out, 8, uint32_t(block));
    putU32(out, 12, uint32_t(points.size()));
    size_t at = cPathUtil::kHEADER_BYTES;
    for (const PATH_POINT& p : points) {
        for (float f : {p.x, p.y, p.z, p.U}) {
            putF32(out, at, f);
            at += 4;
        }
    }
    return out;
}

std::string lightFile(const std::vector<Light>& lights)
{
    std::string out(kLIGHT_HEADER + lights.size() * kLIGHT_RECORD, '\0');
    putU32(out, 0, kLIGHT_MAGIC);
    putU32(out, 4, kLIGHT_VERSION);
    putU32(out, 8, uint32_t(lights.size()));
    size_t at = kLIGHT_HEADER;
    for (const Light& l : lights) {
        putU32(out, at, l.pathPoint);
        const float values[9] = {l.direction[0],  l.direction[1], l.direction[2],
                                 l.directionRange, l.intensityRange, l.offset[0],
                                 l.offset[1],      l.offset[2],      l.directionBlend};
        for (int i = 0; i < 9; ++i)
            putF32(out, at + 4 + 4 * size_t(i), values[i]);
        at += kLIGHT_RECORD;
    }
    return out;
}

std::string modelIndexFile(const std::vector<uint32_t>& numbers)
{
    std::string out;
    for (uint32_t n : numbers)
        out += std::to_string(n) + "\n";
    return out;
}

std::string cornerFile(const std::vector<Corner>& corners)
{
    std::string out(cCornerSegment::kHEADER_BYTES + corners.size() * cCornerSegment::kRECORD_BYTES,
                    '\0');
    putU32(out, 0, cCornerSegment::kVERSION);
    putU32(out, 4, uint32_t(corners.size()));
    size_t at = cCornerSegment::kHEADER_BYTES;
    for (const Corner& c : corners) {
        for (int16_t v : {c.side, c.start, c.end, c.apex}) {
            nuvo::storeLE<int16_t>(&out[at], v);
            at += 2;
        }
    }
    return out;
}

std::vector<NamedBytes> courseFiles(const Course& course)
{
    return {
        {"center.pth", pathFile(course.centre)},
        {"side_l.pth", pathFile(course.sideLeft)},
        {"side_r.pth", pathFile(course.sideRight)},
        {"record.pth", pathFile(course.record)},
        {"collision.col", writeRoadFile(course.road)},
        {"model_index.dat", modelIndexFile(course.modelIndex)},
        {"light.lst", lightFile(course.lights)},
        {"corner.seg", cornerFile(course.corners)},
        // The race particles' collision walls, named after the side paths.
        {"side_l_ptcl.pa4", pathFile(course.sideLeft)},
        {"side_r_ptcl.pa4", pathFile(course.sideRight)},
    };
}

bool writeWhole(const std::string& path, const std::string& bytes, std::string* error)
{
    namespace fs = std::filesystem;
    const fs::path target(path);
    std::error_code ec;
    if (target.has_parent_path())
        fs::create_directories(target.parent_path(), ec);
    // Generated data needs no flush to the medium: a lost file is made again.
    if (nuvo::HostFile::replace(path.c_str(), bytes.data(), bytes.size(), false) !=
        nuvo::HostFile::RESULT_OK) {
        if (error)
            *error = "cannot replace " + path;
        return false;
    }
    return true;
}

bool writeCourseFiles(const gamedbgen::Model& model, const std::string& folder, std::string* error)
{
    // The database index of a course is its place in the model.
    for (size_t index = 0; index < model.courses.size(); ++index) {
        const gamedbgen::CourseModel& record = model.courses[index];
        if (record.checkpoints.size() < 2 || record.pathPoints < 2)
            continue;
        const Course course = buildCourse(record);
        const std::string dir = folder + "/COURSE/" + record.section + "/";
        for (const NamedBytes& file : courseFiles(course))
            if (!writeWhole(dir + file.name, file.bytes, error))
                return false;
        // "./data/PATH/..." below the data folder; no race runs on a course no list offers.
        if (record.courseType < 0)
            continue;
        for (const GuidePath& path : guidePaths(course, int(index)))
            if (!writeWhole(folder + "/" + path.name.substr(7), guidePathFile(path.points), error))
                return false;
    }
    return true;
}

// ---- Damaged variants ----

std::vector<NamedBytes> lightFileVariants(const std::string& good)
{
    std::vector<NamedBytes> out;
    if (good.size() < kLIGHT_HEADER)
        return out;
    const uint32_t n = getU32(good, 8);
    out.push_back({"empty", std::string()});
    out.push_back({"header_truncated", good.substr(0, 8)});
    out.push_back({"bad_magic", withU32(good, 0, 0x4653434C)}); // "LCSF"
    out.push_back({"version_0", withU32(good, 4, 0)});
    out.push_back({"version_2", withU32(good, 4, 2)});
    out.push_back({"count_above_records", withU32(good, 8, n + 1)});
    if (n > 0) {
        out.push_back({"count_below_records", withU32(good, 8, n - 1)});
        out.push_back({"record_truncated", good.substr(0, good.size() - 4)});
    }
    out.push_back({"trailing_bytes", good + std::string(4, '\x5A')});
    out.push_back({"count_huge", withU32(good, 8, 0xFFFFFFFFu)});
    // A count beyond the limit with all its records present: refused before the size is trusted.
    std::string many = good.substr(0, kLIGHT_HEADER);
    putU32(many, 8, kMAX_LIGHTS + 1);
    many.resize(kLIGHT_HEADER + size_t(kMAX_LIGHTS + 1) * kLIGHT_RECORD, '\0');
    for (uint32_t i = 0; i <= kMAX_LIGHTS; ++i)
        putU32(many, kLIGHT_HEADER + i * kLIGHT_RECORD, i);
    out.push_back({"count_above_limit", many});
    // Well-formed: the reader sorts them and keeps the last of two on one point.
    if (n >= 2) {
        std::string swapped = good;
        std::string first = good.substr(kLIGHT_HEADER, kLIGHT_RECORD);
        std::string second = good.substr(kLIGHT_HEADER + kLIGHT_RECORD, kLIGHT_RECORD);
        swapped.replace(kLIGHT_HEADER, kLIGHT_RECORD, second);
        swapped.replace(kLIGHT_HEADER + kLIGHT_RECORD, kLIGHT_RECORD, first);
        out.push_back({"ok_unsorted", swapped});
        std::string twice = good;
        putU32(twice, kLIGHT_HEADER + kLIGHT_RECORD, getU32(good, kLIGHT_HEADER));
        out.push_back({"ok_two_on_one_point", twice});
    }
    std::string none(kLIGHT_HEADER, '\0');
    putU32(none, 0, kLIGHT_MAGIC);
    putU32(none, 4, kLIGHT_VERSION);
    out.push_back({"ok_no_lights", none});
    return out;
}

std::vector<NamedBytes> modelIndexVariants(const std::string& good)
{
    std::vector<NamedBytes> out;
    out.push_back({"empty", std::string()});
    out.push_back({"no_digits", "start\nstretch\n\n"});
    out.push_back({"one_number", "0\n"});
    out.push_back({"repeated_number", "0\n120\n120\n300\n"});
    out.push_back({"not_monotonic", "0\n300\n120\n400\n"});
    // 4294967296 wraps to 0, which breaks the ascending run.
    out.push_back({"wrapping_number", "0\n120\n4294967296\n"});
    std::string many;
    for (size_t i = 0; i <= kMAX_INDEX_NUMBERS; ++i)
        many += std::to_string(i) + "\n";
    out.push_back({"too_many_numbers", many});
    std::string large = good;
    large.resize(kMAX_INDEX_BYTES + 1, ' ');
    out.push_back({"too_large", large});
    // Well-formed: descending; digits among other bytes (0, then 1120); a line longer than a read
    // piece of 63 bytes, split into two numbers (0, 10, 20, 300; read whole it would give 1020
    // before 300 and no stretches).
    out.push_back({"ok_descending", "300\n120\n0\n"});
    out.push_back({"ok_labelled", "stretch 0 = 0\nstretch 1 = 12 0\n"});
    out.push_back({"ok_long_line", "0\n" + std::string(61, ' ') + "1020\n300\n"});
    out.push_back({"ok_good", good});
    return out;
}

// ---- Fuzz seeds ----

std::vector<Seeds> fuzzSeeds()
{
    const gamedbgen::Model model = gamedbgen::makeModel(gamedbgen::SetSize::Small);
    std::vector<Seeds> out = {{"road_file", {}}, {"light_file", {}}, {"model_index", {}}};
    for (const gamedbgen::CourseModel& record : model.courses) {
        if (record.checkpoints.size() < 2)
            continue;
        const Course course = buildCourse(record);
        const std::string stem = "gen_" + record.section;
        out[1].files.push_back({stem + "_light", lightFile(course.lights)});
        out[2].files.push_back({stem + "_model_index", modelIndexFile(course.modelIndex)});
    }
    // A road file of a whole course is megabytes: the seed is a short piece of road, the first
    // hairpin's entry with its areas, and every damaged copy of it.
    CourseDescription piece = mountainRoad(4);
    piece.plan = {{2.0f, 0.0f}, {4.0f, 30.0f}, {0.0f, 0.0f}};
    piece.clearance = 0.0f;
    const std::string road = writeRoadFile(buildCourse(piece, {1.5f}).road);
    out[0].files.push_back({"gen_piece", road});
    for (NamedBytes& v : damagedRoadFiles(road))
        out[0].files.push_back({"gen_piece_" + v.name, std::move(v.bytes)});
    const std::string light = out[1].files.front().bytes;
    // The variants past the size limits are megabytes: they stay fixtures of the tests.
    constexpr size_t kSEED_BYTES = 4096;
    for (NamedBytes& v : lightFileVariants(light))
        if (v.bytes.size() <= kSEED_BYTES)
            out[1].files.push_back({"gen_" + v.name, std::move(v.bytes)});
    const std::string index = out[2].files.front().bytes;
    for (NamedBytes& v : modelIndexVariants(index))
        if (v.bytes.size() <= kSEED_BYTES)
            out[2].files.push_back({"gen_" + v.name, std::move(v.bytes)});
    return out;
}

bool writeSeeds(const std::string& root, std::string* error)
{
    for (const Seeds& seeds : fuzzSeeds())
        for (const NamedBytes& file : seeds.files)
            if (!writeWhole(root + "/" + seeds.target + "/" + file.name, file.bytes, error))
                return false;
    return true;
}

} // namespace coursegen
