/*
 * Plays clips through stream players that live in memory the caller supplies. An accepted start,
 * from a file, a sector range or an archive entry, is counted by startPlayer and then opened by
 * started; from there pumpStreams follows each finished read with the next and turns the end of
 * the voice into ADXT_STAT_PLAYEND. The mixer's lock guards the set of kit players and their
 * streams. A player outside that set reads no data: a start only marks it as playing, and its end
 * comes from counting status reads.
 */
#include "platform/soundkit/adx_talk.h"

#include "platform/soundkit/Partition.h"
#include "platform/soundkit/StartLog.h"
#include "platform/soundkit/Stream.h"
#include "platform/soundkit/TestHooks.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <new>
#include <unordered_set>
#include <vector>

namespace {

// Has a lock of its own, which is never held together with the mixer's: the control functions log
// before they take the mixer's lock or after they let it go.
struct ControlLog
{
    std::mutex mutex;
    std::vector<soundkit::test::AdxtCall> calls;
};

ControlLog& controlLog()
{
    static ControlLog instance;
    return instance;
}

// Atomic because a test sets it without taking the mixer's lock.
std::atomic<uint32_t> g_playEndAfter{0};

void logControl(soundkit::test::AdxtCallKind kind, const void* handle, int32_t value)
{
    ControlLog& log = controlLog();
    std::lock_guard<std::mutex> lock(log.mutex);
    // Bounded like the cue layer's record: a long run must not grow without end.
    if (log.calls.size() < 1000000)
        log.calls.push_back({kind, handle, value});
}

// The players made by the kit; guarded by the mixer's lock.
std::unordered_set<AdxtHandle>& liveTalks()
{
    static auto* live = new std::unordered_set<AdxtHandle>;
    return *live;
}

// Starts at 1, so no player gets id 0 until the 32-bit counter wraps.
std::atomic<uint32_t> g_nextId{1};

// Needs the mixer's lock. The handle is only compared, never followed, so any pointer value may be
// asked about.
bool isKitTalk(AdxtHandle talk)
{
    return talk != nullptr && liveTalks().count(talk) != 0;
}

// After an accepted start: a kit player begins to read and play what the start names.
void started(AdxtHandle talk, uint32_t startsBefore)
{
    // A refused start leaves the count alone: 4 before and 4 after means refused, and whatever was
    // playing goes on; 5 after means accepted.
    if (talk == nullptr || talk->starts == startsBefore)
        return;
    std::lock_guard<std::mutex> lock(soundkit::Mixer::instance().mutex);
    talk->statusReads = 0;
    if (!isKitTalk(talk)) {
        talk->status = ADXT_STAT_PLAYING;
        return;
    }
    const soundkit::PlaySource& s = talk->source;
    const bool ok = soundkit::openStream(*talk->stream, s.path.c_str(), s.range, s.firstSector,
                                         s.sectorCount, s.loop);
    talk->status = ok ? ADXT_STAT_PLAYING : ADXT_STAT_STOP;
    // openStream puts a fresh Voice in place, which loses the gains, so the player's volume has to
    // be applied again after it.
    if (ok)
        soundkit::Mixer::setGains(talk->stream->voice, soundkit::Mixer::gainOf(talk->outVol),
                                  0.0f);
}

// Turns an archive entry into a range start on the archive's own path. An entry that cannot be
// found is not recorded as a start, but it does stop what the player was playing. The partition
// table's lock is already released when the mixer's is taken.
void startAfs(AdxtHandle talk, int32_t partition, int32_t file, bool loop)
{
    std::string path;
    soundkit::ArchiveEntry entry;
    if (file < 0
        || !soundkit::PartitionTable::instance().find(partition, uint32_t(file), &path, &entry)) {
        if (talk != nullptr) {
            std::lock_guard<std::mutex> lock(soundkit::Mixer::instance().mutex);
            if (isKitTalk(talk))
                soundkit::closeStream(*talk->stream);
            talk->status = ADXT_STAT_STOP;
        }
        return;
    }
    const uint32_t before = talk != nullptr ? talk->starts : 0;
    soundkit::startPlayer(soundkit::test::Player::Stream, talk, path.c_str(), true,
                          int32_t(entry.firstSector), int32_t(entry.sectorCount), loop);
    started(talk, before);
}

} // namespace

