#pragma once
// The driving core's golden trace: the physics car (the scripted driver) and the computer rival
// on the generated circuit from the grid over the physics car's first lap, every kEVERY-th
// frame one line per car with its pose, speed, engine and path values as the bits of their
// floats. The file under tests/car/data/ pins them; the test build (car_tests) and the optimised
// build (tools/cartrace) compare the same run against it, so a changed constant or step order of
// the driving step, and a compiler that contracts or reorders its float arithmetic, show there.
#include <string>
#include <vector>

namespace car_harness {

namespace golden {

// Frames of the run: the countdown on the grid with the pedal floored (the launch revs), then
// the race (the physics car's first lap takes fewer), with a stretch where the driver lifts and
// brakes (the brake's loss, the automatic's shifts down); and the sampling.
constexpr int kGRID_FRAMES = 60;
constexpr int kFRAMES = 1500;
constexpr int kBRAKE_FIRST = 700, kBRAKE_LAST = 760;
constexpr int kEVERY = 10;
// The rival's id: one that steers by the guide path, with pops on entering bends.
constexpr int kRIVAL = 8;

// The file beside this header's source folder: tests/car/data/golden_lap.txt under the top.
std::string defaultFile(const std::string& top);

// Runs the lap (the data folder set up by the caller) and gives the lines of the trace, header
// lines (starting with '#') first.
std::vector<std::string> run();

// Reads a trace file's lines; false with the reason.
bool read(const std::string& path, std::vector<std::string>* lines, std::string* error);
// Writes the lines; false with the reason.
bool write(const std::string& path, const std::vector<std::string>& lines, std::string* error);

// "" when the two traces agree line by line (headers included); otherwise the first
// difference: frame, car and every field that differs with both values.
std::string compare(const std::vector<std::string>& expected, const std::vector<std::string>& actual);

} // namespace golden

} // namespace car_harness
