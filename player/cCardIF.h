#pragma once
// The card interface: the one replaceable device through which the game reaches the card reader,
// writer and printer unit, or the card files that stand in for it. Card() returns the installed
// interface (null until the application installs one).
//
// Long operations run as jobs: the caller fills a job descriptor, calls a req* operation and polls
// the descriptor's state each frame; after the job is done it reads the result word (jobResult)
// and the interface's unit state, card state and error number. The job's data goes through the
// descriptor's buffer (reqRead fills it, reqWrite sends it).
//
// Fields a job writes while the main thread may look (unit state, card state, insertion accepted)
// are atomics; the others are read by the main thread only after the job is done, which the
// descriptor's done state (release) orders.
//
// The card image CRC: CRC-16 over the reflected polynomial 0x8408, initial 0xFFFF, no final
// exclusive-or, run over 16-bit little-endian words of which only the low byte enters the CRC (the
// high bytes are not protected). Five blocks, each CRC stored in the word after the block:
//   block 1  words  40- 86, CRC word  87, bad bit 0x02
//   block 2  words  88-327, CRC word 328, bad bit 0x04
//   block 3  words 329-566, CRC word 567, bad bit 0x08
//   block 4  words 568-619, CRC word 620, bad bit 0x10
//   block 5  words 621-862, CRC word 863, bad bit 0x20
#include <atomic>
#include <cstdint>

#include "app/base/tInterfaceSupport.h"
#include "app/cJobDesc.h"

struct sErrorMsg;

class cCardIF : public tInterfaceSupport<cCardIF>
{
public:
    static constexpr uint32_t kIMAGE_SIZE = 1808;
    static constexpr uint32_t kBASIC_SIZE = 176;
    static constexpr uint32_t kEXTRA_SIZE = kIMAGE_SIZE - kBASIC_SIZE;

    // Regions of the card image a read or write moves.
    enum DATA_ACCESS_REGION : int32_t {
        REGION_BASIC = 0,       // bytes 0-175
        REGION_EXTRA = 1,       // bytes 176-1807
        REGION_BASIC_CHECK = 2, // bytes 0-175; the unit treats a wrong-side reply differently
        REGION_ALL = 3,         // the whole image
    };

    // What is in the unit.
    enum CARD_STATE : int32_t {
        CARD_NONE = 0,
        CARD_TAKEN_IN = 1, // taken in, not yet read
        CARD_UNKNOWN = 2,  // not identified (wrong side, 409); also while made an interim card
        CARD_NEW = 3,      // a blank card never issued
        CARD_INTERIM = 4,
        CARD_LICENCE = 5,     // a licence card was read
        CARD_INTERRUPTED = 6, // the last write did not complete (422)
        CARD_VOID = 7,        // 408
    };

    // What the unit is doing, or how the last job ended.
    enum UNIT_STATE : int32_t {
        UNIT_NONE = 0, // before initialisation
        UNIT_READY = 1,
        UNIT_ERROR = 2, // error number and error detail say why
        UNIT_INITIALIZING = 3,
        UNIT_LOADING = 4, // stays 4 after a successful load until the next job
        UNIT_READING = 5,
        UNIT_WRITING = 6,
        UNIT_EJECTING = 7,
        UNIT_DRAWING_OUT = 8,
        UNIT_CREATING_INTERIM = 9,
        UNIT_CLEANING = 10,
        UNIT_PRINTING = 11,
        UNIT_VOIDING = 12,
        UNIT_CLOSING = 13,
    };

    // Job results (the descriptor's result word, see jobResult).
    enum RESULT : int32_t {
        RESULT_OK = 0,
        RESULT_NOT_CARRIED_OUT = 1, // return code 0x95, or a load ended without a card
        RESULT_NOT_POSTED = 2,      // mailbox locked, or the unit failed to initialise
        RESULT_NO_CARD = 0x7FFF0000,
        RESULT_SHUTTER = 0x7FFF0001,
        RESULT_NOT_READY = 0x7FFF0002,
        RESULT_WRONG_CARD_STATE = 0x7FFF0003,
        RESULT_OUT_OF_STOCK = 0x7FFF0005,
        RESULT_PRINT_IMAGE = 0x7FFF0006,
        RESULT_NOT_ALIVE = 0x7FFF0008,
        RESULT_LOAD_FAILED = 0x7FFE0000,
        RESULT_CLEAN_FAILED = 0x7FFE0001,
        RESULT_EJECT_FAILED = 0x7FFE0002,
        RESULT_READ_FAILED = 0x7FFE0003,
        RESULT_WRITE_FAILED = 0x7FFE0004,
        RESULT_PRINT_FAILED = 0x7FFE0005,
    };

