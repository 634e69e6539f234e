#pragma once
// The driver of a car in a race, as race, cameras, HUD and result screens ask for it: the
// player at this cabinet, a battle opponent, a story rival, a ghost or a live car.
#include <cstdint>

struct cCarSpec;
namespace _sSerial {
class _sTexture;
}

class cCharacter
{
public:
    enum KIND : int32_t {
        KIND_SIMPLE = 1, // the demo race's computer driver
        KIND_RIVAL = 2,
        KIND_PLAYER = 3,
        KIND_GHOST = 4, // a recorded driver
        KIND_LIVE = 5,  // the paired cabinet's driver
    };

    int32_t kind;

    explicit cCharacter(int32_t characterKind) : kind(characterKind) {}
    virtual ~cCharacter() = default;
    cCharacter(const cCharacter&) = delete;
    cCharacter& operator=(const cCharacter&) = delete;

    virtual uint32_t getCharaID() = 0;
    virtual cCarSpec* getCurrentCar() = 0;
    // Shift-JIS, terminated.
    virtual const char* getName() = 0;
    virtual const char* getTeamName() = 0;
    virtual _sSerial::_sTexture* getTeamStickerTexture() { return nullptr; }
};
