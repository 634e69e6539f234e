/*
 * Wraps one player record as a character and draws its pictures. The team sticker object is built
 * from the sticker data inside the record, so a changed design or team shows only after the
 * sticker is created again. Both pictures go through one quad routine that skips a null texture,
 * so drawing before either exists does nothing.
 */
#include "player/cPlayer.h"

#include "app/cPrimitive.h"
#include "engine/scene/scene/sSceneManager.h"
#include "player/cShopIdentity.h"
#include "player/cUserTeamStickerData.h"

cPlayer::cPlayer() : cCharacter(KIND_PLAYER) {}

cPlayer::cPlayer(const cPlayerData* source) : cCharacter(KIND_PLAYER)
{
    // A null source leaves the defaults that the record's own constructor set.
    if (source != nullptr) {
        data = *source;
    }
}

cPlayer::~cPlayer()
{
    destroyUserTeamSticker();
}

void cPlayer::initData(INIT_MODE mode)
{
    const sShopIdentity shop = cShopIdentity::get();
    data.placeId = shop.placeId;
    cPlayerData::copyText(data.shopName, shop.shopName, cPlayerData::kSHOP_NAME_SIZE);
    if (mode == INIT_CLASS_0 || mode == INIT_CLASS_1) {
        data.driverClass.classNo = int32_t(mode);
    }
}

cCarSpec* cPlayer::getCurrentCar()
{
    // The index comes from the card; one outside the slots reads slot 0 rather than beyond.
    const long slot = data.garage.currentCar;
    cCarSpec* car = data.garage.getCar(slot);
    // The fallback also keeps the result from ever being null.
    return car != nullptr ? car : &data.garage.cars[0];
}

_sSerial::_sTexture* cPlayer::getTeamStickerTexture()
{
    if (teamSticker == nullptr || teamSticker->data == nullptr) {
        return nullptr;
    }
    return teamSticker->data->texture;
}

void cPlayer::createUserTeamSticker()
{
    // The old sticker must go first, since the pointer is overwritten below and would leak it.
    destroyUserTeamSticker();
    if (!data.hasTeam()) {
        // This changes the record itself, so the layout stays 0 even if a team is joined later.
        data.teamSticker.layout = 0;
    }
    if (!data.teamSticker.hasLayout()) {
        return;
    }
    teamSticker = new cUserTeamSticker;
    teamSticker->setup(&data.teamSticker);
}

void cPlayer::destroyUserTeamSticker()
{
    if (teamSticker != nullptr) {
        teamSticker->destroy();
    }
    delete teamSticker;
    // Nulling makes a repeated call harmless, including the destructor's.
    teamSticker = nullptr;
}

void cPlayer::drawTeamSticker(float x, float y, float w, float h)
{
    drawPicture(getTeamStickerTexture(), x, y, w, h);
}

void cPlayer::drawAvatar(float x, float y, float w, float h)
{
    drawPicture(data.avatarTexture, x, y, w, h);
}

void cPlayer::drawPicture(_sSerial::_sTexture* texture, float x, float y, float w, float h)
{
    if (texture == nullptr || cPrimitive::pInstance == nullptr) {
        return;
    }
    cPrimitive::begin(cPrimitive::kPRIMITIVE_TEXTURED_2D);
    cPrimitive::setSortGroup(kSORT_GROUP);
    cPrimitive::enableAlphaBlend(false);
    cPrimitive::setColor(_sSerial::_sColor8(0xFFFFFFFFu));
    cPrimitive::setTexture(texture);
    // Corners run top left, top right, bottom left, bottom right, each with matching texture
    // coordinates.
    cPrimitive::setVertex(x, y, 1.0f, 0.0f, 0.0f);
    cPrimitive::setVertex(x + w, y, 1.0f, 1.0f, 0.0f);
    cPrimitive::setVertex(x, y + h, 1.0f, 0.0f, 1.0f);
    cPrimitive::setVertex(x + w, y + h, 1.0f, 1.0f, 1.0f);
    cPrimitive::end(_sSceneManager::get(kSCREEN_MANAGER));
}