AdxtHandle ADXT_Create(int32_t channels, void* work, int32_t workBytes)
{
    // takePlayerFailure comes last, so a call refused for its arguments never reaches it.
    if (channels < 1 || channels > 2 || work == nullptr || workBytes < ADXT_WORK_BYTES
        || reinterpret_cast<uintptr_t>(work) % alignof(_adx_talk) != 0
        || soundkit::takePlayerFailure())
        return nullptr;
    // The player is built inside the caller's memory, which must therefore stay valid until
    // ADXT_Destroy; the Stream is on the heap and owned by the player.
    auto* talk = new (work) _adx_talk;
    talk->stream = new soundkit::Stream;
    for (uint32_t& id : talk->ids)
        id = g_nextId.fetch_add(1);
    std::lock_guard<std::mutex> lock(soundkit::Mixer::instance().mutex);
    liveTalks().insert(talk);
    soundkit::Mixer::instance().add(&talk->stream->voice);
    return talk;
}

void ADXT_Destroy(AdxtHandle talk)
{
    {
        // Within this one lock the player leaves the live set and its voice leaves the mixer, so
        // afterwards neither can reach the stream and it can be deleted without the lock. A null,
        // unknown or already destroyed handle returns here.
        std::lock_guard<std::mutex> lock(soundkit::Mixer::instance().mutex);
        if (!isKitTalk(talk))
            return;
        liveTalks().erase(talk);
        soundkit::closeStream(*talk->stream);
        soundkit::Mixer::instance().remove(&talk->stream->voice);
    }
    delete talk->stream;
    // Only the destructor runs, since the memory belongs to the caller.
    talk->~_adx_talk();
}

void ADXT_StartAfs(AdxtHandle talk, int32_t partition, int32_t file)
{
    startAfs(talk, partition, file, false);
}

void ADXT_StartAfsLp(AdxtHandle talk, int32_t partition, int32_t file)
{
    startAfs(talk, partition, file, true);
}

void ADXT_Init() {}

void ADXT_Finish() {}

