#pragma once
// One story cut scene from a rival's pack: the boxes a scenario chose, each with its cuts. Loading
// runs one unit of work a tick (one preload list, the cut count, one background step of one cut),
// then the cuts play one after another on the 29.97 fps game-time clock of the play phase, with
// the scenario's fades, letterbox bars and an early close on request. The caller drives it:
// beginInitialization, doInitialization every tick until true (drawInitialization every draw),
// endInitialization, then tick / update / draw until isFinished, then terminate.
#include <cstdint>
#include <memory>
#include <vector>

#include "media/cutscene/cDemoCharacter.h"
#include "media/cutscene/cDemoCut.h"
#include "media/cutscene/cDemoPack.h"
#include "media/cutscene/cDemoPlayback.h"

class cDemoScenario;
class cRivalScene;

class cDemoController
{
public:
    static constexpr int32_t kPRELOAD_PER_CUT = 18;
    static constexpr uint32_t kSCENE_MANAGER_WET = 6;
    static constexpr uint32_t kSCENE_MANAGER_FRAME = 12;
    static constexpr float kBLACK_DEPTH = 0.9998f;
    // Where the character table and its outline transparency are read (tests point elsewhere).
    static const char* characterDataPath;
    static const char* edgeTransparencyPath;

    struct LOADRECORD
    {
        int32_t step = 0;
        int32_t box = 0;
        int32_t cut = 0;
        int32_t serial = 0;
        float groundHeight = 0.0f;
    };

    std::unique_ptr<cRivalScene> scene;
    int32_t cutTotal = 0;
    cDemoPack pack;
    cDemoScenario* scenario = nullptr;
    cDemoCharacterPreloader preloaders[2];
    cDemoCutArray cuts;
    std::unique_ptr<LOADRECORD> load;
    cDemoPlayback playback;
    uint32_t flags = 0; // the play phase's flags once playing; kPACK while loading
    float savedScattering[3] = {0.0f, 0.0f, 0.0f};
    int32_t snapshotsAsked = 0;

    cDemoController();
    ~cDemoController();
    cDemoController(const cDemoController&) = delete;
    cDemoController& operator=(const cDemoController&) = delete;

    void beginInitialization(const char* rivalKey, cDemoScenario* chosen, const char* courseName);
    bool doInitialization();
    void drawInitialization();
    void endInitialization();
    void tick();
    void update();
    void draw();
    void requestClose();
    void terminate();

    bool isFinished() const { return (currentFlags() & cDemoPlayback::kFINISHED) != 0; }
    uint32_t currentFlags() const;
    cDemoCut* currentCut() const;
    // The game clock of this tick from the application's timer.
    static cDemoGameClock gameClock();

private:
    void selectBox(int32_t box);
    int32_t boxCount() const;
    bool nextCut();
};
