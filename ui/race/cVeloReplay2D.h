#pragma once
// The replay overlays: for a replay of recorded drivers or the live picture of the paired
// cabinet's race, the title layouts, the drivers' status and, on the live picture while the
// in-shop link counts or stands (link state 2 or 3) and the player accepts challenges, the
// challenger notice. Main thread only.
#include <cstdint>

class cActor;
class cVeloEffect;
class cVeloReplayChallenger;
class cVeloReplayStatus;
namespace _sSerial {
class _sSceneDatabase;
class _sTexture;
} // namespace _sSerial

class cVeloReplay2D
{
public:
    enum DISPTYPE : int32_t { DISP_REPLAY = 0, DISP_REPLAY_NO_STATUS = 1, DISP_LIVE = 2 };

    static constexpr const char* kTITLE_ENGLISH = "A030_replay_A050_live_l";
    static constexpr const char* kTITLE = "A030_4kai_replay_m";
    static constexpr const char* kCHALLENGER_JAPANESE = "A050_accept_challenger_m";
    static constexpr const char* kCHALLENGER = "A030_accept_challenger_m";

    cVeloEffect* titleA = nullptr;
    cVeloEffect* titleB = nullptr;
    cVeloReplayStatus* status = nullptr;
    cVeloReplayChallenger* challenger = nullptr;
    _sSerial::_sSceneDatabase* corner = nullptr;
    _sSerial::_sTexture* cornerTexture = nullptr;

    cVeloReplay2D() = default;
    ~cVeloReplay2D() { terminate(); }
    cVeloReplay2D(const cVeloReplay2D&) = delete;
    cVeloReplay2D& operator=(const cVeloReplay2D&) = delete;

    void initialize(cActor* actor1, cActor* actor2, long battleValue, DISPTYPE type);
    // Nothing sets a corner picture, so nothing is drawn.
    void draw() {}
    void terminate();

    // Whether the in-shop monitor asks for the challenger notice.
    static bool showsChallenger();
};
