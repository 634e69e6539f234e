#pragma once
// A story rival driven by the computer: a copy of its rival database entry and the one of its
// two cars it races with.
#include "player/cCharacter.h"
#include "player/database/cRivalDB.h"

class cRival : public cCharacter
{
public:
    cCarSpec* currentCar = nullptr;
    cRivalData data;

    cRival() : cCharacter(KIND_RIVAL) {}
    ~cRival() override = default;

    // The packed rival index.
    uint32_t getCharaID() override;
    cCarSpec* getCurrentCar() override { return currentCar; }
    const char* getName() override;
    const char* getTeamName() override;

    // Copies the whole entry and makes car (index & 1) of its two cars current.
    virtual void setRivalData(const cRivalData* rival, long index);
};
