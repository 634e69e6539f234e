#pragma once
// The player at this cabinet (or the opponent of a battle): a character that owns one player
// record and the team sticker made from it.
#include "player/cCharacter.h"
#include "player/cPlayerData.h"

class cUserTeamSticker;

class cPlayer : public cCharacter
{
public:
    enum INIT_MODE : int32_t { INIT_CLASS_0 = 0, INIT_CLASS_1 = 1, INIT_KEEP_CLASS = 2 };
    // 2D screen scene manager and the sort group the pictures are drawn with.
    static constexpr int kSCREEN_MANAGER = 4;
    static constexpr uint16_t kSORT_GROUP = 500;

    cPlayerData data;
    cUserTeamSticker* teamSticker = nullptr; // owned

    cPlayer();
    explicit cPlayer(const cPlayerData* source);
    ~cPlayer() override;

    // Place id and shop name again from the shop identity; mode 0 or 1 sets the driver class
    // to that value, other modes leave it.
    void initData(INIT_MODE mode);

    uint32_t getCharaID() override { return data.userId; }
    // The slot of the current car index, even when it is empty; slot 0 for an index outside.
    cCarSpec* getCurrentCar() override;
    const char* getName() override { return data.name; }
    const char* getTeamName() override { return data.teamName; }
    _sSerial::_sTexture* getTeamStickerTexture() override;

    // Destroys any team sticker; without a team the design's layout becomes 0. Stickers are not
    // drawn yet, so no new sticker is made.
    void createUserTeamSticker();
    void destroyUserTeamSticker();
    // One textured quad into the 2D screen when the texture exists.
    void drawTeamSticker(float x, float y, float w, float h);
    void drawAvatar(float x, float y, float w, float h);
    // The avatar texture is the avatar's own, made by its setup (cPlayerData::setupAvatar).
    void createAvatar() {}

private:
    static void drawPicture(_sSerial::_sTexture* texture, float x, float y, float w, float h);
};
