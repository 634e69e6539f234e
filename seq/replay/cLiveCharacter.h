#pragma once
// The paired cabinet's driver in a live race: its 460-byte record copied whole from the race's
// description. Texts are read through terminated copies (the record comes over the network);
// the home area's name comes from the prefecture table, none for 255 or an index outside it.
// The driver's avatar texture and team sticker are made from the record and owned.
#include <cstdint>

#include "net/sHostStatus.h"
#include "player/cReplayCharacterBase.h"

class cLiveCharacter : public cReplayCharacterBase
{
public:
    static constexpr uint32_t kCHARA_ID = 0xFFFFFFFFu; // -1
    static constexpr uint8_t kNO_HOME_AREA = 255;

    cLiveCharaInfo record;
    _sSerial::_sTexture* avatarTexture = nullptr; // owned, null without avatar parts

    explicit cLiveCharacter(const cLiveCharaInfo& info);
    ~cLiveCharacter() override;

    // Replaces the avatar texture by one built from the record's type and part ids; none when
    // the first part id is 0. Ids that name no item are refused as no part.
    void createAvatarTexture();
    void destroyAvatarTexture();

    uint32_t getCharaID() override { return kCHARA_ID; }
    cCarSpec* getCurrentCar() override { return &record.car; }
    const char* getName() override { return name; }
    const char* getTeamName() override { return teamName; }
    const char* getPrefName() override;
    const char* getStoreName() override { return shopName; }
    const char* getDriverClassName() override;
    const char* getBattleComment() override { return comment; }
    bool isTorvaneCharacter() override { return (record.flags & 1u) != 0; }
    bool isQuarnetBattle() override { return (record.flags & 2u) != 0; }
    int32_t getNetContinuousWinningCount() override { return record.onlineStreak; }
    int32_t getVSContinuousWinningCount() override { return record.storeStreak; }
    _sSerial::_sTexture* getAvatarTexture() override { return avatarTexture; }

private:
    char name[33] = {};
    char teamName[33] = {};
    char shopName[65] = {};
    char comment[33] = {};
    char prefName[64] = {};
    bool hasPrefName = false;
};
