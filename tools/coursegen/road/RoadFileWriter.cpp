/*
 * Turns a mesh into the bytes of a road file, and turns such a file into a set of damaged copies.
 * The writer fixes the size and place of all the tables first, allocates the image once, then
 * fills each record at its computed offset, so nothing may be written before the layout is known.
 * Neighbours come from matching shared edges, and surface patches from the corner positions and
 * normals. The damaged copies are made by patching or cutting the good image through the same
 * header positions, so both halves depend on one layout.
 */
#include "tools/coursegen/road/RoadFileWriter.h"

#include "core/nuvoset/ByteOrder.h"
#include "course/RoadFile.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <utility>

namespace coursegen {

namespace {

// Overwrites four bytes in place and never grows the string, so the caller must have sized it to
// at least at + 4.
void putU32(std::string& out, size_t at, uint32_t value)
{
    nuvo::storeLE<uint32_t>(&out[at], value);
}

void putI32(std::string& out, size_t at, int32_t value)
{
    putU32(out, at, uint32_t(value));
}

void putF32(std::string& out, size_t at, float value)
{
    putU32(out, at, std::bit_cast<uint32_t>(value));
}

uint32_t getU32(const std::string& in, size_t at)
{
    return nuvo::loadLE<uint32_t>(&in[at]);
}

// Neighbour k of every triangle: the other triangle of edge k when exactly two share it.
std::vector<int32_t> findNeighbours(const std::vector<RoadTriangle>& triangles)
{
    // -1 is the border mark; an entry keeps it unless its edge finds exactly one partner below.
    std::vector<int32_t> neighbours(triangles.size() * 3, -1);
    std::vector<std::pair<uint64_t, uint32_t>> edges; // (undirected edge, triangle * 3 + k)
    edges.reserve(neighbours.size());
    for (size_t t = 0; t < triangles.size(); ++t) {
        for (int k = 0; k < 3; ++k) {
            // Edge k ends at corner k and starts at the corner before it: edge 0 is v2-v0, edge 1
            // is v0-v1, edge 2 is v1-v2.
            const uint32_t a = uint32_t(triangles[t].v[(k + 2) % 3]);
            const uint32_t b = uint32_t(triangles[t].v[k]);
            // The smaller index goes in the high half, so 7-3 and 3-7 give the same key whichever
            // way each triangle runs along the edge.
            const uint64_t key = (uint64_t(std::min(a, b)) << 32) | std::max(a, b);
            // Triangle and edge share one number, which is also the slot in neighbours: triangle
            // 5, edge 2 gives 17, and 17 / 3 gives 5 back.
            edges.emplace_back(key, uint32_t(t * 3 + size_t(k)));
        }
    }
    // Sorting puts equal keys side by side, so the loop below can treat each shared edge as one
    // run from i to j.
    std::sort(edges.begin(), edges.end());
    for (size_t i = 0; i < edges.size();) {
        size_t j = i;
        while (j < edges.size() && edges[j].first == edges[i].first)
            ++j;
        if (j - i == 2) {
            neighbours[edges[i].second] = int32_t(edges[i + 1].second / 3);
            neighbours[edges[i + 1].second] = int32_t(edges[i].second / 3);
        }
        i = j;
    }
    return neighbours;
}

} // namespace

std::string writeRoadFile(const RoadMesh& mesh)
{
    using namespace roadfile;
    // Listed in table index order, the order kRecordBytes is indexed by. Triangles and vertices
    // count twice because each triangle also has a surface record and each vertex a mark.
    const size_t counts[kTableCount] = {0,
                                        mesh.vertices.size(),
                                        mesh.triangles.size(),
                                        0,
                                        mesh.areas.size(),
                                        mesh.triangles.size(),
                                        mesh.vertices.size()};
    size_t offsets[kTableCount];
    size_t end = kHeaderBytes;
    // The tables follow each other without gaps. An empty one takes no bytes and gets the same
    // offset as the table after it.
    for (int t = 0; t < kTableCount; ++t) {
        offsets[t] = end;
        end += counts[t] * kRecordBytes[t];
    }
    // The zero fill matters: bytes that no write below reaches, such as 24 and 25 of a triangle
    // record, stay zero.
    std::string out(end, '\0');
    putU32(out, kMagicAt, kMagic);
    putU32(out, kVersionAt, mesh.version);
    for (int t = 0; t < kTableCount; ++t) {
        putU32(out, countAt(t), uint32_t(counts[t]));
        putU32(out, offsetAt(t), uint32_t(offsets[t]));
    }

    for (size_t i = 0; i < mesh.vertices.size(); ++i) {
        const RoadVertex& v = mesh.vertices[i];
        const size_t at = offsets[kTABLE_VERTEX] + i * kRecordBytes[kTABLE_VERTEX];
        for (int c = 0; c < 3; ++c) {
            putF32(out, at + 4 * size_t(c), v.position[c]);
            putF32(out, at + 12 + 4 * size_t(c), v.normal[c]);
        }
        putU32(out, offsets[kTABLE_VERTEX_MARK] + 4 * i, v.mark);
    }

    // Needs the whole triangle list, so it runs once before the loop; the result is flat, three
    // entries per triangle.
    const std::vector<int32_t> neighbours = findNeighbours(mesh.triangles);
    const size_t vertexCount = mesh.vertices.size();
    for (size_t i = 0; i < mesh.triangles.size(); ++i) {
        const RoadTriangle& tri = mesh.triangles[i];
        const size_t at = offsets[kTABLE_TRIANGLE] + i * kRecordBytes[kTABLE_TRIANGLE];
        for (int k = 0; k < 3; ++k) {
            putI32(out, at + 4 * size_t(k), tri.v[k]);
            putI32(out, at + 12 + 4 * size_t(k), neighbours[i * 3 + size_t(k)]);
        }
        nuvo::storeLE<uint16_t>(&out[at + 26], tri.attribute);

        // The surface record; a triangle naming a missing vertex gets a zero patch (the loader
        // refuses such a file anyway).
        float p[3][3] = {};
        float n[3][3] = {};
        for (int k = 0; k < 3; ++k) {
            // Skips only the missing corner, which keeps its zeros; the other corners are still
            // copied. The test must come before mesh.vertices is indexed.
            if (tri.v[k] < 0 || size_t(tri.v[k]) >= vertexCount)
                continue;
            const RoadVertex& v = mesh.vertices[size_t(tri.v[k])];
            std::copy(v.position, v.position + 3, p[k]);
            std::copy(v.normal, v.normal + 3, n[k]);
        }
        float points[kCONTROL_POINTS][3];
        patchControlPoints(p, n, points);
        const size_t s = offsets[kTABLE_SURFACE] + i * kRecordBytes[kTABLE_SURFACE];
        // Surface i names triangle i, so the two tables must stay in the same order. With ten
        // control points the record ends at 8 + 10 * 12 = 128 bytes.
        putI32(out, s, int32_t(i));
        putF32(out, s + 4, signedArea(p[0], p[1], p[2]));
        for (int c = 0; c < kCONTROL_POINTS; ++c)
            for (int x = 0; x < 3; ++x)
                putF32(out, s + 8 + 12 * size_t(c) + 4 * size_t(x), points[c][x]);
    }

    for (size_t i = 0; i < mesh.areas.size(); ++i) {
        const RoadArea& a = mesh.areas[i];
        // Four plane floats fill bytes 0 to 15, three corners 16 to 51, and the start triangle 52
        // to 55.
        const size_t at = offsets[kTABLE_AREA] + i * kRecordBytes[kTABLE_AREA];
        for (int c = 0; c < 4; ++c)
            putF32(out, at + 4 * size_t(c), a.plane[c]);
        for (int k = 0; k < 3; ++k)
            for (int c = 0; c < 3; ++c)
                putF32(out, at + 16 + 12 * size_t(k) + 4 * size_t(c), a.corner[k][c]);
        putI32(out, at + 52, a.startTriangle);
    }
    return out;
}

std::vector<NamedBytes> damagedRoadFiles(const std::string& good)
{
    using namespace roadfile;
    std::vector<NamedBytes> out;
    out.push_back({"empty", std::string()});
    out.push_back({"header_truncated", good.substr(0, std::min(good.size(), kHeaderBytes / 2))});
    // The lambdas below read counts and offsets from the header, so a shorter input yields just
    // the two entries above.
    if (good.size() < kHeaderBytes)
        return out;

    // Each change works on a fresh copy, so a variant carries its own damage and none from the
    // variants before it.
    auto variant = [&](const std::string& name, auto&& change) {
        std::string bytes = good;
        change(bytes);
        out.push_back({name, std::move(bytes)});
    };
    auto count = [&](int table) { return getU32(good, countAt(table)); };
    auto offset = [&](int table) { return getU32(good, offsetAt(table)); };

    variant("bad_magic", [](std::string& b) { b[0] = 'X'; });
    variant("version_3", [](std::string& b) { putU32(b, kVersionAt, 3); });
    out.push_back({"truncated_half", good.substr(0, kHeaderBytes + (good.size() - kHeaderBytes) / 2)});
    // A file that is all header is left out, since cutting four bytes would damage the header
    // instead of a table.
    if (good.size() > kHeaderBytes)
        out.push_back({"truncated_tail", good.substr(0, good.size() - 4)});

    static constexpr const char* kTableNames[kTableCount] = {
        "attribute", "vertex", "triangle", "extra", "area", "surface", "mark"};
    // Past the end even for an empty table, and still a multiple of 4.
    const uint32_t past = uint32_t((good.size() + 4) & ~size_t(3));
    for (int t = 0; t < kTableCount; ++t) {
        const std::string table = kTableNames[t];
        // For a 1000-byte file past is 1004, so the table starts beyond the end whatever its
        // count.
        variant(table + "_table_outside", [&](std::string& b) { putU32(b, offsetAt(t), past); });
        variant(table + "_offset_misaligned",
                [&](std::string& b) { putU32(b, offsetAt(t), offset(t) + 2); });
    }
    // The largest positive 32-bit signed value: multiplied by a record size it no longer fits in
    // 32 bits. The next variant sets just the top bit, which reads as negative when signed.
    variant("triangle_count_overflow",
            [](std::string& b) { putU32(b, countAt(kTABLE_TRIANGLE), 0x7FFFFFFFu); });
    variant("triangle_count_negative",
            [](std::string& b) { putU32(b, countAt(kTABLE_TRIANGLE), 0x80000000u); });
    variant("area_count_overflow",
            [](std::string& b) { putU32(b, countAt(kTABLE_AREA), 0xFFFFFFFFu); });

    const uint32_t vertices = count(kTABLE_VERTEX);
    const uint32_t triangles = count(kTABLE_TRIANGLE);
    const size_t tri0 = offset(kTABLE_TRIANGLE);
    const size_t area0 = offset(kTABLE_AREA);
    const size_t surf0 = offset(kTABLE_SURFACE);
    // Subtracts instead of adding, so a huge offset cannot wrap round; the first test keeps
    // good.size() - at from going below zero.
    auto fits = [&](size_t at, size_t bytes) { return at <= good.size() && bytes <= good.size() - at; };
    // Needs a count above zero, because 0 - 1 would wrap to the largest unsigned value.
    if (count(kTABLE_SURFACE) > 0)
        variant("surface_count_mismatch", [&](std::string& b) {
            putU32(b, countAt(kTABLE_SURFACE), count(kTABLE_SURFACE) - 1);
        });
    if (count(kTABLE_VERTEX_MARK) > 0)
        variant("mark_count_mismatch", [&](std::string& b) {
            putU32(b, countAt(kTABLE_VERTEX_MARK), count(kTABLE_VERTEX_MARK) - 1);
        });
    if (triangles > 0 && fits(tri0, 32)) {
        // The count itself is the first invalid index: with 4 vertices the valid ones are 0 to 3,
        // and 4 is written.
        variant("vertex_index_out_of_range",
                [&](std::string& b) { putU32(b, tri0 + 0, vertices); });
        variant("vertex_index_negative", [&](std::string& b) { putI32(b, tri0 + 4, -1); });
        // Uses the triangle count and not -1, since -1 is a legal neighbour at a border.
        variant("neighbour_out_of_range",
                [&](std::string& b) { putU32(b, tri0 + 12, triangles); });
    }
    if (count(kTABLE_AREA) > 0 && fits(area0, 56))
        variant("area_start_out_of_range", [&](std::string& b) { putU32(b, area0 + 52, triangles); });
    if (count(kTABLE_SURFACE) > 0 && fits(surf0, 128)) {
        variant("surface_index_out_of_range", [&](std::string& b) { putU32(b, surf0, triangles); });
        variant("zero_area", [&](std::string& b) { putF32(b, surf0 + 4, 0.0f); });
        variant("negative_area", [&](std::string& b) { putF32(b, surf0 + 4, -1.0f); });
        // NaN compares false with every number, so a test for area <= 0 alone would not catch it;
        // infinity, in turn, passes a test for area > 0.
        variant("nan_area", [&](std::string& b) {
            putF32(b, surf0 + 4, std::numeric_limits<float>::quiet_NaN());
        });
        variant("infinite_area", [&](std::string& b) {
            putF32(b, surf0 + 4, std::numeric_limits<float>::infinity());
        });
    }
    return out;
}

} // namespace coursegen
