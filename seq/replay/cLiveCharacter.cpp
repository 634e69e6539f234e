/*
 * Builds a replay character from the paired cabinet's record. The constructor copies the record
 * first and derives the texts and sticker design from that copy, so the caller's record is not
 * needed afterwards; the avatar texture is made only on request.
 */
#include "seq/replay/cLiveCharacter.h"

#include <cstring>

#include "player/cAvatarData.h"
#include "player/cDriverClass.h"
#include "player/cPrefNameDB.h"
#include "player/card/AvatarBuilder.h"
#include "seq/replay/RecordText.h"

cLiveCharacter::cLiveCharacter(const cLiveCharaInfo& info) : cReplayCharacterBase(KIND_LIVE)
{
    std::memcpy(&record, &info, sizeof record);
    copyRecordText(name, record.name);
    copyRecordText(teamName, record.teamName);
    copyRecordText(shopName, record.shopName);
    copyRecordText(comment, record.comment);
    // The marker for no home area is tested first, so the table is not asked for it.
    hasPrefName = record.prefecture != kNO_HOME_AREA
                  && cPrefNameDB::getName(record.prefecture, prefName, sizeof prefName);
    static_assert(cUserTeamStickerData::kDESIGN_SIZE <= sizeof record.sticker);
    std::memcpy(static_cast<void*>(&stickerData), record.sticker, cUserTeamStickerData::kDESIGN_SIZE);
    stickerData.texture = nullptr;
}

cLiveCharacter::~cLiveCharacter()
{
    destroyAvatarTexture();
}

void cLiveCharacter::createAvatarTexture()
{
    destroyAvatarTexture();
    if (record.avatarParts[0] == 0)
        return;
    // Only the lowest bit counts, so a received type of 3 becomes 1 and stays within the two
    // types.
    const long type = long(record.avatarType & 1u);
    long ids[cAvatarData::kNUM_PARTS];
    for (int i = 0; i < cAvatarData::kNUM_PARTS; ++i) {
        // The peer's words: an id that names no item draws nothing.
        const long id = long(record.avatarParts[i]);
        ids[i] = cAvatarData::isPartID(type, id) ? id : 0;
    }
    avatarTexture = avatar::createAvatar(int(type), ids);
}

void cLiveCharacter::destroyAvatarTexture()
{
    avatar::destroyTexture(avatarTexture);
    // Clearing the pointer keeps the destructor from releasing a texture that was already
    // destroyed.
    avatarTexture = nullptr;
}

const char* cLiveCharacter::getPrefName()
{
    return hasPrefName ? prefName : nullptr;
}

const char* cLiveCharacter::getDriverClassName()
{
    return cDriverClass::static_getClassLetter(long(record.driverClass));
}
