#pragma once
// The kit's cue layer: its heap, its set-up and per-frame step, cue sheets loaded from memory and
// the cue players that play them with their controls.
//
//     criHeap_Initialize();
//     CriHeap heap = criHeap_Create(memory, bytes);
//     CriAuInitRecord record = {heap, 1, 50, 0, soundBytes, 0};
//     criAu_SetupInitializeParameter_VELMARINE(&record);
//     criAu_Initialize();
//     CriAuCueSheet sheet = criAuCueSheet_Create(nullptr);
//     criAuCueSheet_StartLoadMemory(sheet, image, size);   // the image may be freed at once
//     CriAuPlayer player = criAuPly_Create(heap);
//     criAuPly_PlayCue(player, sheet, 2);
//     criAu_ExecuteMain();                                 // once per frame: cues run their steps
//
// A sheet image is a magic "QCUE", a little-endian u32 cue count (at most kCUE_LIMIT) and that
// many u32 cue lengths in per-frame steps; a length of 0 loops until stopped. A refused image
// leaves a sheet of no cues, on which every play is refused.
//
// Every handle is checked against the kit's tables of live objects, never followed blindly; a
// call with an unknown handle is refused (recorded as such) and changes nothing. Every call is
// recorded for the tests (TestHooks.h). One lock guards the cue layer; calls come from the main
// thread in the game, but nothing breaks when they do not.
#include <cstdint>

namespace soundkit {
struct Heap;
struct CueSheet;
struct CuePlayer;
} // namespace soundkit

using CriHeap = soundkit::Heap*;
using CriAuCueSheet = soundkit::CueSheet*;
using CriAuPlayer = soundkit::CuePlayer*;

inline constexpr uint32_t kCUE_SHEET_MAGIC = 0x45554351u; // "QCUE" in file order
inline constexpr int32_t kCUE_LIMIT = 4096;

// Player states of criAuPly_GetStatus.
enum : int32_t {
    CRIAUPLY_STATUS_STOP = 0,
    CRIAUPLY_STATUS_PLAYING = 2,
    CRIAUPLY_STATUS_PLAYEND = 3,
    CRIAUPLY_STATUS_ERROR = -1,    // the last play named a cue the sheet lacks, or no sheet
    CRIAUPLY_STATUS_INVALID = -2,  // not a live player
};

// What the set-up hands the kit: the heap, a fixed 1, the most cue players, 0, the bytes of
// sound data and 0.
struct CriAuInitRecord
{
    CriHeap heap;
    int32_t one;
    int32_t maxPlayers; // 0: no limit
    int32_t zero;
    int32_t soundMemory;
    int32_t zero2;
};

// ---- heap ----
void criHeap_Initialize();
// A heap over memory of size bytes (kept by the caller until the heap is destroyed); null for a
// null memory or a size below 4096.
CriHeap criHeap_Create(void* memory, int32_t size);
void criHeap_Destroy(CriHeap heap);
void criHeap_Finalize();

// ---- the cue layer ----
void criAu_SetupInitializeParameter_VELMARINE(const CriAuInitRecord* record);
void criAu_Initialize();
// Destroys every player and sheet still alive.
void criAu_Finalize();
// Effect parameter id / sub: only recorded.
void criAu_SetEffectParameter_VELMARINE(int32_t id, int32_t sub, const void* value, int32_t size);
// One per-frame step: every playing cue of a length runs one step and ends at its last.
void criAu_ExecuteMain();

// ---- cue sheets ----
CriAuCueSheet criAuCueSheet_Create(void* work);
// 0 when the image was taken, negative when refused (the sheet then holds no cue).
int32_t criAuCueSheet_StartLoadMemory(CriAuCueSheet sheet, const void* image, int32_t size);
// The cues of a loaded sheet; -1 for an unknown sheet.
int32_t criAuCueSheet_GetNumCues(CriAuCueSheet sheet);
// Players still playing the sheet stop.
void criAuCueSheet_Destroy(CriAuCueSheet sheet);

// ---- cue players ----
// Null for an unknown heap, or when the set-up's most players are alive.
CriAuPlayer criAuPly_Create(CriHeap heap);
// Starts a cue from its beginning; a cue the sheet lacks leaves the player in the error state.
void criAuPly_PlayCue(CriAuPlayer player, CriAuCueSheet sheet, int32_t cue);
void criAuPly_Stop(CriAuPlayer player);
int32_t criAuPly_GetStatus(CriAuPlayer player);
void criAuPly_Destroy(CriAuPlayer player);
// Controls, kept by the player across plays: the interactive control value (0 to 1000, others
// clamped), the volume (0 to 1, clamped), the pitch in cents, the wet send level (0 to 1) and the
// 3D pan angle offset in degrees (-180 to 180, clamped).
void criAuPly_SetControl(CriAuPlayer player, int32_t value);
void criAuPly_SetVolume(CriAuPlayer player, float volume);
void criAuPly_SetPitch(CriAuPlayer player, int32_t cents);
void criAuPly_SetWetSendLevel(CriAuPlayer player, float level);
void criAuPly_Set3dPanOffset(CriAuPlayer player, float degrees);
