// The card data view and the garage in the real application frame (RealFrameFixture.h says how
// a screen is read back), driven by their sequences: each page of the data view shows its own
// list of "S160_view_card_data_m", the profile page's texts draw as the same texts put with
// their modules' fonts, and the garage's menu, details and banner show their lists with the
// details' texts following the list cursor.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "cabinet/cSystem.h"
#include "cabinet/cUi.h"
#include "carmodel/spec/cGarage.h"
#include "player/cGameSession.h"
#include "player/cPlayer.h"
#include "seq/select/seqGarage.h"
#include "seq/select/seqUserCheck.h"
#include "tests/app/main/RealFrameFixture.h"
#include "tests/app/main/TextInk.h"
#include "tests/ui/screens/CarSelectTestSupport.h"
#include "ui/layout/cVeloTimeLeft.h"
#include "ui/modules/VlmOlfArray.h"
#include "ui/modules/VlmOlfLaidText.h"
#include "ui/screens/cVeloOpInst.h"

namespace card_data_garage_frame {

constexpr const char* kVIEW = "S160_view_card_data_m";
constexpr const char* kGARAGE = "S190_garage_m";
constexpr const char* kBANNER = "S190_garage_car_name_m";

// A session of the test's own with a record, the cabinet in English, keys through the frame's
// input object; the sequence ticks after each user frame.
template <class Fixture>
class SequenceFrame : public Fixture
{
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        if (this->HasFatalFailure() || this->IsSkipped())
            return;
        ASSERT_NE(cSystem::_pInstance, nullptr);
        ASSERT_NE(cUi::pInstance, nullptr);
        savedLanguage = cSystem::_pInstance->_config._nLanguage;
        cSystem::_pInstance->_config._nLanguage = cSystem::LANGUAGE_ENGLISH;
        savedSession = cGameSession::_pInstance;
        session.initialize();
        session.setCardMode(cGameSession::CARD_MODE_IN_PLAY);
        cGameSession::_pInstance = &session;
        ready = true;
    }
    void TearDown() override
    {
        this->afterRun = nullptr;
        if (ready) {
            cGameSession::_pInstance = savedSession;
            cSystem::_pInstance->_config._nLanguage = savedLanguage;
        }
        Fixture::TearDown();
    }
    cPlayerData& record() { return session.getPlayer()->data; }
    // The sequence's frames: it ticks and draws after the user frame, with keys pressed now.
    void run(cSequence& seq)
    {
        this->afterRun = [this, &seq] {
            cUi::pInstance->_ulTrigger = keys;
            keys = 0;
            seq.stubTick(nullptr);
            seq.stubUpdate(nullptr);
            seq.stubDraw(nullptr);
        };
    }
    void press(uint32_t key)
    {
        keys = key;
        this->frames(32);
    }

    cGameSession session;
    cGameSession* savedSession = nullptr;
    int32_t savedLanguage = 0;
    uint32_t keys = 0;
    bool ready = false;
};

using SelectionScreensFrame = SequenceFrame<realframe::RealFrameTest>;
using SelectionScreensTextFrame = SequenceFrame<textink::TextFrameTest>;

// The view's pages in an English cabinet: the profile (list 0), garage (1), battle record (2),
// dry (3) and wet (4) best times, the pass page (list 6) and the settings (list 5), then the
// profile again; each shows its list alone.
TEST_F(SelectionScreensFrame, EachPageShowsItsOwnList)
{
    seqUserCheck seq(nullptr);
    run(seq);
    frames(64);
    ASSERT_EQ(seq.state, seqUserCheck::STATE_BROWSE);
    cVeloEffect* view = seq.view.view;
    ASSERT_NE(view, nullptr);
    const std::vector<cVeloEffect*> others = {seq.view.guide, seq.timeLeft.display};
    const int32_t lists[] = {0, 1, 2, 3, 4, 6, 5, 0};
    for (int32_t step = 0; step < 8; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        const std::vector<uint32_t> shown = frameWithout(others);
        for (uint32_t list = 0; list <= 6; ++list) {
            if (layoutgen::gameListColour(kVIEW, 0, 0, 0, list)
                    == layoutgen::gameListColour(kVIEW, 0, 0, 0, uint32_t(lists[step]))
                && list != uint32_t(lists[step]))
                continue;
            EXPECT_EQ(shows(shown, kVIEW, 0, 0, 0, list), int32_t(list) == lists[step]) << list;
        }
        press(cUi::KEY_VIEW_CHANGE);
    }
    press(cUi::KEY_START);
    frames(600);
    EXPECT_EQ(seq.life, cSequence::LIFE_DEAD);
    EXPECT_FALSE(shows(realframe::shownFrame(), kVIEW, 0, 0, 0, 0)) << "the view closes on leaving";
    afterRun = nullptr;
}

