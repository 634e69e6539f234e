// The driving core's golden trace (see GoldenTrace.h).
#include "tests/car/GoldenTrace.h"

#include "car/OtherCarPath.h"
#include "car/cTolvaCar.h"
#include "car/cTolvaOther.h"
#include "carmodel/state/cCarState.h"
#include "player/cGameSession.h"
#include "tests/car/CarHarness.h"

#include <cmath>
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
// A car line is a physics car's: the one of slot 0 ("car") or of slot 1 ("opponent").
const char* const kCAR_FIELDS = "x y z pitch yaw roll speed revs shown GEAR path travel steering slide "
                                "corner heading grip tyre0 tyre1 tyre2 tyre3 wallx wallz pushx pushz CONTACT";
// Order and count must match what rivalLine appends, since compare pairs names with values by
// position alone. SKID is in capitals because it is the one value written through integer().
const char* const kRIVAL_FIELDS = "x y z pitch yaw roll kmh pace path smooth launch steer brake SKID "
                                  "tyre0 tyre1 tyre2 tyre3";

// Builds one line of a trace. Both appenders put a space before the value, so split can later cut
// the line back into one token per field.
struct Line
{
    std::string text;

    void bits(float v)
    {
        // The bits are copied rather than the value rounded to decimal, so a change in the last
        // place still alters the text. For example 1.0f is written as 3f800000, and 0.0f and -0.0f
        // give different tokens.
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
    // The frame is padded to five columns for alignment only; split skips the padding. The longest
    // kind, "opponent", needs 15 bytes here with its terminator.
    char head[24];
    std::snprintf(head, sizeof head, "%5d %s", frame, kind);
    return Line{head};
}

// One line for a physics car in either slot. The values come from the physics block, the car's own
// getters and the slot's state, and must be appended in the order of kCAR_FIELDS.
std::string carLine(int frame, Rig& rig, int slot = 0)
{
    const cTolvaCar& car = rig.car(slot);
    const sCarPhysics& p = car.physics();
    const cCarState& s = rig.state(slot);
    Line l = start(frame, slot == 0 ? "car" : "opponent");
    // Nine floats up to shownRevs, then the gear, fifteen more floats and the contact flag: a
    // value added or moved here needs the same change in kCAR_FIELDS, and the pinned files change
    // with it.
    for (float v : {p.pos[0], p.pos[1], p.pos[2], p.pitch, p.yaw, p.roll, p.speed, p.revs, p.shownRevs})
        l.bits(v);
    l.integer(p.gear);
    for (float v : {car.getPathPosition(), p.travelDir, p.steering, p.slide, car.getCornerComplement(),
                    car.getHeadingError(), p.grip, s.tireTravel[0], s.tireTravel[1], s.tireTravel[2], s.tireTravel[3],
                    p.wallPush[0], p.wallPush[1], p.carPush[0], p.carPush[1]})
        l.bits(v);
    l.integer(p.carContact ? 1 : 0);
    return l.text;
}

std::string rivalLine(int frame, Rig& rig)
{
    const cTolvaOther& rival = rig.rival(1);
    const sCarPhysics& p = *rival.physics;
    const cCarState& s = rig.state(1);
    Line l = start(frame, "rival");
    // Two speeds are kept apart: the state's is the field "kmh", the rival's own is "pace".
    for (float v : {s.position.x, s.position.y, s.position.z, s.pitch, s.yaw, s.roll, s.speed, rival.speed,
                    rival.pathPos, rival.smoothPos, p.launchRevs, s.steerAngle, s.brake})
        l.bits(v);
    l.integer(rival.skidIntensity);
    for (float v : s.tireTravel)
        l.bits(v);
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
    // The capital marks a decimal integer, which would be misread as hex below. The fallback names
    // compare makes, such as "field 30", start in lower case and so are decoded as floats.
    if (!name.empty() && name[0] >= 'A' && name[0] <= 'Z')
        return token;
    char* end = nullptr;
    const unsigned long b = std::strtoul(token.c_str(), &end, 16);
    // A token that isn't wholly hex is given back as it stands, such as the "-" compare uses for a
    // missing field.
    if (end == token.c_str() || *end != '\0')
        return token;
    const uint32_t bits = uint32_t(b);
    float v;
    std::memcpy(&v, &bits, sizeof v);
    char text[48];
    // Nine significant digits are enough to tell any two different floats apart; the raw token
    // follows for an exact search in the file.
    std::snprintf(text, sizeof text, "%.9g (%s)", double(v), token.c_str());
    return text;
}

std::vector<std::string> header(const char* what)
{
    return {
        std::string("# The driving core's golden trace: ") + what + " of tests/car/GoldenTrace.cpp.",
        std::string("# frame car|opponent ") + kCAR_FIELDS,
        std::string("# frame rival ") + kRIVAL_FIELDS,
    };
}

// The frames sampled: every kEVERY-th and the first of the grid and of the race, where the start
// settles.
bool sampled(int f, int gridFrames)
{
    // With 60 grid frames this takes 1 to 4, 10, 20 and so on to 60, then 61 to 64, 70 and onward.
    return f % kEVERY == 0 || f <= 4 || (f > gridFrames && f <= gridFrames + 4);
}

void countdown(Rig& rig, int slots)
{
    for (int slot = 0; slot < slots; ++slot) {
        rig.setCondition(slot, cActor::ACTOR_CONDITION_RACE);
        rig.setCondition(slot, cActor::ACTOR_CONDITION_STANDING);
    }
}

// The grid and the race share one frame count, so the trace's numbers run on through the start.
// Controls are worked out from the state the previous frame left, and the sample is taken after
// the step.
std::vector<std::string> runLap()
{
    std::vector<std::string> lines = header("the scripted lap");
    const ModeSession story(cGameSession::SESSION_MODE_STORY);
    Rig rig(kCIRCUIT, 0, {{kTEST_CAR}, {kOTHER_CAR, 0, CAR_DRIVE_PLAYER, kRIVAL}});
    countdown(rig, 2);
    ScriptedDriver driver;
    auto sample = [&](int f) {
        if (!sampled(f, kGRID_FRAMES))
            return;
        lines.push_back(carLine(f, rig));
        lines.push_back(rivalLine(f, rig));
    };
    // Declared outside both loops so that the race goes on from frame 61. The race's own count is
    // raced, with f = raced + 60.
    int f = 1;
    for (; f <= kGRID_FRAMES; ++f) {
        rig.frame({255, 0, 0});
        sample(f);
    }
    rig.start();
    for (int raced = 1; raced <= kFRAMES; ++raced, ++f) {
        Controls c = driver.drive(rig.car(0), rig.state(0));
        // Overrides the pedals only and keeps the driver's steering. The last frame is excluded:
        // raced 700 to 759, which the trace numbers 760 to 819.
        if (raced >= kBRAKE_FIRST && raced < kBRAKE_LAST) {
            c.gas = 0;
            c.brake = 200;
        }
        rig.frame(c);
        sample(f);
    }
    return lines;
}

std::vector<std::string> runSlide()
{
    std::vector<std::string> lines = header("the slide from a flying start onto a jogged guide path");
    const ModeSession story(cGameSession::SESSION_MODE_STORY);
    Rig rig(kCIRCUIT, 0, {{kTEST_CAR}});
    // The path is bent before the start, so the whole run sees it. The jogs cover points 100 to
    // 137 and 150 to 187 and don't overlap.
    for (int first : kJOG_FIRST)
        jog(rig.car(0)._pPath, first);
    rig.start();
    ScriptedDriver driver;
    for (int f = 1; f <= kSLIDE_FRAMES; ++f) {
        Controls c = driver.drive(rig.car(0), rig.state(0));
        // Into the jogs with the wheel turned: the slide is held to 7.5 only without it.
        if (f >= kSLIDE_STEER_FIRST && f < kSLIDE_STEER_LAST)
            c.steer = 127;
        // The automatic takes the gear of the speed at once; the revs are the engine's at it.
        if (f == 1) {
            // Set before the frame's step, so the first step already runs at speed. The controls
            // of this frame were worked out above, from the car still as the rig left it.
            sCarPhysics& p = rig.car(0).physics();
            p.speed = kSLIDE_START_SPEED * p.topSpeed;
            p.revs = 7000.0f;
        }
        rig.frame(c);
        // Every frame: the penalty comes and goes within a few.
        lines.push_back(carLine(f, rig));
    }
    return lines;
}

std::vector<std::string> runVersus()
{
    std::vector<std::string> lines = header("the store versus race of two physics cars");
    const ModeSession versus(cGameSession::SESSION_MODE_STORE_VERSUS);
    Rig rig(kCIRCUIT, 0, {{kTEST_CAR, 0, CAR_DRIVE_PLAYER}, {kOTHER_CAR, 0, CAR_DRIVE_PATH}});
    countdown(rig, 2);
    ScriptedDriver driver;
    // Samples both cars whenever either is in contact, so their lines stay in pairs.
    auto sample = [&](int f) {
        // Every frame of a contact too: the push is made and decays within a few.
        if (!sampled(f, kGRID_FRAMES) && !rig.car(0).physics().carContact && !rig.car(1).physics().carContact)
            return;
        lines.push_back(carLine(f, rig, 0));
        lines.push_back(carLine(f, rig, 1));
    };
    int f = 1;
    for (; f <= kGRID_FRAMES; ++f) {
        rig.frame({255, 0, 0});
        sample(f);
    }
    rig.start();
    for (int raced = 1; raced <= kVERSUS_FRAMES; ++raced, ++f) {
        // The driver is asked on the wall frames too, and only its steering is replaced; its
        // pedals stand.
        Controls c = driver.drive(rig.car(0), rig.state(0));
        if (raced >= kVERSUS_WALL_FIRST && raced < kVERSUS_WALL_LAST)
            c.steer = 127;
        rig.frame(c);
        sample(f);
    }
    return lines;
}

} // namespace

