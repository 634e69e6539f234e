/*
 * Resets, fills and checks the fixed-size records that the machines of a shop exchange. The reset
 * methods zero the whole record first and then set the fields whose empty value is not zero.
 * cLiveCharaInfo::set starts from such a cleared record and adds a rival's or a player's details.
 * isSound and hasSerial confirm that texts end inside their fields, so that they can be read as C
 * strings.
 */
#include "net/sHostStatus.h"

#include <algorithm>
#include <cstring>

#include "player/cCharacter.h"
#include "player/cPlayer.h"

namespace {

// The game's title in full-width characters (Shift-JIS), a computer rival's shop name.
constexpr char kTITLE_TEXT[] = "\x82\x73\x82\x6e\x82\x71\x82\x75\x82\x60\x82\x6d\x82\x64";

// Copies at most `limit` bytes of a terminated text into a zeroed field.
template <size_t N>
void copyText(char (&field)[N], const char* text, size_t limit)
{
    std::memset(field, 0, N);
    if (text == nullptr)
        return;
    // N - 1 keeps the last byte zero as the terminator, whatever limit is passed.
    const size_t n = std::min({std::strlen(text), limit, N - 1});
    std::memcpy(field, text, n);
}

template <size_t N>
bool terminated(const char (&field)[N])
{
    return std::memchr(field, 0, N) != nullptr;
}

} // namespace

void cLiveCharaInfo::clear()
{
    std::memset(this, 0, sizeof(*this));
    car.init();
}

void cLiveCharaInfo::set(cCharacter* character)
{
    if (character == nullptr)
        return;
    const cCarSpec* current = character->getCurrentCar();
    clear();
    if (current != nullptr)
        car = *current;
    if (character->kind == cCharacter::KIND_RIVAL) {
        copyText(name, character->getName(), 30);
        copyText(teamName, character->getTeamName(), 30);
        copyText(shopName, kTITLE_TEXT, sizeof(shopName) - 1);
        placeId = 0xFFFF;
        playerByte = 255;
        prefecture = 255;
        flags = kFLAG_RIVAL;
        return;
    }
    // Any other kind ends as a cleared record, so the car copied above is dropped again.
    if (character->kind != cCharacter::KIND_PLAYER) {
        car.init();
        return;
    }
    const cPlayerData& data = static_cast<cPlayer*>(character)->data;
    copyText(name, data.name, 30);
    copyText(teamName, data.teamName, 30);
    copyText(shopName, data.shopName, 62);
    placeId = uint16_t(data.placeId);
    const int32_t cls = data.driverClass.classNo;
    // The range is tested before narrowing: 65537 cast straight to 16 bits would pass for class 1.
    driverClass = cls >= 1 && cls <= 16 ? uint16_t(cls) : 0;
    prefecture = data.homeArea;
    avatarType = uint32_t(data.avatar.type);
    for (int i = 0; i < 7; ++i)
        avatarParts[i] = uint32_t(data.avatar.partsId[i]);
    static_assert(cUserTeamStickerData::kDESIGN_SIZE <= sizeof(sticker));
    std::memcpy(sticker, &data.teamSticker, cUserTeamStickerData::kDESIGN_SIZE);
}

void cNetLiveRaceInfo::clear()
{
    // participants becomes 0 here, so a cleared description does not pass isSound.
    std::memset(this, 0, sizeof(*this));
    courseCode = kNO_COURSE;
    chara[0].clear();
    chara[1].clear();
}

bool cNetLiveRaceInfo::isSound(uint32_t courseCount) const
{
    if (participants != 1 && participants != 2)
        return false;
    // The course index is the low byte of the course code.
    if ((courseCode & 0xFFu) >= courseCount)
        return false;
    // Both slots are checked even for one participant; an unused slot passes if it was cleared.
    for (const cLiveCharaInfo& c : chara) {
        if (!terminated(c.name) || !terminated(c.teamName) || !terminated(c.shopName)
            || !terminated(c.comment))
            return false;
    }
    return true;
}

void sHostStatus::init()
{
    std::memset(this, 0, sizeof(*this));
    std::memcpy(magic, "TVBQ", 4);
    nStartupMark = -1;
    nAddress = 0xFFFFFFFFu;
    usPlaceId = 0xFFFF;
    cGroup = 'X';
}

bool sHostStatus::hasSerial() const
{
    return serial[0] != 0 && std::memchr(serial, 0, sizeof(serial)) != nullptr;
}

void sHostStatus::setSerial(const char* serialId)
{
    std::memset(serial, 0, sizeof(serial));
    if (serialId == nullptr)
        return;
    size_t out = 0;
    // Stops at 15 characters to keep the terminator. "ABCD-12345" becomes "ABCD12345"; the
    // character at index 4 is dropped whatever it is.
    for (size_t i = 0; serialId[i] != 0 && out + 1 < sizeof(serial); ++i) {
        if (i == 4)
            continue; // the separator
        serial[out++] = serialId[i];
    }
}
