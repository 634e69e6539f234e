// The card step's cleaning dialogs in the real application frame: the real seqInitCard runs on
// the application's sequence manager against keshdaemon (a mailbox key of its own) through the
// real card interface, and each dialog it opens on the layout manager's message dialog is read
// back: the frame with the dialog's own texts matches, pixel for pixel, the same frame with the
// texts put instead by plain outline-font objects with the modules' looks, slots and encodings;
// without the texts, or with another text, the frame differs. The printer guide, "Finished",
// the stocker guide with its markup lines, "Cleaning..." and the error screen are read so.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/cSequenceManager.h"
#include "app/main/cScriptPlayer.h"
#include "app/main/seqInitCard.h"
#include "cabinet/cBookKeeping.h"
#include "cabinet/cSystem.h"
#include "cabinet/cUi.h"
#include "platform/cardunit/CardUnitMailbox.h"
#include "player/card/cRealCardIF.h"
#include "player/card/sKeshLib.h"
#include "tests/app/main/RealFrameFixture.h"
#include "tests/player/KeshDaemonProcess.h"
#include "text/sOlfFont.h"
#include "text/sOlfFontManager.h"
#include "ui/layout/cVeloManager.h"
#include "ui/modules/VlmOlfArray.h"
#include "ui/modules/VlmOlfLaidText.h"
#include "ui/screens/cVeloMessageDialog.h"

namespace cleaning_dialogs_frame_test {
namespace {

#ifdef KESHDAEMON_PATH

// One text of the dialog as a module holds it: the module's font, encoding and text.
struct ModuleText
{
    const _sOlfFont* font;
    int32_t encoding;
    std::string text;
};

// As LayoutScreensTest.cpp does it: the look of a module's outline-font text (slot, attributes, colours, shadow, pen, transform,
// scene manager and sort group) on a text of the test's own.
void copyTextLook(const _sOlfFont& from, _sOlfFont& to)
{
    to.usSlot = from.usSlot;
    to.ulFlags = from.ulFlags;
    to.ulWidth = from.ulWidth;
    to.ulHeight = from.ulHeight;
    to.lOffsetX = from.lOffsetX;
    to.lOffsetY = from.lOffsetY;
    for (int corner = 0; corner < 4; ++corner) {
        to.aColor[corner] = from.aColor[corner];
        to.aShadowColor[corner] = from.aShadowColor[corner];
    }
    to.fX = from.fX;
    to.fY = from.fY;
    to.fZ = from.fZ;
    to.fShadowX = from.fShadowX;
    to.fShadowY = from.fShadowY;
    to.mtxTransform = from.mtxTransform;
    to.lBold = from.lBold;
    to.ulEdge = from.ulEdge;
    to.edgeColor = from.edgeColor;
    to.lLinePitch = from.lLinePitch;
    to.lCharPitch = from.lCharPitch;
    to.drawItem.pSceneManager = from.drawItem.pSceneManager;
    to.drawItem.usSortGroup = from.drawItem.usSortGroup;
}

// Pixels that differ between two frames.
int differingPixels(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
    int count = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        count += a[i] != b[i];
    return count;
}

class CleaningDialogsFrameTest : public realframe::RealFrameTest
{
protected:
    CleaningDialogsFrameTest() : RealFrameTest(realframe::Fonts::required) {}

    void SetUp() override
    {
        RealFrameTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        machine = cSystem::_pInstance;
        ASSERT_NE(machine, nullptr);
        savedLanguage = machine->_config._nLanguage;
        cVeloManager* layouts = cVeloManager::get();
        if (layouts->messageDialog == nullptr) {
            layouts->createMessageDialog();
            madeDialog = true;
        }
        ASSERT_NE(layouts->messageDialog, nullptr);
        daemon = std::make_unique<kesh_test::DaemonProcess>(cards.path);
        ASSERT_TRUE(daemon->started) << "keshdaemon did not start";
        sKeshLib::setMailboxKey(daemon->key);
        // The application's own card interface (the card files') steps aside for the unit's.
        appCard = cCardIF::pInstance;
        card = std::make_unique<cRealCardIF>();
        cCardIF::pInstance = card.get();
        card->initialize();
        // The fixture creates the application in test mode, in which the card step ends at once:
        // the frames here run as a boot does. Outside test mode a frame without an I/O board on
        // the bus raises the board's error, which the machine's setting ignores here.
        savedIgnoreIo = machine->_bIgnoreIoError;
        machine->_bIgnoreIoError = true;
        app.testMode = false;
    }

