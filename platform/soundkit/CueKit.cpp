// The kit's cue layer (see CueKit.h): every entry point takes the one lock, checks its handles
// against the live tables and records the call.
#include "platform/soundkit/CueKit.h"

#include "platform/soundkit/CueServer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace soundkit {

// The function-local static makes racing first calls build just one server.
CueServer& CueServer::instance()
{
    // Never destroyed: players may be destroyed from static destructors of the game's objects.
    static CueServer* server = new CueServer;
    return *server;
}

// Runs with the server's mutex held by the caller. The pointers serve as identities only, since a
// target may be an unknown handle or one deleted right after the call.
void CueServer::log(test::CueCallKind kind, const void* target, double value, bool accepted,
                    const void* sheet)
{
    if (!recording)
        return;
    // A test that forgets to clear the record must not take the memory of a long run.
    constexpr size_t kMAX_CALLS = 1000000;
    // Past the limit calls are only counted: the record keeps the first million and dropped tells
    // how many followed.
    if (calls.size() >= kMAX_CALLS) {
        ++dropped;
        return;
    }
    calls.push_back(test::CueCall{kind, target, value, accepted, sheet});
}

// For callers that hold the server's mutex but not the mixer's. The order here is server first,
// mixer second; taking them the other way round could deadlock against a pump.
void CueServer::applyControls(CuePlayer& p)
{
    std::lock_guard<std::mutex> lock(Mixer::instance().mutex);
    applyLocked(p);
}

// Expects the mixer's mutex to be held. criAuPly_PlayCue already holds it and so calls this
// directly, as applyControls would lock the same std::mutex twice on one thread.
void CueServer::applyLocked(CuePlayer& p)
{
    Mixer::setPitch(p.voice, p.pitch);
    // A source ahead is in the middle, one at the side fully on that side.
    const float pan = float(std::sin(double(p.pan) * 3.14159265358979323846 / 180.0));
    // By the sine, 30 degrees gives 0.5, 90 gives 1 and -90 gives -1, while 180 comes back to
    // about 0, so a source behind is centred like one ahead.
    Mixer::setGains(p.voice, p.volume, pan);
}

// Turns the mixer's end marks into player status. The caller holds the server's mutex, which
// guards the player set; the mixer's is taken here for the voices.
void CueServer::pumpLocked()
{
    std::lock_guard<std::mutex> lock(Mixer::instance().mutex);
    for (CuePlayer* p : players)
        if (p->voice.ended) {
            // The mark is used up whatever the status, but only a player still PLAYING moves to
            // PLAYEND; a stopped or failed one keeps its status.
            p->voice.ended = false;
            if (p->status == CRIAUPLY_STATUS_PLAYING)
                p->status = CRIAUPLY_STATUS_PLAYEND;
        }
}

void pumpCues()
{
    CueServer& s = CueServer::instance();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.pumpLocked();
}

} // namespace soundkit

namespace {

using soundkit::CueServer;
using Kind = soundkit::test::CueCallKind;

// Assembles the value byte by byte, so neither the host's byte order nor the alignment of p
// matters: bytes 2, 1, 0, 0 give 258. The caller must have checked that 4 bytes are there.
uint32_t readLE32(const unsigned char* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The live player, or null; under the lock.
soundkit::CuePlayer* livePlayer(CueServer& s, CriAuPlayer player)
{
    // Only the pointer value is looked up, so an unknown handle is turned away without being
    // dereferenced.
    return s.players.count(player) != 0 ? player : nullptr;
}

// The clip table that may follow the lengths: per cue a u32 offset and a u32 size of a clip
// within the image, both 0 for none. A table cut short, or a clip outside the image or not a
// clip, leaves that cue silent for its length.
void loadClips(soundkit::CueSheet& sheet, const unsigned char* bytes, uint32_t size,
               uint32_t count)
{
    sheet.clipBytes.clear();
    // clips runs parallel to lengths: one entry per cue, empty until a valid clip is found for it.
    sheet.clips.assign(sheet.lengths.size(), soundkit::ClipView{});
    // The lengths end at 8 + 4 * count and the table takes 8 more bytes per cue. With 2 cues it
    // spans bytes 16 to 31, so an image under 32 bytes has no table. The sums are 64-bit and
    // cannot wrap.
    const uint64_t table = 8u + 4u * uint64_t(count);
    if (size == 0 || uint64_t(size) < table + 8u * uint64_t(count))
        return;
    // Clips are parsed from the sheet's own copy, so they do not depend on the caller's image
    // after the load.
    sheet.clipBytes.assign(bytes, bytes + size);
    const unsigned char* image = sheet.clipBytes.data();
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = readLE32(image + table + 8 * i);
        const uint32_t bytesOfClip = readLE32(image + table + 8 * i + 4);
        // offset is compared first so that size - offset cannot wrap. In an image of 100 bytes,
        // offset 90 with 10 bytes passes and with 11 is skipped.
        if (bytesOfClip == 0 || offset > size || bytesOfClip > size - offset)
            continue;
        soundkit::ClipView clip;
        if (soundkit::parseClip(image + offset, bytesOfClip, &clip))
            sheet.clips[i] = clip;
    }
}

// NaN and both infinities give low, not the nearer bound, so an infinite volume becomes 0.
float clampFinite(float v, float low, float high)
{
    if (!std::isfinite(v))
        return low;
    return std::min(high, std::max(low, v));
}

} // namespace