namespace soundkit {

bool openStream(Stream& stream, const char* path, bool range, int32_t firstSector,
                int32_t sectorCount, bool loop)
{
    closeStream(stream);
    AdxfHandle file = range ? ADXF_OpenRange(path, nullptr, firstSector, sectorCount)
                            : ADXF_Open(path, nullptr);
    if (file == nullptr)
        return false;
    const int32_t sectors = ADXF_GetFsizeSct(file);
    // Widened to 64 bits before multiplying, so a huge sector count cannot wrap below the limit.
    if (sectors <= 0 || uint64_t(sectors) * kARCHIVE_SECTOR > kSTREAM_MAX_BYTES) {
        ADXF_Close(file);
        return false;
    }
    stream.file = file;
    stream.sectors = uint32_t(sectors);
    // Sized for the whole file at once. Reads land straight in this buffer while the voice plays
    // from it, so it must not move until the stream is closed.
    stream.data.assign(size_t(sectors) * kARCHIVE_SECTOR, 0);
    stream.arrived = 0;
    stream.parsed = false;
    stream.voice = Voice{};
    stream.voice.loop = loop;
    stream.voice.complete = false;
    stream.voice.framesReady = 0;
    // A file of 100 sectors arrives as 32, 32, 32 and 4; one of 10 arrives in a single step.
    const int32_t first = std::min(kSTREAM_STEP_SECTORS, sectors);
    stream.reading = ADXF_ReadNw(file, first, stream.data.data()) == first;
    if (!stream.reading) {
        closeStream(stream);
        return false;
    }
    return true;
}

// Closing the file first ends any write into data, so the buffer may be replaced afterwards.
// Clearing ended keeps an end not yet reported from becoming ADXT_STAT_PLAYEND after a stop. The
// data itself stays until the next open or the stream's deletion.
void closeStream(Stream& stream)
{
    if (stream.file != nullptr)
        ADXF_Close(stream.file);
    stream.file = nullptr;
    stream.reading = false;
    stream.voice.active = false;
    stream.voice.ended = false;
}

namespace {

// The data has ended (read to its end, or failed): the voice plays what arrived.
void dataComplete(Stream& s)
{
    if (s.file != nullptr)
        ADXF_Close(s.file);
    s.file = nullptr;
    s.reading = false;
    s.voice.complete = true;
    if (!s.parsed) {
        // No clip came: nothing to play, the end comes at this pump.
        s.voice.active = false;
        s.voice.ended = true;
    }
}

// Carries one finished read further: counts its sectors, parses the header the first time, tells
// the voice how many frames are ready and asks for the next step. Runs under the mixer's lock, so
// the mixer never sees a half-made change.
void progress(Stream& s)
{
    if (s.file == nullptr || !s.reading)
        return;
    const int32_t st = ADXF_GetStat(s.file);
    if (st == ADXF_STAT_READING)
        return;
    // A failed read adds nothing to arrived; frames from earlier steps still play.
    if (st != ADXF_STAT_READEND) {
        dataComplete(s);
        return;
    }
    // A negative count would turn into a huge unsigned one, so it is raised to 0.
    s.arrived += uint32_t(std::max(0, ADXF_GetNumReadSct(s.file)));
    s.reading = false;
    const uint64_t bytes = uint64_t(s.arrived) * kARCHIVE_SECTOR;
    if (!s.parsed) {
        // The first step holds the header: a clip that does not parse plays nothing.
        ClipView clip;
        if (!parseClip(s.data.data(), s.data.size(), &clip)) {
            dataComplete(s);
            return;
        }
        // The volume may have been set before the header arrived, so the gains are carried over
        // the voice's start.
        const float left = s.voice.gainLeft, right = s.voice.gainRight;
        Mixer::start(s.voice, clip, s.voice.loop, 0);
        s.voice.gainLeft = left;
        s.voice.gainRight = right;
        s.voice.complete = false;
        s.parsed = true;
    }
    if (s.parsed) {
        // The comparison keeps the unsigned subtraction from wrapping while no more than the
        // header is there. Samples take 2 bytes per channel: 4096 sample bytes make 1024 stereo or
        // 2048 mono frames. The limit of clip.frames leaves out whatever follows the samples in
        // the last sector.
        const uint64_t sampleBytes = bytes > kCLIP_HEADER ? bytes - kCLIP_HEADER : 0;
        const uint64_t frames = sampleBytes / (2u * s.voice.clip.channels);
        s.voice.framesReady = uint32_t(std::min<uint64_t>(frames, s.voice.clip.frames));
    }
    if (s.arrived >= s.sectors) {
        dataComplete(s);
        return;
    }
    const int32_t next = int32_t(std::min<uint32_t>(kSTREAM_STEP_SECTORS, s.sectors - s.arrived));
    s.reading = ADXF_ReadNw(s.file, next, s.data.data() + size_t(s.arrived) * kARCHIVE_SECTOR)
                == next;
    if (!s.reading)
        dataComplete(s);
}

} // namespace

void pumpStreams()
{
    std::lock_guard<std::mutex> lock(Mixer::instance().mutex);
    for (AdxtHandle talk : liveTalks()) {
        Stream& s = *talk->stream;
        progress(s);
        // The flag is used up here, so each end is reported once, and only for a player still
        // marked as playing.
        if (s.voice.ended && talk->status == ADXT_STAT_PLAYING) {
            s.voice.ended = false;
            talk->status = ADXT_STAT_PLAYEND;
        }
    }
}

} // namespace soundkit

void ADXT_StartFname(AdxtHandle talk, const char* path)
{
    // startPlayer returns nothing, so the count taken beforehand is what lets started recognise an
    // accepted start.
    const uint32_t before = talk != nullptr ? talk->starts : 0;
    soundkit::startPlayer(soundkit::test::Player::Stream, talk, path, false, 0, 0, false);
    started(talk, before);
}

