#pragma once
// The screens around the player's card, on "S000_Dcard_m": the card insert prompt (trunk 0),
// the card purchase choice with the coins a new card costs (trunk 2) and the explanation of what
// a card keeps (trunk 1). The entry and new-card sequences drive them step by step; the screens
// only switch module lists, put their texts and counter and show or hide themselves. Main
// thread only.
#include <cstdint>

class cVeloEffect;

class cVeloCardEntry
{
public:
    static constexpr int kTEXT_BYTES = 128;
    enum : long { kCODE_COINS = 1, kCODE_PURCHASE_TEXT = 2 };
    // Message pool entries of the purchase text.
    enum : long { kPOOL_COINS = 0, kPOOL_FREE = 1, kPOOL_NO_CARD = 2 };
    enum : long { kTRUNK_INSERT = 0, kTRUNK_EXPLAIN = 1, kTRUNK_PURCHASE = 2 };

    cVeloEffect* insert = nullptr;   // owned
    cVeloEffect* purchase = nullptr; // owned
    cVeloEffect* explain = nullptr;  // owned
    int32_t buy = 0;                 // 1 buy a card, 0 play without one
    long coins = 0;                  // below 0: the card is free
    bool explainShown = false;

    cVeloCardEntry() = default;
    ~cVeloCardEntry();
    cVeloCardEntry(const cVeloCardEntry&) = delete;
    cVeloCardEntry& operator=(const cVeloCardEntry&) = delete;

    // Makes the three screens on the stem, started and hidden.
    void initialize(const char* stem);
    void destroy();

    // ---- Insert ----
    void startInsert();
    void cardInsert();
    void skipInsert();
    void endInsert() {}

    // ---- Purchase ----
    void startPurchase(long coinCount);
    void buyPurchase();
    void cancelPurchase();
    void decidePurchase();
    void coinPurchase();
    void execPurchase();
    // The coins still needed; never negative on screen.
    void setCoinPurchase(long count);
    bool isBuy() const { return buy == 1; }
    void endPurchase() {}

    // ---- Explanation ----
    void startCardExplain();
    void endCardExplain();
    void setStringCardExplain();

private:
    void purchaseList(unsigned long list);
    void putPurchaseText(long poolEntry);
    // The buying text: free when the coin count is below 0, else the count.
    void putBuyText();
};
