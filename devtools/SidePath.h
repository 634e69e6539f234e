#pragma once
// The particle side paths of a course and the wall probes the particle test draws to judge them.
// From every point of the centre path the walls are probed sideways (checkWall from the point to
// a point beside it); the wall points found make one path file per side, which the race's
// particle manager reads to place the particles' side planes.
//
// Side-path file (little-endian; a kind 'P' path file as cPathUtil::load reads it):
//   0  "PathP" and a zero byte     6  1     7  1
//   8  u32 16 x n                  12 u32 n
//   16 "ForParticle" and a zero byte          28 u32 0
//   32 n records: f32 x, y, z of the wall point, f32 0
//
// The wall query goes through a function pointer so that the generator runs over the course
// collision in the tool and over stand-ins in tests, fuzzing and benchmarks.
#include <cstdint>
#include <vector>

#include "engine/scene/math/sVector3d.h"

struct cCrsColliResult;

namespace SidePath {

typedef bool (*CheckWall)(void* context, cCrsColliResult* result,
                          const _sSerial::_sVector3d& position,
                          const _sSerial::_sVector3d& previous);

// A centre path: closed (CourseType 3) wraps the neighbours of its ends, open clamps them.
struct Centre
{
    const _sSerial::_sVector3d* points = nullptr;
    int32_t count = 0;
    bool closed = false;
};

constexpr uint32_t kHEADER_BYTES = 32;
constexpr uint32_t kRECORD_BYTES = 16;
// A side path needs a segment, as the path reader does.
constexpr int32_t kMIN_POINTS = 2;
// Side-path probes: 1 to kPROBES units out; a side without any wall starts at kFIRST_DISTANCE;
// no point lies nearer than kMIN_DISTANCE.
constexpr int32_t kPROBES = 50;
constexpr float kFIRST_DISTANCE = 5.0f;
constexpr float kMIN_DISTANCE = 0.1f;
// Diagnostic probes: the kFOCUS_POINTS points from focus - kFOCUS_POINTS / 2, reaching out
// kFOCUS_REACH, then kFOCUS_STEPS shorter ones raised kFOCUS_RAISE each.
constexpr int32_t kFOCUS_POINTS = 100;
constexpr float kFOCUS_REACH = 7.0f;
constexpr int32_t kFOCUS_STEPS = 10;
constexpr float kFOCUS_RAISE = 0.1f;

// The point of index k, taken modulo the count (negative from the end); zero on an empty path.
_sSerial::_sVector3d point(const Centre& centre, int64_t k);
// The unit vector to the right of the path at index k: d x (0, 1, 0), d the normalised vector
// from point k - 1 to point k + 1 (open paths clamp both to the ends). Zero where the neighbours
// coincide or are not finite, so that no probe leaves its point.
_sSerial::_sVector3d lateral(const Centre& centre, int64_t k);
// A checkWall answer that met a wall: the hit flag and bit 15 of the attribute.
bool isWallContact(bool hit, const cCrsColliResult& result);

// The whole file of one side (0 left, 1 right) in *out; false, and out empty, for a path of
// fewer than kMIN_POINTS points, another side or no checkWall.
bool build(const Centre& centre, int32_t side, CheckWall checkWall, void* context,
           std::vector<uint8_t>* out);

// A side-path name the tool may write: relative and without a ".." component, so that a course
// record cannot send the file outside the data folders.
bool isSafeName(const char* name);

enum Result {
    RESULT_OK = 0,
    RESULT_NO_PATH,      // fewer than kMIN_POINTS centre points: nothing written
    RESULT_NO_NAME,      // the course record has no usable side-path name
    RESULT_UNSAFE_NAME,  // absolute, or holding ".."
    RESULT_WRITE_FAILED, // the file could not be put in place; the old one, if any, stays
};
const char* resultText(Result result);

// The file of one side written whole under name (temporary file, then rename).
Result write(const char* name, const Centre& centre, int32_t side, CheckWall checkWall,
             void* context);

// The diagnostic probes around a focus point, in drawing order.
struct Probe
{
    enum Colour : uint8_t { COLOUR_DEFAULT = 0, COLOUR_RED = 1, COLOUR_YELLOW = 2 };
    _sSerial::_sVector3d from;
    _sSerial::_sVector3d to;
    Colour colour;
    bool depthTest;
};
void probeFocus(const Centre& centre, int32_t focus, CheckWall checkWall, void* context,
                std::vector<Probe>* out);
// The focus index moved by step and wrapped into [0, count); 0 on an empty path.
int32_t moveFocus(int32_t focus, int32_t step, int32_t count);

} // namespace SidePath
