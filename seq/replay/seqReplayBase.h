#pragma once
// The base of the sequences that show a race nobody plays (the ghost replay, the paired
// cabinet's live race): the race they show, its smoke, sparks and tyre marks, one effect box per
// car, the replay overlay, and the steps every replay takes the same way (session, attract lamp,
// loading screen, cameras, drawing). The derived sequence makes and destroys the race through
// its game session; nothing here owns it.
#include <cstdint>

#include "app/cSequence.h"
#include "seq/replay/ReplayFadeTasks.h"
#include "ui/race/particles/cParticleManager.h"

class cCamera;
class cCourse;
class cRace;
class cVeloEffectBox;
class cVeloReplay2D;

class seqReplayBase : public cSequence
{
public:
    using cFadeTask = ::cFadeTask;
    using cFadeScreenTask = ::cFadeScreenTask;
    using cFadeInTask = ::cFadeInTask;
    using cFadeOutTask = ::cFadeOutTask;
    using cBgmFadeOutTask = ::cBgmFadeOutTask;

    static constexpr int32_t kMAX_CARS = 2;
    // The blinking attract lamp that every attract sequence sets in the second lamp mask.
    static constexpr uint32_t kATTRACT_LAMP = 0x40;
    // Course code fields.
    static constexpr int kTIME_SHIFT = 20;
    static constexpr int kWEATHER_SHIFT = 24;

    cRace* race = nullptr; // the session's, not owned
    cParticleManager particles;
    cVeloEffectBox* effectBoxes[kMAX_CARS] = {nullptr, nullptr}; // owned
    cVeloReplay2D* overlay = nullptr;                            // owned

    seqReplayBase() = default;
    ~seqReplayBase() override;

    // ---- Race effects ----
    // Once the race's cars are loaded and combined.
    void initEffect(cRace* r, cCourse* course);
    // After the race's own update.
    void updateEffect(cRace* r);
    // After the race's draw.
    void drawEffect(cRace* r);
    // Before the race is exited; safe when nothing was set up.
    void termEffect();
    // Terminates and deletes the overlay.
    void releaseOverlay();

    // ---- Shared replay steps ----
    static void setAttractLamp(bool on);
    // A new session replaces any earlier one for the replay's time; deleted by endSession.
    static void beginSession();
    static void endSession();
    static void startLoadingScreen();
    // Stops the loading screen when it is up.
    static void stopLoadingScreen();
    // Into the active camera channel: its slot, or -1 (the camera is then deleted here, since
    // nobody would own it).
    static int32_t registerCamera(cCamera* camera);
    static void showCamera(int32_t slot);
    // Whether the active channel shows the camera of slot.
    static bool isShown(int32_t slot);
    static void removeCamera(int32_t& slot);
    // The music level of the current scene from the application's volume tables (0..255).
    static int32_t musicLevel();
    // Screen and music fade-outs of durationMs on the race; nothing without a race.
    void addFadeOut(int32_t durationMs);
    // The replay drawing steps: the light-scattering vector on a night course, the race's draw
    // (when drawRace), the effects and the overlay.
    void drawReplay(bool drawRace);

    static bool isNight(uint32_t courseCode) { return ((courseCode >> kTIME_SHIFT) & 0xF) == 1; }
    static bool isWet(uint32_t courseCode) { return ((courseCode >> kWEATHER_SHIFT) & 0xF) == 1; }
};
