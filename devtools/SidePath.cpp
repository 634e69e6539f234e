/*
 * Turns a course's centre path into wall path files, and into coloured line segments that show
 * what the wall probes met. write checks the path and the name, lets build fill a buffer in
 * memory, and touches the disk last, so a refused request changes no file. build and probeFocus
 * both go sideways along lateral, query checkWall and judge the answer with isWallContact. Each
 * run passes one collision result through all its queries, and build also carries the last
 * distance forward, so points must be taken in path order.
 */
#include "devtools/SidePath.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "core/nuvoset/ByteOrder.h"
#include "core/nuvoset/HostFile.h"
#include "course/cCrsColliResult.h"

namespace SidePath {

namespace {

using _sSerial::_sVector3d;

const _sVector3d kUP(0.0f, 1.0f, 0.0f);
constexpr uint32_t kWALL_BIT = 0x8000;

// The C++ remainder keeps the sign of k: for -1 and count 10 it is -1, lifted to 9. The count must
// be above 0, which callers check.
int64_t wrap(int64_t k, int32_t count)
{
    const int64_t m = k % count;
    return m < 0 ? m + count : m;
}

void putFloat(uint8_t* at, float value)
{
    nuvo::storeLE<uint32_t>(at, std::bit_cast<uint32_t>(value));
}

} // namespace

_sVector3d point(const Centre& centre, int64_t k)
{
    if (centre.points == nullptr || centre.count <= 0)
        return _sVector3d::zero;
    // Wraps on open paths too; clamping at the ends is left to lateral.
    return centre.points[wrap(k, centre.count)];
}

_sVector3d lateral(const Centre& centre, int64_t k)
{
    if (centre.points == nullptr || centre.count <= 0)
        return _sVector3d::zero;
    int64_t prev = k - 1;
    int64_t next = k + 1;
    // At the first point of an open path this uses points 0 and 1 rather than measuring across the
    // gap to the last one.
    if (!centre.closed) {
        if (prev < 0)
            prev = 0;
        if (next > centre.count - 1)
            next = centre.count - 1;
    }
    const _sVector3d d = point(centre, next) - point(centre, prev);
    const float squared = d.lengthSquared();
    // A zero or non-finite direction has no side: the probes stay on the point.
    if (!(squared > 0.0f) || !std::isfinite(squared))
        return _sVector3d::zero;
    // For a path heading along -z this gives +x. The y part is 0 on any slope, so probes stay
    // level.
    return d.normalized().cross(kUP);
}

bool isWallContact(bool hit, const cCrsColliResult& result)
{
    // The flag is tested first because the shared result may still hold the attribute of an
    // earlier query.
    return hit && (result.ulAttribute & kWALL_BIT) != 0;
}

bool build(const Centre& centre, int32_t side, CheckWall checkWall, void* context,
           std::vector<uint8_t>* out)
{
    out->clear();
    if (centre.points == nullptr || centre.count < kMIN_POINTS || side < 0 || side > 1
        || checkWall == nullptr)
        return false;
    const uint32_t n = uint32_t(centre.count);
    // Filling with zeros also sets the header bytes that are not written below. 100 points take 32
    // + 1600 = 1632 bytes.
    out->assign(kHEADER_BYTES + size_t(kRECORD_BYTES) * n, 0);
    uint8_t* bytes = out->data();
    std::memcpy(bytes, "PathP", 6);
    bytes[6] = 1;
    bytes[7] = 1;
    nuvo::storeLE<uint32_t>(bytes + 8, kRECORD_BYTES * n);
    nuvo::storeLE<uint32_t>(bytes + 12, n);
    std::memcpy(bytes + 16, "ForParticle", 12);

    // Side 0 gives -1 and side 1 gives +1, which turns the rightward vector to the left for side
    // 0.
    const float sign = float(2 * side - 1);
    cCrsColliResult result; // one record for the whole side: each answer hints the next query
    float previous = kFIRST_DISTANCE;
    uint8_t* record = bytes + kHEADER_BYTES;
    for (uint32_t i = 0; i < n; ++i, record += kRECORD_BYTES) {
        const _sVector3d p = centre.points[i];
        const _sVector3d l = lateral(centre, i) * sign;
        // If no probe meets a wall, the previous point's distance stands, so the line bridges gaps
        // in the wall.
        float distance = previous;
        for (int32_t k = 1; k <= kPROBES; ++k) {
            const bool hit = checkWall(context, &result, p + l * float(k), p);
            if (isWallContact(hit, result)) {
                // Takes the depth back off the probe length: a contact at k = 7 with depth 0.4
                // puts the wall at 6.6.
                distance = float(k) - result.fDistance;
                break;
            }
        }
        // Not "max": a NaN depth takes the minimum too rather than poisoning every later point.
        if (!(distance >= kMIN_DISTANCE))
            distance = kMIN_DISTANCE;
        const _sVector3d wall = p + l * distance;
        putFloat(record + 0, wall.x);
        putFloat(record + 4, wall.y);
        putFloat(record + 8, wall.z);
        putFloat(record + 12, 0.0f);
        previous = distance;
    }
    return true;
}

bool isSafeName(const char* name)
{
    if (name == nullptr || name[0] == '\0' || name[0] == '/' || name[0] == '\\')
        return false;
    // Refuses two dots anywhere, even inside a name like "a..b". Reading c[1] stays in bounds, as
    // c[0] is not the terminator.
    for (const char* c = name; *c != '\0'; ++c)
        if (c[0] == '.' && c[1] == '.')
            return false;
    return true;
}

const char* resultText(Result result)
{
    switch (result) {
    case RESULT_OK:
        return "written";
    case RESULT_NO_PATH:
        return "the centre path has fewer than 2 points";
    case RESULT_NO_NAME:
        return "the course has no side-path name";
    case RESULT_UNSAFE_NAME:
        return "the side-path name is absolute or holds \"..\"";
    case RESULT_WRITE_FAILED:
        return "the file could not be written";
    }
    return "?";
}

Result write(const char* name, const Centre& centre, int32_t side, CheckWall checkWall,
             void* context)
{
    if (centre.points == nullptr || centre.count < kMIN_POINTS)
        return RESULT_NO_PATH;
    if (name == nullptr || name[0] == '\0')
        return RESULT_NO_NAME;
    if (!isSafeName(name))
        return RESULT_UNSAFE_NAME;
    std::vector<uint8_t> bytes;
    // The path was checked above, so what can still fail here is the side or a null checkWall.
    if (!build(centre, side, checkWall, context, &bytes))
        return RESULT_NO_PATH;
    if (nuvo::HostFile::replace(name, bytes.data(), bytes.size(), false) != nuvo::HostFile::RESULT_OK)
        return RESULT_WRITE_FAILED;
    return RESULT_OK;
}

void probeFocus(const Centre& centre, int32_t focus, CheckWall checkWall, void* context,
                std::vector<Probe>* out)
{
    out->clear();
    if (centre.points == nullptr || centre.count <= 0 || checkWall == nullptr)
        return;
    cCrsColliResult result;
    for (int32_t j = 0; j < kFOCUS_POINTS; ++j) {
        // Runs from focus - 50 to focus + 49; point and lateral accept indices outside the path.
        const int64_t k = int64_t(focus) + j - kFOCUS_POINTS / 2;
        const _sVector3d p = point(centre, k);
        const _sVector3d right = lateral(centre, k);
        for (int32_t s = 0; s < 2; ++s) {
            const _sVector3d l = s == 0 ? right : -right;
            const bool reach = checkWall(context, &result, p + l * kFOCUS_REACH, p);
            // A wall at full reach gives one red segment and ends this side; the shorter probes
            // run only when it is missed.
            if (isWallContact(reach, result)) {
                out->push_back({p, p + l * (kFOCUS_REACH - result.fDistance), Probe::COLOUR_RED,
                                true});
                continue;
            }
            for (int32_t i = 0; i < kFOCUS_STEPS; ++i) {
                // The lengths fall from 7.0 to 0.7 in steps of 0.7. The raise is for drawing only,
                // to keep the segments apart: each query still starts at p.
                const float h = float(kFOCUS_STEPS - i) * kFOCUS_REACH / float(kFOCUS_STEPS);
                const bool hit = checkWall(context, &result, p + l * h, p);
                const _sVector3d b = p + kUP * (float(i) * kFOCUS_RAISE);
                const bool wall = isWallContact(hit, result);
                if (hit)
                    out->push_back({b, b + l * (h - result.fDistance),
                                    wall ? Probe::COLOUR_RED : Probe::COLOUR_DEFAULT, true});
                else
                    out->push_back({b, b + l * h, Probe::COLOUR_DEFAULT, true});
                // Adds the probe's full length without depth test, so that it shows even behind
                // the wall it met.
                if (wall)
                    out->push_back({b, b + l * h, Probe::COLOUR_YELLOW, false});
            }
        }
    }
}

int32_t moveFocus(int32_t focus, int32_t step, int32_t count)
{
    if (count <= 0)
        return 0;
    // Added in 64 bits so the sum cannot overflow. Focus 2 moved by -5 on 10 points gives 7.
    return int32_t(wrap(int64_t(focus) + step, count));
}

} // namespace SidePath
