// The cabinet's credits in a headless frame harness over the simulated I/O board: a coin becomes
// a credit and isEnough takes it, prices in coins, free play needs START, coins while crediting
// is off still reach the chute counters, the counters reach the arcade context, and the credit
// line on the debug text overlay (rebuilt only while no credit mode is pending).
#include "cabinet/amBackup.h"
#include "cabinet/amCredit.h"
#include "cabinet/cCreditAM.h"
#include "cabinet/cUiJVS.h"
#include "cabinet/sArcadeManager.h"
#include "cabinet/sInterface.h"
#include "cabinet/sInterfaceJvsManager.h"
#include "engine/render/sFix.h"
#include "engine/render/sFixFontHooks.h"
#include "engine/system/sSystem.h"
#include "platform/baseboard/JvsSimBoard.h"
#include "tests/cabinet/BackupTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace creditam_test {

using Jvs = _sInterfaceJvsManager;
using Context = arcade::_sArcadeContext;

// A font for the overlay's queue: every ASCII character a blank cell. Nothing is drawn here; the
// overlay's own tests draw for real.
int g_fontToken = 0;
_sFontDatabase* fakeFont(uint32_t)
{
    return reinterpret_cast<_sFontDatabase*>(&g_fontToken);
}
void fakeMetrics(const _sFontDatabase*, uint16_t* ascent, uint16_t* margin)
{
    *ascent = 12;
    *margin = 1;
}
_sSerial::_sTexture* fakePage(const _sFontDatabase*)
{
    return nullptr;
}
bool fakeChar(const _sFontDatabase*, uint16_t code, _sFixGlyph* glyph)
{
    glyph->usAdvance = 8;
    return code < 0x80;
}
uint32_t asciiToUcs2(uint16_t* dest, const char* src, uint32_t length, uint32_t destBytes)
{
    uint32_t written = 0;
    for (uint32_t i = 0; i < length && written + 2 <= destBytes; ++i, written += 2)
        dest[i] = uint8_t(src[i]);
    return written;
}

class CreditAM : public ::testing::Test
{
protected:
    void SetUp() override
    {
        _savedHooks = g_fixFontHooks;
        ASSERT_TRUE(_folder.ok());
        ASSERT_GE(amBackupInit(_folder.path().c_str()), 0);
        amCreditExit();
        std::memset(&arcade::_sArcadeManager::_arcadeContext, 0,
                    sizeof(arcade::_sArcadeManager::_arcadeContext));
        Jvs::initialize(Jvs::Setup::Internal);
        Jvs::_bUseCredit = true;
        _board = Jvs::getSimBoard();
        ASSERT_NE(_board, nullptr);
        _board->setAnalog(0, 0x8000);
        _sInterface::reset();
        _ui = new cUiJVS;
        cUi::pInstance = _ui;
    }
    void TearDown() override
    {
        delete _credit;
        cUi::pInstance = nullptr;
        delete _ui;
        Jvs::_bUseCredit = true;
        Jvs::terminate();
        amCreditExit();
        amBackupExit();
        _sFix::terminate();
        g_fixFontHooks = _savedHooks;
    }

    // The machine services as the application starts them: credits after the input device.
    void startCredits(const arcade::sCreditSettings& settings)
    {
        delete _credit;
        _credit = new cCreditAM(settings);
        _credit->setCreditParam();
        frame(); // the chutes' first reading is their base
    }

    // One frame: the device's poll, the machine services, the end-of-frame outputs.
    void frame()
    {
        _time += 16;
        _sSystem::ulUserExecuteStartTime = _time;
        _ui->execute();
        _credit->execute();
        _ui->postExecute();
    }

    void insertCoins(size_t chute, uint16_t count)
    {
        _board->insertCoins(chute, count);
        frame();
    }

    void pressStart(bool down)
    {
        _board->setSwitchByte(0, 0, down ? 0x80 : 0x00);
        frame();
    }

    uint32_t counter(uint32_t which) const
    {
        return arcade::_sArcadeManager::_arcadeContext.creditCounters[which];
    }

    backup_test::StateFolder _folder;
    amJvsSimBoard* _board = nullptr;
    cUiJVS* _ui = nullptr;
    cCreditAM* _credit = nullptr;
    uint32_t _time = 1000;
    _sFixFontHooks _savedHooks;
};

