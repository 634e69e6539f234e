/*
 * Generates the attract mix with its car and camera clips, and the motionless body and face tracks
 * and voice tracks of the comment scenes. Car and camera frames are sampled along a course's
 * centre path, so clips sharing a start and a step stay together frame by frame. Clips are packed
 * into strings of little-endian values and gathered as names with bytes; only the two write
 * functions touch the disk. Both stop at the first file that fails and leave the earlier ones in
 * place.
 */
#include "tools/demogen/DemoGen.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>

#include "tools/coursegen/CourseGen.h"
#include "tools/demogen/DemoFiles.h"
#include "tools/gamedbgen/GameDbGen.h"

namespace demogen {
namespace {

struct Vec
{
    float x, y, z;
};

Vec operator+(Vec a, Vec b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec operator-(Vec a, Vec b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec operator*(Vec a, float s)
{
    return {a.x * s, a.y * s, a.z * s};
}

// A zero vector gives +z in place of a division by zero, so two path points at the same level
// position still yield a usable heading.
Vec normalised(Vec v)
{
    const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return l > 0.0f ? v * (1.0f / l) : Vec{0.0f, 0.0f, 1.0f};
}

void putU32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(char(uint8_t(v >> (8 * i))));
}

void putFloat(std::string& out, float f)
{
    putU32(out, std::bit_cast<uint32_t>(f));
}

// The place and the level heading of the path at metre s, held on the path.
void onPath(const std::vector<PATH_POINT>& centre, float s, Vec& at, Vec& forward)
{
    // The path needs at least two points, because a segment's two ends are read below; writeMix
    // checks this before any clip is built.
    const float last = float(centre.size() - 1);
    float p = s / coursegen::kSTEP;
    // Stopping just short of the last index leaves a point after i. With 5 points p ends at 3.999,
    // so i is 3 and b is the last point.
    p = p < 0.0f ? 0.0f : p > last - 0.001f ? last - 0.001f : p;
    const size_t i = size_t(p);
    const float t = p - float(i);
    const PATH_POINT& a = centre[i];
    const PATH_POINT& b = centre[i + 1];
    at = {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
    // The height difference is left out, so the heading stays square to the upright vector carClip
    // uses. It belongs to the whole segment and turns in a step at each point, while the place
    // moves smoothly.
    forward = normalised({b.x - a.x, 0.0f, b.z - a.z});
}

// Rotation columns side, up, forward; the place in column 3; rows written in order.
void putPose(std::string& out, Vec side, Vec up, Vec forward, Vec at)
{
    const float rows[3][4] = {{side.x, up.x, forward.x, at.x},
                              {side.y, up.y, forward.y, at.y},
                              {side.z, up.z, forward.z, at.z}};
    for (const auto& row : rows)
        for (float f : row)
            putFloat(out, f);
}

// Compares squared distances, which order the same as distances. On a tie the lower index wins,
// and an empty path gives 0.
int nearestPoint(const std::vector<PATH_POINT>& centre, Vec at)
{
    int best = 0;
    float bestD = INFINITY;
    for (size_t i = 0; i < centre.size(); ++i) {
        const float dx = centre[i].x - at.x, dy = centre[i].y - at.y, dz = centre[i].z - at.z;
        const float d = dx * dx + dy * dy + dz * dz;
        if (d < bestD) {
            bestD = d;
            best = int(i);
        }
    }
    return best;
}

} // namespace

// A clip is a 76-byte head, then 244 bytes a frame: five poses of 48 bytes, the body and the four
// wheels, and one flag word.
std::string carClip(const std::vector<PATH_POINT>& centre, float start, float step, float lateral,
                    float swayAmplitude, int frames)
{
    std::string out;
    // Wheel centres in the car's frame: front left, front right, rear left, rear right.
    const Vec wheels[4] = {{0.75f, 0.31f, 1.3f},
                           {-0.75f, 0.31f, 1.3f},
                           {0.75f, 0.31f, -1.25f},
                           {-0.75f, 0.31f, -1.25f}};
    Vec at0, f0;
    onPath(centre, start, at0, f0);
    putU32(out, uint32_t(frames));
    putU32(out, 0);
    // The index is that of the start on the centre line, before the lateral offset is applied.
    putU32(out, uint32_t(nearestPoint(centre, at0)));
    out.append(64, '\0');
    const Vec up{0.0f, 1.0f, 0.0f};
    for (int i = 0; i < frames; ++i) {
        Vec at, forward;
        onPath(centre, start + step * float(i), at, forward);
        // Forward turned a quarter in the level plane: a heading of +z gives +x, the side of the
        // left wheels above. A positive lateral therefore moves the car to its left.
        const Vec side{forward.z, 0.0f, -forward.x};
        // A slow sway across the road: at its quickest it slides past the tyres' grip.
        const float sway = swayAmplitude * std::sin(float(i) * 0.05f);
        at = at + side * (lateral + sway);
        putPose(out, side, up, forward, at);
        for (const Vec& w : wheels)
            putPose(out, side, up, forward, at + side * w.x + up * w.y + forward * w.z);
        // Brakes for one second-long block in four if run at 60 frames a second: frames 180 to 239
        // of each 240, where the flag word is 3 and not 1.
        const bool braking = (i / 60) % 4 == 3;
        putU32(out, 1u | (braking ? 2u : 0u));
    }
    return out;
}

std::string cameraClip(const std::vector<PATH_POINT>& centre, float start, float step, int frames)
{
    std::string out;
    putU32(out, uint32_t(frames));
    putU32(out, 0);
    for (int i = 0; i < frames; ++i) {
        Vec car, forward;
        onPath(centre, start + step * float(i), car, forward);
        // Swings from behind the car to its side and back over the clip.
        const float swing = 1.2f * std::sin(float(i) * 0.01f);
        const Vec side{forward.z, 0.0f, -forward.x};
        // The eye circles the path point at a level distance of 7. At frame 0 it is straight
        // behind; near frame 157 the swing peaks at 1.2 radians, about 2.5 behind and 6.5 to the
        // side.
        const Vec eye = car - forward * (7.0f * std::cos(swing)) + side * (7.0f * std::sin(swing))
                        + Vec{0.0f, 2.5f, 0.0f};
        const Vec target = car + Vec{0.0f, 0.8f, 0.0f};
        for (float f : {eye.x, eye.y, eye.z, target.x, target.y, target.z, 0.0f, 1.0f, 0.0f, 0.8f})
            putFloat(out, f);
    }
    return out;
}

std::string mixText()
{
    std::string t;
    t += "# The attract mix: two recorded cars on the mountain road, a chase camera, then a\n"
         "# recorded one, fades, a title panel and a song; the mix ends with the song.\n";
    // The RESOURCE paths repeat the names in mixFiles behind "./data/", so a renamed clip must
    // change in both places.
    t += "TIME INITIAL\n"
         "CAMERA_BEGIN\nMODE BACKVIEW_CAR1\nCAMERA_END\n"
         "CAR1_BEGIN\nRESOURCE ./data/ADVERTISE/borun_car1.clip\nSTARTFRAME 0\nHEADLIGHT "
         "ON\nCAR1_END\n"
         "CAR2_BEGIN\nRESOURCE ./data/ADVERTISE/borun_car2.clip\nSTARTFRAME 0\nHEADLIGHT "
         "ON\nCAR2_END\n"
         "FADEIN_BEGIN\nDURATION 1000\nFADEIN_END\n";
    t += std::string("TIME 0\nSOUND_BEGIN\nPLAYBGM ") + kMIX_SONG + "\nSOUND_END\n";
    t +=
        "TIME 4000\n"
        "CAMERA_BEGIN\nMODE ANIMATION\nRESOURCE ./data/ADVERTISE/borun_camera.cam\nSTARTFRAME 118\n"
        "CAMERA_END\n";
    t += "TIME 6000\n"
         "POLY2D_BEGIN\nCOLOR FIX 255 200 40 200\nPOSITION FIX 320 400\nWIDTH FIX 360\n"
         "HEIGHT FIX 48\nORIGIN CENTER_CENTER\nSORTGROUP 10\nDURATION 3000\nPOLY2D_END\n";
    t += "TIME 12000\nFADEOUT_BEGIN\nDURATION 1500\nFADEOUT_END\n";
    return t;
}

std::vector<NamedBytes> mixFiles(const std::vector<PATH_POINT>& centre)
{
    // The lead car starts 40 m down the road; the second follows 9 m behind on the other lane,
    // swaying enough to slide.
    constexpr float kLEAD = 40.0f;
    // One step for all three clips keeps the 9 m gap, 40 against 31 at the start, until a car is
    // held at the path's end. The camera follows the lead car's place on the centre line, without
    // its lateral offset or sway.
    return {
        {kMIX_FILE, mixText()},
        {"ADVERTISE/borun_car1.clip", carClip(centre, kLEAD, kCAR_STEP, -1.6f, 0.3f, kCLIP_FRAMES)},
        {"ADVERTISE/borun_car2.clip",
         carClip(centre, kLEAD - 9.0f, kCAR_STEP, 1.6f, 1.2f, kCLIP_FRAMES)},
        {"ADVERTISE/borun_camera.cam", cameraClip(centre, kLEAD, kCAR_STEP, kCLIP_FRAMES)},
    };
}

std::string bodyTrack(int frames)
{
    std::string out;
    putU32(out, uint32_t(frames));
    putU32(out, 1);
    putU32(out, 0);
    std::string name = "root";
    // Pads the name to its fixed field; the frames must begin at byte 76.
    name.resize(64, '\0');
    out += name;
    for (int f = 0; f < frames; ++f)
        for (float v : {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f})
            putFloat(out, v);
    return out;
}

// The track is 20 bytes whatever the length, as frames only goes into the first word.
std::string faceTrack(int frames)
{
    std::string out;
    putU32(out, uint32_t(frames));
    putU32(out, 1); // one key, the neutral face
    putU32(out, 0);
    putU32(out, 0); // no key runs: the face stays at the default key
    putU32(out, 0); // the default key
    return out;
}

std::string voiceTrack(const std::string& clip)
{
    const DemoBytes track = audioTrack({{0, clip}});
    return std::string(track.b.begin(), track.b.end());
}

std::vector<NamedBytes> commentFiles()
{
    const gamedbgen::Model model = gamedbgen::makeModel(gamedbgen::SetSize::Full);
    std::vector<NamedBytes> files;
    // With fewer than six courses the list is just shorter; no error is raised.
    for (int c = 0; c < 6 && c < int(model.courses.size()); ++c) {
        const std::string& course = model.courses[size_t(c)].section;
        for (int v = 0; v < 2; ++v)
            for (int r = 0; r < 3; ++r) {
                char scene[16];
                // Numbers run from 1 to 36 without a repeat, falling within each group of three:
                // course 0 gives 3, 2, 1 for v = 0 and 6, 5, 4 for v = 1.
                std::snprintf(scene, sizeof scene, "%03d", 6 * c + 3 * v + 3 - r);
                std::vector<std::string> speakers;
                char rival[24];
                std::snprintf(rival, sizeof rival, "RIVAL_%02d", 8 * c + v);
                speakers.push_back(rival);
                // This one pairing has two speakers, RIVAL_01 and RIVAL_02, and each gets a full
                // set of files.
                if (c == 0 && v == 1) {
                    std::snprintf(rival, sizeof rival, "RIVAL_%02d", 8 * c + 2);
                    speakers.push_back(rival);
                }
                for (const std::string& who : speakers) {
                    // The clip name already ends with the speaker, so the body and face files
                    // carry it twice. The voice track holds this same name, and the loop files
                    // have no voice of their own.
                    const std::string clip = std::string("TA") + scene + "_" + course + "_" + who;
                    const std::string stem = std::string(kCOMMENT_FOLDER) + clip;
                    files.push_back({stem + "_" + who + ".anm", bodyTrack(kTALK_FRAMES)});
                    files.push_back({stem + "_m_" + who + "_face.shp", faceTrack(kTALK_FRAMES)});
                    files.push_back({stem + ".adc", voiceTrack(clip)});
                    files.push_back({stem + "_LOOP_" + who + ".anm", bodyTrack(kLOOP_FRAMES)});
                    files.push_back(
                        {stem + "_LOOP_m_" + who + "_face.shp", faceTrack(kLOOP_FRAMES)});
                }
            }
    }
    return files;
}

std::vector<NamedBytes> castFiles()
{
    return {{kCAST_ANIMATION, bodyTrack(kCLIP_FRAMES)}, {kCAST_SHAPE, faceTrack(kCLIP_FRAMES)}};
}

bool writeComments(const std::string& dataFolder, std::string* error)
{
    for (const NamedBytes& file : commentFiles()) {
        const std::filesystem::path path = std::filesystem::path(dataFolder) / file.name;
        std::error_code made;
        std::filesystem::create_directories(path.parent_path(), made);
        // A failure to make the folder is not looked at here; the result depends on whether this
        // write succeeds.
        if (!coursegen::writeWhole(path.string(), file.bytes, error))
            return false;
    }
    return true;
}

bool writeMix(const std::string& dataFolder, std::string* error)
{
    const gamedbgen::Model model = gamedbgen::makeModel(gamedbgen::SetSize::Full);
    // Both checks come before the first write, so a set without a usable course leaves the folder
    // untouched. They write through error directly, so it must not be null.
    if (model.courses.empty()) {
        *error = "the game set has no course";
        return false;
    }
    const coursegen::Course course = coursegen::buildCourse(model.courses.front());
    if (course.centre.size() < 2) {
        *error = "the first course has no centre path";
        return false;
    }
    std::vector<NamedBytes> files = mixFiles(course.centre);
    for (NamedBytes& file : castFiles())
        files.push_back(std::move(file));
    for (const NamedBytes& file : files) {
        const std::filesystem::path path = std::filesystem::path(dataFolder) / file.name;
        std::error_code made;
        std::filesystem::create_directories(path.parent_path(), made);
        if (!coursegen::writeWhole(path.string(), file.bytes, error))
            return false;
    }
    return true;
}

} // namespace demogen