void criHeap_Initialize() {}

// The memory is neither used nor kept: a heap is only a budget, size against used, that players
// are charged to. A null block or a size under 4096 gives null.
CriHeap criHeap_Create(void* memory, int32_t size)
{
    CueServer& s = CueServer::instance();
    std::lock_guard<std::mutex> lock(s.mutex);
    soundkit::Heap* heap = nullptr;
    if (memory != nullptr && size >= 4096) {
        heap = new soundkit::Heap;
        heap->size = size;
        s.heaps.insert(heap);
    }
    s.log(Kind::HeapCreate, heap, double(size), heap != nullptr);
    return heap;
}

void criHeap_Destroy(CriHeap heap)
{
    CueServer& s = CueServer::instance();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Erasing from the live set decides whether the handle may be deleted, so a second destroy is
    // only logged as refused. Players of the heap stay alive.
    const bool known = s.heaps.erase(heap) != 0;
    s.log(Kind::HeapDestroy, heap, 0.0, known);
    if (known)
        delete heap;
}

void criHeap_Finalize() {}

// The record is copied, and criAuPly_Create takes its player limit from the copy. A null record
// leaves the previous one in force.
void criAu_SetupInitializeParameter_VELMARINE(const CriAuInitRecord* record)
{
    CueServer& s = CueServer::instance();
    std::lock_guard<std::mutex> lock(s.mutex);
    const bool ok = record != nullptr;
    if (ok)
        s.record = *record;
    s.log(Kind::Setup, record != nullptr ? record->heap : nullptr,
          ok ? double(record->maxPlayers) : 0.0, ok);
}

void criAu_Initialize()
{
    CueServer& s = CueServer::instance();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.initialized = true;
    s.log(Kind::Initialize, nullptr, 0.0, true);
}

// Deletes the players and sheets but leaves the heaps to criHeap_Destroy, with the players' bytes
// given back. The record returns to its defaults.
void criAu_Finalize()
{
    CueServer& s = CueServer::instance();
    std::lock_guard<std::mutex> lock(s.mutex);
    {
        // All voices leave the mixer before the first player is deleted, because the mixer was
        // given addresses inside the players.
        std::lock_guard<std::mutex> mix(soundkit::Mixer::instance().mutex);
        for (soundkit::CuePlayer* p : s.players)
            soundkit::Mixer::instance().remove(&p->voice);
    }
    for (soundkit::CuePlayer* p : s.players) {
        // A heap may be destroyed before its players, so the pointer is looked up in the live set
        // before it is used.
        if (s.heaps.count(p->heap) != 0)
            p->heap->used -= soundkit::kCUE_PLAYER_BYTES;
        delete p;
    }
    for (soundkit::CueSheet* sheet : s.sheets)
        delete sheet;
    s.players.clear();
    s.sheets.clear();
    s.initialized = false;
    s.record = CriAuInitRecord{};
    s.log(Kind::Finalize, nullptr, 0.0, true);
}