// Out by kJOG_STEP a point over kJOG_RAMP points, held, and back in over as many from kJOG_BACK
// points on.
void jog(OtherCarPath* path, int first)
{
    // Read once, so the whole jog leans along one direction even where the path bends. At heading
    // 0 the travel is towards -z and the right is +x.
    const float heading = path[first].heading;
    // Square to the travel (-sin, -cos): to the car's right.
    const float rx = std::cos(heading), rz = -std::sin(heading);
    // The running offset from the original path, not from the previous point. For first = 100 it
    // grows from 0.1 at point 100 to 0.8 at 107, holds to 129, then falls from 0.7 at 130 to about
    // 0 at 137. The path needs at least first + 38 points; their stored headings are left alone.
    float out = 0.0f;
    for (int i = first; i < first + kJOG_BACK + kJOG_RAMP; ++i) {
        if (i < first + kJOG_RAMP)
            out += kJOG_STEP;
        else if (i >= first + kJOG_BACK)
            out -= kJOG_STEP;
        path[i].x += rx * out;
        path[i].z += rz * out;
    }
}

const std::vector<Trace>& traces()
{
    // Built on the first call and kept to the end of the program, so the pointers traceOfFile
    // hands out stay valid.
    static const std::vector<Trace> all = {
        {"lap", "golden_lap.txt", runLap},
        {"slide", "golden_slide.txt", runSlide},
        {"versus", "golden_versus.txt", runVersus},
    };
    return all;
}

