/*
 * Starts the sound kit in layers and tears those layers down again in reverse. The constructor
 * sets up the file system, the heap and sound, movies and AHX, then fills the player pools and
 * last starts a thread that steps the kit. From then on two threads drive the kit: the audio
 * thread through ADXM_ExecMain and the caller of exec through criAu_ExecuteMain. Cue sheets take
 * players and partitions from fixed arrays by writing themselves in as owner. The enable flags,
 * the heap handle and the thread's run flag are static, so they belong to the process and not to
 * one manager.
 */
#include "media/audio/caManager.h"

#include "core/nuvoset/Platform.h"
#include "platform/soundkit/Adxm.h"
#include "platform/soundkit/KitLayers.h"
#include "platform/soundkit/MoviePlayer.h"
#include "platform/soundkit/adx_talk.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

CriHeap caManager::criHeap = nullptr;
bool caManager::isExistManager = false;
std::atomic<int> caManager::s_termAudioManThread{1};
bool caManager::isEnableADXF = false;
bool caManager::isEnableSFDC = false;
bool caManager::isEnableADXCS = false;

namespace {

// Raised after a step has finished, so a value of 3 means three completed steps. It is not reset
// when another manager starts; compare two readings instead of expecting a start at 0.
std::atomic<uint64_t> g_audioSteps{0};

} // namespace

caManager::caManager(int cues, int heapBytes, int streams, int ahxs, char* path,
                     bool limitMemory)
{
    // A manager turned away here keeps _bWorking false and its pools empty: exec and the
    // destructor then do nothing, and the three player allocators answer null.
    if (isExistManager)
        return;
    setupADXF(path);
    initSound(heapBytes, cues, limitMemory);
    setupSFDC();
    setupADX();
    if (cues > 0) {
        cuePlayers = new caPlayAudio[size_t(cues)];
        cuePlayerCount = cues;
    }
    if (streams > 0) {
        streamPlayers = new caPlayADX[size_t(streams)];
        streamPlayerCount = streams;
        for (int i = 0; i < streams; ++i) {
            caPlayADX& p = streamPlayers[i];
            // The kit player lives in this block, so the block has to outlast the handle; the
            // destructor calls ADXT_Destroy before it frees the work.
            p.work = nuvo::Platform::raw_malloc(size_t(ADXT_WORK_BYTES));
            AdxtHandle talk = ADXT_Create(2, p.work, ADXT_WORK_BYTES);
            p.handle = talk;
            if (talk != nullptr)
                std::fprintf(stderr, "SJO=%08x,%08x RNA=%08x\n", talk->ids[0], talk->ids[1],
                             talk->ids[2]);
        }
    }
    if (ahxs > 0) {
        ahxPlayers = new caPlayAHX[size_t(ahxs)];
        ahxPlayerCount = ahxs;
        // The size depends only on the rate, which is the same for the whole pool, so one
        // calculation serves each player.
        const int32_t work = ADXCS_CalcWorkCprm(44100);
        for (int i = 0; i < ahxs; ++i) {
            caPlayAHX& p = ahxPlayers[i];
            p.work = nuvo::Platform::raw_malloc(size_t(work));
            AdxcsHandle player = ADXCS_Create(44100, p.work, work);
            ADXCS_AttachAhx(player);
            p.handle = player;
        }
    }
    std::memset(partitions, 0, sizeof(partitions));
    // Has to be 1 before the thread starts, because the loop tests it before its first step. An
    // earlier manager's destructor leaves it at 0, and the new thread would end at once.
    s_termAudioManThread.store(1);
    _thread = std::thread(&caManager::threadAudioManExec);
    isExistManager = true;
    _bWorking = true;
}

caManager::~caManager()
{
    if (!_bWorking)
        return;
    // The thread steps the kit; nothing may be torn down under it.
    s_termAudioManThread.store(0);
    if (_thread.joinable())
        _thread.join();
    // Cue players get their kit handle when first needed, so records that were never used still
    // hold null and are passed over. The used ones lie in the kit heap and must go before
    // finishHeap.
    for (int i = cuePlayerCount - 1; i >= 0; --i)
        if (cuePlayers[i].handle != nullptr)
            criAuPly_Destroy(cuePlayers[i].handle);
    delete[] cuePlayers;
    cuePlayers = nullptr;
    cuePlayerCount = 0;
    for (int i = streamPlayerCount - 1; i >= 0; --i) {
        ADXT_Destroy(static_cast<AdxtHandle>(streamPlayers[i].handle));
        nuvo::Platform::raw_free(streamPlayers[i].work);
    }
    delete[] streamPlayers;
    streamPlayers = nullptr;
    streamPlayerCount = 0;
    for (int i = ahxPlayerCount - 1; i >= 0; --i) {
        ADXCS_Destroy(static_cast<AdxcsHandle>(ahxPlayers[i].handle));
        nuvo::Platform::raw_free(ahxPlayers[i].work);
    }
    delete[] ahxPlayers;
    ahxPlayers = nullptr;
    ahxPlayerCount = 0;
    // The layers close in the opposite order to their set-up, with the heap last because the sound
    // layer was given it in initRecord.
    finishADX();
    finishSFDC();
    finishSound();
    finishADXF();
    finishHeap();
    _bWorking = false;
}

