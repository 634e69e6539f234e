#pragma once
// The kit's layers as the game brings them up and down: the file system, the sound output (the
// mixer thread and its ALSA device), the AHX cue-sheet players, the framework and its error
// callbacks.
#include "platform/soundkit/adx_talk.h"

#include <cstdint>

namespace soundkit {
// The ALSA device the sound output opens ("default" when never set or empty; "none" opens
// nothing and drops the blocks on the clock). Takes effect at once when the output is up.
void setOutputDevice(const char* device);
} // namespace soundkit

void ADXLINUX_SetupFileSystem(void* settings);
void ADXLINUX_ShutdownFileSystem();
// Starts the mixer thread and opens the output device; a device that cannot be opened gets one
// log line and the mixer runs on without it.
void ADXLINUX_SetupSound(void* settings);
void ADXLINUX_ShutdownSound();
void ADXM_ShutdownFramework();
using AdxmErrorCallback = void (*)(void* object, char* message);
void ADXM_SetCbErr(AdxmErrorCallback callback, void* object);

// AHX cue-sheet players: stream players of the kit that report their end as 3.
struct AdxcsPlayer;
using AdxcsHandle = AdxcsPlayer*;
enum : int32_t { ADXCS_STAT_STOP = 0, ADXCS_STAT_PLAYING = 2, ADXCS_STAT_PLAYEND = 3 };
void ADXCS_Init();
void ADXCS_Finish();
// Work memory a player needs at a sample rate (44,100 Hz for the game); 0 for a bad rate.
int32_t ADXCS_CalcWorkCprm(int32_t rate);
AdxcsHandle ADXCS_Create(int32_t rate, void* work, int32_t workBytes);
void ADXCS_AttachAhx(AdxcsHandle player);
void ADXCS_StartAfs(AdxcsHandle player, int32_t partition, int32_t file);
void ADXCS_Stop(AdxcsHandle player);
int32_t ADXCS_GetStat(AdxcsHandle player);
void ADXCS_Destroy(AdxcsHandle player);

// CRI Audio callbacks; the kit reports nothing through them but keeps them.
using CriAuErrorCallback = void (*)(int32_t code);
using CriAuVoiceCallback = void (*)(void* player);
using CriAuDebugCallback = void (*)(int32_t, int32_t);
void criAu_SetErrorCallback(CriAuErrorCallback callback);
void criAu_SetWarningCallback(CriAuErrorCallback callback);
void criAu_SetVoiceCancelCallback(CriAuVoiceCallback callback);
void criAu_SetDebugCallback(CriAuDebugCallback callback);
