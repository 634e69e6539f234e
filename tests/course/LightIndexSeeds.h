#pragma once
// Light files and model index files made by the course tests: builders of the bytes, written
// here field by field so that the reader and the writer are checked against the layout rather than
// against each other, and the seeds of the fuzz targets light_file and model_index.
#include "course/cCourseLight.h"

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

namespace lightindextest {

using Bytes = std::vector<uint8_t>;

inline void putWord(Bytes& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

inline void putFloat(Bytes& out, float value)
{
    putWord(out, std::bit_cast<uint32_t>(value));
}

// A light whose every member differs from those of a light made with another marker.
inline cCourseLight::Light light(uint32_t point, float marker = 0.0f)
{
    cCourseLight::Light l;
    l.ulPathPoint = point;
    l.vDirection = {0.25f + marker, -1.0f - marker, 0.5f * marker};
    l.fDirectionRange = 12.0f + marker;
    l.fIntensityRange = 30.0f + 2.0f * marker;
    l.vOffset = {1.5f * marker, 6.0f + marker, -2.0f};
    l.fDirectionBlend = 0.75f - 0.01f * marker;
    return l;
}

inline void putLight(Bytes& out, const cCourseLight::Light& l)
{
    putWord(out, l.ulPathPoint);
    for (float f : {l.vDirection.x, l.vDirection.y, l.vDirection.z, l.fDirectionRange,
                    l.fIntensityRange, l.vOffset.x, l.vOffset.y, l.vOffset.z, l.fDirectionBlend})
        putFloat(out, f);
}

struct LightFileShape
{
    uint32_t magic = 0x46534C43; // "CLSF"
    uint32_t version = 1;
    int64_t count = -1;   // -1: the number of records
    size_t cutBytes = 0;  // bytes taken off the end
    size_t extraBytes = 0; // zero bytes added at the end
};

inline Bytes lightFile(const std::vector<cCourseLight::Light>& lights, LightFileShape shape = {})
{
    Bytes out;
    putWord(out, shape.magic);
    putWord(out, shape.version);
    putWord(out, shape.count < 0 ? uint32_t(lights.size()) : uint32_t(shape.count));
    for (const cCourseLight::Light& l : lights)
        putLight(out, l);
    out.resize(out.size() - std::min(shape.cutBytes, out.size()));
    out.insert(out.end(), shape.extraBytes, 0);
    return out;
}

struct Seed
{
    std::string name;
    Bytes bytes;
    bool reads; // the reader accepts it
};

inline std::vector<Seed> lightSeeds()
{
    const std::vector<cCourseLight::Light> three = {light(10, 1), light(20, 2), light(30, 3)};
    return {
        {"three_lights", lightFile(three), true},
        {"empty", lightFile({}), true},
        {"unsorted_with_repeat", lightFile({light(900, 1), light(100, 2), light(900, 3)}), true},
        {"wide_points", lightFile({light(0, 1), light(0xFFFFFFFFu, 2)}), true},
        {"bad_magic", lightFile(three, {.magic = 0x46534C44}), false},
        {"version_0", lightFile(three, {.version = 0}), false},
        {"version_2", lightFile(three, {.version = 2}), false},
        {"version_3", lightFile(three, {.version = 3}), false},
        {"count_beyond", lightFile(three, {.count = 4}), false},
        {"count_short", lightFile(three, {.count = 2}), false},
        {"count_huge", lightFile(three, {.count = 0xFFFFFFFF}), false},
        {"count_over_limit", lightFile({}, {.count = cCourseLight::kMAX_LIGHTS + 1}), false},
        {"cut_record", lightFile(three, {.cutBytes = 1}), false},
        {"trailing_bytes", lightFile(three, {.extraBytes = 4}), false},
        {"short_header", Bytes{'C', 'L', 'S', 'F', 1, 0}, false},
    };
}

inline Bytes text(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

// Model index files; `reads` says whether they give stretches on a path of 500 points.
inline std::vector<Seed> modelIndexSeeds()
{
    return {
        {"ascending", text("0\n120\n300\n"), true},
        {"descending", text("300\n120\n0\n"), true},
        {"labels_crlf", text("start = 0\r\nnext = 120\r\n\r\n-- end --\r\n400"), true},
        // Split after 63 bytes: 0, 1, 20, 300.
        {"long_line", text("0\n" + std::string(62, ' ') + "120\n300\n"), true},
        {"past_the_path", text("0\n250\n700\n"), true},
        {"one_number", text("0\n"), false},
        {"no_digits", text("none\nhere\n"), false},
        {"equal_neighbours", text("0\n120\n120\n300\n"), false},
        {"turning", text("0\n200\n100\n"), false},
        {"wrapping", text("0\n4294967296\n"), false},
        {"empty", Bytes{}, false},
    };
}

} // namespace lightindextest
