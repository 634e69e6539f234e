#include "player/cAvatarData.h"

void cAvatarData::init()
{
    type = 0;
    for (int32_t& id : partsId) {
        id = 0;
    }
}

void cAvatarData::sortPartsID(long* ids)
{
    // Zeros move to the end and positive ids ascend; a negative id is only ever swapped with a
    // zero in front of it.
    for (int p = 0; p + 1 < kNUM_PARTS; ++p) {
        for (int q = p + 1; q < kNUM_PARTS; ++q) {
            if (ids[p] == 0 || (ids[p] > 0 && ids[q] > 0 && ids[q] < ids[p])) {
                const long t = ids[p];
                ids[p] = ids[q];
                ids[q] = t;
            }
        }
    }
}

bool cAvatarData::setup(long newType, const long* ids)
{
    long sorted[kNUM_PARTS] = {};
    if (ids != nullptr) {
        for (int i = 0; i < kNUM_PARTS; ++i) {
            sorted[i] = ids[i];
        }
    }
    sortPartsID(sorted);
    for (int i = 0; i < kNUM_PARTS; ++i) {
        partsId[i] = int32_t(sorted[i]);
    }
    type = int32_t(newType);
    return false; // the portrait is made by the avatar builder
}

bool cAvatarData::setup()
{
    long ids[kNUM_PARTS];
    for (int i = 0; i < kNUM_PARTS; ++i) {
        ids[i] = partsId[i];
    }
    return setup(type, ids);
}

bool cAvatarData::havePartsID(uint16_t id) const
{
    for (int32_t p : partsId) {
        if (p == int32_t(id)) {
            return true;
        }
    }
    return false;
}
