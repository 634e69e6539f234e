#include "media/audio/caManager.h"

#include "core/nuvoset/Platform.h"
#include "platform/soundkit/Adxm.h"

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

std::atomic<uint64_t> g_audioSteps{0};

} // namespace

caManager::caManager(int cues, int heapBytes, int streams, int ahxs, char* path,
                     bool limitMemory)
{
    (void)streams;
    (void)ahxs;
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
    std::memset(partitions, 0, sizeof(partitions));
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
    for (int i = cuePlayerCount - 1; i >= 0; --i)
        if (cuePlayers[i].handle != nullptr)
            criAuPly_Destroy(cuePlayers[i].handle);
    delete[] cuePlayers;
    cuePlayers = nullptr;
    cuePlayerCount = 0;
    finishADX();
    finishSFDC();
    finishSound();
    finishADXF();
    finishHeap();
    _bWorking = false;
}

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

caPlayAudio* caManager::allocHandle(caCueSheetAudio* sheet)
{
    for (int i = 0; i < cuePlayerCount; ++i)
        if (cuePlayers[i].owner == nullptr) {
            cuePlayers[i].owner = sheet;
            return &cuePlayers[i];
        }
    return nullptr;
}

caPlayADX* caManager::allocHandleADX(caCueSheetADX*) { return nullptr; }

caPlayAHX* caManager::allocHandleAHX(caCueSheetADX*) { return nullptr; }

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
    initRecord = CriAuInitRecord{criHeap, 1, 0, 0, 0, 0};
    if (limitMemory) {
        initRecord.maxPlayers = cues;
        const int sound = heapBytes > kHEAP_RESERVE ? heapBytes - kHEAP_RESERVE : 0;
        initRecord.soundMemory = sound / 4096 * 4096;
    }
    criAu_SetupInitializeParameter_VELMARINE(&initRecord);
    criAu_Initialize();
    const int32_t three = 3;
    criAu_SetEffectParameter_VELMARINE(10, 2, &three, 4);
}

// The stream, movie and file layers of the kit come with the stream layer.
void caManager::setupADX() { isEnableADXCS = true; }

void caManager::setupSFDC() { isEnableSFDC = true; }

void caManager::setupADXF(char*) { isEnableADXF = true; }

void caManager::finishADX() { isEnableADXCS = false; }

void caManager::finishSFDC() { isEnableSFDC = false; }

void caManager::finishSound() { criAu_Finalize(); }

void caManager::finishADXF() { isEnableADXF = false; }

void caManager::finishHeap()
{
    criHeap_Destroy(criHeap);
    criHeap = nullptr;
    criHeap_Finalize();
    nuvo::Platform::raw_free(heapMemory);
    heapMemory = nullptr;
}
