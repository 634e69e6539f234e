// The entry pack on the game's generated layouts: its backgrounds, head line and declined-card
// timer, and the car selector loaded through a resource storage by the file manager's readers and
// the job workers while frames run, then driven step by step as the car-selection sequence does.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <thread>

#include "app/cJobThread.h"
#include "filesystem/ostrel/FileManager.h"
#include "render/objects/cResourceStorage.h"
#include "tests/ui/screens/CarSelectTestSupport.h"
#include "tests/ui/screens/ScreenTestSupport.h"
#include "ui/screens/cColorChipEditor.h"
#include "ui/screens/cVeloBackGround.h"
#include "ui/screens/cVeloCarName.h"
#include "ui/screens/cVeloCarSelect.h"
#include "ui/screens/cVeloCarSelectRival.h"
#include "ui/screens/cVeloColorSelect.h"
#include "ui/screens/cVeloCourseSelectSubPack.h"
#include "ui/screens/cVeloEntryPack.h"
#include "ui/screens/cVeloHeadLine.h"
#include "ui/screens/cVeloMakerCarSample.h"
#include "ui/screens/cVeloMakerSelect.h"
#include "ui/screens/cVeloMatchingSubPack.h"
#include "ui/screens/cVeloMissionSelect.h"

namespace {

using screentest::GameLayoutScope;

// The members are destroyed in reverse order, so pack goes first, then the job workers, then the
// layouts in scope. Keep pack last: it is the member that uses the others.
class EntryPackTest : public ::testing::Test
{
protected:
    // The order matters: the file manager exists and the job workers are running before the pack
    // is set up. ASSERT_NE returns from SetUp() early when there is no manager, and the test body
    // is then skipped.
    void SetUp() override
    {
        files = ostrel::FileManager::create(nullptr, 1, nullptr);
        ASSERT_NE(files, nullptr);
        // The global points at a member of this fixture and does not own it, so TearDown() has to
        // clear it before the fixture goes away.
        cJobThread::_pInstance = &jobs;
        jobs.initialize(2);
        pack.initialize();
        pack.initialised = 1;
    }
    // Undoes SetUp() backwards. The pack is released while the file manager and the job instance
    // can still be reached; the manager goes last. Tests may already have released the pack
    // themselves, so destroy() has to accept a second call.
    void TearDown() override
    {
        pack.destroy();
        cJobThread::_pInstance = nullptr;
        ostrel::FileManager::destroy();
    }
    // One frame of the game: the file manager's service, the pack's update, the layouts'.
    void frame()
    {
        // The service runs before the pack's update, so the pack sees the file progress of this
        // same frame.
        files->execute();
        pack.onUpdate();
        GameLayoutScope::frame();
    }
    // Frames until the car selector is available; the frames it took, or -1.
    int loadSelector(int maxFrames = 3000)
    {
        // The result counts from 1: a selector ready after the first frame gives 1. Success is
        // therefore greater than 0 and cannot be mistaken for the -1 of a timeout.
        for (int i = 0; i < maxFrames; ++i) {
            frame();
            if (pack.isAvailableCarSelector())
                return i + 1;
            // The workers run in real time and not in frames, so the loop has to give them some.
            // The default 3000 frames sleep at least 0.9 s in total before giving up.
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        return -1;
    }

    GameLayoutScope scope;
    selecttest::CarDatabase cars;
    ostrel::FileManager* files = nullptr;
    cJobThread jobs;
    cVeloEntryPack pack;
};

// Follows one selector through request, load, release and reload. The storage exists from the
// request on, but the screens are made later by a pack update, so a caller has to poll
// isAvailableCarSelector() before it touches them.
TEST_F(EntryPackTest, TheCarSelectorLoadsInTheBackgroundAndIsMadeInOneUpdate)
{
    EXPECT_FALSE(pack.isAvailableCarSelector());
    pack.requestInializeCarSelector();
    // Kept so that the second request can be compared with it: a repeated request has to leave the
    // running load alone and not start another.
    cResourceStorage* storage = pack.carSelectorStorage;
    ASSERT_NE(storage, nullptr);
    pack.requestInializeCarSelector();
    EXPECT_EQ(pack.carSelectorStorage, storage) << "requested twice, loaded once";
    EXPECT_EQ(storage->getResourceNumber(), 7u);
    frame();
    EXPECT_FALSE(pack.isAvailableCarSelector()) << "not in the frame of the request";
    EXPECT_EQ(pack.makerSelect, nullptr);
    // An assertion that ends the test, because the loop below reads through screen pointers that
    // are still null without a finished load.
    ASSERT_GT(loadSelector(), 0);
    // The whole selector at once, every screen hidden.
    for (cVeloEffect* e : {static_cast<cVeloEffect*>(pack.makerSelect), static_cast<cVeloEffect*>(pack.carSelect),
                           static_cast<cVeloEffect*>(pack.carName), static_cast<cVeloEffect*>(pack.colorSelect),
                           static_cast<cVeloEffect*>(pack.missionSelect), static_cast<cVeloEffect*>(pack.carSample),
                           static_cast<cVeloEffect*>(pack.numberPlate), static_cast<cVeloEffect*>(pack.numberSelect)}) {
        ASSERT_NE(e, nullptr);
        EXPECT_TRUE(e->loaded);
        EXPECT_FALSE(e->active || e->visible);
    }
    ASSERT_NE(pack.rivalFace, nullptr);
    EXPECT_EQ(pack.getVeloNumberPlate(), pack.numberPlate);
    // Both screens refer to the same layout data, so that data has to outlive whichever of the two
    // is released first.
    EXPECT_EQ(pack.numberPlate->getDataInst(), pack.numberSelect->getDataInst()) << "one layout, two trunks";
    // The release also drops the storage pointer. That is what lets the next request start a new
    // load, where a request with the storage still present does nothing.
    pack.destroyCarSelector();
    EXPECT_FALSE(pack.isAvailableCarSelector());
    EXPECT_EQ(pack.carSelectorStorage, nullptr);
    pack.requestInializeCarSelector();
    EXPECT_NE(pack.carSelectorStorage, nullptr) << "after the release it loads again";
    EXPECT_GT(loadSelector(), 0);
}

// One file that cannot be read must hold back the whole selector: no screen is made from the
// layouts that did load.
TEST_F(EntryPackTest, AMissingLayoutKeepsTheSelectorUnavailable)
{
    // The path is relative to the working directory. A result of 0 proves that the file was there,
    // so a renamed layout fails here and does not let the test pass for the wrong reason. It has
    // to happen before the request starts reading.
    ASSERT_EQ(unlink("data/VELOTRA/JP/CAR050_plate_m.vld"), 0);
    pack.requestInializeCarSelector();
    // The expected outcome is a timeout, which must be waited out in full: 400 frames with 300
    // microseconds of sleep each, at least 0.12 s. A shorter limit keeps the test quick.
    EXPECT_EQ(loadSelector(400), -1);
    EXPECT_EQ(pack.makerSelect, nullptr);
}

TEST_F(EntryPackTest, TheCarStepsForwardToTheirScreens)
{
    // The high byte of a car id is the maker and the low byte the model, both from 0, so this
    // takes out the third model of maker 1. It is done first so that both the sample count and the
    // car list are made without it.
    cars.disable(0x0102);
    pack.requestInializeCarSelector();
    ASSERT_GT(loadSelector(), 0);
    pack.setEnableMaker(0);
    pack.setEnableMaker(1);
    pack.startMaker();
    EXPECT_TRUE(pack.makerSelect->visible && pack.carSample->visible && pack.decoration->visible);
    EXPECT_EQ(pack.carSample->sampleCount, 5);
    pack.incMaker();
    EXPECT_EQ(pack.makerSelect->getMaker(), 1);
    EXPECT_EQ(pack.carSample->sampleCount, 5) << "maker 1 without its third model";
    pack.endMaker();
    EXPECT_FALSE(pack.carSample->visible);
    EXPECT_EQ(pack.makerSelect->currentMomlistId(), 3u);

    pack.startCar();
    EXPECT_FALSE(pack.decoration->visible) << "the car step hides the decoration";
    EXPECT_TRUE(pack.carSelect->visible && pack.carName->visible && pack.rivalFace->effect->visible);
    // Maker 1 owns the car numbers 5 to 10. Its model 2 is number 5 + 2 = 7, which is the gap in
    // the list.
    EXPECT_EQ(pack.carSelect->cars, (std::vector<int32_t>{5, 6, 8, 9, 10}));
    EXPECT_EQ(pack.carName->car, 5);
    // Stepping follows the list and not the car numbers: 5, then 6, then 8, across the disabled 7.
    pack.incCar();
    pack.incCar();
    EXPECT_EQ(pack.carName->car, 8);
    EXPECT_EQ(pack.rivalFace->effect->getPatternList(cVeloCarSelectRival::kCODE_FACE0, 0), 16);
    // The argument is an index into the list and not a car number. The list holds five cars,
    // indexes 0 to 4, so 9 is held at index 4, which is car 10. Taken as a number it would have
    // chosen car 9.
    pack.setCar(9);
    EXPECT_EQ(pack.carName->car, 10) << "past the end: the last car";
    pack.decCar();
    EXPECT_EQ(pack.carName->car, 9);
    pack.setDriveSystem("MR");
    pack.setSpeedSystem("5 speed");
    EXPECT_STREQ(pack.carName->driveSystem, "MR");
    pack.decideCar();
    EXPECT_EQ(pack.carName->currentMomlistId(), 2u);
    EXPECT_EQ(pack.rivalFace->effect->currentMomlistId(), 3u);

    // A reference into the test's car database, so the resize changes what the colour step will
    // read. It has to come before startColor(); slotCount below is 3 because of it.
    std::vector<cCarColor>& colours = cars.car(0x0103).colors;
    colours.resize(3);
    pack.setCarId(0x0103);
    pack.startColor();
    ASSERT_NE(pack.editor, nullptr);
    // startColor() only marks the editor for reloading. The work is done in the editor's next
    // update, so its car id and the slot count are checked after a frame.
    EXPECT_TRUE(pack.editor->reload);
    EXPECT_TRUE(pack.colorSelect->visible);
    frame(); // the editor's update: reload, chips painted
    EXPECT_FALSE(pack.editor->reload);
    EXPECT_EQ(pack.editor->carId, 0x0103);
    EXPECT_EQ(pack.colorSelect->slotCount, 3);
    // The cursor stands on slot 0, so one step back wraps to the last of the three slots, 2. The
    // editor's colour index is read after another frame.
    pack.decColor();
    EXPECT_TRUE(pack.editor->refreshSliders);
    frame();
    EXPECT_EQ(pack.colorSelect->cursor, 2);
    EXPECT_EQ(pack.editor->colorIndex, 2);
    // The editor outlives endColor(): the next startColor() takes the same object and puts the
    // cursor back to 0.
    cColorChipEditor* editor = pack.editor;
    pack.endColor();
    pack.startColor();
    EXPECT_EQ(pack.editor, editor) << "made once";
    EXPECT_EQ(pack.colorSelect->cursor, 0);

    pack.startMission();
    EXPECT_TRUE(pack.missionSelect->visible);
    // A single change moves the choice to the manual gearbox, and endMission() then picks the list
    // that belongs to that choice.
    pack.changeMission();
    pack.endMission();
    EXPECT_EQ(pack.missionSelect->currentMomlistId(), 3u) << "manual";
}

TEST_F(EntryPackTest, BackgroundsHeadLineAndTheDeclinedCardSecond)
{
    pack.startEntry();
    EXPECT_TRUE(pack.background->visible && pack.secondBackground->visible && pack.decoration->visible);
    EXPECT_TRUE(pack.headLine->visible);
    EXPECT_EQ(pack.headLine->titleNumber, 1);
    pack.stopBackEffect();
    EXPECT_FALSE(pack.background->visible || pack.decoration->visible);
    EXPECT_TRUE(pack.secondBackground->visible) << "the second background stays";
    frame();
    pack.setFreePlay();
    pack.setFreePlay();
    for (cVeloBackGround* b : {pack.background, pack.secondBackground}) {
        size_t queued = 0;
        // Other swaps may be waiting in the queue, so the matching ones are counted and the
        // queue's length is not used.
        for (const cVeloObject::sMomSwap& s : b->swapQueue())
            queued += s == cVeloObject::sMomSwap{1, 1, 1} ? 1 : 0;
        EXPECT_EQ(queued, 1u) << "queued once";
    }
    pack.startWeather();
    EXPECT_EQ(pack.headLine->titleNumber, 21);
    // Erasing starts a change of state and keeps the title number, so 21 can still be read
    // afterwards.
    pack.eraseHeadLine();
    EXPECT_EQ(pack.headLine->changeState, 2);
    EXPECT_EQ(pack.headLine->titleNumber, 21);
    pack.stopHeadLineName();
    EXPECT_FALSE(pack.headLine->visible);
    // After stopHeadLineName() has hidden the line, this call makes it visible again, whatever its
    // name suggests.
    pack.eraseHeadLineName();
    EXPECT_TRUE(pack.headLine->visible);

    // 16 ms frames are 0.96 frames of 1/60 s: the 63rd call passes 60.
    int calls = 0;
    // NotBuyCard() is asked before the counter goes up, so the call that returns true is not
    // counted: 62 × 0.96 = 59.52 is still short, 63 × 0.96 = 60.48 passes, and calls stops at 62.
    // The limit of 100 ends the loop if the timer stands still.
    while (!pack.NotBuyCard() && calls < 100) {
        ++calls;
        frame();
    }
    EXPECT_EQ(calls, 62);
    EXPECT_TRUE(pack.declinedCard);
    // A new entry clears both the flag and the timer; otherwise the next declined card would not
    // get its full second.
    pack.startEntry();
    EXPECT_FALSE(pack.declinedCard);
    EXPECT_EQ(pack.declinedCardTimer, 0.0f);
}

TEST_F(EntryPackTest, TheSubPacksOpenOnceAndLoadOnThePacksUpdate)
{
    EXPECT_EQ(pack.getCourseSelect(), nullptr);
    EXPECT_EQ(pack.getMatching(), nullptr);
    pack.endCourseSelect(); // closing a closed one
    pack.endMatching();
    pack.startCourseSelect();
    cVeloCourseSelectSubPack* course = pack.getCourseSelect();
    ASSERT_NE(course, nullptr);
    EXPECT_EQ(course->owner, &pack);
    pack.startCourseSelect();
    EXPECT_EQ(pack.getCourseSelect(), course) << "opened twice keeps the first";
    pack.startMatching();
    cVeloMatchingSubPack* matching = pack.getMatching();
    ASSERT_NE(matching, nullptr);
    EXPECT_EQ(matching->owner, &pack);
    pack.startMatching();
    EXPECT_EQ(pack.getMatching(), matching);

    // The sub-packs' storages complete only on their updates, which come from the pack's.
    ASSERT_EQ(course->requestLoadCourseSelector(), 1);
    ASSERT_EQ(matching->requestLoadMatchingWait(), 1);
    // This is frame() without pack.onUpdate(). The files are served and the workers get at least
    // 60 ms, so the missing update is what holds completion back.
    for (int i = 0; i < 200; ++i) {
        files->execute();
        GameLayoutScope::frame();
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    EXPECT_FALSE(course->isCourseSelectorAvaiable()) << "no pack update, no completion";
    EXPECT_FALSE(matching->isMatchingWaitAvaiable());
    for (int i = 0; i < 3000 && !(course->isCourseSelectorAvaiable() && matching->isMatchingWaitAvaiable()); ++i) {
        frame();
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    EXPECT_TRUE(course->isCourseSelectorAvaiable());
    EXPECT_TRUE(matching->isMatchingWaitAvaiable());
    // Drawing with both sub-packs open has no check of its own; it only has to run through.
    pack.onDraw();

    pack.endCourseSelect();
    EXPECT_EQ(pack.getCourseSelect(), nullptr);
    EXPECT_EQ(pack.getMatching(), matching) << "the other stays open";
    frame(); // the update forwards to the open one only
    pack.startCourseSelect();
    ASSERT_NE(pack.getCourseSelect(), nullptr);
    // Availability is checked and not the address, because a new sub-pack may be given the memory
    // of the old one. A fresh one has loaded nothing yet.
    EXPECT_FALSE(pack.getCourseSelect()->isCourseSelectorAvaiable()) << "reopened: a new sub-pack";
    pack.endMatching();
    EXPECT_EQ(pack.getMatching(), nullptr);

    // The pack's release closes what is open.
    pack.startMatching();
    // The course sub-pack was reopened above and the matching one just now, so both are open here.
    // TearDown() releases the pack once more.
    pack.destroy();
    EXPECT_EQ(pack.getCourseSelect(), nullptr);
    EXPECT_EQ(pack.getMatching(), nullptr);
}

} // namespace
