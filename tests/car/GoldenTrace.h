#pragma once
// The driving core's golden traces: runs of the physics car and the computer rival on the
// generated circuit, every kEVERY-th frame one line per car with its pose, speed, engine, path,
// cornering, tyre travel and car-to-car values as the bits of their floats. The files under
// tests/car/data/ pin them; the test build (car_tests) and the optimised
// build (tools/cartrace) compare the same run against it, so a changed constant or step order of
// the driving step, and a compiler that contracts or reorders its float arithmetic, show there.
#include <string>
#include <vector>

struct OtherCarPath;

namespace car_harness {

namespace golden {

// The traces, each pinned by its file under tests/car/data/:
// - lap: the physics car (the scripted driver) and the computer rival on the generated circuit
//   from the grid over the physics car's first lap, with a stretch where the driver lifts and
//   brakes (the brake's loss, the automatic's shifts down);
// - slide: the physics car alone from a flying start onto a guide path bent into two jogs
//   sharper than any bend of the generated roads (theirs stay under the cornering penalty's
//   angle), the wheel turned into them, so the penalty, the slide it builds, the lost grip down
//   to its floor and the slide's pull weight run;
// - versus: a store versus race of two physics cars, the scripted driver against the guide
//   path's driving, which meet from the grid (the car-to-car push), and the scripted driver
//   then steered into the wall for a second (the versus wall scrub).
struct Trace
{
    const char* name;
    const char* file; // under tests/car/data/
    // Runs it (the data folder set up by the caller) and gives the lines of the trace, header
    // lines (starting with '#') first.
    std::vector<std::string> (*run)();
};
const std::vector<Trace>& traces();
// The trace of a file's name (its last path component), null when none.
const Trace* traceOfFile(const std::string& path);
// The trace's file under the top of the tree.
std::string fileOf(const std::string& top, const Trace& trace);

// The lap's frames: the countdown on the grid with the pedal floored (the launch revs), then the
// race (the physics car's first lap takes fewer) and the braking stretch; and the sampling.
constexpr int kGRID_FRAMES = 60;
constexpr int kFRAMES = 1500;
constexpr int kBRAKE_FIRST = 700, kBRAKE_LAST = 760;
constexpr int kEVERY = 10;
// The rival's id: one that steers by the guide path, with pops on entering bends.
constexpr int kRIVAL = 8;
// The slide's race frames, its flying start's share of the top speed, and each jog of the guide
// path: its first point, and the points it leans out over and back in after (a tenth of a metre
// sideways a quarter-metre point: 0.38 rad against the path, over the penalty's 0.3).
constexpr int kSLIDE_FRAMES = 240;
constexpr float kSLIDE_START_SPEED = 0.7f;
constexpr int kJOG_FIRST[2] = {100, 150};
constexpr int kJOG_RAMP = 8, kJOG_BACK = 30;
constexpr float kJOG_STEP = 0.1f;
// The slide's frames with the wheel turned right, into the jogs.
constexpr int kSLIDE_STEER_FIRST = 8, kSLIDE_STEER_LAST = 40;
// Leans a guide path sideways from a point as the slide's jogs do.
void jog(OtherCarPath* path, int first);
// The versus race's frames, and those where the scripted driver steers right into the wall (the
// versus rule of the wall scrub).
constexpr int kVERSUS_FRAMES = 600;
constexpr int kVERSUS_WALL_FIRST = 300, kVERSUS_WALL_LAST = 360;

// Reads a trace file's lines; false with the reason.
bool read(const std::string& path, std::vector<std::string>* lines, std::string* error);
// Writes the lines; false with the reason.
bool write(const std::string& path, const std::vector<std::string>& lines, std::string* error);

// "" when the two traces agree line by line (headers included); otherwise the first
// difference: frame, car and every field that differs with both values.
std::string compare(const std::vector<std::string>& expected, const std::vector<std::string>& actual);

} // namespace golden

} // namespace car_harness
