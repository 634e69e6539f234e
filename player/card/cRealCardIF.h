#pragma once
// The card interface of the card unit: every request that takes time becomes a job on the job
// queue, which posts unit commands through the mailbox client (sKeshLib, held by _pSkesh), waits
// for each reply and leaves unit state, card state, error number and error detail for the
// sequence that polls the job. The interface owns the card-face print image the setters draw
// into and the print jobs send.
//
// Waits have deadlines (a reply 30 s, a print area 60 s; a load waits until it is cancelled): a
// daemon that stops answering ends the job with unit state 2, error 423 and result 0x7FFF0008,
// as a unit that is not alive does. setDeadlineScale shortens them for tests.
//
// A write keeps the image in the card save-failure store from before its command is posted
// until the unit's good reply, so a failed or unanswered write can be restored later.
//
// Without a mailbox, or with the cabinet's card-unit setting off, the interface is disabled for
// the run: requests queue nothing (except cleaning) and their descriptors stay idle.
#include <atomic>
#include <cstdint>
#include <memory>

#include "player/cCardIF.h"
#include "player/card/cPrintImage.h"

class cRealCardIF : public cCardIF
{
public:
    // The error numbers the interface sets itself.
    enum : int32_t {
        kUNIT_WRONG_SIDE = 409,
        kUNIT_NO_CARD = 421,
        kUNIT_NOT_ALIVE = 423,
        kUNIT_OUT_OF_STOCK = 426,
    };
    static constexpr int kREPLY_DEADLINE_MS = 30000;
    static constexpr int kPRINT_DEADLINE_MS = 60000;
    static constexpr int kTERMINATE_LIMIT_MS = 35000;

    // The user id stored with an image in the save-failure store (the session player's).
    std::atomic<uint32_t> sessionUserId{0};

    cRealCardIF();
    ~cRealCardIF() override;

    // ---- Device steps ----
    void initialize() override;
    void terminate() override;
    int termPolling(long) override { return 1; }
    void execute() override {}

    // ---- Queries ----
    int getLeftCount() override;
    int getCounter(int n) override;
    int setCounter(int n) override;
    int getCardID() override;
    bool isCardIFAlive() override;
    bool isOutOfStock() override;
    bool isInserted() override;
    void getErrorCounter(int& a, int& b, int& c, int& d) override;
    void dumpCardData(void* buffer, unsigned int length) override;

    // ---- Jobs ----
    void reqInitialize(cJobDesc* job) override;
    void reqLoad(cJobDesc* job) override;
    void reqEject(cJobDesc* job) override;
    void reqRead(cJobDesc* job, DATA_ACCESS_REGION region) override;
    void reqWrite(cJobDesc* job, unsigned long flags) override;
    void reqClose(cJobDesc* job) override;
    void reqCleaning(cJobDesc* job) override;
    int reqCancel() override;
    void reqPrint(cJobDesc* job, bool withExpireCount) override;
    void reqCreateInterim(cJobDesc* job) override;
    void reqPrintInterim(cJobDesc* job) override;
    void reqVoidCard(cJobDesc* job) override;
    void reqVoidStamp(cJobDesc* job) override;
    void reqRewriteCard(cJobDesc* job) override;
    void reqRewriteCardForEditor(cJobDesc* job) override;
    void reqTestCard(cJobDesc* job) override;
    void reqDrawout(cJobDesc* job) override;
    void reqWriteCheatCounter(cJobDesc* job) override;

    // ---- Card face ----
    void setIssuerName(const char* text) override;
    void setInterimCard() override;
    void setVoidStamp() override;
    void setUserName(const char* text) override;
    void setHomeArea(const char* text) override;
    void setCharaID(int id) override;
    void setClass(int driverClass) override;
    void setOccupiedFlag(unsigned long bits) override;
    void setAroundCounts(int n) override;
    void setAvatar(const unsigned char* avatar) override;
    void clearBmp() override;
    void setExpireCount(int n) override;
    const cPrintImage& getPrintImage() const { return *printImage; }

    // ---- Operator pages ----
    int setCleanPrinter() override;
    int setCleanStocker() override;
    int waitCleaning() override;
    int readHeader() override;
    int rewriteCard(const void* image) override;
    int inheritCard(const void* image) override;
    int pollingCard() override;

    virtual void printDebug() {}
    // A job of this interface is queued or running (it then owns the mailbox client).
    bool isJobInFlight() const { return jobsInFlight.load() > 0; }
    // Whether a running process's command line names "keshdaemon".
    static bool isDaemonEnable();
    // Posts the daemon's stop command; 0.
    int killhim();

    // ---- For tests ----
    // Every deadline multiplied by `scale`.
    static void setDeadlineScale(double scale);
    // Every sleep between two looks at the mailbox multiplied by `scale` (0: none).
    static void setPollScale(double scale);
    // The folder isDaemonEnable scans ("/proc").
    static void setProcFolder(const char* folder);

private:
    struct Job;
    enum WAIT : int32_t { WAIT_REPLY, WAIT_PRINT, WAIT_LOAD };

    std::unique_ptr<cPrintImage> printImage;
    std::atomic<int32_t> jobsInFlight{0};
    std::atomic<uint8_t> cancelRequested{0};
    // Set by terminate when cancelling did not end the running job: every wait gives up.
    std::atomic<uint8_t> abandon{0};

    bool queue(cJobDesc* job, int32_t (*callback)(cJobDesc*), int32_t argument);
    void refuse(cJobDesc* job, int32_t result, int32_t error);
    bool guardCard(cJobDesc* job, int32_t result);
    bool guardAlive(cJobDesc* job);

    // Posts a command and waits for its reply; the return code, or -1 when the post failed
    // (unit state 2, result 2) or -2 past the deadline (unit state 2, 423, 0x7FFF0008), with the
    // job's result set. sleepMs between steps; progress: the print area's index and count.
    int command(cJobDesc* job, uint8_t code, uint32_t argument, int sleepMs, WAIT wait,
                int area = -1, int areas = 0);
    void takeHeader();
    void giveHeader(bool withGeneration);
    bool handOverImage(const cPrintImage& image);
    void countPrint(bool printed);
    int immediate(uint8_t code, uint32_t argument);

    static int32_t jobInitialize(cJobDesc* job);
    static int32_t jobLoad(cJobDesc* job);
    static int32_t jobRead(cJobDesc* job);
    static int32_t jobWrite(cJobDesc* job);
    static int32_t jobWriteFlag(cJobDesc* job);
    static int32_t jobRewrite(cJobDesc* job);
    static int32_t jobEject(cJobDesc* job);
    static int32_t jobClean(cJobDesc* job);
    static int32_t jobVoid(cJobDesc* job);
    static int32_t jobDrawout(cJobDesc* job);
    static int32_t jobCreateInterim(cJobDesc* job);
    static int32_t jobPrint(cJobDesc* job);
    static int32_t jobPrintInterim(cJobDesc* job);
    static int32_t jobVoidStamp(cJobDesc* job);
    static int32_t jobTest(cJobDesc* job);
};
