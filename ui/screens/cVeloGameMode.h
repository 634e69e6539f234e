#pragma once
// The game mode choice over four modes (0 story, 1 time attack, 2 the nationwide online battle,
// 3 the in-shop battle): the panel screen (cGameMode, trunk 0 of "S220_mode_m") and the mode
// description (cModeInst, trunk 1), driven by the mode-select sequence. Main thread only.
#include <cstdint>

#include "ui/layout/cVeloEffect.h"

class VlkDataInst;

class cGameMode : public cRawVeloEffect
{
public:
    static constexpr int kMODES = 4;
    // The panels' pictures of the mode names stand as the texts 100 + mode of the layout: they
    // take their panel's alpha too.
    static constexpr long kNAME_CODE = 100;

    int32_t cursor = 0;
    float panelAlpha[kMODES] = {1.0f, 1.0f, 1.0f, 1.0f}; // 1.0 offered, 0.2 not

    cGameMode() = default;
    ~cGameMode() override = default;

    void tick(float step) override;
    // List (0, 0, value) for a mode 0..3.
    void setCursor(long value);
    void decide();
    void baseTwinSelect();
    void baseSingleSelect();
    void baseModeChangeSelect();
    void messageVS(bool on);
    void messageNet(bool on);
    void cuttingNet(bool on);
};

class cModeInst : public cRawVeloEffect
{
public:
    static constexpr float kSHOW_AFTER = 15.0f; // frames the cursor must rest
    static constexpr uint32_t kLIST_MOVING = 6;
    static constexpr uint32_t kLIST_OFFLINE = 5; // time attack without the online service

    int32_t cursor = 0;
    int32_t actedCursor = 0;
    float timer = 0.0f;
    bool shown = false;

    cModeInst() = default;
    ~cModeInst() override = default;

    void setCursor(long value) { cursor = int32_t(value); }
    void decide();
    void tick(float step) override;

    // The online service is usable: link up, the cabinet authorised, the database server alive.
    static bool isOnlineUsable();
};

class cVeloGameMode
{
public:
    enum : int32_t { BASE_SINGLE = 0, BASE_TWIN = 1, BASE_MODE_CHANGE = 2 };

    cGameMode* panel = nullptr;   // owned
    cModeInst* description = nullptr; // owned
    int32_t baseState = BASE_TWIN;

    cVeloGameMode() = default;
    virtual ~cVeloGameMode();
    cVeloGameMode(const cVeloGameMode&) = delete;
    cVeloGameMode& operator=(const cVeloGameMode&) = delete;

    void initialize(VlkDataInst* inst);
    void start();
    void end();
    void update() {}
    void destroy();
    void setCursor(long value);
    void decide();
    void baseTwinSelect();
    void baseSingleSelect();
    void baseModeChangeSelect();
};
