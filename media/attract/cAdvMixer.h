#pragma once
// The attract mix player: reads a mix file into a timeline of entities and plays it on a loaded
// course, frame by frame: six recorded car players with their smoke and tyre marks, a multi-view
// camera, timed 2D overlays and a music cue. The mix ends when its music ends.
//
//     mixer.initialize("./data/ADVERTISE/borun.mix", course, models, 6, featured);
//     mixer.start();
//     each frame: if (mixer.isEndAll()) stop; mixer.tickPaced(_sSystem::getTime());
//                 mixer.update(); mixer.draw();
//     mixer.terminate();
//
// Mix file: text, lines of at most 511 characters scanned, "#" to the line end a comment, at
// most 8 blank-separated tokens a line, keywords in any case. "TIME" starts a time node (ms,
// "INITIAL" at once, another word never); "<KIND>_BEGIN" ... any "_END" line is one entity of
// the node; property lines inside a block set the entity. Nodes run in file order, at most one a
// tick; the entities of a node run last block first. Main thread only.
#include <cstdint>
#include <cstdio>

#include "media/attract/cAdvCarEffect.h"
#include "media/attract/cAdvCarPlayer.h"
#include "media/attract/cAdvEntity.h"
#include "app/cPetitTask.h"
#include "engine/scene/math/sVector3d.h"

class cCarModel;
class cCourse;
class cMultiViewCamera;
struct caPlayADX;

class cAdvMixer
{
public:
    static constexpr int kPLAYERS = cAdvMixContext::kPLAYERS;
    static constexpr int kLINE_BYTES = 512; // 511 characters and the terminator
    static constexpr int kMAX_TOKENS = 8;
    // The scene's pace: the timeline steps at most once in this many ms of the engine clock.
    static constexpr uint32_t kSTEP_MS = 34;
    // The reader stops after this many lines or bytes: a mix is a page of text, and an endless
    // source must not hang the scene.
    static constexpr long kMAX_LINES = 100000;
    static constexpr uint64_t kMAX_BYTES = uint64_t(4) << 20;

    int32_t startTime = -1;      // frame clock ms of the first tick
    cAdvTime* firstNode = nullptr; // owned, linked by next
    cAdvTime* cursor = nullptr;    // the next node to run
    int32_t cameraSlot = -1;
    cMultiViewCamera* camera = nullptr; // owned by the camera channel once added
    cCourse* course = nullptr;          // not owned
    caPlayADX* music = nullptr;
    cAdvCarPlayer players[kPLAYERS];
    cAdvCarEffect effects[2]; // player 0; the active one of players 1, 3 and 5
    cPetitTaskManager tasks;
    _sSerial::_sVector3d lightVector{0.0f, 0.0f, 1.0f};
    cAdvMixContext context;
    uint32_t lastStep = 0; // engine clock ms of the last paced tick
    bool stepped = false;  // a paced tick ran

    cAdvMixer() = default;
    cAdvMixer(const cAdvMixer&) = delete;
    cAdvMixer& operator=(const cAdvMixer&) = delete;
    ~cAdvMixer() { terminate(); }

    void initialize(const char* mixFile, cCourse* courseIn, cCarModel** models, long carCount,
                    long featuredCar);
    void start();
    void tick();
    // tick when kSTEP_MS have passed on the engine clock since the last one (at once the first
    // time); true when it ticked. The caller's frame goes on either way: no waiting here.
    bool tickPaced(uint32_t engineMs);
    void update();
    void draw();
    // True once, when the music that runs has ended.
    bool isEndAll();
    void terminate();

    // Reads a mix into time nodes (the first node, the later ones linked behind it).
    static cAdvTime* readMix(FILE* file, const cAdvMixContext* context);
    static cAdvTime* readMix(const char* text, const cAdvMixContext* context);
    // Splits a line (its delimiters included) into at most kMAX_TOKENS tokens in place; "#"
    // ends it. The count.
    static int tokenize(char* line, char** tokens);

    // The first playing one of players 1, 3 and 5, or -1.
    int32_t activeRival() const;
    int32_t nodeCount() const;

private:
    struct LineReader;
    static cAdvTime* readLines(LineReader& reader, const cAdvMixContext* context);
    void runNode(cAdvTime* node);
    void setCourseDrawingState();
    void deleteNodes();
};
