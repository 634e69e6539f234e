#pragma once
// demogen: the attract mix of the data folder, "ADVERTISE/borun.mix", with the recorded car
// and camera clips it plays, made along the centre path of the first generated course (the road
// of the scene's course "Borun" too), with the scene character's tracks; and the
// time attack result's rival comments below "DEMO/TIMEATTACK/": per spoken line its talk and
// loop (a one-node body track and a face track each) and its voice track.
#include <string>
#include <vector>

#include "app/cPathUtil.h"

namespace demogen {

struct NamedBytes
{
    std::string name; // relative to the data folder
    std::string bytes;
};

// Frames of the clips: about 30 s at the mix's pace of one frame per 34 ms.
constexpr int kCLIP_FRAMES = 900;
// The cars' speed along the path, metres a frame (about 20 m/s at the mix's pace).
constexpr float kCAR_STEP = 0.68f;
constexpr const char* kMIX_FILE = "ADVERTISE/borun.mix";
constexpr const char* kMIX_SONG = "SONG:TRACK00";

// A car clip driving the path from metre start at step metres a frame, offset sideways by
// lateral (plus a sway of swayAmplitude, which makes the rear slide and smoke), lights on.
std::string carClip(const std::vector<PATH_POINT>& centre, float start, float step, float lateral,
                    float swayAmplitude, int frames);
// A camera clip chasing the car of carClip(start, step) from behind and above.
std::string cameraClip(const std::vector<PATH_POINT>& centre, float start, float step, int frames);
// The mix text that plays the files below.
std::string mixText();
// Every file of the mix, for a centre path.
std::vector<NamedBytes> mixFiles(const std::vector<PATH_POINT>& centre);
// The out-of-control scene's story character: its body and face tracks, as long as the clips.
constexpr const char* kCAST_ANIMATION = "ADVERTISE/borun_cast.anm";
constexpr const char* kCAST_SHAPE = "ADVERTISE/borun_cast.shp";
std::vector<NamedBytes> castFiles();
// Builds the first course of the full game set and writes the mix files and the character's
// tracks below dataFolder.
bool writeMix(const std::string& dataFolder, std::string* error);

// The comments' frames: the talk, then the loop the rival keeps up until the screen leaves.
constexpr int kTALK_FRAMES = 90;
constexpr int kLOOP_FRAMES = 60;
constexpr const char* kCOMMENT_FOLDER = "DEMO/TIMEATTACK/";
// A body track of one node ("root", at the origin) and a face track at its default key.
std::string bodyTrack(int frames);
std::string faceTrack(int frames);
// A voice track of one clip at frame 0 named clip.
std::string voiceTrack(const std::string& clip);
// The files of every spoken line: the first six courses of the full set in their order, six
// scenes each (6c + 3v + 3 - r), each spoken by the course's rival of the variant (the first
// course's second variant by two of its rivals).
std::vector<NamedBytes> commentFiles();
bool writeComments(const std::string& dataFolder, std::string* error);

} // namespace demogen
