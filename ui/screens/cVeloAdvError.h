#pragma once
// The attract loop's two warning tickers on "A150_message_windows_m": the card unit and the
// shop's closing time (trunk 0), and the network battles (trunk 2). Each chooses its messages
// from the cabinet's status every tick, joins them with two ideographic spaces and scrolls them
// through a 440-unit window, two units a tick in English and one in Japanese. Main thread only.
#include <cstdint>

class cVeloEffect;

// What both tickers keep: the effect, the scroll counter and the messages shown.
class cVeloAdvTicker
{
public:
    static constexpr const char* kSTEM = "A150_message_windows_m";
    enum : int32_t { kTEXT_CODE = 1, kTEXT_SIZE = 256, kWINDOW_UNITS = 440, kCOMMAND_SIZE = 640 };

    cVeloEffect* effect = nullptr;
    int32_t scrollCounter = 0;
    uint32_t shownSet = 0; // a bit per message index; 0 nothing shown

    cVeloAdvTicker();
    virtual ~cVeloAdvTicker();
    cVeloAdvTicker(const cVeloAdvTicker&) = delete;
    cVeloAdvTicker& operator=(const cVeloAdvTicker&) = delete;

    // The messages of set in index order into out (kTEXT_SIZE bytes), two ideographic spaces
    // between them and two more behind them when there are several; cut on a whole character.
    static void joinMessages(char* out, uint32_t set, const char* const* messages, int count);

protected:
    // Applies a changed set: false when it is empty (the effect then stopped).
    bool switchSet(uint32_t set, long trunk);
    // The step's scroll: the counter moved, then text (width measured, or -1 when it could not
    // be) as the scrolling command in text module 1, its clip rectangle set; an empty command
    // when the module is missing or the width unknown.
    void scroll(const char* text, long width, bool clipAlways);
};

class cVeloAdvError1 : public cVeloAdvTicker
{
public:
    enum : int32_t {
        MSG_CLOSED = 0,
        MSG_CARD_CLOSED = 1,
        MSG_CLOSING_SOON = 2,
        MSG_CARD_OFF = 3,
        MSG_CARD_SILENT = 4,
        MSG_OUT_OF_STOCK = 5,
        kMESSAGES = 6,
    };

    char text[kTEXT_SIZE] = {};

    // minutesToClose as cSystem::getMinutesTillCloseTime gives it: 0 closed, 1 to 30, 31 none.
    void calc(long state, long elapsedMs, long minutesToClose);

    // The messages a status shows.
    static uint32_t candidates(long state, long minutesToClose, bool cardUnitOn, bool alive,
                               bool outOfStock);
    static uint32_t shownOf(uint32_t candidates);
    // The messages of set as shown in the language, message 2 formatted for minutesToClose.
    static void buildText(char* out, uint32_t set, long minutesToClose, bool japanese);

    // The minutes to the shop's closing time; by default the machine services' answer (31
    // without them).
    typedef int32_t (*MinutesSource)();
    static void setMinutesSource(MinutesSource source);
    static int32_t minutesToClose();
};

class cVeloAdvError2 : public cVeloAdvTicker
{
public:
    enum : int32_t { MSG_OFFLINE = 0, MSG_MATCH_DOWN = 1, MSG_STORE_DOWN = 2, kMESSAGES = 3 };

    char text[kTEXT_SIZE] = {};
    int32_t textWidth = -1; // -1: not measured

    void calc(long state);

    // The network status the ticker reads.
    struct Status
    {
        bool online;       // link, start-up over, shop network, authorised, database answering
        bool matchAlive;   // the match server answered its last check
        bool storeReady;   // link, start-up over, shop network, the in-shop link linked
        int32_t seatNumber; // the in-store seat setting
        bool japan;        // the Japan region
    };
    static uint32_t messagesOf(long state, const Status& status);
    // The status from the network and in-store monitors and the machine services.
    static Status currentStatus();
};
