// Fuzz target: any bytes as a guide path file, read from memory and from a file, then 600 frames
// of the reads the physics car and the rival make of a path (start index, look-ahead with the
// patches, the 400-point position scan, the heading points ahead, the reset point, the rival's
// look 48 points ahead) and the closest-point search at points from the input. Checked: a file
// read and a memory read give the same block, every value in the block is finite, the block holds
// zeros past what the input gave, the start index lies in 50..10,000, and every index a read
// makes lies in the block.
//
// Then the same bytes are the circuit's guide path file and a physics car is raced on it for 600
// steps, steered by the scripted driver toward the path (so a wild path steers it anywhere),
// in the drive mode the input's last byte picks (player, player with the path taking over, the
// path driving). After every step: the published pose, the speed and the revs are finite, and
// every index the car keeps (path, course, course direction, car, gear) lies in its range.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <unistd.h>

#include "car/OtherCarPath.h"
#include "car/PhysicsTables.h"
#include "car/cTolvaCar.h"
#include "fuzz/FuzzSupport.h"
#include "tests/car/CarHarness.h"
#include "tools/coursegen/CourseGen.h"

namespace {

using fuzzsupport::check;

float floatAt(const uint8_t* data, size_t size, size_t offset)
{
    if (offset + 4 > size)
        return 0.0f;
    float value;
    std::memcpy(&value, data + offset, 4);
    return value;
}

const OtherCarPath* inBlock(const OtherCarPath* block, const OtherCarPath& p)
{
    check(&p >= block && &p < block + kOTHER_CAR_PATH_POINTS);
    return &p;
}

void frames(const OtherCarPath* block, const uint8_t* data, size_t size)
{
    const int32_t cd = size > 0 ? int32_t(data[0] % 14) - 1 : 0; // -1..12: also beyond the table
    float position = float(otherCarPathStartIndex(block));
    float x = inBlock(block, otherCarPathAt(block, position))->x;
    float z = otherCarPathAt(block, position).z;
    float sink = 0.0f;
    for (int frame = 0; frame < 600; ++frame) {
        // Motion taken from the input, or along the path: any float, NaN and huge ones too.
        const float dx = floatAt(data, size, 4 + 8 * size_t(frame % 64));
        const float dz = floatAt(data, size, 8 + 8 * size_t(frame % 64));
        x += std::isfinite(dx) ? dx : 0.0f;
        z += std::isfinite(dz) ? dz : 0.0f;
        const float look = patchLookAhead(cd, position + 12.0f);
        sink += inBlock(block, otherCarPathAt(block, look))->x;
        sink += inBlock(block, otherCarPathAt(block, position + 14.0f))->heading;
        sink += inBlock(block, otherCarPathAt(block, position + 15.0f))->z;
        sink += inBlock(block, otherCarPathAt(block, position + 48.0f))->duration;
        // The position scan: 400 points from 200 behind.
        const long from = otherCarPathIndex(position - 200.0f);
        long best = from;
        float nearest = std::numeric_limits<float>::max();
        for (long i = from; i < from + 400; ++i) {
            const OtherCarPath& p = *inBlock(block, otherCarPathAt(block, i));
            const float ex = p.x - x, ez = p.z - z;
            const float d = ex * ex + ez * ez;
            // The later index wins a tie: on a path of equal points (a missing file's zeros) the
            // scan walks to the block's end, where its indices must stay clamped.
            if (d <= nearest) {
                nearest = d;
                best = otherCarPathIndex(i);
            }
        }
        check(best >= 0 && best < kOTHER_CAR_PATH_POINTS);
        position = float(best);
        if (frame % 97 == 0) {
            // A hard wall: back onto the path point and its direction.
            const OtherCarPath& a = *inBlock(block, otherCarPathAt(block, position));
            const OtherCarPath& b = *inBlock(block, otherCarPathAt(block, position + 1.0f));
            sink += std::atan2(-(b.z - a.z), -(b.x - a.x));
            x = a.x;
            z = a.z;
        }
    }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (float p : {-1.0f, 29999.5f, 3e9f, -3e9f, nan, floatAt(data, size, 12)})
        sink += inBlock(block, otherCarPathAt(block, p))->y;
    const long n = otherCarPathLength(block);
    for (long count : {0L, 32L, 33L, n, kOTHER_CAR_PATH_POINTS, 1L << 40, -5L}) {
        _sSerial::_sVector3d at(floatAt(data, size, 0), floatAt(data, size, 4), floatAt(data, size, 8));
        const long found = findClosestPathPoint(const_cast<OtherCarPath*>(block), count, at);
        check(found >= -1 && found < kOTHER_CAR_PATH_POINTS);
        _sSerial::_sVector3d onPath(block[n / 2].x, 0.0f, block[n / 2].z);
        const long again = findClosestPathPoint(const_cast<OtherCarPath*>(block), count, onPath);
        check(again >= -1 && again < kOTHER_CAR_PATH_POINTS);
    }
    volatile float keep = sink;
    (void)keep;
}

bool finite(const _sSerial::_sVector3d& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool within(long value, long low, long high) { return value >= low && value <= high; }

void checkCar(car_harness::Rig& rig)
{
    const cTolvaCar& car = rig.car();
    const sCarPhysics& p = car.physics();
    const cCarState& s = rig.state();
    const CAR_GEO& pose = car.pose();
    check(finite(pose.pos) && finite(pose.rot) && finite(pose.posDelta) && std::isfinite(pose.steerAngle));
    check(finite(s.position) && std::isfinite(s.pitch) && std::isfinite(s.yaw) && std::isfinite(s.roll));
    check(std::isfinite(s.speed) && std::isfinite(p.speed) && std::isfinite(p.revs)
          && std::isfinite(p.shownRevs) && std::isfinite(p.targetRevs));
    for (float v : {p.pos[0], p.pos[1], p.pos[2], p.pitch, p.yaw, p.roll})
        check(std::isfinite(v));
    check(within(p.pathIndex, 0, kOTHER_CAR_PATH_POINTS - 1));
    check(std::isfinite(car.getPathPosition()) && std::isfinite(p.startPathIndex)
          && std::isfinite(s.pathTrackStore.fPathPos));
    check(within(otherCarPathIndex(car.getPathPosition()), 0, kOTHER_CAR_PATH_POINTS - 1));
    check(within(p.course, 0, kPHYSICS_COURSES - 1) && within(car.getCourseDirection(), 0, kPHYSICS_COURSE_DIRECTIONS - 1));
    check(within(p.carIndex, 0, kPHYSICS_CARS - 1));
    check(within(p.gear, 0, 6) && within(p.gearCount, 0, 6));
}

// The bench's data folder (databases, course files) is written by the first input and made the
// working folder for each input's race only: libFuzzer reads its corpus by relative paths
// between inputs.
struct InDataFolder
{
    InDataFolder()
    {
        std::string error;
        if (!car_harness::Data::setUp(&error)) {
            std::fprintf(stderr, "guide_path: no test data: %s\n", error.c_str());
            std::abort();
        }
    }
    ~InDataFolder() { car_harness::Data::leave(); }
    InDataFolder(const InDataFolder&) = delete;
    InDataFolder& operator=(const InDataFolder&) = delete;
};

void race(const uint8_t* data, size_t size)
{
    const InDataFolder inFolder;
    // The circuit's forward guide path.
    const int32_t index = car_harness::Data::courseIndex(car_harness::kCIRCUIT);
    check(index >= 0 && index < kPHYSICS_COURSES);
    std::string error;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    check(coursegen::writeWhole(FileTableH[index * 2 + 1], bytes, &error));
    const CAR_DRIVE_MODE mode = size > 0 ? CAR_DRIVE_MODE(data[size - 1] % 3) : CAR_DRIVE_PLAYER;
    car_harness::Rig rig(car_harness::kCIRCUIT, 0, {{car_harness::kTEST_CAR, 0, mode}});
    rig.start();
    checkCar(rig);
    car_harness::ScriptedDriver driver;
    for (int step = 0; step < 600; ++step) {
        rig.frame(driver.drive(rig.car(), rig.state()));
        checkCar(rig);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::unique_ptr<OtherCarPath[]> memory(new OtherCarPath[kOTHER_CAR_PATH_POINTS]);
    const long records = decodeOtherCarPath(memory.get(), data, size);
    check(records >= 0 && records <= kOTHER_CAR_PATH_POINTS);

    char name[] = "/tmp/guide_path_fuzz_XXXXXX";
    const int fd = mkstemp(name);
    if (fd >= 0) {
        const bool written = size == 0 || write(fd, data, size) == ssize_t(size);
        close(fd);
        std::unique_ptr<OtherCarPath[]> file(new OtherCarPath[kOTHER_CAR_PATH_POINTS]);
        const OtherCarPathLoad load = loadOtherCarPathFile(file.get(), name);
        unlink(name);
        if (written) {
            check(load == (size == kOTHER_CAR_PATH_BYTES  ? OtherCarPathLoad::OK
                           : size < kOTHER_CAR_PATH_BYTES ? OtherCarPathLoad::SHORT
                                                          : OtherCarPathLoad::LONG));
            check(std::memcmp(file.get(), memory.get(), kOTHER_CAR_PATH_BYTES) == 0);
        }
    }

    const float* f = &memory[0].x;
    const size_t given = size < kOTHER_CAR_PATH_BYTES ? size / 4 : kOTHER_CAR_PATH_BYTES / 4;
    for (size_t i = 0; i < kOTHER_CAR_PATH_BYTES / 4; ++i) {
        check(std::isfinite(f[i]));
        if (i >= given)
            check(f[i] == 0.0f);
    }
    const long start = otherCarPathStartIndex(memory.get());
    check(start >= kOTHER_CAR_PATH_START && start <= kOTHER_CAR_PATH_START_LIMIT);
    frames(memory.get(), data, size);
    race(data, size);
    return 0;
}