    // Flag-word bits kept beside the card data; the game uses the upper half.
    enum FLAG_WORD : uint32_t {
        FLAG_SERVER_PENDING = 1u << 0, // the card's data still has to reach the database server
        FLAG_REWRITTEN = 1u << 1,
        FLAG_RECOVER_SHIFT = 16,
        FLAG_RECOVER_MASK = 0x7u << 16,
        FLAG_WAN_SHIFT = 19,
        FLAG_WAN_MASK = 0x1Fu << 19,
        FLAG_POWER_OFF_SHIFT = 24,
        FLAG_POWER_OFF_MASK = 0xFu << 24,
        FLAG_CONVICTION_SHIFT = 28,
        FLAG_CONVICTION_MASK = 0xFu << 28,
    };

    // Write flags of reqWrite.
    enum WRITE_FLAG : unsigned long {
        WRITE_SLOW = 1u << 0,    // the long write (with verification on the unit)
        WRITE_COUNTED = 1u << 2, // counts one write against the card's writes left
    };

    // Steps of initPolling.
    enum POLLING_STEP : int32_t {
        POLL_START = 0,
        POLL_INITIALIZING = 1,
        POLL_EJECTING = 2,
        POLL_UNAVAILABLE = -1,
    };

    // ---- Data ----
    int32_t pollingStep = POLL_START;
    // Set to 1 by the sequences right before reqLoad, 0 once the card is in.
    std::atomic<uint8_t> insertionAccepted{0};
    // 1 when the unit could be opened and is usable (initialize); requests are ignored while 0.
    uint8_t unitEnabled = 0;
    std::atomic<int32_t> cardState{CARD_NONE};
    std::atomic<int32_t> unitState{UNIT_NONE};
    // Last unit reply: command code bits 16-23, return code 8-15, sub code 0-7; 0 after success.
    uint32_t errorDetail = 0;
    // Game error number of the last failure (400-430), 0 when none.
    int32_t errorNumber = 0;
    // Kept by the unit beside the card data; read with every header, written back with every write.
    uint32_t updateStamp = 0;
    uint32_t flagWord = 0;
    uint32_t generation = 0; // 16 bits on the card
    uint8_t lastCommand = 0;
    std::atomic<uint8_t> busy{0};
    uint8_t printFailed = 0;
    // Set by the card scenes when the card face must be printed at the end of the session.
    uint8_t printRequest = 0;

    // Progress of the running print in thousandths (0-1000), a display value.
    static std::atomic<int32_t> _printer_progress;
    static const uint16_t crctable[256];

    cCardIF() = default;
    cCardIF(const cCardIF&) = delete;
    cCardIF& operator=(const cCardIF&) = delete;
    ~cCardIF() override = default;

    // ---- Device steps (tInterfaceSupport) ----
    void initialize() override {}
    // The start-up machine, called every frame until it returns 1: initialise, eject a card left
    // in the unit, ready. Step -1 (the unit could not be opened) returns 1 at once.
    int initPolling(long) override;
    void terminate() override {}
    int termPolling(long) override { return 1; }
    void execute() override {}
    void postExecute() override {}

    // ---- Flag-word counters ----
    virtual void clearCheatCounter0() { flagWord &= ~uint32_t(FLAG_WAN_MASK); }
    virtual void clearCheatCounter1() { flagWord &= ~uint32_t(FLAG_POWER_OFF_MASK); }
    virtual void clearCheatCounter2() { flagWord &= ~uint32_t(FLAG_RECOVER_MASK); }
    // Saturates at 15.
    virtual void incCheatConviction();

    // ---- Queries ----
    virtual void printStatus() {}
    // Writes (prints) left on the card.
    virtual int getLeftCount() { return 0; }
    virtual int getCounter(int) { return 0; }
    virtual int setCounter(int) { return 0; }
    virtual int getCardID() { return -1; }
    virtual bool isCardIFAlive() { return false; }
    virtual bool isOutOfStock() { return false; }
    virtual bool isInserted() { return false; }

    // ---- Jobs ----
    virtual void reqInitialize(cJobDesc*) {}
    virtual void reqLoad(cJobDesc*) {}
    virtual void reqEject(cJobDesc*) {}
    // Reads a region into the job's buffer, which holds at least getDataSize(region) bytes.
    virtual void reqRead(cJobDesc*, DATA_ACCESS_REGION) {}
    // Writes the 1808-byte image in the job's buffer (CalcAllCRC first); flags are WRITE_FLAG bits.
    virtual void reqWrite(cJobDesc*, unsigned long /*flags*/) {}
    virtual void reqClose(cJobDesc*) {}
    virtual void reqCleaning(cJobDesc*) {}
    // Ends a waiting load; 1 when the interface supports it.
    virtual int reqCancel() { return 0; }