void ADXT_StartFnameLp(AdxtHandle talk, const char* path)
{
    const uint32_t before = talk != nullptr ? talk->starts : 0;
    soundkit::startPlayer(soundkit::test::Player::Stream, talk, path, false, 0, 0, true);
    started(talk, before);
}

void ADXT_StartFnameRange(AdxtHandle talk, const char* path, int32_t firstSector,
                          int32_t sectorCount)
{
    const uint32_t before = talk != nullptr ? talk->starts : 0;
    soundkit::startPlayer(soundkit::test::Player::Stream, talk, path, true, firstSector,
                          sectorCount, false);
    started(talk, before);
}

void ADXT_StartFnameRangeLp(AdxtHandle talk, const char* path, int32_t firstSector,
                            int32_t sectorCount)
{
    const uint32_t before = talk != nullptr ? talk->starts : 0;
    soundkit::startPlayer(soundkit::test::Player::Stream, talk, path, true, firstSector,
                          sectorCount, true);
    started(talk, before);
}

void ADXT_SetOutVol(AdxtHandle talk, int32_t volume)
{
    logControl(soundkit::test::AdxtCallKind::SetOutVol, talk, volume);
    if (talk == nullptr)
        return;
    std::lock_guard<std::mutex> lock(soundkit::Mixer::instance().mutex);
    // Kept for every player, playing or not, because the next start takes its gain from here.
    talk->outVol = volume;
    if (isKitTalk(talk))
        soundkit::Mixer::setGains(talk->stream->voice, soundkit::Mixer::gainOf(volume), 0.0f);
}

int32_t ADXT_GetOutVol(AdxtHandle talk)
{
    const int32_t volume = talk != nullptr ? talk->outVol : 0;
    logControl(soundkit::test::AdxtCallKind::GetOutVol, talk, volume);
    return volume;
}

void ADXT_Stop(AdxtHandle talk)
{
    logControl(soundkit::test::AdxtCallKind::Stop, talk, 0);
    if (talk == nullptr)
        return;
    std::lock_guard<std::mutex> lock(soundkit::Mixer::instance().mutex);
    if (isKitTalk(talk))
        soundkit::closeStream(*talk->stream);
    talk->status = ADXT_STAT_STOP;
}

int32_t ADXT_GetStat(AdxtHandle talk)
{
    if (talk == nullptr) {
        logControl(soundkit::test::AdxtCallKind::GetStat, talk, ADXT_STAT_STOP);
        return ADXT_STAT_STOP;
    }
    std::unique_lock<std::mutex> lock(soundkit::Mixer::instance().mutex);
    // Only for players outside the kit's set; a kit player's end is set by pumpStreams. With
    // setPlayEndAfter(3), the reads after a start give PLAYING, PLAYING, PLAYEND. Each accepted
    // start counts from 0 again.
    if (talk->status == ADXT_STAT_PLAYING && !isKitTalk(talk)) {
        ++talk->statusReads;
        const uint32_t after = g_playEndAfter.load();
        if (after != 0 && talk->statusReads >= after)
            talk->status = ADXT_STAT_PLAYEND;
    }
    const int32_t status = talk->status;
    // Released before logging, so the two locks are never nested.
    lock.unlock();
    logControl(soundkit::test::AdxtCallKind::GetStat, talk, status);
    return status;
}

namespace soundkit::test {

std::vector<AdxtCall> adxtCalls()
{
    ControlLog& log = controlLog();
    std::lock_guard<std::mutex> lock(log.mutex);
    return log.calls;
}

void clearAdxtCalls()
{
    ControlLog& log = controlLog();
    std::lock_guard<std::mutex> lock(log.mutex);
    log.calls.clear();
}

void setPlayEndAfter(uint32_t pumps)
{
    // Looked up at each status read, so it also affects a play already running.
    g_playEndAfter.store(pumps);
}

} // namespace soundkit::test
