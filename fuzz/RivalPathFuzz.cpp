// Fuzz target: any bytes as the circuit's guide path, raced by the computer rival of any rival id
// (the first byte, 0 to 255) against the physics car for 600 frames, the rival started near the
// end of the path's data (the second byte picks how near), with the sound kit, the effect sheet
// and a story session up. Checked after every frame: the rival's pose and the car state it
// writes are finite, its path positions, section and table row lie in their ranges, its speed is
// bounded, every sound it set is within the kit's ranges.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "car/EngineSound.h"
#include "car/OtherCarPath.h"
#include "car/RivalTables.h"
#include "car/cTolvaOther.h"
#include "core/morvane/System.h"
#include "core/nuvoset/Platform.h"
#include "fuzz/FuzzSupport.h"
#include "tests/car/CarHarness.h"
#include "tools/coursegen/CourseGen.h"

namespace {

using fuzzsupport::check;

void startOnce()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    fuzzsupport::startObjectSystem();
}

struct InDataFolder
{
    InDataFolder()
    {
        std::string error;
        if (!car_harness::Data::setUp(&error)) {
            std::fprintf(stderr, "rival_path: no test data: %s\n", error.c_str());
            std::abort();
        }
    }
    ~InDataFolder() { car_harness::Data::leave(); }
    InDataFolder(const InDataFolder&) = delete;
    InDataFolder& operator=(const InDataFolder&) = delete;
};

bool finite3(const float* v) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }

// Checks inside the data folder only note a failure: the trap comes once the working folder is
// back, so that libFuzzer writes the input where its relative artifact path points.
bool g_failed = false;

void soft(bool condition)
{
    if (!condition)
        g_failed = true;
}

void checkRival(car_harness::Rig& rig)
{
    const cTolvaOther& r = rig.rival(1);
    const sCarPhysics& p = *r.physics;
    soft(finite3(p.pos) && std::isfinite(p.pitch) && std::isfinite(p.yaw) && std::isfinite(p.roll));
    soft(p.pitch <= 0.28f && p.roll <= 0.07f);
    soft(std::isfinite(r.pathPos) && r.pathPos >= 0.0f && r.pathPos <= float(kOTHER_CAR_PATH_POINTS));
    soft(std::isfinite(r.smoothPos) && std::isfinite(r.speed) && std::fabs(r.speed) <= 1000.0f);
    soft(r.rivalId >= 0 && r.rivalId < kRIVAL_IDS);
    const int32_t s = cTolvaOther::sectionOf(r.pathPos);
    soft(s >= 0 && s < kRIVAL_SECTIONS);
    soft(r.skidIntensity >= 0 && r.skidIntensity <= 255);
    soft(p.airborne >= 0 && p.airborne <= 300);
    const cCarState& cs = rig.state(1);
    soft(std::isfinite(cs.position.x) && std::isfinite(cs.position.y) && std::isfinite(cs.position.z));
    soft(std::isfinite(cs.speed) && std::isfinite(cs.steerAngle) && std::fabs(cs.steerAngle) <= 4.0f);
    for (int w = 0; w < 4; ++w) {
        soft(cs.tireTravel[w] >= 0.0f && cs.tireTravel[w] <= 240.0f);
        soft(std::isfinite(cs.tireSpin[w]) && std::isfinite(cs.skidSmoke[w]));
        soft(cs.susStroke[w] >= -1.0f && cs.susStroke[w] <= 1.0f);
    }
    if (const EngineSound* sound = r.engineSound) {
        soft(sound->pitch >= -600 && sound->pitch <= 600);
        soft(std::fabs(sound->panAngle) <= 30.0f);
        soft(sound->externalVolume >= 0.0f && sound->externalVolume <= 1.0f);
    }
}

void race(const uint8_t* data, size_t size)
{
    const InDataFolder inFolder;
    const int32_t index = car_harness::Data::courseIndex(car_harness::kCIRCUIT);
    check(index >= 0 && index < 6);
    std::string error;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    check(coursegen::writeWhole(FileTableH[index * 2 + 1], bytes, &error));
    const int32_t rivalId = size > 0 ? data[0] : 8;
    const int32_t nearEnd = size > 1 ? data[1] : 20;
    car_harness::Audio audio;
    car_harness::Rig rig(car_harness::kCIRCUIT, 0,
                         {{car_harness::kTEST_CAR}, {car_harness::kOTHER_CAR, 0, CAR_DRIVE_PLAYER, rivalId}});
    rig.start();
    cTolvaOther& rival = rig.rival(1);
    // Near the end of what the data holds (or of the block).
    const long length = otherCarPathLength(rival.path);
    const long start = length > nearEnd ? length - nearEnd : length;
    rival.pathPos = rival.smoothPos = float(start < kOTHER_CAR_PATH_POINTS ? start : kOTHER_CAR_PATH_POINTS - 1);
    checkRival(rig);
    car_harness::ScriptedDriver driver;
    for (int step = 0; step < 600 && !g_failed; ++step) {
        rig.frame(driver.drive(rig.car(0), rig.state(0)));
        checkRival(rig);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    startOnce();
    g_failed = false;
    race(data, size);
    check(!g_failed);
    return 0;
}