TEST_F(CreditAM, ACoinBecomesACreditAndIsEnoughTakesIt)
{
    startCredits(arcade::sCreditSettings());
    _credit->_nCreditMode = cCredit::CREDIT_MODE_GAME;
    EXPECT_FALSE(_credit->isEnough());
    EXPECT_EQ(_credit->getCoins(), 0);
    EXPECT_EQ(_credit->getCoinCost(true, cCredit::CREDIT_MODE_GAME), 1);

    insertCoins(0, 1);
    EXPECT_EQ(_credit->getCoins(), 1);
    EXPECT_EQ(_credit->getCoinCost(true, cCredit::CREDIT_MODE_GAME), 0);
    EXPECT_EQ(counter(Context::COINS_CHUTE1), 1u);
    EXPECT_EQ(counter(Context::COINS_TOTAL), 1u);
    EXPECT_EQ(counter(Context::CREDITS_COIN), 1u);
    EXPECT_EQ(counter(Context::CREDITS_TOTAL), 1u);

    EXPECT_TRUE(_credit->isEnough());  // takes the credit
    EXPECT_FALSE(_credit->isEnough()); // and there is no second one
    EXPECT_EQ(_credit->getCoins(), 0);
    // The counters count what came in, not what is left.
    frame();
    EXPECT_EQ(counter(Context::CREDITS_TOTAL), 1u);
}

TEST_F(CreditAM, PricesAreSpokenInCoins)
{
    arcade::sCreditSettings settings;
    settings.coinsPerCredit = 2;
    settings.costGame = 1;
    settings.costContinue = 2;
    settings.costCard = 3;
    settings.costCar = 0;
    startCredits(settings);
    struct Case
    {
        const char* name;
        cCredit::CREDIT_MODE mode;
        int32_t cost;
    };
    const Case cases[] = {
        {"none", cCredit::CREDIT_MODE_NONE, -1},        {"game", cCredit::CREDIT_MODE_GAME, 2},
        {"continue", cCredit::CREDIT_MODE_CONTINUE, 4}, {"card", cCredit::CREDIT_MODE_CARD, 6},
        {"car_free", cCredit::CREDIT_MODE_CAR, 0},
    };
    insertCoins(0, 1); // half a credit
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(_credit->getCoinCost(false, c.mode), c.cost);
        EXPECT_EQ(_credit->getCoinCost(true, c.mode), c.cost < 0 ? -1 : c.cost - 1);
    }
    _credit->_nCreditMode = cCredit::CREDIT_MODE_GAME;
    EXPECT_FALSE(_credit->isEnough());
    insertCoins(1, 1); // the second chute completes the credit
    EXPECT_EQ(_credit->getCoins(), 2);
    EXPECT_TRUE(_credit->isEnough());
    EXPECT_EQ(_credit->getCoins(), 0);

    // More coins than a price: the missing count goes negative (callers show 0).
    insertCoins(0, 6);
    EXPECT_EQ(_credit->getCoinCost(true, cCredit::CREDIT_MODE_CONTINUE), -2);
    // A mode of no cost takes no credit, but still needs START.
    _credit->_nCreditMode = cCredit::CREDIT_MODE_CAR;
    EXPECT_FALSE(_credit->isEnough());
    pressStart(true);
    EXPECT_TRUE(_credit->isEnough());
    EXPECT_EQ(_credit->getCoins(), 6);
    // A pending mode out of range is never paid.
    _credit->_nCreditMode = 7;
    EXPECT_FALSE(_credit->isEnough());
    EXPECT_EQ(_credit->getCoins(), 6);
}

TEST_F(CreditAM, CostsOfOneModeAreHeldTo0To99)
{
    struct Case
    {
        const char* name;
        int32_t setting, cost;
    };
    const Case cases[] = {
        {"negative", -5, 0}, {"zero", 0, 0}, {"one", 1, 1}, {"limit", 99, 99}, {"above", 500, 99},
    };
    startCredits(arcade::sCreditSettings());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        arcade::sCreditSettings settings;
        settings.costContinue = c.setting;
        _credit->setSettings(settings);
        EXPECT_EQ(_credit->getCreditCost(cCredit::CREDIT_MODE_CONTINUE), c.cost);
        EXPECT_EQ(_credit->getCoinCost(false, cCredit::CREDIT_MODE_CONTINUE), c.cost);
    }
    EXPECT_EQ(_credit->getCreditCost(cCredit::CREDIT_MODE_NONE), 0);
    EXPECT_EQ(_credit->getCreditCost(4), 0);
}

