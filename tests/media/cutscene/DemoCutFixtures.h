#pragma once
// Cut files made of parts for the cut and controller tests: a camera track of n frames, people
// with their node and face tracks, layout-effect tracks and voice and effect tracks; and balloon
// files of shakes and fades.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "media/cutscene/cDemoPack.h"
#include "tests/media/cutscene/DemoBytes.h"

namespace demofixtures {

struct CutPerson
{
    std::string name;
    DemoBytes anim;
    DemoBytes shape;
};

struct CutSpec
{
    int32_t cameraFrames = 0; // 0: no camera track
    bool light = true;
    std::vector<CutPerson> people;
    std::vector<DemoBytes> layouts;
    DemoBytes voice; // empty: none
    DemoBytes sound;
    DemoBytes car; // empty: no car track
};

// Camera f at (0, 1.5, 5 - 0.01 f) looking at (0, 1.5, 0), field of view 0.8.
inline DemoBytes cameraTrack(int32_t frames)
{
    DemoBytes d;
    d.i32(frames);
    for (int32_t f = 0; f < frames; ++f)
        d.floats({0.0f, 1.5f, 5.0f - 0.01f * float(f), 0.0f, 1.5f, 0.0f, 0.8f});
    return d;
}

inline DemoBytes cutFileOf(const CutSpec& spec)
{
    DemoBytes d;
    d.u32(0).u32(0).u32(uint32_t(spec.people.size())).u32(0).u32(uint32_t(spec.layouts.size()));
    while (d.here() < cDemoCutPack::kHEADER_BYTES)
        d.u32(0);
    for (const CutPerson& p : spec.people)
        d.name(p.name, 128).u32(0).u32(0);
    const size_t layoutTable = d.here();
    for (size_t i = 0; i < spec.layouts.size(); ++i)
        d.u32(0);
    const auto place = [&d](size_t at, const DemoBytes& track) {
        d.patch(at, d.here());
        d.b.insert(d.b.end(), track.b.begin(), track.b.end());
    };
    if (spec.cameraFrames > 0)
        place(cDemoCutPack::kCAMERA_AT, cameraTrack(spec.cameraFrames));
    if (spec.light) {
        DemoBytes light;
        light.i32(1).u32(1).floats({0.0f, -1.0f, 0.0f});
        place(cDemoCutPack::kLIGHT_AT, light);
    }
    for (size_t i = 0; i < spec.people.size(); ++i) {
        const size_t entry = cDemoCutPack::kHEADER_BYTES + i * cDemoCutPack::kENTRY_BYTES;
        place(entry + 128, spec.people[i].anim);
        place(entry + 132, spec.people[i].shape);
    }
    for (size_t i = 0; i < spec.layouts.size(); ++i)
        place(layoutTable + 4 * i, spec.layouts[i]);
    if (!spec.voice.b.empty())
        place(cDemoCutPack::kVOICE_AT, spec.voice);
    if (!spec.sound.b.empty())
        place(cDemoCutPack::kSOUND_AT, spec.sound);
    if (!spec.car.b.empty())
        place(cDemoCutPack::kCAR_AT, spec.car);
    return d;
}

// A scene contents file: the header's names, people (name, node file, face file), extra objects
// (model, node, material files) and layout-effect files.
struct ContentsSpec
{
    std::string camera, light, car, voice, music;
    std::vector<std::vector<std::string>> people;
    std::vector<std::vector<std::string>> extras;
    std::vector<std::string> layouts;
};

inline DemoBytes contentsFileOf(const ContentsSpec& spec)
{
    DemoBytes d;
    d.u32(uint32_t(spec.people.size())).u32(uint32_t(spec.extras.size()));
    d.u32(uint32_t(spec.layouts.size())).u32(0);
    for (const std::string* n : {&spec.camera, &spec.light, &spec.car})
        d.name(*n, 128);
    d.name("background", 128).name(spec.voice, 128).name(spec.music, 128);
    for (const auto& p : spec.people) {
        d.u32(0);
        for (const std::string& n : p)
            d.name(n, 128);
    }
    for (const auto& e : spec.extras)
        for (const std::string& n : e)
            d.name(n, 128);
    for (const std::string& n : spec.layouts)
        d.name(n, 128);
    return d;
}

struct FadeRecord
{
    int32_t first, last;
    uint32_t flags;
};

// A balloon without characters or shakes: frames first..last, its picture at (x, y).
// One character of a balloon text: shown from its appear frame on; code 10 starts a column.
struct BalloonChar
{
    int32_t appear;
    uint16_t code;
    uint16_t flags = 0;
};

inline DemoBytes balloonRecordOf(int32_t first, int32_t last, const std::string& picture, float x,
                                 float y, const std::vector<BalloonChar>& chars = {},
                                 float textX = 0.0f, float textY = 0.0f)
{
    DemoBytes d;
    d.i32(first).i32(last).u32(uint32_t(chars.size())).name(picture, 64);
    d.floats({x, y, textX, textY});
    for (int i = 0; i < 17; ++i)
        d.u32(0);
    d.u32(0).i32(0).u32(0);
    for (const BalloonChar& c : chars)
        d.i32(c.appear).u32(uint32_t(c.code) | uint32_t(c.flags) << 16);
    return d;
}

// A balloon file of its shakes, fades and balloon records.
inline DemoBytes balloonFileOf(const std::vector<std::pair<int32_t, int32_t>>& shakes,
                               const std::vector<FadeRecord>& fades,
                               const std::vector<DemoBytes>& balloons = {})
{
    DemoBytes d;
    d.u32(uint32_t(shakes.size())).u32(uint32_t(fades.size())).u32(uint32_t(balloons.size()));
    const size_t table = d.here();
    for (size_t i = 0; i < balloons.size(); ++i)
        d.u32(0);
    for (const auto& s : shakes)
        d.i32(s.first).i32(s.second).u32(0).u32(0);
    for (const FadeRecord& f : fades)
        d.i32(f.first).i32(f.last).u32(f.flags);
    for (size_t i = 0; i < balloons.size(); ++i) {
        d.patch(table + 4 * i, d.here());
        d.b.insert(d.b.end(), balloons[i].b.begin(), balloons[i].b.end());
    }
    return d;
}

// A folder made the working directory for the test, where cut files lie under DEMO/<pack>/.
class WorkFolder
{
public:
    WorkFolder()
    {
        char pattern[] = "/tmp/demo_cut_XXXXXX";
        const char* made = mkdtemp(pattern);
        root = made != nullptr ? made : "/tmp";
        char here[4096];
        previous = getcwd(here, sizeof here) != nullptr ? here : "/";
        ok = made != nullptr && chdir(root.c_str()) == 0;
    }
    ~WorkFolder()
    {
        if (chdir(previous.c_str()) != 0)
            std::abort();
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    void write(const std::string& relative, const std::vector<uint8_t>& bytes) const
    {
        const std::filesystem::path at = std::filesystem::path(root) / relative;
        std::filesystem::create_directories(at.parent_path());
        std::ofstream(at, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    std::string root, previous;
    bool ok = false;
};

} // namespace demofixtures
