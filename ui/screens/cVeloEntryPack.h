#pragma once
// The screen pack of everything between the card entry and the race (pack type 2): the menu
// backgrounds and their decoration, the head line, and the whole car selector (maker choice,
// sample cars, car list, car name panel, rival face panel, colour choice with the colour chip
// editor, gearbox choice, number plate and number choice) and, while a sequence asks for them,
// the course selection and matching sub-packs. The sequences call its operations
// step by step; it forwards each to the screen that serves it, creating, loading and releasing
// the screens it owns. An operation whose screen does not exist does nothing.
//
// The car selector's seven layouts load in the background through a resource storage (the job
// workers read them while frames run); the update that first finds the storage complete creates
// the selector, and isAvailableCarSelector is true from then on. A layout that never loads keeps
// it false. Times are frames of 1/60 s. Main thread only.
#include <cstdint>

#include "ui/layout/cVeloPack.h"

class cColorChipEditor;
class cRawVeloEffect;
class cResourceStorage;
class cVeloBackEffect;
class cVeloBackGround;
class cVeloCarName;
class cVeloCarSelect;
class cVeloCarSelectRival;
class cVeloColorSelect;
class cVeloCourseSelectSubPack;
class cVeloHeadLine;
class cVeloMakerCarSample;
class cVeloMakerSelect;
class cVeloMatchingSubPack;
class cVeloMissionSelect;

class cVeloEntryPack : public cVeloPack
{
public:
    static constexpr float kDECLINED_CARD_FRAMES = 60.0f;
    static constexpr unsigned long kLOADING_BUDGET_MS = 10;
    static constexpr long kEDITOR_SCENE_MANAGER = 4;
    // The car selector's layouts, in loading order.
    static const char* const kCAR_SELECTOR_STEMS[7];

    cVeloCarSelectRival* rivalFace = nullptr;
    cVeloCourseSelectSubPack* courseSelect = nullptr; // open between start/endCourseSelect
    cVeloMatchingSubPack* matching = nullptr;         // open between start/endMatching
    cVeloBackGround* background = nullptr;       // scene manager 12
    cVeloBackGround* secondBackground = nullptr; // scene manager 9
    cVeloBackEffect* decoration = nullptr;       // scene manager 12
    cVeloHeadLine* headLine = nullptr;
    cColorChipEditor* editor = nullptr; // from the first colour step
    bool editorShown = false;           // nothing turns it on in play
    bool declinedCard = false;
    float declinedCardTimer = 0.0f;
    float lastStep = 0.0f;
    float runningTime = 0.0f;
    cResourceStorage* carSelectorStorage = nullptr;
    bool carSelectorAvailable = false;
    bool carSelectorRefused = false; // a layout failed to load (reported once)
    cVeloMakerSelect* makerSelect = nullptr;
    cVeloCarSelect* carSelect = nullptr;
    cVeloCarName* carName = nullptr;
    cVeloColorSelect* colorSelect = nullptr;
    cVeloMissionSelect* missionSelect = nullptr;
    cVeloMakerCarSample* carSample = nullptr;
    cRawVeloEffect* numberPlate = nullptr;  // "CAR050_plate_m" trunk 1
    cRawVeloEffect* numberSelect = nullptr; // "CAR050_plate_m" trunk 0

    cVeloEntryPack() = default;
    ~cVeloEntryPack() override;

    // ---- Pack ----
    void initialize() override;
    void destroy() override;
    float onUpdate() override;
    void onDraw() override;

    // ---- Entry and backgrounds ----
    long startEntry();
    void startBackEffect();
    void stopBackEffect();
    void setFreePlay();
    void endNameEntryBackGround();

    // ---- Head line ----
    void setHeadLineName(long title, bool highlight);
    void startRoute() { setHeadLineName(20, false); }
    void startWeather() { setHeadLineName(21, false); }
    void startTime() { setHeadLineName(22, false); }
    void stopHeadLineName();
    void eraseHeadLine();
    void eraseHeadLineName();

    // ---- Card purchase ----
    // Whether the declined-card time now exceeds one second.
    bool NotBuyCard();

    // ---- Car selector ----
    void requestInializeCarSelector();
    bool isAvailableCarSelector() const { return carSelectorAvailable; }
    cRawVeloEffect* getVeloNumberSelect() const { return numberSelect; }
    cRawVeloEffect* getVeloNumberPlate() const { return numberPlate; }
    void destroyCarSelector();
    void setEnableMaker(long maker);
    void startMaker();
    void incMaker();
    void decMaker();
    void endMaker();
    void startCar();
    void setCar(unsigned long index);
    void incCar();
    void decCar();
    void decideCar();
    void endCar();
    void setSpeedSystem(const char* text);
    void setDriveSystem(const char* text);
    void startColor();
    void incColor();
    void decColor();
    void setCarId(long car);
    void endColor();
    void startMission();
    void changeMission();
    void endMission();

    // ---- Sub-packs ----
    // Opening an open sub-pack keeps it; closing a closed one does nothing.
    void startCourseSelect();
    void endCourseSelect();
    void startMatching();
    void endMatching();
    cVeloCourseSelectSubPack* getCourseSelect() const { return courseSelect; }
    cVeloMatchingSubPack* getMatching() const { return matching; }

private:
    void createCarSelector();
    void carMoved();
    // The queued switch (1, 1, list) on each background.
    void queueBackgrounds(unsigned long list);
};