    void TearDown() override
    {
        if (step != nullptr && cSequenceManager::_pInstance != nullptr) {
            if (cSequenceManager::_pInstance->get(slot) == step)
                step->kill();
            for (int i = 0; i < 16 && cSequenceManager::_pInstance->get(slot) != nullptr; ++i)
                frames(16);
        }
        controls.reset();
        if (card) {
            card->terminate();
            cCardIF::pInstance = appCard;
            card.reset();
        }
        daemon.reset();
        sKeshLib::setMailboxKey(cardunit::kMAILBOX_KEY);
        if (machine) {
            machine->_config._nLanguage = savedLanguage;
            machine->_bIgnoreIoError = savedIgnoreIo;
        }
        if (madeDialog)
            cVeloManager::get()->disposeMessageDialog();
        app.testMode = true;
        RealFrameTest::TearDown();
    }

    // Cleaning countdowns of the bookkeeping: 0 makes a cleaning due.
    void countdowns(uint16_t roller, uint16_t stocker)
    {
        cBookKeeping* record = machine->getBookKeeping();
        ASSERT_NE(record, nullptr);
        sBookKeepingRecord copy{};
        ASSERT_TRUE(record->copyRecord(copy));
        copy.rollerCountdown = roller;
        copy.stockerCountdown = stocker;
        record->attach(&copy, &machine->getMutex());
    }

    // A fresh daemon and card interface, as at a boot: a command the last daemon held is gone.
    void restartUnit()
    {
        card->terminate();
        cCardIF::pInstance = appCard;
        card.reset();
        daemon = std::make_unique<kesh_test::DaemonProcess>(cards.path);
        ASSERT_TRUE(daemon->started) << "keshdaemon did not start";
        sKeshLib::setMailboxKey(daemon->key);
        card = std::make_unique<cRealCardIF>();
        cCardIF::pInstance = card.get();
        card->initialize();
    }

    void startStep(int32_t language)
    {
        machine->_config._nLanguage = language;
        step = new seqInitCard;
        slot = cSequenceManager::_pInstance->regist(step, -1);
    }