// The pause comes after the step, so a round lasts 10 ms plus the time of the step itself. A stop
// request is seen at the next test of the flag, which makes the join in the destructor wait for at
// most the current step and one pause.
void caManager::threadAudioManExec()
{
    while (s_termAudioManThread.load() != 0) {
        ADXM_ExecMain();
        g_audioSteps.fetch_add(1);
        usleep(10000);
    }
}

uint64_t caManager::audioThreadSteps() { return g_audioSteps.load(); }

void caManager::forgetManagerForTests() { isExistManager = false; }

void caManager::exec()
{
    if (_bWorking)
        criAu_ExecuteMain();
}

// A record is free exactly when its owner is null, and the reserved mark is not looked at here.
// The sheet must not be null, or the record would be handed out and still count as free. The scan
// takes no lock.
caPlayAudio* caManager::allocHandle(caCueSheetAudio* sheet)
{
    for (int i = 0; i < cuePlayerCount; ++i)
        if (cuePlayers[i].owner == nullptr) {
            cuePlayers[i].owner = sheet;
            return &cuePlayers[i];
        }
    return nullptr;
}

caPlayADX* caManager::allocHandleADX(caCueSheetADX* sheet)
{
    for (int i = 0; i < streamPlayerCount; ++i)
        if (streamPlayers[i].owner == nullptr) {
            streamPlayers[i].owner = sheet;
            return &streamPlayers[i];
        }
    return nullptr;
}

caPlayAHX* caManager::allocHandleAHX(caCueSheetADX* sheet)
{
    for (int i = 0; i < ahxPlayerCount; ++i)
        if (ahxPlayers[i].owner == nullptr) {
            ahxPlayers[i].owner = sheet;
            return &ahxPlayers[i];
        }
    return nullptr;
}

// The index in the table is itself the partition number given to the kit, so an entry must not
// move once it has been handed out.
int caManager::allocPartitionID(caCueSheetADX* sheet)
{
    for (int i = 0; i < kPARTITIONS; ++i)
        if (partitions[i] == nullptr) {
            partitions[i] = sheet;
            return i;
        }
    return -1;
}

void caManager::initSound(int heapBytes, int cues, bool limitMemory)
{
    criHeap_Initialize();
    if (heapBytes > 0)
        heapMemory = static_cast<unsigned char*>(nuvo::Platform::raw_malloc(size_t(heapBytes)));
    criHeap = criHeap_Create(heapMemory, heapBytes);
    ADXLINUX_SetupSound(nullptr);
    initRecord = CriAuInitRecord{criHeap, 1, 0, 0, 0, 0};
    if (limitMemory) {
        initRecord.maxPlayers = cues;
        // Whole 4096-byte blocks of what remains after the reserve. 25165824 - 1048576 = 24117248
        // is exactly 5888 blocks and stays as it is; a remainder of 10000 would become 8192, and a
        // heap no larger than the reserve gives 0.
        const int sound = heapBytes > kHEAP_RESERVE ? heapBytes - kHEAP_RESERVE : 0;
        initRecord.soundMemory = sound / 4096 * 4096;
    }
    // criAu_Initialize takes no arguments, so the heap and the limits reach the cue layer through
    // this record, which must be complete by now.
    criAu_SetupInitializeParameter_VELMARINE(&initRecord);
    ADXT_Init();
    ADXM_SetCbErr(&cberr_adx, nullptr);
    criAu_SetDebugCallback(&cbdebug);
    criAu_Initialize();
    criAu_SetErrorCallback(&cberr_au);
    criAu_SetWarningCallback(&cbwarn_au);
    criAu_SetVoiceCancelCallback(&cbwarn_vc);
    const int32_t three = 3;
    criAu_SetEffectParameter_VELMARINE(10, 2, &three, 4);
}

void caManager::setupADX()
{
    ADXCS_Init();
    isEnableADXCS = true;
}

void caManager::setupSFDC()
{
    mwPlyInitSfdFx(59.94f);
    isEnableSFDC = true;
}

void caManager::setupADXF(char*)
{
    ADXLINUX_SetupFileSystem(nullptr);
    isEnableADXF = true;
}

// The flag limits the kit's finish call to a layer that was set up, and clearing it makes a second
// call harmless. finishSFDC and finishADXF work the same way.
void caManager::finishADX()
{
    if (isEnableADXCS)
        ADXCS_Finish();
    isEnableADXCS = false;
}

void caManager::finishSFDC()
{
    if (isEnableSFDC)
        mwPlyFinishSfdFx();
    isEnableSFDC = false;
}

void caManager::finishSound()
{
    ADXT_Finish();
    ADXLINUX_ShutdownSound();
    criAu_Finalize();
}

void caManager::finishADXF()
{
    ADXM_ShutdownFramework();
    if (isEnableADXF)
        ADXLINUX_ShutdownFileSystem();
    isEnableADXF = false;
}

void caManager::cberr_adx(void*, char*) {}
void caManager::cberr_au(int32_t) {}
void caManager::cbwarn_au(int32_t) {}
void caManager::cbwarn_vc(void*) {}
void caManager::cbdebug(int32_t, int32_t) {}

void caManager::finishHeap()
{
    // The kit's heap was created inside heapMemory, so it is destroyed before the memory under it
    // is freed.
    criHeap_Destroy(criHeap);
    criHeap = nullptr;
    criHeap_Finalize();
    nuvo::Platform::raw_free(heapMemory);
    heapMemory = nullptr;
}
