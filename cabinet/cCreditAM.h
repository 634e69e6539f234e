#pragma once
// The cabinet's credits, on the credit library (amCredit) and the JVS node manager.
//
// Settings ([Credit]): free play; coins per credit; the credits of a game, a continue, a card and
// a car. getCoins() and getCoinCost() speak coins: a mode costs its credits times the coins per
// credit, and the coins inserted are the credits not consumed times the coins per credit plus
// the coins towards the next credit.
//
// execute() takes the coins of the four chutes from node 0. While _sInterfaceJvsManager's
// _bUseCredit is false (the error display) they are still counted in the chute and total counters
// (the money is in the box), but give no credit; SERVICE presses then give nothing. The eight
// counters go to arcade::_sArcadeManager::_arcadeContext whenever the library reports a change.
//
// The credit line, drawn with the debug text overlay: "FREE PLAY", or "CREDIT c" / "CREDITS c",
// followed by " n/m" (coins towards the next credit / coins per credit) when a credit takes more
// than one coin. It is rebuilt only while the credit mode is CREDIT_MODE_NONE, so a price shown
// during a payment stays as it was; it is queued whenever show is true.
#include <cstddef>
#include <cstdint>

#include "cabinet/cCredit.h"
#include "cabinet/sArcadeManagerSettings.h"

class cCreditAM : public cCredit
{
public:
    enum : size_t { kTEXT_SIZE = 32 };
    enum : int32_t { kMAX_COST = 99 }; // credits of one mode
    // Cell of the credit line on the overlay (columns of 8, rows of 16 pixels), and its colour.
    enum : long { kTEXT_ROW = 28 };
    enum : unsigned long { kTEXT_COLOR = 7 };
    enum : long { kSCREEN_COLUMNS = 80 };

    explicit cCreditAM(const arcade::sCreditSettings& settings = arcade::sCreditSettings());
    ~cCreditAM() override = default;

    // New settings: free play and the prices at once, the coin price at the next setCreditParam.
    void setSettings(const arcade::sCreditSettings& settings) { _settings = settings; }
    const arcade::sCreditSettings& getSettings() const { return _settings; }

    bool isEnough() override;
    bool isFreePlay() override;
    int32_t getCoinCost(bool stillMissing, CREDIT_MODE mode) override;
    int32_t getCoins() override;
    void displayCreditInfo(unsigned long time, bool show) override;
    // Starts the credit library with the coin price when it is not running, else sets the price.
    void setCreditParam() override;
    void execute() override;

    // The credits a mode costs, 0-99 (0 for CREDIT_MODE_NONE or a mode out of range).
    int32_t getCreditCost(int32_t mode) const;
    // The line as last rebuilt.
    const char* getCreditText() const { return _acText; }
    // Rebuilds the line from the library now.
    void rebuildText();

private:
    arcade::sCreditSettings _settings;
    char _acText[kTEXT_SIZE] = "";
    uint32_t _ulCounterStamp = 0;
    bool _bCountersCopied = false;
};
