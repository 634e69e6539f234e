#include "player/cUserTeamStickerData.h"

#include <cstring>

const int8_t cUserTeamStickerData::aNumOfEnabledItem[kNUM_LAYOUTS][kNUM_ITEMS] = {
    {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 1, 0}, {1, 1, 1}, {1, 1, 1},
};
const int8_t cUserTeamStickerData::aAlignTable[kNUM_LAYOUTS][kNUM_ITEMS] = {
    {0, 0, 0}, {0, 0, 0}, {-1, 1, 0}, {0, 0, 0}, {-1, 0, 1}, {0, 0, 0},
};

void cUserTeamStickerData::init()
{
    std::memset(this, 0, sizeof(*this));
}

cUserTeamSticker::~cUserTeamSticker()
{
    data = nullptr;
}

void cUserTeamSticker::setup(cUserTeamStickerData* design)
{
    data = design;
}
