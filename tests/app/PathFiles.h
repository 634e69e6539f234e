#pragma once
// Path files made for the tests, the fuzz seeds (PathTest.cpp) and the benchmark: records of
// either kind written little-endian behind a header whose fields a case may falsify, and the
// points of a smooth generated loop in the shape of a course's centre line.
#include "app/cPathUtil.h"
#include "core/nuvoset/ByteOrder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

namespace path_files {

using Bytes = std::vector<uint8_t>;

// What a case changes in an otherwise well-formed file.
struct Falsify
{
    const char* magic = "Path";
    std::optional<int32_t> size;  // the record block size word; default count x record size
    std::optional<int32_t> count; // the count word; default the records written
    size_t cut = 0;               // bytes left off the end
    size_t trailing = 0;          // bytes added after the records
    uint8_t unread = 0;           // filler of the bytes the reader skips (5 to 7 and 16 to 31)
};

inline size_t recordFloats(uint8_t kind)
{
    return kind == cPathUtil::kKIND_VERTEX ? 12 : 4;
}

// A path file of the given kind holding the records: x, y, z, U for 'P', all twelve floats for
// 'V' (any other kind byte writes 'P'-sized records).
inline Bytes pathFile(uint8_t kind, const std::vector<PATH_VERTEX>& records,
                      const Falsify& falsify = {})
{
    const size_t floats = recordFloats(kind);
    const size_t blockBytes = records.size() * floats * 4;
    Bytes out(cPathUtil::kHEADER_BYTES + blockBytes, falsify.unread);
    std::memcpy(out.data(), falsify.magic, 4);
    out[4] = kind;
    nuvo::storeLE<int32_t>(out.data() + 8, falsify.size.value_or(int32_t(blockBytes)));
    nuvo::storeLE<int32_t>(out.data() + 12, falsify.count.value_or(int32_t(records.size())));
    uint8_t* at = out.data() + cPathUtil::kHEADER_BYTES;
    for (const PATH_VERTEX& record : records) {
        float values[12];
        std::memcpy(values, &record, sizeof(values));
        for (size_t i = 0; i < floats; ++i, at += 4) {
            uint32_t bits;
            std::memcpy(&bits, &values[i], 4);
            nuvo::storeLE<uint32_t>(at, bits);
        }
    }
    for (size_t i = 0; i < falsify.trailing; ++i)
        out.push_back(uint8_t(0xA5 ^ i));
    out.resize(out.size() - std::min(falsify.cut, out.size()));
    return out;
}

inline PATH_VERTEX vertex(float x, float y, float z, float u = 0.0f)
{
    PATH_VERTEX v = {};
    v.x = x;
    v.y = y;
    v.z = z;
    v.U = u;
    return v;
}

// A closed loop of about 1.6 km: an ellipse with wobbles, rising and falling by a few metres,
// sampled at unevenly spaced parameters (spacing varies by about half), so that segment lengths
// differ. The last point stops one step short of the first, so the closing segment is a normal
// one. The extra floats of each record are filled from the seed; U marks every seventh point.
inline std::vector<PATH_VERTEX> loopCurve(int count, uint32_t seed = 1)
{
    constexpr double kTwoPi = 6.283185307179586;
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> extra(-5.0f, 5.0f);
    std::vector<PATH_VERTEX> out;
    out.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        const double s = double(i) / count;
        const double theta = kTwoPi * (s + 0.025 * std::sin(kTwoPi * 3.0 * s));
        PATH_VERTEX v = vertex(float(300.0 * std::cos(theta) + 25.0 * std::cos(3.0 * theta)),
                               float(8.0 * std::sin(2.0 * theta) + 2.0 * std::cos(5.0 * theta)),
                               float(200.0 * std::sin(theta) + 20.0 * std::sin(2.0 * theta)),
                               i % 7 == 0 ? 1.0f : 0.0f);
        for (float& f : v.userA)
            f = extra(random);
        v.V = float(i) * 0.25f;
        for (float& f : v.userB)
            f = extra(random);
        out.push_back(v);
    }
    return out;
}

// The bytes written to a new file under the system's temporary folder; its name, or empty when
// it cannot be written. The caller removes it.
inline std::string writeTemporary(const Bytes& bytes, const char* stem = "path")
{
    std::string name = std::string("/tmp/") + stem + "_XXXXXX";
    const int fd = ::mkstemp(name.data());
    if (fd < 0)
        return {};
    FILE* file = ::fdopen(fd, "wb");
    if (!file) {
        ::close(fd);
        return {};
    }
    const bool written =
        bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const bool closed = std::fclose(file) == 0;
    return written && closed ? name : std::string();
}

} // namespace path_files