    // Frames until the condition holds (the daemon answers between them); whether it did.
    template <class Ready>
    bool framesUntil(Ready ready, int maxFrames = 2000)
    {
        for (int i = 0; i < maxFrames; ++i) {
            if (ready())
                return true;
            frames(16);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return ready();
    }

    bool onState(int32_t state, int32_t count)
    {
        if (step == nullptr || cSequenceManager::_pInstance->get(slot) != step)
            return false;
        return step->state == state && step->stateCount == count;
    }

    cVeloMessageDialog& dialog() { return *cVeloManager::get()->messageDialog; }

    // The texts the open dialog's modules hold: the title's laid text (module 1), then the line's
    // (module 2) or, for the three-line kind, the text array's first three entries.
    std::vector<ModuleText> moduleTexts(bool arrayLines, int lines)
    {
        std::vector<ModuleText> out;
        cVeloMessageDialog& d = dialog();
        auto laid = [&](long code) -> const cVlmOlfLaidText* {
            return static_cast<const cVlmOlfLaidText*>(
                d.dialog->getMomOfKind(code, cVeloEffect::kID_OLF_DRAW_EX));
        };
        const cVlmOlfLaidText* title = laid(1);
        EXPECT_NE(title, nullptr) << "the title's module";
        if (title == nullptr)
            return out;
        out.push_back({title->font, title->encoding, d.title});
        if (lines == 0)
            return out;
        if (!arrayLines) {
            const cVlmOlfLaidText* line = laid(2);
            EXPECT_NE(line, nullptr) << "the line's module";
            if (line != nullptr)
                out.push_back({line->font, line->encoding, d.message1});
            return out;
        }
        const auto* array = static_cast<const cVlmOlfArray*>(
            d.dialog->getMomOfKind(2, cVeloEffect::kID_OLF_ARRAY_TEXT_EX));
        EXPECT_NE(array, nullptr) << "the lines' text array";
        if (array == nullptr || array->count() < 3)
            return out;
        const char* const texts[3] = {d.message1, d.message2, d.message3};
        for (uint32_t i = 0; i < 3; ++i)
            out.push_back({array->fonts[i], array->entries[i].encoding, texts[i]});
        return out;
    }

    // Fonts of the test's own with the modules' looks as laid out for their texts now (the laid
    // text's anchoring moves with its text, so they are taken while the texts show).
    static std::vector<std::unique_ptr<_sOlfFont>> fontsLike(const std::vector<ModuleText>& modules)
    {
        std::vector<std::unique_ptr<_sOlfFont>> fonts;
        for (const ModuleText& m : modules) {
            fonts.push_back(std::make_unique<_sOlfFont>(0));
            copyTextLook(*m.font, *fonts.back());
        }
        return fonts;
    }

    // One frame (the guide and the grey-out left out: their quads share the dialog's place and
    // depth) with `texts` put by `fonts`, each in its module's encoding.
    std::vector<uint32_t> frameOfPuts(const std::vector<std::unique_ptr<_sOlfFont>>& fonts,
                                      const std::vector<ModuleText>& modules,
                                      const std::vector<std::string>& texts)
    {
        afterRun = [&] {
            _sOlfFontManager* olf = _sOlfFontManager::_pInstance;
            if (!olf)
                return;
            olf->clear();
            for (size_t i = 0; i < fonts.size() && i < texts.size(); ++i) {
                _sOlfFont::_nEncodingID = modules[i].encoding;
                fonts[i]->putByString(texts[i].c_str());
            }
            olf->draw();
        };
        const std::vector<uint32_t> shown = frameWithout({dialog().guide, dialog().greyOut});
        afterRun = nullptr;
        return shown;
    }

    // The open dialog read back: its texts are `wanted`, and the frame matches the same texts put
    // with the modules' looks over the dialog with blank texts, not the blank dialog alone nor
    // one with the last text changed. The dialog's texts are put back after.
    void readBack(const std::vector<std::string>& wanted, bool arrayLines, int minInk)
    {
        const int lines = int(wanted.size()) - 1;
        const std::vector<ModuleText> modules = moduleTexts(arrayLines, lines);
        ASSERT_EQ(modules.size(), wanted.size());
        std::vector<std::string> texts;
        for (size_t i = 0; i < modules.size(); ++i) {
            EXPECT_EQ(modules[i].text, wanted[i]) << "text " << i;
            texts.push_back(modules[i].text);
        }
        const std::vector<uint32_t> own = frameWithout({dialog().guide, dialog().greyOut});
        const std::vector<std::unique_ptr<_sOlfFont>> fonts = fontsLike(modules);
        // The same dialog with its texts blank (the modules' records are queued as the frame is
        // drawn, after the puts), then with the test's texts put over it.
        cVeloMessageDialog& d = dialog();
        const std::string kept[4] = {d.title, d.message1, d.message2, d.message3};
        d.setTitle("");
        d.setMessage("", "", "");
        frames(32);
        const std::vector<uint32_t> bare = frameWithout({d.guide, d.greyOut});
        const std::vector<uint32_t> put = frameOfPuts(fonts, modules, texts);
        std::vector<std::string> other = texts;
        other.back() = "X" + other.back();
        const std::vector<uint32_t> changed = frameOfPuts(fonts, modules, other);
        d.setTitle(kept[0].c_str());
        d.setMessage(kept[1].c_str(), kept[2].c_str(), kept[3].c_str());
        frames(32);
        EXPECT_GE(differingPixels(own, bare), minInk) << "the texts show";
        EXPECT_LE(differingPixels(own, put), 4)
            << differingPixels(own, bare) << " pixels differ without the texts";
        EXPECT_GE(differingPixels(own, changed), 10) << "another last text differs";
    }

    cSystem* machine = nullptr;
    int32_t savedLanguage = 0;
    bool madeDialog = false;
    bool savedIgnoreIo = false;
    appmaintest::TempFolder cards;
    std::unique_ptr<kesh_test::DaemonProcess> daemon;
    std::unique_ptr<cRealCardIF> card;
    cCardIF* appCard = nullptr;
    std::unique_ptr<cScriptControls> controls;
    seqInitCard* step = nullptr;
    int32_t slot = -1;
};

struct LanguageCase
{
    const char* name;
    int32_t language;
};
const LanguageCase kLANGUAGES[] = {{"Japanese", cSystem::LANGUAGE_JAPANESE},
                                   {"English", cSystem::LANGUAGE_ENGLISH}};

// The roller's guide, a title and a line, stays while the unit cleans (the daemon holds the
// cleaning command); "Finished" alone follows a cleaning that ends.
TEST_F(CleaningDialogsFrameTest, ThePrinterGuideShowsItsTitleAndLine)
{
    const std::vector<std::string> guides[2] = {
        {"カードユニットクリーニング", "前面挿入口からクリーニングカードを挿入してください"},
        {"Require for Printer Cleaning", "Insert a cleaning card from loading slot."}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(kLANGUAGES[i].name);
        countdowns(0, 200);
        daemon->send("stall 0x8b");
        startStep(kLANGUAGES[i].language);
        ASSERT_TRUE(framesUntil([&] { return onState(seqInitCard::CleanPrinter, 2); }));
        frames(32);
        ASSERT_TRUE(onState(seqInitCard::CleanPrinter, 2)) << "the cleaning is held";
        EXPECT_EQ(dialog().kind, 3);
        readBack(guides[i], false, 100);
        step->kill();
        ASSERT_TRUE(framesUntil([&] { return cSequenceManager::_pInstance->get(slot) == nullptr; }));
        step = nullptr;
        restartUnit();
    }
}

TEST_F(CleaningDialogsFrameTest, FinishedShowsAloneAfterTheRollerCleaning)
{
    const char* const finished[2] = {"完了しました", "Finished"};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(kLANGUAGES[i].name);
        countdowns(0, 200);
        startStep(kLANGUAGES[i].language);
        ASSERT_TRUE(framesUntil([&] { return onState(seqInitCard::CleanPrinter, 3); }));
        // 1 s of "Finished": the read-back's frames fit well within it.
        EXPECT_EQ(dialog().kind, 1);
        readBack({finished[i]}, false, 40);
        ASSERT_TRUE(onState(seqInitCard::CleanPrinter, 3)) << "still the notice";
        ASSERT_TRUE(framesUntil([&] { return cSequenceManager::_pInstance->get(slot) == nullptr; }));
        step = nullptr;
    }
}

// The stocker's guide: a title and three lines with their markup (the full-width indent, the
// size tag and its end), put as the step gives them.
TEST_F(CleaningDialogsFrameTest, TheStockerGuideShowsItsTitleAndMarkupLines)
{
    const std::vector<std::string> guides[2] = {
        {"カードストッカーのクリーニングが必要です",
         "　$x[12]ストッカーに格納されているICカードを全て取り除き、クリーニングカードと重りをセットして$x",
         "　$x[12]ください。準備が出来たらスタートボタンを押しながらテストボタンを押してください。$x",
         "　$x[12](ビューチェンジボタンでキャンセルできます)$x"},
        {"Card Stocker Cleaning",
         "　$x[12]Need to clean card stocker. Remove all IC card from stocker, place$x",
         "　$x[12]the cleaning card and weight. Holding Start button and Press TEST$x",
         "　$x[12]button to start. (Press VIEW button to cancel)$x"}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(kLANGUAGES[i].name);
        countdowns(200, 0);
        startStep(kLANGUAGES[i].language);
        ASSERT_TRUE(framesUntil([&] { return onState(seqInitCard::CleanStocker, 1); }));
        frames(32);
        EXPECT_EQ(dialog().kind, 5);
        readBack(guides[i], true, 300);
        step->kill();
        ASSERT_TRUE(framesUntil([&] { return cSequenceManager::_pInstance->get(slot) == nullptr; }));
        step = nullptr;
    }
}

// Start held with TEST on the cabinet's controls (the simulated board and the baseboard's test
// switch, as a play script closes them) starts the stocker's cleaning: "Cleaning..." shows while
// the unit cleans (the daemon holds the command).
TEST_F(CleaningDialogsFrameTest, CleaningShowsWhileTheStockerIsCleaned)
{
    machine->_config._nLanguage = cSystem::LANGUAGE_ENGLISH;
    countdowns(200, 0);
    daemon->send("stall 0x1d");
    startStep(cSystem::LANGUAGE_ENGLISH);
    ASSERT_TRUE(framesUntil([&] { return onState(seqInitCard::CleanStocker, 1); }));
    frames(seqInitCard::kSTOCKER_ARM_MS + 32);
    controls = std::make_unique<cScriptControls>("");
    controls->setControls(cUi::KEY_START | cUi::KEY_TEST, 0, 0, 0);
    ASSERT_TRUE(framesUntil([&] { return onState(seqInitCard::CleanStocker, 2); }, 64));
    controls->setControls(0, 0, 0, 0);
    frames(32);
    ASSERT_TRUE(onState(seqInitCard::CleanStocker, 2)) << "the cleaning is held";
    EXPECT_EQ(dialog().kind, 1);
    readBack({"Cleaning..."}, false, 40);
}

// A failed cleaning: the unit's error number and "キャンセルします", in Japanese whatever the
// language, for 1 s.
TEST_F(CleaningDialogsFrameTest, TheErrorScreenShowsTheUnitsNumberInJapanese)
{
    countdowns(0, 200);
    daemon->send("fail 0x8b 0x81");
    startStep(cSystem::LANGUAGE_ENGLISH);
    ASSERT_TRUE(framesUntil([&] { return onState(seqInitCard::CleanError, 1); }));
    ASSERT_NE(card->errorNumber, 0);
    char expected[64];
    seqInitCard::formatError(expected, sizeof expected, card->errorNumber);
    EXPECT_EQ(dialog().kind, 3);
    readBack({expected, "キャンセルします"}, false, 100);
    ASSERT_TRUE(onState(seqInitCard::CleanError, 1)) << "still the error";
}

#endif

} // namespace
} // namespace cleaning_dialogs_frame_test