    // ---- Card-face composition, then reqPrint ----
    virtual void setIssuerName(const char*) {}
    virtual void setInterimCard() {}
    virtual void setVoidStamp() {}
    virtual void setUserName(const char*) {}
    virtual void setHomeArea(const char*) {}
    virtual void setCharaID(int) {}
    virtual void setClass(int) {}
    virtual void setOccupiedFlag(unsigned long) {}
    virtual void setAroundCounts(int) {}
    virtual void setAvatar(const unsigned char*) {}
    virtual void clearBmp() {}
    virtual void setExpireCount(int) {}
    virtual void reqPrint(cJobDesc*, bool /*withExpireCount*/) {}
    virtual void reqCreateInterim(cJobDesc*) {}
    virtual void reqPrintInterim(cJobDesc*) {}

    // Copies up to `length` bytes of the card image into the buffer.
    virtual void dumpCardData(void* /*buffer*/, unsigned int /*length*/) {}
    virtual void reqVoidCard(cJobDesc*) {}
    virtual void reqVoidStamp(cJobDesc*) {}
    virtual void reqRewriteCard(cJobDesc*) {}
    virtual void reqRewriteCardForEditor(cJobDesc*) {}
    virtual void reqTestCard(cJobDesc*) {}
    // Draws a blank card out of the stocker.
    virtual void reqDrawout(cJobDesc*) {}

    // ---- Operator test menu: post one command, then poll pollingCard or waitCleaning ----
    virtual int setCleanPrinter() { return 1; }
    virtual int setCleanStocker() { return 1; }
    virtual int waitCleaning() { return 1; }
    virtual int readHeader() { return 1; }
    virtual int rewriteCard(const void* /*image*/) { return 1; }
    virtual int inheritCard(const void* /*image*/) { return 1; }
    virtual int pollingCard() { return 1; }

    // Writes the flag word kept beside the card data.
    virtual void reqWriteCheatCounter(cJobDesc*) {}
    virtual void getErrorCounter(int& a, int& b, int& c, int& d) { a = b = c = d = 0; }

    // ---- Card image helpers ----
    // Bytes of a region; 0 for a value outside 0 to 3.
    static uint32_t getDataSize(DATA_ACCESS_REGION region);
    // Byte offset of a region in the image (region 1 starts at 176, the others at 0).
    static uint32_t getDataOffset(DATA_ACCESS_REGION region);
    // CRC over the 16-bit words from `first` up to, not including, `last` (word-aligned byte
    // pointers into one image; only the low byte of each word counts). Empty: 0xFFFF.
    static uint16_t CalcCRC(const void* first, const void* last);
    // OR of the bad-block bits of the 1808-byte image, 0 when every stored CRC matches.
    static uint32_t CheckAllCRC(const void* image);
    // Computes and stores the five CRCs.
    static void CalcAllCRC(void* image);

    // The last finished request failed: errorNumber says why.
    bool lastRequestFailed() const { return unitState.load() == UNIT_ERROR; }

    // The descriptor's result word and buffer as the card jobs use them.
    static int32_t jobResult(const cJobDesc* job) { return job->userExtra; }
    static void setJobResult(cJobDesc* job, int32_t result) { job->userExtra = result; }

protected:
    // The descriptor initPolling uses for its own initialise and eject jobs.
    cJobDesc pollingJob;
};

// The installed card interface, null until one is installed.
inline cCardIF* Card()
{
    return cCardIF::pInstance;
}

// Recovery kinds of the card error table, as the card sequences act on them.
enum CARD_ERROR_RECOVERY : int32_t {
    CARD_RECOVERY_ATTENDANT = 0, // stop and call an attendant
    CARD_RECOVERY_REEJECT = 1,   // jammed: the player presses Start and View Change
    CARD_RECOVERY_RESUME = 2,    // resume after Start and View Change
    CARD_RECOVERY_EJECT = 3,     // eject the card and go on
};

// The game error number of a unit return code; 0 when bit 7 is clear.
int translateCardErrorCode(unsigned char returnCode);
// Copies the texts of the card error record of `number` into `message` and returns its recovery
// kind; an unknown number (or 0) gives the closing "UNKNOWN ERROR" record.
int searchCardErrorMsg(sErrorMsg& message, int number);