TEST_F(CreditAM, FreePlayNeedsStart)
{
    arcade::sCreditSettings settings;
    settings.freePlay = true;
    startCredits(settings);
    EXPECT_TRUE(_credit->isFreePlay());
    EXPECT_EQ(_credit->getCoins(), -1);
    EXPECT_EQ(_credit->getCoinCost(false, cCredit::CREDIT_MODE_GAME), 0);
    EXPECT_EQ(_credit->getCoinCost(true, cCredit::CREDIT_MODE_GAME), 0);
    EXPECT_EQ(_credit->getCoinCost(false, cCredit::CREDIT_MODE_NONE), -1);

    _credit->_nCreditMode = cCredit::CREDIT_MODE_GAME;
    frame();
    EXPECT_FALSE(_credit->isEnough());
    pressStart(true);
    EXPECT_TRUE(_credit->isEnough());
    pressStart(true); // held: no new press
    EXPECT_FALSE(_credit->isEnough());
    pressStart(false);
    EXPECT_FALSE(_credit->isEnough());
    // Without a pending mode START pays for nothing.
    _credit->_nCreditMode = cCredit::CREDIT_MODE_NONE;
    pressStart(true);
    EXPECT_FALSE(_credit->isEnough());
    // No input device at all: nothing is pressed.
    cUi::pInstance = nullptr;
    _credit->_nCreditMode = cCredit::CREDIT_MODE_GAME;
    EXPECT_FALSE(_credit->isEnough());
}

TEST_F(CreditAM, CoinsWhileCreditingIsOffStillReachTheChuteCounters)
{
    startCredits(arcade::sCreditSettings());
    Jvs::_bUseCredit = false; // the error display
    insertCoins(0, 2);
    insertCoins(1, 1);
    _board->setSwitchByte(0, 0, 0x40); // SERVICE
    frame();
    _board->setSwitchByte(0, 0, 0x00);
    frame();
    EXPECT_EQ(counter(Context::COINS_CHUTE1), 2u);
    EXPECT_EQ(counter(Context::COINS_CHUTE2), 1u);
    EXPECT_EQ(counter(Context::COINS_TOTAL), 3u);
    EXPECT_EQ(counter(Context::CREDITS_COIN), 0u);
    EXPECT_EQ(counter(Context::CREDITS_SERVICE), 0u);
    EXPECT_EQ(counter(Context::CREDITS_TOTAL), 0u);
    EXPECT_EQ(_credit->getCoins(), 0);
    _credit->_nCreditMode = cCredit::CREDIT_MODE_GAME;
    EXPECT_FALSE(_credit->isEnough());

    Jvs::_bUseCredit = true;
    insertCoins(1, 1);
    _board->setSwitchByte(0, 0, 0x40);
    frame();
    EXPECT_EQ(counter(Context::COINS_CHUTE2), 2u);
    EXPECT_EQ(counter(Context::COINS_TOTAL), 4u);
    EXPECT_EQ(counter(Context::CREDITS_COIN), 1u);
    EXPECT_EQ(counter(Context::CREDITS_SERVICE), 1u);
    EXPECT_EQ(counter(Context::CREDITS_TOTAL), 2u);
    EXPECT_TRUE(_credit->isEnough());
    EXPECT_TRUE(_credit->isEnough());
    EXPECT_FALSE(_credit->isEnough());
}

TEST_F(CreditAM, CountersReachTheContextOnlyWhenTheyChange)
{
    startCredits(arcade::sCreditSettings());
    insertCoins(0, 1);
    ASSERT_EQ(counter(Context::COINS_TOTAL), 1u);
    // A copy in the context that the library did not change stays as it is.
    arcade::_sArcadeManager::_arcadeContext.creditCounters[Context::COINS_TOTAL] = 99;
    frame();
    EXPECT_EQ(counter(Context::COINS_TOTAL), 99u);
    insertCoins(0, 1);
    EXPECT_EQ(counter(Context::COINS_TOTAL), 2u);
}

