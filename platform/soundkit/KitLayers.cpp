/*
 * Brings the kit's sound output up and down by forwarding to the one Mixer, and wraps talk streams
 * as cue-sheet players. Such a player lives in work memory the caller supplies: the size is asked
 * for first, the player is built in place, and later calls forward to the ADXT stream inside it.
 * The callback setters only store pointers, under one shared mutex.
 */
#include "platform/soundkit/KitLayers.h"

#include "platform/soundkit/Mixer.h"

#include <mutex>
#include <new>

struct AdxcsPlayer
{
    AdxtHandle talk = nullptr;
    // Its 16-byte alignment carries over to the whole struct, which is why ADXCS_Create checks the
    // caller's pointer for it.
    alignas(16) unsigned char talkWork[ADXT_WORK_BYTES];
};

namespace {

struct Callbacks
{
    std::mutex mutex;
    AdxmErrorCallback adxError = nullptr;
    void* adxObject = nullptr;
    CriAuErrorCallback auError = nullptr;
    CriAuErrorCallback auWarning = nullptr;
    CriAuVoiceCallback auVoice = nullptr;
    CriAuDebugCallback auDebug = nullptr;
};

Callbacks& callbacks()
{
    // Allocated once and not freed, so a setter that runs during static destruction still finds a
    // live mutex.
    static Callbacks* c = new Callbacks;
    return *c;
}

} // namespace

void soundkit::setOutputDevice(const char* device)
{
    Mixer::instance().setDevice(device);
}

void ADXLINUX_SetupFileSystem(void*) {}

void ADXLINUX_ShutdownFileSystem() {}

void ADXLINUX_SetupSound(void*)
{
    soundkit::Mixer::instance().startup();
}

void ADXLINUX_ShutdownSound()
{
    soundkit::Mixer::instance().shutdown();
}

void ADXM_ShutdownFramework() {}

void ADXM_SetCbErr(AdxmErrorCallback callback, void* object)
{
    Callbacks& c = callbacks();
    std::lock_guard<std::mutex> lock(c.mutex);
    c.adxError = callback;
    c.adxObject = object;
}

void ADXCS_Init() {}

void ADXCS_Finish() {}

int32_t ADXCS_CalcWorkCprm(int32_t rate)
{
    // The rate only decides between the struct's size and 0: 44100 gives sizeof(AdxcsPlayer), 7999
    // gives 0.
    return rate >= 8000 && rate <= 48000 ? int32_t(sizeof(AdxcsPlayer)) : 0;
}

AdxcsHandle ADXCS_Create(int32_t rate, void* work, int32_t workBytes)
{
    const int32_t need = ADXCS_CalcWorkCprm(rate);
    if (need == 0 || work == nullptr || workBytes < need
        || reinterpret_cast<uintptr_t>(work) % alignof(AdxcsPlayer) != 0)
        return nullptr;
    auto* player = new (work) AdxcsPlayer;
    player->talk = ADXT_Create(2, player->talkWork, ADXT_WORK_BYTES);
    if (player->talk == nullptr) {
        // The memory is the caller's, so undoing the placement new takes an explicit destructor
        // call and no delete.
        player->~AdxcsPlayer();
        return nullptr;
    }
    return player;
}

void ADXCS_AttachAhx(AdxcsHandle) {}

void ADXCS_StartAfs(AdxcsHandle player, int32_t partition, int32_t file)
{
    if (player != nullptr)
        ADXT_StartAfs(player->talk, partition, file);
}

void ADXCS_Stop(AdxcsHandle player)
{
    if (player != nullptr)
        ADXT_Stop(player->talk);
}

int32_t ADXCS_GetStat(AdxcsHandle player)
{
    if (player == nullptr)
        return ADXCS_STAT_STOP;
    switch (ADXT_GetStat(player->talk)) {
    case ADXT_STAT_PLAYING:
        return ADXCS_STAT_PLAYING;
    case ADXT_STAT_PLAYEND:
        return ADXCS_STAT_PLAYEND;
    default:
        return ADXCS_STAT_STOP;
    }
}

void ADXCS_Destroy(AdxcsHandle player)
{
    if (player == nullptr)
        return;
    // The stream was given talkWork to work in, so it goes before the struct that holds that
    // memory.
    ADXT_Destroy(player->talk);
    player->~AdxcsPlayer();
}

void criAu_SetErrorCallback(CriAuErrorCallback callback)
{
    Callbacks& c = callbacks();
    std::lock_guard<std::mutex> lock(c.mutex);
    c.auError = callback;
}

void criAu_SetWarningCallback(CriAuErrorCallback callback)
{
    Callbacks& c = callbacks();
    std::lock_guard<std::mutex> lock(c.mutex);
    c.auWarning = callback;
}

void criAu_SetVoiceCancelCallback(CriAuVoiceCallback callback)
{
    Callbacks& c = callbacks();
    std::lock_guard<std::mutex> lock(c.mutex);
    c.auVoice = callback;
}

void criAu_SetDebugCallback(CriAuDebugCallback callback)
{
    Callbacks& c = callbacks();
    std::lock_guard<std::mutex> lock(c.mutex);
    c.auDebug = callback;
}
