#pragma once
// The card interface for machines without the card unit: every card is a file in a folder, a
// developer inserts, selects and ejects cards with buttons of the development input (port 0,
// held 0x100 as a shift key: 0x20000 eject, 4 / 8 next / previous file, 0x1000 insert), and
// every job imitates the unit's timing with sleeps (scaled by setSleepScale for tests, and
// reported to the recorder setSleepRecorder installs).
//
// Card files: platform/cardunit/CardFileRecord.h.
//
// Writes never leave a half-written card: the bytes go to a temporary file whose name does not
// end in ".crd" (so it is never listed as a card), which is flushed, renamed over the card and
// the folder flushed. A file error ends the job with unit state 2 and, for a read, result
// 0x7FFE0003 with error 401, for a write 0x7FFE0004 with error 402. A job's buffer changes only
// after its whole region was read.
//
// Threads: requests, emulation and the immediate operations run on the main thread, jobs on the
// job queue's workers. The file list and the current header are guarded by one mutex; the card
// state, unit state, insertion flag and cancel flag are atomics.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/base/tSelecter.h"
#include "platform/cardunit/CardFileRecord.h"
#include "player/cCardIF.h"

// One listed card file.
struct cCardFileInfo
{
    static constexpr int kNAME_SIZE = 256;
    char name[kNAME_SIZE]; // up to 255 characters
};

class cFileCardIF : public cCardIF
{
public:
    // Names the interface gives the cards it draws out: "TorvCrd000.crd" to "TorvCrd999.crd".
    static constexpr const char* kNAME_FORMAT = "TorvCrd%03d.crd";
    static constexpr const char* kSUFFIX = ".crd";
    static constexpr int kMAX_CARDS = 1000;

    // The card files, labelled with their names; the cursor is the selected file.
    tSelecter<cCardFileInfo>* fileList = nullptr;
    // A copy of the header last read or written.
    sCardFileHeader header;
    // Set by reqCancel (and terminate) to end a waiting load.
    std::atomic<uint8_t> cancelFlag{0};

    // The cards live in `folder` (the working folder by default).
    explicit cFileCardIF(const char* folder = ".");
    ~cFileCardIF() override;

    // ---- Device steps ----
    void initialize() override;
    // Ends a waiting load and waits (bounded) for the running job before freeing the list.
    void terminate() override;
    int termPolling(long) override { return 1; }
    void execute() override { emulation(); }

    // ---- Queries ----
    int getLeftCount() override;
    int getCardID() override;
    bool isCardIFAlive() override { return true; }
    bool isOutOfStock() override { return false; }
    int reqCancel() override;

    // ---- Jobs ----
    void reqInitialize(cJobDesc* job) override;
    void reqLoad(cJobDesc* job) override;
    void reqEject(cJobDesc* job) override;
    void reqRead(cJobDesc* job, DATA_ACCESS_REGION region) override;
    void reqWrite(cJobDesc* job, unsigned long flags) override;
    void reqWriteCheatCounter(cJobDesc* job) override;
    void reqDrawout(cJobDesc* job) override;
    void reqCreateInterim(cJobDesc* job) override;
    void reqVoidCard(cJobDesc* job) override;
    void reqVoidStamp(cJobDesc* job) override;
    void reqPrint(cJobDesc* job, bool withExpireCount) override;
    void reqPrintInterim(cJobDesc* job) override;
    void reqCleaning(cJobDesc* job) override;

    // ---- Immediate operations ----
    void dumpCardData(void* buffer, unsigned int length) override;
    int inheritCard(const void* image) override;
    int rewriteCard(const void* image) override;
    int pollingCard() override { return 1; }

    // Diagnostic print; shows nothing.
    virtual void printDebug() {}
    // The development-input handling, once per frame.
    virtual void emulation();

    // ---- For tests ----
    // Every emulated sleep is multiplied by `scale` (1 the unit's timing, 0 no sleeping).
    static void setSleepScale(double scale);
    // Called on the sleeping thread before each emulated sleep with its unscaled length (null:
    // none). The unit's timing is so many sleeps of so many milliseconds in a job's unit state.
    using SleepRecorder = void (*)(int milliseconds);
    static void setSleepRecorder(SleepRecorder recorder);
    const std::string& getFolder() const { return folder; }
    // The selected file's name, empty when the list is empty.
    std::string getSelectedName();
    int getFileCount();

private:
    struct Job;

    std::string folder;
    std::mutex listMutex; // the list and the header
    // The items' payloads (the list does not own them).
    std::vector<std::unique_ptr<cCardFileInfo>> fileInfos;
    std::atomic<uint8_t> terminating{0};
    // Jobs queued and not yet finished; terminate waits for them.
    std::atomic<int32_t> jobsInFlight{0};

    bool queue(cJobDesc* job, int32_t (*callback)(cJobDesc*), int32_t argument);
    sCardFileHeader currentHeader();
    void setHeader(const sCardFileHeader& card);
    // The header of a card just read or made, with the stamp, generation and flag word the
    // interface writes back.
    void adoptHeader(const sCardFileHeader& card);
    void refuse(cJobDesc* job, int32_t result, int32_t error);
    void fail(cJobDesc* job, int32_t result, int32_t error);
    bool pathOfSelected(std::string* path);
    void addFile(const char* name, bool select);
    bool sleepSteps(cJobDesc* job, int count, int milliseconds);
    bool waitForInsertion(cJobDesc* job);
    // Reads header and image of a card file; false when it cannot be read whole.
    bool readCard(const std::string& path, sCardFileHeader* header, uint8_t* image);
    bool writeCard(const std::string& path, const sCardFileHeader& header, const void* image);
    // inheritCard and rewriteCard.
    int writeImmediate(const void* image, bool inherit);

    static int32_t jobFind(cJobDesc* job);
    static int32_t jobLoad(cJobDesc* job);
    static int32_t jobEject(cJobDesc* job);
    static int32_t jobRead(cJobDesc* job);
    static int32_t jobWrite(cJobDesc* job);
    static int32_t jobDrawout(cJobDesc* job);
    // Write header (flag word), create interim and void, which change only the file's header;
    // the argument is their row of the header-job table.
    static int32_t jobHeader(cJobDesc* job);
    // Void stamp, print, print interim and clean, which only imitate the unit's timing; the
    // argument is their row of the timing table.
    static int32_t jobTimed(cJobDesc* job);
};