const Trace* traceOfFile(const std::string& path)
{
    // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is taken
    // as the name.
    const std::string name = path.substr(path.find_last_of('/') + 1);
    for (const Trace& t : traces())
        if (name == t.file)
            return &t;
    return nullptr;
}

std::string fileOf(const std::string& top, const Trace& trace) { return top + "/tests/car/data/" + trace.file; }

bool read(const std::string& path, std::vector<std::string>* lines, std::string* error)
{
    // When the file can't be opened, lines keeps its old content. An empty file is read as no
    // lines and succeeds.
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
    // Closed before the check, because buffered text may only fail to reach the disk at the flush.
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
    // Runs to the longer of the two, so a difference in length is reported only once all the
    // shared lines agree.
    for (size_t i = 0; i < expected.size() || i < actual.size(); ++i) {
        if (i >= expected.size())
            return "the run has more lines than the file, from: " + actual[i];
        if (i >= actual.size())
            return "the run ends before the file's line: " + expected[i];
        if (expected[i] == actual[i])
            continue;
        const std::vector<std::string> e = split(expected[i]), a = split(actual[i]);
        // Fields can be paired only on lines of the same frame and kind. Headers, short lines and
        // shifted frames are quoted whole; the size tests come first because e[1] and a[1] are
        // read after them.
        if (e.size() < 2 || a.size() < 2 || e[0] == "#" || e[0] != a[0] || e[1] != a[1])
            return "line " + std::to_string(i + 1) + " differs:\n  file: " + expected[i] + "\n  run:  " + actual[i];
        const std::vector<std::string>& names = e[1] == "rival" ? rivalNames : carNames;
        std::string out = "frame " + e[0] + ", " + e[1] + ":";
        // Tokens 0 and 1 are the frame and the kind, so token k has name k - 2: token 11 of a car
        // line is GEAR. A field only one side has is shown against "-".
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
