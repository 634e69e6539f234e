#pragma once
// A car's continuous sounds: two engine loops that cross-fade with load, two tyre-squeal
// channels, a turbo or supercharger whine and road noise for the player's physics car; the engine
// loop only for other cars. Each is a cue of a cue sheet of its own, played on a cue player; the
// kit's control value (0 to 1000) picks the engine speed, squeal or spool inside the cue, and
// volume and pitch are set on the player. Calls are thinned: engine controls every third call,
// squeal and turbo every fourth, volumes only on those calls or when they change.
//
// cEngineSoundOtherCar is the sound of a car heard from outside (rival, network, stream and
// live-cast cars): its engine control comes from the car's speed, with distance attenuation, a
// Doppler pitch and a pan by the side of the road.
//
// Calls before start find no players and do nothing; a sheet that plays nothing leaves its
// channels silent.
#include <cstdint>
#include <string>

class caManager;
class caCueSheetAudio;
class cRace;
struct caPlayAudio;
struct cCarState;

class EngineSound
{
public:
    static constexpr int kTABLES = 4;
    static constexpr int kTABLE_ROWS = 16;
    // The engine cue-sheet tables: other car with custom muffler, other car stock, player with
    // custom muffler, player stock.
    enum TABLE : int { TABLE_RIVAL_MUF, TABLE_RIVAL_NORMAL, TABLE_MUF, TABLE_NORMAL };
    struct Row
    {
        const char* stem;
        float volumeA, volumeB, turbo;
    };
    // The players, in order.
    enum PLAYER : int { LOOP_A, LOOP_B, SQUEAL_L, SQUEAL_R, TURBO, ROAD, kPLAYERS };
    enum TURBO_TYPE : int32_t { TURBO_NONE = 0, TURBO_TURBO = 1, TURBO_SUPERCHARGER = 2 };
    // Volume-table entries read here.
    static constexpr int kENTRY_ENGINE = 5;
    static constexpr int kENTRY_ENGINE_DUCKED = 6;
    static constexpr int kENTRY_SKID = 7;

    // ---- Data ----
    caCueSheetAudio* engineSheet = nullptr; // owned; the squeal, turbo and road sheets only for
    caCueSheetAudio* squealSheet = nullptr; // the player's car
    caCueSheetAudio* turboSheet = nullptr;
    caCueSheetAudio* roadSheet = nullptr;
    caPlayAudio* players[kPLAYERS] = {};
    float externalVolume = 1.0f;
    int32_t pitch = 0; // -600..600
    float volumes[3] = {};
    int32_t lastControl = -1;
    int32_t lastSkidControl[2] = {-1, -1};
    int32_t lastSkidPitch[2] = {-1, -1};
    int32_t lastTurboInput = -1;
    int32_t blend = 0; // 0 loop B only .. 4 loop A only
    int32_t prevBlend = -1;
    int32_t enginePhase = 0; // mod 3
    int32_t skidPhase[2] = {0, 0}; // mod 4
    int32_t turboPhase = 0;        // mod 4
    uint8_t otherCar = 0;
    uint8_t scaled = 0; // the external volume and the pitch are applied
    int32_t turboType = TURBO_NONE;
    int32_t spool = 0;
    float lastTurboVolume = 0.0f;
    float panAngle = 0.0f;
    // The engine volume of the last engine call, for the afterfire cues.
    float currentVolume = 0.001f;
    int32_t table = TABLE_NORMAL;
    int32_t row = 0;

    // A sound without sheets: it plays nothing.
    EngineSound() = default;
    // Chooses the table, loads the sheets (engine and squeal with 2 players, turbo and road with
    // 1; other cars the engine only).
    EngineSound(caManager* manager, int32_t kind, bool customMuffler, bool wet, bool isOtherCar,
                int32_t turbo, bool isScaled);
    virtual ~EngineSound();
    EngineSound(const EngineSound&) = delete;
    EngineSound& operator=(const EngineSound&) = delete;

    // ---- Tables ----
    static int32_t rowOf(int32_t kind); // below 0 row 0, 16 and above row 15
    static int32_t tableOf(bool isOtherCar, bool customMuffler);
    static const Row& tableRow(int32_t tableIndex, int32_t rowIndex);
    // "./data/SOUND/vmr/" + ("rivcar_" for other cars) + stem + ("_muf") + ".qko".
    static std::string sheetPath(int32_t tableIndex, int32_t rowIndex);
    // The application's volume of a volume-table entry for the current scene, 0..255 (0 when the
    // application set no volumes).
    static uint8_t modeVolume(int entry);
    // The engine volume E, moved between entries 6 and 5 by the ducking factor in story mode.
    static uint8_t engineVolume();
    // The quietest volume a player is given: 0 would stop the sound library's voice.
    static constexpr float kMIN_VOLUME = 0.001f;
    // A player volume within kMIN_VOLUME and 1; kMIN_VOLUME for a value that is not finite.
    static float clampVolume(float v);

    // ---- Operations ----
    void start();
    void stop();
    void accel_player(int32_t state, int32_t control);
    void accel_rival(int32_t state, int32_t control);
    void roadnoise(int32_t control, int32_t level);
    void skid_l(int32_t control, int32_t level, int32_t skidPitch);
    void skid_r(int32_t control, int32_t level, int32_t skidPitch);
    void turbo(int32_t input);
    void setWetLevel(float level);
    bool isStarted() const { return players[LOOP_A] != nullptr; }

protected:
    void skid(int channel, int32_t control, int32_t level, int32_t skidPitch);
    void setControl(int player, int32_t control);
    void setVolume(int player, float volume);
    void setPitch(int player, int32_t value);
};

class cEngineSoundOtherCar : public EngineSound
{
public:
    static constexpr int kHISTORY = 8;
    static constexpr float kHEARING = 48.0f; // metres
    struct History
    {
        int32_t control;
        float listenerApproach;
        float sourceApproach;
    };

    History history[kHISTORY] = {};
    int32_t historyIndex = 0;

    cEngineSoundOtherCar(caManager* manager, int32_t kind, bool customMuffler, bool wet,
                         bool isOtherCar, int32_t turbo, bool isScaled);
    void clearHistory();
    // Once per frame, after the controller wrote the car state. The race's actor 0 is the
    // listener, actor 1 the source.
    void execute(cRace* race, const cCarState* carState);
};
