#include "seq/replay/cLiveCharacter.h"

#include <cstring>

#include "player/cDriverClass.h"
#include "player/cPrefNameDB.h"
#include "seq/replay/RecordText.h"

cLiveCharacter::cLiveCharacter(const cLiveCharaInfo& info) : cReplayCharacterBase(KIND_LIVE)
{
    std::memcpy(&record, &info, sizeof record);
    copyRecordText(name, record.name);
    copyRecordText(teamName, record.teamName);
    copyRecordText(shopName, record.shopName);
    copyRecordText(comment, record.comment);
    hasPrefName = record.prefecture != kNO_HOME_AREA
                  && cPrefNameDB::getName(record.prefecture, prefName, sizeof prefName);
}

cLiveCharacter::~cLiveCharacter() = default;

const char* cLiveCharacter::getPrefName()
{
    return hasPrefName ? prefName : nullptr;
}

const char* cLiveCharacter::getDriverClassName()
{
    return cDriverClass::static_getClassLetter(long(record.driverClass));
}