// Only records the call, with its three numbers packed into one: id 1, sub 2 and word 3 give 65536
// + 512 + 3 = 66051. A refused value is logged with word 0.
void criAu_SetEffectParameter_VELMARINE(int32_t id, int32_t sub, const void* value, int32_t size)
{
    CueServer& s = CueServer::instance();
    std::lock_guard<std::mutex> lock(s.mutex);
    int32_t word = 0;
    const bool ok = value != nullptr && size == 4;
    if (ok)
        std::memcpy(&word, value, 4);
    s.log(Kind::EffectParameter, nullptr, double(id) * 65536.0 + double(sub) * 256.0 + double(word),
          ok);
}

// The clock of cues without a clip: one of length 3 reaches PLAYEND on the third call. stepsLeft 0
// means there is nothing to count, either because the cue is endless or because it has a clip,
// whose end comes from the mixer through pumpLocked.
void criAu_ExecuteMain()
{
    CueServer& s = CueServer::instance();
    std::lock_guard<std::mutex> lock(s.mutex);
    ++s.steps;
    for (soundkit::CuePlayer* p : s.players) {
        if (p->status != CRIAUPLY_STATUS_PLAYING || p->stepsLeft == 0)
            continue;
        if (--p->stepsLeft == 0)
            p->status = CRIAUPLY_STATUS_PLAYEND;
    }
}

CriAuCueSheet criAuCueSheet_Create(void*)
{
    CueServer& s = CueServer::instance();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto* sheet = new soundkit::CueSheet;
    s.sheets.insert(sheet);
    s.log(Kind::SheetCreate, sheet, 0.0, true);
    return sheet;
}

// The image holds the magic, a cue count and one length per cue, each a little-endian u32, so 2
// cues need at least 16 bytes. Returns 0, or -1 for an unknown sheet or a refused image.
int32_t criAuCueSheet_StartLoadMemory(CriAuCueSheet sheet, const void* image, int32_t size)
{
    CueServer& s = CueServer::instance();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.sheets.count(sheet) == 0) {
        s.log(Kind::SheetLoad, sheet, double(size), false);
        return -1;
    }
    // Dropped before the checks, so a refused image leaves a sheet without cues, not with its
    // earlier ones.
    sheet->lengths.clear();
    // The header is read only once 8 bytes are known to be there. A negative size fails here too,
    // which keeps the later conversions to unsigned exact.
    bool ok = image != nullptr && size >= 8;
    const auto* bytes = static_cast<const unsigned char*>(image);
    uint32_t count = 0;
    if (ok) {
        count = readLE32(bytes + 4);
        ok = readLE32(bytes) == kCUE_SHEET_MAGIC && count <= uint32_t(kCUE_LIMIT)
             && uint64_t(size) >= 8u + 4u * uint64_t(count);
    }
    // A scripted failure is used up only by an image that would otherwise have loaded.
    if (ok && s.failLoads > 0) {
        --s.failLoads;
        ok = false;
    }
    if (ok)
        for (uint32_t i = 0; i < count; ++i)
            sheet->lengths.push_back(readLE32(bytes + 8 + 4 * i));
    // A refused image is passed with size 0, so loadClips returns before it reads bytes, which may
    // be null.
    loadClips(*sheet, bytes, ok ? uint32_t(size) : 0u, count);
    s.log(Kind::SheetLoad, sheet, double(size), ok);
    return ok ? 0 : -1;
}

// A live sheet without a successful load gives 0; -1 is kept for an unknown handle.
int32_t criAuCueSheet_GetNumCues(CriAuCueSheet sheet)
{
    CueServer& s = CueServer::instance();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.sheets.count(sheet) != 0 ? int32_t(sheet->lengths.size()) : -1;
}

void criAuCueSheet_Destroy(CriAuCueSheet sheet)
{
    CueServer& s = CueServer::instance();
    std::lock_guard<std::mutex> lock(s.mutex);
    const bool known = s.sheets.erase(sheet) != 0;
    s.log(Kind::SheetDestroy, sheet, 0.0, known);
    if (!known)
        return;
    // Players of this sheet are stopped before it is deleted: their sheet pointer would dangle,
    // and their voices may be playing clips from its bytes.
    for (soundkit::CuePlayer* p : s.players)
        if (p->sheet == sheet) {
            p->sheet = nullptr;
            p->status = CRIAUPLY_STATUS_STOP;
            std::lock_guard<std::mutex> mix(soundkit::Mixer::instance().mutex);
            p->voice.active = false;
            p->voice.ended = false;
        }
    delete sheet;
}

