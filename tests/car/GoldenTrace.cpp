// The driving core's golden trace (see GoldenTrace.h).
#include "tests/car/GoldenTrace.h"

#include "car/cTolvaCar.h"
#include "car/cTolvaOther.h"
#include "carmodel/state/cCarState.h"
#include "player/cGameSession.h"
#include "tests/car/CarHarness.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace car_harness {

namespace golden {

namespace {

// Field names of each kind of line, after the frame number and the kind; a name in capitals is
// an integer written in decimal, the others are floats written as the hex of their bits.
const char* const kCAR_FIELDS = "x y z pitch yaw roll speed revs shown GEAR path travel steering slide";
const char* const kRIVAL_FIELDS = "x y z pitch yaw roll kmh pace path smooth launch steer brake SKID";

struct Line
{
    std::string text;

    void bits(float v)
    {
        uint32_t b;
        std::memcpy(&b, &v, sizeof b);
        char hex[12];
        std::snprintf(hex, sizeof hex, " %08x", unsigned(b));
        text += hex;
    }
    void integer(int32_t v) { text += " " + std::to_string(v); }
};

Line start(int frame, const char* kind)
{
    char head[24];
    std::snprintf(head, sizeof head, "%5d %s", frame, kind);
    return Line{head};
}

std::string carLine(int frame, Rig& rig)
{
    const cTolvaCar& car = rig.car(0);
    const sCarPhysics& p = car.physics();
    Line l = start(frame, "car");
    for (float v : {p.pos[0], p.pos[1], p.pos[2], p.pitch, p.yaw, p.roll, p.speed, p.revs, p.shownRevs})
        l.bits(v);
    l.integer(p.gear);
    for (float v : {car.getPathPosition(), p.travelDir, p.steering, p.slide})
        l.bits(v);
    return l.text;
}

std::string rivalLine(int frame, Rig& rig)
{
    const cTolvaOther& rival = rig.rival(1);
    const sCarPhysics& p = *rival.physics;
    const cCarState& s = rig.state(1);
    Line l = start(frame, "rival");
    for (float v : {s.position.x, s.position.y, s.position.z, s.pitch, s.yaw, s.roll, s.speed, rival.speed,
                    rival.pathPos, rival.smoothPos, p.launchRevs, s.steerAngle, s.brake})
        l.bits(v);
    l.integer(rival.skidIntensity);
    return l.text;
}

std::vector<std::string> split(const std::string& s)
{
    std::vector<std::string> out;
    std::istringstream in(s);
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

// A field's value for a message: the float the bits make, or the integer as written.
std::string shown(const std::string& name, const std::string& token)
{
    if (!name.empty() && name[0] >= 'A' && name[0] <= 'Z')
        return token;
    char* end = nullptr;
    const unsigned long b = std::strtoul(token.c_str(), &end, 16);
    if (end == token.c_str() || *end != '\0')
        return token;
    const uint32_t bits = uint32_t(b);
    float v;
    std::memcpy(&v, &bits, sizeof v);
    char text[48];
    std::snprintf(text, sizeof text, "%.9g (%s)", double(v), token.c_str());
    return text;
}

} // namespace

std::string defaultFile(const std::string& top) { return top + "/tests/car/data/golden_lap.txt"; }

std::vector<std::string> run()
{
    std::vector<std::string> lines = {
        "# The driving core's golden trace: the scripted lap of tests/car/GoldenTrace.cpp.",
        std::string("# frame car ") + kCAR_FIELDS,
        std::string("# frame rival ") + kRIVAL_FIELDS,
    };
    // A story race: the rival finds its id and tables through the session's race, and the physics
    // car its session's top-speed offsets.
    struct Session
    {
        cGameSession session;
        cGameSession* previous = cGameSession::_pInstance;
        Session()
        {
            session.setMode(cGameSession::SESSION_MODE_STORY);
            cGameSession::_pInstance = &session;
        }
        ~Session() { cGameSession::_pInstance = previous; }
    } story;
    Rig rig(kCIRCUIT, 0, {{kTEST_CAR}, {kOTHER_CAR, 0, CAR_DRIVE_PLAYER, kRIVAL}});
    for (int slot = 0; slot < 2; ++slot) {
        rig.setCondition(slot, cActor::ACTOR_CONDITION_RACE);
        rig.setCondition(slot, cActor::ACTOR_CONDITION_STANDING);
    }
    ScriptedDriver driver;
    auto sample = [&](int f) {
        // The first frames of each part too: the start from the grid settles there.
        if (f % kEVERY != 0 && f > 4 && !(f > kGRID_FRAMES && f <= kGRID_FRAMES + 4))
            return;
        lines.push_back(carLine(f, rig));
        lines.push_back(rivalLine(f, rig));
    };
    int f = 1;
    for (; f <= kGRID_FRAMES; ++f) {
        rig.frame({255, 0, 0});
        sample(f);
    }
    rig.start();
    for (int raced = 1; raced <= kFRAMES; ++raced, ++f) {
        Controls c = driver.drive(rig.car(0), rig.state(0));
        if (raced >= kBRAKE_FIRST && raced < kBRAKE_LAST) {
            c.gas = 0;
            c.brake = 200;
        }
        rig.frame(c);
        sample(f);
    }
    return lines;
}

bool read(const std::string& path, std::vector<std::string>* lines, std::string* error)
{
    std::ifstream in(path);
    if (!in) {
        *error = "cannot read " + path;
        return false;
    }
    lines->clear();
    for (std::string l; std::getline(in, l);)
        lines->push_back(l);
    return true;
}

bool write(const std::string& path, const std::vector<std::string>& lines, std::string* error)
{
    std::ofstream out(path, std::ios::trunc);
    for (const std::string& l : lines)
        out << l << '\n';
    out.close();
    if (!out) {
        *error = "cannot write " + path;
        return false;
    }
    return true;
}

std::string compare(const std::vector<std::string>& expected, const std::vector<std::string>& actual)
{
    const std::vector<std::string> carNames = split(kCAR_FIELDS), rivalNames = split(kRIVAL_FIELDS);
    for (size_t i = 0; i < expected.size() || i < actual.size(); ++i) {
        if (i >= expected.size())
            return "the run has more lines than the file, from: " + actual[i];
        if (i >= actual.size())
            return "the run ends before the file's line: " + expected[i];
        if (expected[i] == actual[i])
            continue;
        const std::vector<std::string> e = split(expected[i]), a = split(actual[i]);
        if (e.size() < 2 || a.size() < 2 || e[0] == "#" || e[0] != a[0] || e[1] != a[1])
            return "line " + std::to_string(i + 1) + " differs:\n  file: " + expected[i] + "\n  run:  " + actual[i];
        const std::vector<std::string>& names = e[1] == "car" ? carNames : rivalNames;
        std::string out = "frame " + e[0] + ", " + e[1] + ":";
        for (size_t k = 2; k < e.size() || k < a.size(); ++k) {
            const std::string ev = k < e.size() ? e[k] : "-", av = k < a.size() ? a[k] : "-";
            if (ev == av)
                continue;
            const std::string name = k - 2 < names.size() ? names[k - 2] : "field " + std::to_string(k);
            out += "\n  " + name + ": file " + shown(name, ev) + ", run " + shown(name, av);
        }
        return out;
    }
    return "";
}

} // namespace golden

} // namespace car_harness