// The profile page's name and points draw in white as the same texts put with their modules'
// fonts; another name differs.
TEST_F(SelectionScreensTextFrame, TheProfileTextsDrawAsTheFontsPutThem)
{
    using textink::countInk;
    using textink::differing;
    std::strcpy(record().name, "DRIVER");
    record().points = 12345;
    seqUserCheck seq(nullptr);
    run(seq);
    frames(64);
    cVeloEffect* view = seq.view.view;
    ASSERT_NE(view, nullptr);
    {
        textink::HiddenEffects others({seq.view.guide, seq.timeLeft.display});
        frames(32);
        const auto* name =
            static_cast<const cVlmOlfLaidText*>(view->getMomOfKind(1, cVeloEffect::kID_OLF_DRAW_EX));
        const auto* texts = static_cast<const cVlmOlfArray*>(
            view->getMomOfKind(20, cVeloEffect::kID_OLF_ARRAY_TEXT_EX));
        ASSERT_NE(name, nullptr);
        ASSERT_NE(texts, nullptr);
        ASSERT_GE(texts->count(), 5u);
        EXPECT_STREQ(texts->entries[3].text, "    12345pts");
        const std::string plays = texts->entries[4].text;
        EXPECT_EQ(plays, "  0 times left until expiration.");
        std::vector<std::pair<const _sOlfFont*, std::string>> puts = {
            {name->font, "DRIVER"}, {texts->fonts[3], "    12345pts"}, {texts->fonts[4], plays}};
        frame();
        const std::vector<bool> shown = textink::inkOf(textink::readFrame());
        EXPECT_GE(countInk(shown), 60) << "the texts' white ink";
        EXPECT_LE(differing(shown, inkPutInstead(view, puts)), countInk(shown) / 20)
            << "against the fonts' own puts";
        puts[0].second = "RACER";
        EXPECT_GE(differing(shown, inkPutInstead(view, puts)), 10) << "another name differs";
    }
    afterRun = nullptr;
    if (seq.life != cSequence::LIFE_DEAD)
        seq.onExit(nullptr);
}

// The garage with two cars: the menu, the details panel and the banner show their open lists;
// the details' white texts (the car's tuning steps and record) go blank on the new-car entry.
TEST_F(SelectionScreensTextFrame, TheGarageShowsItsListsAndTheDetailsFollowTheCursor)
{
    selecttest::CarDatabase cars;
    cGarage& g = record().garage;
    g.init();
    for (int i = 0; i < 2; ++i) {
        g.cars[i].init();
        g.cars[i].carId = uint16_t(0x100 + i);
        g.cars[i].vsCount = 12;
        g.cars[i].vsWin = 5;
    }
    g.cars[0].setLevel(cCarSpec::ENGINE, 3);
    g.carCount = 2;
    g.currentCar = 0;
    seqGarage seq;
    seq.carDB = &cars;
    run(seq);
    for (int i = 0; i < 200 && seq.state != seqGarage::kCAR_SELECT; ++i)
        frames(16);
    ASSERT_EQ(seq.state, seqGarage::kCAR_SELECT);
    cVeloGarage& s = seq.screens;
    ASSERT_NE(s.menu, nullptr);
    const std::vector<cVeloEffect*> all = {s.menu, s.details, s.banner, s.coins,
                                           seq.guide.panel, seq.timeLeft.display};
    const auto alone = [&all](cVeloEffect* keep) {
        std::vector<cVeloEffect*> hidden;
        for (cVeloEffect* e : all)
            if (e != keep)
                hidden.push_back(e);
        return hidden;
    };
    EXPECT_TRUE(shows(frameWithout(alone(s.menu)), kGARAGE, 0, 1, 0, 0)) << "the menu";
    EXPECT_TRUE(shows(frameWithout(alone(s.details)), kGARAGE, 1, 1, 0, 0)) << "the details";
    EXPECT_TRUE(shows(frameWithout(alone(s.banner)), kBANNER, 0, 0, 0, 0)) << "the banner";
    const auto detailsInk = [&] {
        textink::HiddenEffects hidden(alone(s.details));
        frames(32);
        return textink::inkOf(textink::readFrame());
    };
    const auto* tuning = static_cast<const cVlmOlfArray*>(
        s.details->getMomOfKind(2, cVeloEffect::kID_OLF_ARRAY_TEXT_EX));
    ASSERT_NE(tuning, nullptr);
    ASSERT_GE(tuning->count(), 5u);
    EXPECT_STREQ(tuning->entries[0].text, "STEP-3");
    const std::vector<bool> onCar = detailsInk();
    EXPECT_GE(textink::countInk(onCar), 60) << "the car's details in white";
    press(cUi::KEY_DOWN);
    press(cUi::KEY_DOWN); // the new-car entry
    ASSERT_EQ(seq.cursorCar(), nullptr);
    EXPECT_STREQ(tuning->entries[0].text, " ");
    const std::vector<bool> onEntry = detailsInk();
    EXPECT_LT(textink::countInk(onEntry) * 10, textink::countInk(onCar)) << "no car, no details";
    afterRun = nullptr;
    if (seq.life != cSequence::LIFE_DEAD)
        seq.onExit(nullptr);
}

} // namespace card_data_garage_frame