CriAuPlayer criAuPly_Create(CriHeap heap)
{
    CueServer& s = CueServer::instance();
    std::lock_guard<std::mutex> lock(s.mutex);
    soundkit::CuePlayer* player = nullptr;
    // A limit of 0 or less means any number of players.
    const bool room = s.record.maxPlayers <= 0 || int32_t(s.players.size()) < s.record.maxPlayers;
    const bool known = s.heaps.count(heap) != 0;
    // The heap counts what its players take; an exhausted heap refuses the player.
    if (known && room && heap->size - heap->used >= soundkit::kCUE_PLAYER_BYTES
        && !soundkit::takePlayerFailure()) {
        // takePlayerFailure stands last in the condition, so it is asked only about a player that
        // would otherwise be created.
        player = new soundkit::CuePlayer;
        player->heap = heap;
        heap->used += soundkit::kCUE_PLAYER_BYTES;
        s.players.insert(player);
        std::lock_guard<std::mutex> mix(soundkit::Mixer::instance().mutex);
        // The mixer gets the address of a member, so the voice has to be removed from it before
        // the player is deleted.
        soundkit::Mixer::instance().add(&player->voice);
    }
    s.log(Kind::PlayerCreate, player, 0.0, player != nullptr);
    return player;
}

// A refused play still acts on a live player: it cuts off what was playing and leaves the status
// at ERROR. With an unknown player the call is only logged.
void criAuPly_PlayCue(CriAuPlayer player, CriAuCueSheet sheet, int32_t cue)
{
    CueServer& s = CueServer::instance();
    std::lock_guard<std::mutex> lock(s.mutex);
    soundkit::CuePlayer* p = livePlayer(s, player);
    const bool sheetKnown = s.sheets.count(sheet) != 0;
    // The order of the tests matters: sheet is dereferenced only after it was found among the live
    // ones.
    const bool ok = p != nullptr && sheetKnown && cue >= 0 && size_t(cue) < sheet->lengths.size();
    if (p != nullptr) {
        p->sheet = sheetKnown ? sheet : nullptr;
        p->cue = cue;
        p->status = ok ? CRIAUPLY_STATUS_PLAYING : CRIAUPLY_STATUS_ERROR;
        p->stepsLeft = ok ? sheet->lengths[size_t(cue)] : 0;
        std::lock_guard<std::mutex> mix(soundkit::Mixer::instance().mutex);
        // Silences the previous cue and drops its end mark, which pumpLocked would otherwise take
        // for the end of the new cue.
        p->voice.active = false;
        p->voice.ended = false;
        if (ok && size_t(cue) < sheet->clips.size() && sheet->clips[size_t(cue)].samples != nullptr) {
            // A cue with a clip ends with its data, a loop (length 0) plays it round.
            soundkit::Mixer::start(p->voice, sheet->clips[size_t(cue)], p->stepsLeft == 0,
                                   p->pitch);
            // The whole clip is in memory, so all its frames are declared ready at once.
            p->voice.complete = true;
            p->voice.framesReady = p->voice.clip.frames;
            // Cleared only after start has taken its loop flag from it. From here
            // criAu_ExecuteMain skips the player, so the steps cannot end the cue before its clip
            // does.
            p->stepsLeft = 0;
            CueServer::applyLocked(*p);
        }
    }
    s.log(Kind::PlayCue, player, double(cue), ok, sheet);
}

void criAuPly_Stop(CriAuPlayer player)
{
    CueServer& s = CueServer::instance();
    std::lock_guard<std::mutex> lock(s.mutex);
    soundkit::CuePlayer* p = livePlayer(s, player);
    if (p != nullptr) {
        p->status = CRIAUPLY_STATUS_STOP;
        p->stepsLeft = 0;
        std::lock_guard<std::mutex> mix(soundkit::Mixer::instance().mutex);
        p->voice.active = false;
        p->voice.ended = false;
    }
    s.log(Kind::Stop, player, 0.0, p != nullptr);
}

