#pragma once
// The audio manager: brings the sound kit up for the whole process, owns the pools of players
// that cue sheets borrow, keeps the table of archive partitions and runs the kit's two main
// steps, the file and stream step on an audio thread of its own every 10 ms and the cue step on
// the main thread once per frame (exec).
//
// Only the first manager of a process works: a later one does nothing, and the flag stays set
// after the first is destroyed (forgetManagerForTests lets a test program start another). Cue
// sheets are destroyed before the manager. With 0 stream or AHX players that pool is absent and
// its allocation answers null.
#include "media/audio/caPlay.h"
#include "platform/soundkit/CueKit.h"

#include <atomic>
#include <cstdint>
#include <thread>

class caManager
{
public:
    static constexpr int kPARTITIONS = 256;
    // Kept out of the sound-data memory of a limited set-up.
    static constexpr int kHEAP_RESERVE = 1048576;

    // ---- Data ----
    unsigned char* heapMemory = nullptr; // owned, heapBytes
    CriAuInitRecord initRecord = {};
    caCueSheetADX* partitions[kPARTITIONS] = {};
    caPlayAudio* cuePlayers = nullptr; // owned pool
    int cuePlayerCount = 0;
    caPlayADX* streamPlayers = nullptr;
    int streamPlayerCount = 0;
    caPlayAHX* ahxPlayers = nullptr;
    int ahxPlayerCount = 0;

    static CriHeap criHeap;
    static bool isExistManager;
    static std::atomic<int> s_termAudioManThread; // 1 while the audio thread is to run
    static bool isEnableADXF;
    static bool isEnableSFDC;
    static bool isEnableADXCS;

    // Builds everything: the kit's heap and cue layer, the cue pool (cuePlayers records, no kit
    // players yet), the stream and AHX pools with their kit players, the audio thread. The path
    // is not used. The application passes 50, 25165824, 6, 0, null, true.
    caManager(int cues, int heapBytes, int streams, int ahxs, char* path,
              bool limitMemory);
    // Stops the audio thread first, then destroys the kit players and the pools, then the layers
    // and the heap. Nothing for a manager that did not work.
    ~caManager();
    caManager(const caManager&) = delete;
    caManager& operator=(const caManager&) = delete;

    // The main thread's step: the kit's cue step.
    void exec();

    // The first cue player without an owner, now the sheet's; null when none is free.
    caPlayAudio* allocHandle(caCueSheetAudio* sheet);
    caPlayADX* allocHandleADX(caCueSheetADX* sheet);
    caPlayAHX* allocHandleAHX(caCueSheetADX* sheet);
    // The lowest free partition, now the sheet's; -1 when all 256 are taken.
    int allocPartitionID(caCueSheetADX* sheet);

    // This manager brought the kit up (the first of the process).
    bool isWorking() const { return _bWorking; }
    // Steps the audio thread has run, for tests.
    static uint64_t audioThreadSteps();
    bool isAudioThreadRunning() const { return _thread.joinable(); }
    // After the last manager was destroyed, a test program may bring up another.
    static void forgetManagerForTests();

    void initSound(int heapBytes, int cues, bool limitMemory);
    void setupADX();
    void setupSFDC();
    void setupADXF(char* path);
    // The kit's callbacks: they ignore what they are told.
    static void cberr_adx(void* object, char* message);
    static void cberr_au(int32_t code);
    static void cbwarn_au(int32_t code);
    static void cbwarn_vc(void* player);
    static void cbdebug(int32_t a, int32_t b);

    void setupSoundObject() {}
    void finishSoundObject() {}
    void finishHeap();
    void finishSound();
    void finishADXF();
    void finishSFDC();
    void finishADX();

private:
    static void threadAudioManExec();

    bool _bWorking = false;
    std::thread _thread;
};
