#pragma once
// The matching phase of the entry pack, between its startMatching and endMatching: the two
// matching layouts (waiting, then matched), the driver profile with its caption panel, and the
// course wait panel that shows the opponent's choice as it is made. The battle sequences drive
// it; it reads no input. Main thread only.
#include <cstdint>

class cRawVeloEffect;
class cResourceStorage;
class cVeloBattleInfo;
class cVeloEffect;
class cVeloEntryPack;
class cVeloWaitCrsSelection;
struct cPlayerData;

class cVeloMatchingSubPack
{
public:
    cVeloEntryPack* owner = nullptr; // not owned
    cRawVeloEffect* matchingFirst = nullptr;
    cRawVeloEffect* matchingSecond = nullptr;
    cVeloWaitCrsSelection* waitCourse = nullptr;
    cVeloBattleInfo* profile = nullptr;
    cVeloEffect* caption = nullptr;
    cResourceStorage* storage = nullptr;

    cVeloMatchingSubPack() = default;
    ~cVeloMatchingSubPack() = default;
    cVeloMatchingSubPack(const cVeloMatchingSubPack&) = delete;
    cVeloMatchingSubPack& operator=(const cVeloMatchingSubPack&) = delete;

    // Stores the owner and loads the renderer settings of the course record "Selector" (the car
    // selection scene): toon shader, light scattering, car fog, effect shader. Nothing without
    // such a record or a renderer.
    void initialize(cVeloEntryPack* pack);
    long requestLoadMatchingWait();
    bool isMatchingWaitAvaiable() const;
    void update(long step);
    void startMatchingWait();
    void Matching();
    void Missing();
    void endMatchingWait();
    void startDriverProfile(const char* text, bool flag);
    void endDriverProfile();
    void startWaitCrsSelection();
    void endWaitCrsSelection();
    void update(long tab, const cPlayerData* first, const cPlayerData* second, uint32_t code);
    void destroy();
};
