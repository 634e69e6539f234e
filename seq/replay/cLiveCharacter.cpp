#include "seq/replay/cLiveCharacter.h"

#include <cstring>

#include "player/cDriverClass.h"
#include "player/cPrefNameDB.h"

namespace {

template <size_t N, size_t M>
void copyText(char (&out)[N], const char (&field)[M])
{
    static_assert(N == M + 1, "room for the terminator");
    std::memcpy(out, field, M);
    out[M] = '\0';
}

} // namespace

cLiveCharacter::cLiveCharacter(const cLiveCharaInfo& info) : cReplayCharacterBase(KIND_LIVE)
{
    std::memcpy(&record, &info, sizeof record);
    copyText(name, record.name);
    copyText(teamName, record.teamName);
    copyText(shopName, record.shopName);
    copyText(comment, record.comment);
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
