#pragma once
// One cut of a story cut scene: a camera move with its people, extra models, layout effects,
// light, rain, car track, balloons with their shakes and fades, voices and music, all driven by
// one frame number. A cut is filled from its cut file in one go or one bounded step per call in
// the background (the file itself arrives by an asynchronous read), shown between activate and
// inactivate, and played, updated and drawn at the frame the controller gives. A cut whose file
// has no data is not valid; the controller counts it as 60 frames.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "media/cutscene/cDemoAudioPlayer.h"
#include "media/cutscene/cDemoCar.h"
#include "media/cutscene/cDemoCharacter.h"
#include "media/cutscene/cDemoContents.h"
#include "media/cutscene/cDemoExtraModel.h"
#include "media/cutscene/cDemoFade.h"
#include "media/cutscene/cDemoLight.h"
#include "media/cutscene/cDemoPlayback.h"
#include "media/cutscene/cDemoRain.h"
#include "media/cutscene/cDemoVelotra.h"

class cDemoCamera;
class cDemoCutPack;
class cDemoPack;
class cRivalScene;
class cCourse;
class cRace;
class cCameraChannel;
class _sSceneManager;
class _sModel;

class cDemoCut : public cDemoPlayCut
{
public:
    // Steps of the background load: 0 to 15 from a scene contents file, 16 to 31 from a cut
    // file; 15 and 31 are the finished states.
    enum BG_STEP : int32_t {
        kBG_INIT = 0,
        kBG_CAMERA = 1,
        kBG_LIGHT = 2,
        kBG_CHARACTER_INIT = 3,
        kBG_CHARACTER = 4,
        kBG_EXTRA_INIT = 5,
        kBG_EXTRA = 6,
        kBG_VELOTRA_INIT = 7,
        kBG_VELOTRA = 8,
        kBG_CAR = 9,
        kBG_BALLOON = 10,
        kBG_VOICE_INIT = 11,
        kBG_VOICE = 12,
        kBG_AUDIO_INIT = 13,
        kBG_AUDIO = 14,
        kBG_END = 15,
        kBG_PACK_INIT = 16,
        kBG_PACK_LOAD = 17,
        kBG_PACK_CHARACTER_INIT = 18,
        kBG_PACK_CHARACTER = 19,
        kBG_PACK_EXTRA_INIT = 20,
        kBG_PACK_EXTRA = 21,
        kBG_PACK_VELOTRA_INIT = 22,
        kBG_PACK_VELOTRA = 23,
        kBG_PACK_CAMERA_LIGHT = 24,
        kBG_PACK_CAR = 25,
        kBG_PACK_VOICE_INIT = 26,
        kBG_PACK_VOICE = 27,
        kBG_PACK_AUDIO_INIT = 28,
        kBG_PACK_AUDIO = 29,
        kBG_PACK_BALLOON = 30,
        kBG_PACK_END = 31,
    };
    static constexpr float kNO_GROUND = -100000000.0f;
    static constexpr float kCHARACTER_LIFT = 0.01f;
    // Screen depths in sort group 1, over the layout effects of group 0: the fade covers the
    // balloons.
    static constexpr float kFADE_DEPTH = 0.99975f;
    static constexpr float kBALLOON_DEPTH = 0.9999f;

    struct BGLOAD
    {
        cDemoContents contents; // contents mode only
        int32_t sceneHandle = -1;
        int32_t step = 0;
        int32_t subStep = 0;
        int32_t counter = 0;
        cDemoPack* pack = nullptr;
    };

    int32_t previousFrame = -1;
    int32_t frameCount = 0;
    cRivalScene* scene = nullptr;
    cCourse* course = nullptr;
    cRace* race = nullptr; // the session's, whose own cars the car track poses
    std::unique_ptr<BGLOAD> bgLoad;
    std::unique_ptr<cDemoCutPack> cutPack;
    int32_t cameraSlot = -1;
    cCameraChannel* cameraChannel = nullptr; // the channel the slot is in
    cDemoCamera* camera = nullptr; // the channel's once registered, else ownCamera
    std::unique_ptr<cDemoCamera> ownCamera;
    cDemoLight light;
    cDemoCharacterPreloader* preloader = nullptr;
    std::vector<std::unique_ptr<cDemoCharacter>> characters;
    std::vector<std::unique_ptr<cDemoExtraModelAnimated>> extraModels;
    std::vector<std::unique_ptr<cDemoVelotra>> layouts;
    cDemoBalloonFile balloons; // balloons, shakes, fades and the fade they run
    cDemoCar car;
    cDemoAudioPlayer voicePlayer;
    cDemoAudioPlayer musicPlayer;
    cDemoCaptionResource captions; // the pack's English captions for the voices
    float groundHeight = kNO_GROUND;
    bool wet = false;
    bool night = false;
    cDemoRain rain[cDemoRain::kDROPS];
    // One model of the database's rain-drop shape per drop, on the drop's matrix (none without
    // the shape).
    std::vector<std::unique_ptr<_sModel>> rainModels;

    cDemoCut();
    ~cDemoCut() override;
    cDemoCut(const cDemoCut&) = delete;
    cDemoCut& operator=(const cDemoCut&) = delete;