// Polling alone moves nothing: PLAYEND appears only after criAu_ExecuteMain or pumpCues has run.
int32_t criAuPly_GetStatus(CriAuPlayer player)
{
    CueServer& s = CueServer::instance();
    std::lock_guard<std::mutex> lock(s.mutex);
    soundkit::CuePlayer* p = livePlayer(s, player);
    const int32_t status = p != nullptr ? p->status : CRIAUPLY_STATUS_INVALID;
    s.log(Kind::Status, player, double(status), p != nullptr);
    return status;
}

void criAuPly_Destroy(CriAuPlayer player)
{
    CueServer& s = CueServer::instance();
    std::lock_guard<std::mutex> lock(s.mutex);
    const bool known = s.players.erase(player) != 0;
    s.log(Kind::PlayerDestroy, player, 0.0, known);
    if (!known)
        return;
    {
        std::lock_guard<std::mutex> mix(soundkit::Mixer::instance().mutex);
        // The voice lives inside the player, so it must leave the mixer before the delete below.
        soundkit::Mixer::instance().remove(&player->voice);
    }
    if (s.heaps.count(player->heap) != 0)
        player->heap->used -= soundkit::kCUE_PLAYER_BYTES;
    delete player;
}

// The stored value is held to 0-1000 while the record keeps the argument: 1500 is stored as 1000
// and logged as 1500.
void criAuPly_SetControl(CriAuPlayer player, int32_t value)
{
    CueServer& s = CueServer::instance();
    std::lock_guard<std::mutex> lock(s.mutex);
    soundkit::CuePlayer* p = livePlayer(s, player);
    const int32_t v = std::min(1000, std::max(0, value));
    if (p != nullptr)
        p->control = v;
    s.log(Kind::Control, player, double(value), p != nullptr);
}

// Sent to the voice at once, and also kept in the player so that the next cue with a clip starts
// with it.
void criAuPly_SetVolume(CriAuPlayer player, float volume)
{
    CueServer& s = CueServer::instance();
    std::lock_guard<std::mutex> lock(s.mutex);
    soundkit::CuePlayer* p = livePlayer(s, player);
    if (p != nullptr)
        p->volume = clampFinite(volume, 0.0f, 1.0f);
    if (p != nullptr)
        CueServer::applyControls(*p);
    s.log(Kind::Volume, player, double(volume), p != nullptr);
}

// Unlike the other controls, the pitch is stored without a clamp.
void criAuPly_SetPitch(CriAuPlayer player, int32_t cents)
{
    CueServer& s = CueServer::instance();
    std::lock_guard<std::mutex> lock(s.mutex);
    soundkit::CuePlayer* p = livePlayer(s, player);
    if (p != nullptr)
        p->pitch = cents;
    if (p != nullptr)
        CueServer::applyControls(*p);
    s.log(Kind::Pitch, player, double(cents), p != nullptr);
}

// Only stored and logged; applyLocked does not pass the wet level to the mixer.
void criAuPly_SetWetSendLevel(CriAuPlayer player, float level)
{
    CueServer& s = CueServer::instance();
    std::lock_guard<std::mutex> lock(s.mutex);
    soundkit::CuePlayer* p = livePlayer(s, player);
    if (p != nullptr)
        p->wet = clampFinite(level, 0.0f, 1.0f);
    s.log(Kind::WetSend, player, double(level), p != nullptr);
}

// Angles beyond half a turn are clamped, not wrapped: 270 becomes 180, which applyLocked centres.
void criAuPly_Set3dPanOffset(CriAuPlayer player, float degrees)
{
    CueServer& s = CueServer::instance();
    std::lock_guard<std::mutex> lock(s.mutex);
    soundkit::CuePlayer* p = livePlayer(s, player);
    if (p != nullptr)
        p->pan = clampFinite(degrees, -180.0f, 180.0f);
    if (p != nullptr)
        CueServer::applyControls(*p);
    s.log(Kind::PanOffset, player, double(degrees), p != nullptr);
}