TEST_F(CreditAM, CreditsSurviveARestartOfTheMachineServices)
{
    arcade::sCreditSettings settings;
    settings.coinsPerCredit = 3;
    startCredits(settings);
    insertCoins(0, 4); // one credit and one coin towards the next
    amCreditExit();
    startCredits(settings);
    EXPECT_EQ(_credit->getCoins(), 4);
    EXPECT_STREQ(_credit->getCreditText(), "CREDIT 1 1/3");
}

TEST_F(CreditAM, CreditTextByState)
{
    struct Case
    {
        const char* name;
        bool freePlay;
        int32_t coinsPerCredit;
        uint16_t coins;
        const char* text;
    };
    const Case cases[] = {
        {"free_play", true, 1, 0, "FREE PLAY"},
        {"none", false, 1, 0, "CREDIT 0"},
        {"one", false, 1, 1, "CREDIT 1"},
        {"several", false, 1, 3, "CREDITS 3"},
        {"partial", false, 2, 1, "CREDIT 0 1/2"},
        {"several_and_partial", false, 4, 9, "CREDITS 2 1/4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        amCreditExit();
        arcade::sCreditSettings settings;
        settings.freePlay = c.freePlay;
        settings.coinsPerCredit = c.coinsPerCredit;
        startCredits(settings);
        amCreditClear();
        if (c.coins)
            insertCoins(0, c.coins);
        _credit->displayCreditInfo(_time, false);
        EXPECT_STREQ(_credit->getCreditText(), c.text);
    }
}

TEST_F(CreditAM, CreditLineIsRebuiltOnlyWithoutAPendingModeAndQueuedWhileShown)
{
    g_fixFontHooks.pCreateBuiltin = &fakeFont;
    g_fixFontHooks.pGetMetrics = &fakeMetrics;
    g_fixFontHooks.pGetPage = &fakePage;
    g_fixFontHooks.pSetChar = &fakeChar;
    g_fixFontHooks.pDecodeUTF8toUCS2 = &asciiToUcs2;
    _sFix::initialize(false, nullptr);
    ASSERT_TRUE(_sFix::isActive());
    _sFix::setEncoding(_sFix::FIX_ENCODING_UTF8);

    startCredits(arcade::sCreditSettings());
    insertCoins(0, 1);
    _sFix::clear();
    _credit->displayCreditInfo(_time, true);
    EXPECT_STREQ(_credit->getCreditText(), "CREDIT 1");
    EXPECT_EQ(_sFix::getEntryCount(), 1u);
    EXPECT_EQ(_sFix::getTextBytesUsed(), (std::strlen("CREDIT 1") + 1) * 2);

    // Not shown: nothing queued, the text still follows the credits.
    _sFix::clear();
    insertCoins(0, 1);
    _credit->displayCreditInfo(_time, false);
    EXPECT_EQ(_sFix::getEntryCount(), 0u);
    EXPECT_STREQ(_credit->getCreditText(), "CREDITS 2");

    // A payment pending: the line stays as it was, and is still drawn.
    _credit->_nCreditMode = cCredit::CREDIT_MODE_GAME;
    insertCoins(0, 1);
    _credit->displayCreditInfo(_time, true);
    EXPECT_STREQ(_credit->getCreditText(), "CREDITS 2");
    EXPECT_EQ(_sFix::getEntryCount(), 1u);
    EXPECT_TRUE(_credit->isEnough());
    _credit->displayCreditInfo(_time, true);
    EXPECT_STREQ(_credit->getCreditText(), "CREDITS 2");

    // Back to no pending mode: rebuilt from the three coins less the credit taken.
    _credit->_nCreditMode = cCredit::CREDIT_MODE_NONE;
    _sFix::clear();
    _credit->displayCreditInfo(_time, true);
    EXPECT_STREQ(_credit->getCreditText(), "CREDITS 2");
    EXPECT_EQ(_sFix::getEntryCount(), 1u);
    _sFix::clear();
}

} // namespace creditam_test