    void initialize(cRivalScene* characterScene, cDemoCharacterPreloader* models, float ground);
    void terminate();
    void activate() override;
    void inactivate();
    bool isValid() const override;
    int32_t getFrameCount() const override { return frameCount; }
    bool isAuraActive() const;
    int32_t getFadeRate() const override { return balloons.fade.getFadeRate(); }

    // ---- Loading in one go ----
    void setCutPack(std::unique_ptr<cDemoCutPack> pack, bool withBalloon);
    // Contents mode: the tracks a scene contents file names, read from its folder.
    void loadContents(const cDemoContents& contents);
    // The scene entry's contents file (and its balloon file); false when it cannot be read.
    bool load(int32_t sceneHandle, bool withBalloon);
    void unloadContents();
    void unload(bool withBalloon);

    // ---- Loading in the background ----
    void beginBgLoad(cDemoPack* pack, int32_t cutIndex);
    // Contents mode: the scene entry's contents file is read at once (an unreadable one loads
    // nothing), its tracks and the scene's balloon file one step per call.
    void beginBgLoad(int32_t sceneHandle);
    int32_t doBgLoad();
    int32_t getBgLoadStatus() const { return bgLoad ? bgLoad->step : -1; }
    int32_t getBgLoadSubMode() const { return bgLoad ? bgLoad->subStep : -1; }
    void endBgLoad();
    void stopBgLoad();

    // ---- Balloons ----
    // New data for the fixed part of one balloon record of the cut's balloon file.
    struct BALLOON_UPDATE
    {
        int32_t index;
        uint8_t balloon[cDemoBalloon::kFIXED_BYTES];
    };
    void createBalloonFromFile(const char* path);
    // Writes the new data over the record and lays that balloon out again; false, nothing
    // changed, when the cut's balloon file has no such record.
    bool updateBalloon(const BALLOON_UPDATE& update);
    void destroyBalloon();

    // Rain on or off for this cut (set up from the course's weather by initialize).
    void setWet(bool on);

    // A file name inside its folder: not empty, not absolute, no ".." step.
    static bool isFolderFileName(const char* name);

    // ---- Per frame ----
    void play(int32_t frame) override;
    // After the race's own update: the race's cars named by the car track take its pose.
    void update();
    void draw();
    void drawEffect();

    // ---- What the controller drives ----
    void finish() override
    {
        inactivate();
        unload(true);
    }
    void setFadeBlack() override
    {
        balloons.fade.color = 0xFF000000u;
        balloons.fade.counter = 0;
        balloons.fade.length = 0;
    }
    void startFadeIn(int32_t ticks) override { balloons.fade.startIn(ticks); }
    void startFadeOut(int32_t ticks) override { balloons.fade.startOut(ticks); }
    void clearFade() override
    {
        balloons.fade.color &= 0x00FFFFFFu;
        balloons.fade.length = 0;
    }
    void stopAudio() override
    {
        voicePlayer.stop();
        musicPlayer.stop();
    }

private:
    void registerCamera();
    void removeCamera();
    void markCamera(bool animated);
    void raiseFrameCount(int32_t frames);
    void createCharacters();
    bool loadCharacter(size_t i);
    void createExtraModels();
    void loadExtraModel(size_t i);
    void createLayouts();
    void loadLayout(size_t i);
    void loadCameraLight();
    void loadCar();
    void prepareCarTrack();
    int32_t doPackStep(BGLOAD& load);
    int32_t doContentsStep(BGLOAD& load);
    void loadContentsCamera(const cDemoContents& contents);
    void loadContentsLight(const cDemoContents& contents);
    // The preloader's model of the person; false (the person left out) when it holds none.
    bool takeContentsModel(const cDemoContents& contents, uint32_t i, cDemoCharacter& person);
    void loadContentsTracks(const cDemoContents& contents, uint32_t i, cDemoCharacter& person);
    void loadContentsExtra(const cDemoContents& contents, uint32_t i,
                           cDemoExtraModelAnimated& extra);
    void loadContentsLayout(const cDemoContents& contents, uint32_t i, cDemoVelotra& layout);
    void loadContentsCar(const cDemoContents& contents);
    // The scene entry's balloon file, or none for a handle past the scene table.
    void loadSceneBalloon(int32_t sceneHandle);
    void bindRaceCars();
    bool beginAudio(cDemoAudioPlayer& player, size_t at, const char* prefix, bool captions);
    void loadBalloon();
    void startRain();
    void drawBalloons(_sSceneManager* screen);
    cDemoRainView rainView() const;
};

// All cuts of a cut scene, each on the preloader of its parity.
class cDemoCutArray
{
public:
    int32_t count = 0;
    std::unique_ptr<cDemoCut[]> cuts;
    int32_t current = -1;

    void create(int32_t n, cRivalScene* characterScene, cDemoCharacterPreloader* preloaders,
                float ground);
    void initialize();
    void destroy();
    cDemoCut* get(int32_t i) const { return i >= 0 && i < count ? &cuts[size_t(i)] : nullptr; }
    cDemoCut* getCurrent() const { return get(current); }
};
