#pragma once
// The demo race's computer driver: an id, a car set-up and a name. One instance serves the
// whole program (g_simpleChara, "SIMPLE" until the demo race fills it anew).
#include <cstdint>

#include "carmodel/spec/cCarSpec.h"
#include "player/cCharacter.h"

class cSimpleCharacter : public cCharacter
{
public:
    enum : int32_t { kNAME_SIZE = 32 };

    int32_t charaId = 0;
    cCarSpec currentCar;
    char name[kNAME_SIZE] = {};

    cSimpleCharacter(int32_t id, const char* text);
    ~cSimpleCharacter() override;

    // Copies at most 31 bytes of text.
    void setName(const char* text);

    uint32_t getCharaID() override { return uint32_t(charaId); }
    cCarSpec* getCurrentCar() override { return &currentCar; }
    const char* getName() override { return name; }
    const char* getTeamName() override { return nullptr; }
};

extern cSimpleCharacter g_simpleChara;
