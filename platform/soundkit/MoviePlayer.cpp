/*
 * Plays movies that are read whole into memory, with picture time driven by the caller. A start
 * call reads and parses the file and starts its sound as a mixer voice; mwPlyUpdateTime advances
 * the clock by one display update, and mwPlyGetCurFrm unpacks the picture that clock has reached
 * into the caller's work memory. A playing movie turns to ended only in pumpMovies, once both
 * pictures and sound have run out. Handles are looked up in a live set under g_mutex.
 */
#include "platform/soundkit/MoviePlayer.h"

#include "core/morvane/LzwDecoder.h"
#include "platform/soundkit/Formats.h"
#include "platform/soundkit/HostFile.h"
#include "platform/soundkit/Mixer.h"
#include "platform/soundkit/MovieServer.h"
#include "platform/soundkit/Partition.h"
#include "platform/soundkit/StartLog.h"
#include "platform/soundkit/TestHooks.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <unordered_set>
#include <vector>

namespace soundkit {

// A movie file larger than this is not read.
inline constexpr int64_t kMOVIE_MAX_BYTES = int64_t(256) << 20;

// The voice is registered with the mixer by address, so a Movie must stay where it was allocated
// until mwPlyDestroy removes it.
struct Movie
{
    int32_t maxWidth = 0;
    int32_t maxHeight = 0;
    unsigned char* work = nullptr; // the caller's, one picture's planes
    int32_t workSize = 0;
    std::vector<unsigned char> bytes; // the movie file
    MovieView view;
    int32_t status = MWE_PLY_STAT_STOP;
    uint64_t updates = 0;
    int32_t decoded = -1; // picture in the work memory
    bool picturesDone = false;
    // Also true for a movie without sound, which then ends on its pictures alone.
    bool soundDone = true;
    int32_t outVol = 0;
    int32_t pitch = 0; // of the conversion's output rows
    int32_t rows = 0;
    Voice voice; // under the mixer's lock
    morvane::LzwDecoder decoder; // its tables made at the first picture, kept
};

namespace {

std::mutex g_mutex; // the movies' state; taken before the mixer's
float g_displayRate = 59.94f;

std::unordered_set<MoviePlayer*>& live()
{
    static auto* players = new std::unordered_set<MoviePlayer*>;
    return *players;
}

// Needs g_mutex held. The set is searched by address before the player is touched, so a null
// handle or one no longer in the set gives nullptr without being dereferenced.
Movie* movieOf(MoviePlayer* player)
{
    return player != nullptr && live().count(player) != 0 ? player->movie : nullptr;
}

void stopSound(Movie& m)
{
    std::lock_guard<std::mutex> lock(Mixer::instance().mutex);
    m.voice.active = false;
    // Cleared too, or pumpMovies could take the end of the old sound for the end of the next one.
    m.voice.ended = false;
}

// Reads and checks the movie; the status is playing or error.
void open(Movie& m, const char* path, bool range, int32_t firstSector, int32_t sectorCount)
{
    // The voice stops before bytes is emptied, since the mixer thread may still be playing the
    // clip parsed from it.
    stopSound(m);
    m.bytes.clear();
    m.view = MovieView{};
    m.updates = 0;
    m.decoded = -1;
    m.picturesDone = false;
    m.soundDone = true;
    // Set ahead of the checks, so that each early return below leaves the movie in error.
    m.status = MWE_PLY_STAT_ERROR;
    std::shared_ptr<HostFile> file = HostFile::open(path);
    if (file == nullptr)
        return;
    int64_t offset = 0;
    int64_t size = file->size();
    if (range) {
        offset = int64_t(firstSector) * kARCHIVE_SECTOR;
        // A first sector past the end fails here; a negative one is turned down by readAt below. A
        // count that runs past the end is cut to what the file has.
        if (offset > size)
            return;
        size = std::min<int64_t>(size - offset, int64_t(sectorCount) * kARCHIVE_SECTOR);
    }
    if (size <= 0 || size > kMOVIE_MAX_BYTES)
        return;
    m.bytes.resize(size_t(size));
    if (file->readAt(m.bytes.data(), size, offset) != size)
        return;
    // The work memory has to hold a full luma plane and two quarter-size chroma planes, hence the
    // 3 / 2: a 64x48 picture takes 4608 bytes.
    if (!parseMovie(m.bytes.data(), m.bytes.size(), &m.view)
        || int32_t(m.view.width) > m.maxWidth || int32_t(m.view.height) > m.maxHeight
        || uint64_t(m.view.width) * m.view.height * 3 / 2 > uint64_t(m.workSize))
        return;
    m.status = MWE_PLY_STAT_PLAYING;
    if (m.view.hasSound) {
        std::lock_guard<std::mutex> lock(Mixer::instance().mutex);
        Mixer::start(m.voice, m.view.sound, false, 0);
        // The whole clip is in memory, so the voice cannot starve. Mixer::start does not set these
        // two fields, and the mutex held throughout keeps a block from being rendered in between.
        m.voice.complete = true;
        m.voice.framesReady = m.view.sound.frames;
        Mixer::setGains(m.voice, Mixer::gainOf(m.outVol), 0.0f);
        m.soundDone = false;
    }
}

// The picture the movie's time has reached; -1 before the first update or past the last.
int64_t currentPicture(const Movie& m)
{
    if (m.updates == 0)
        return -1;
    // Pictures per display update: a rateMilli of 30000 on a display rate of 60 gives 0.5, so
    // updates 1 and 2 show picture 0 and update 3 shows picture 1.
    const double perUpdate = double(m.view.rateMilli) / (double(g_displayRate) * 1000.0);
    const int64_t index = int64_t(std::floor(double(m.updates - 1) * perUpdate));
    return index < int64_t(m.view.pictureSizes.size()) ? index : -1;
}

// Runs record without g_mutex, then compares the player's start counter: if it has not moved, or
// the player is not live, nothing is opened. What to open is read back from the player's source.
template <typename Fn>
void start(MoviePlayer* player, Fn record)
{
    const uint32_t before = player != nullptr ? player->starts : 0;
    record();
    std::lock_guard<std::mutex> lock(g_mutex);
    Movie* m = movieOf(player);
    if (m != nullptr && player->starts != before) {
        const PlaySource& s = player->source;
        open(*m, s.path.c_str(), s.range, s.firstSector, s.sectorCount);
    }
}

uint8_t clampByte(double v)
{
    return uint8_t(std::min(255.0, std::max(0.0, std::nearbyint(v))));
}

} // namespace

void pumpMovies()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    for (MoviePlayer* p : live()) {
        Movie& m = *p->movie;
        {
            std::lock_guard<std::mutex> mix(Mixer::instance().mutex);
            if (m.voice.ended) {
                m.voice.ended = false;
                m.soundDone = true;
            }
        }
        // Both flags are needed: sound that outlasts the pictures keeps the movie playing, and the
        // other way round. A stopped or failed movie keeps its status.
        if (m.status == MWE_PLY_STAT_PLAYING && m.picturesDone && m.soundDone)
            m.status = MWE_PLY_STAT_PLAYEND;
    }
}

} // namespace soundkit

using soundkit::Movie;

void mwPlyInitSfdFx(float displayRate)
{
    std::lock_guard<std::mutex> lock(soundkit::g_mutex);
    // A rate that is below 1 or not finite falls back to 59.94, which keeps the divisor in
    // currentPicture away from zero.
    soundkit::g_displayRate = std::isfinite(displayRate) && displayRate >= 1.0f ? displayRate : 59.94f;
}

void mwPlyFinishSfdFx() {}

int32_t mwPlyCalcWorkCprmSfd(const MwsfdCrePrm* record)
{
    if (record == nullptr || record->maxWidth <= 0 || record->maxHeight <= 0
        || record->maxWidth > 4096 || record->maxHeight > 4096)
        return 0;
    // The 4096 limits keep this inside int32_t, as 4096 * 4096 * 3 is 50331648. A 640x480 movie
    // needs 460800 bytes.
    return record->maxWidth * record->maxHeight * 3 / 2;
}

MwPlyHandle mwPlyCreateSofdec(const MwsfdCrePrm* record)
{
    const int32_t need = mwPlyCalcWorkCprmSfd(record);
    // A need of 0 covers a null record, so it is tested before record is read. takePlayerFailure
    // comes last, so that a bad record does not use up a requested refusal.
    if (need == 0 || record->work == nullptr || record->workSize < need
        || soundkit::takePlayerFailure())
        return nullptr;
    auto* player = new soundkit::MoviePlayer;
    player->movie = new Movie;
    player->movie->maxWidth = record->maxWidth;
    player->movie->maxHeight = record->maxHeight;
    player->movie->work = static_cast<unsigned char*>(record->work);
    player->movie->workSize = record->workSize;
    std::lock_guard<std::mutex> lock(soundkit::g_mutex);
    {
        std::lock_guard<std::mutex> mix(soundkit::Mixer::instance().mutex);
        soundkit::Mixer::instance().add(&player->movie->voice);
    }
    soundkit::live().insert(player);
    return player;
}

void mwPlyDestroy(MwPlyHandle player)
{
    {
        std::lock_guard<std::mutex> lock(soundkit::g_mutex);
        if (soundkit::movieOf(player) == nullptr)
            return;
        // Once out of the live set and the mixer, the movie is out of reach of pumpMovies and the
        // mixer thread, so it can be freed with both mutexes released.
        soundkit::live().erase(player);
        std::lock_guard<std::mutex> mix(soundkit::Mixer::instance().mutex);
        soundkit::Mixer::instance().remove(&player->movie->voice);
    }
    delete player->movie;
    delete player;
}

void mwPlySetUpdateTimeAuto(MwPlyHandle, int32_t) {}

void mwPlyStartFname(MwPlyHandle player, const char* path)
{
    soundkit::start(player, [&] {
        soundkit::startPlayer(soundkit::test::Player::Movie, player, path, false, 0, 0, false);
    });
}

void mwPlyStartFnameLp(MwPlyHandle player, const char* path)
{
    soundkit::start(player, [&] {
        soundkit::startPlayer(soundkit::test::Player::Movie, player, path, false, 0, 0, true);
    });
}

void mwPlyStartFnameRange(MwPlyHandle player, const char* path, int32_t firstSector,
                          int32_t sectorCount)
{
    soundkit::start(player, [&] {
        soundkit::startPlayer(soundkit::test::Player::Movie, player, path, true, firstSector,
                              sectorCount, false);
    });
}

void mwPlyStartFnameRangeLp(MwPlyHandle player, const char* path, int32_t firstSector,
                            int32_t sectorCount)
{
    soundkit::start(player, [&] {
        soundkit::startPlayer(soundkit::test::Player::Movie, player, path, true, firstSector,
                              sectorCount, true);
    });
}

void mwPlyStartAfs(MwPlyHandle player, int32_t partition, int32_t file)
{
    std::string path;
    soundkit::ArchiveEntry entry;
    if (file >= 0
        && soundkit::PartitionTable::instance().find(partition, uint32_t(file), &path, &entry)) {
        // An archived file plays as a sector range of its archive. g_mutex must not be held here,
        // because the range start takes it itself.
        mwPlyStartFnameRange(player, path.c_str(), int32_t(entry.firstSector),
                             int32_t(entry.sectorCount));
        return;
    }
    // A file that is not found still silences the player and puts it in error, so the previous
    // movie does not play on.
    std::lock_guard<std::mutex> lock(soundkit::g_mutex);
    if (Movie* m = soundkit::movieOf(player)) {
        soundkit::stopSound(*m);
        m->status = MWE_PLY_STAT_ERROR;
    }
}

void mwPlyStop(MwPlyHandle player)
{
    std::lock_guard<std::mutex> lock(soundkit::g_mutex);
    if (Movie* m = soundkit::movieOf(player)) {
        soundkit::stopSound(*m);
        m->status = MWE_PLY_STAT_STOP;
    }
}

int32_t mwPlyGetStat(MwPlyHandle player)
{
    std::lock_guard<std::mutex> lock(soundkit::g_mutex);
    Movie* m = soundkit::movieOf(player);
    return m != nullptr ? m->status : MWE_PLY_STAT_ERROR;
}

void mwPlyUpdateTime(MwPlyHandle player)
{
    std::lock_guard<std::mutex> lock(soundkit::g_mutex);
    Movie* m = soundkit::movieOf(player);
    if (m == nullptr || m->status != MWE_PLY_STAT_PLAYING)
        return;
    // Picture time moves only here, so a caller that pauses these calls freezes the picture while
    // the sound runs on.
    ++m->updates;
    if (soundkit::currentPicture(*m) < 0)
        m->picturesDone = true;
}

void mwPlyGetCurFrm(MwPlyHandle player, MwsfdFrmObj* frame)
{
    if (frame == nullptr)
        return;
    *frame = MwsfdFrmObj{};
    std::lock_guard<std::mutex> lock(soundkit::g_mutex);
    Movie* m = soundkit::movieOf(player);
    // The frame is already cleared, so a null bufadr tells the caller that there is no picture.
    if (m == nullptr || m->status != MWE_PLY_STAT_PLAYING)
        return;
    const int64_t index = soundkit::currentPicture(*m);
    if (index < 0)
        return;
    const uint64_t planes = uint64_t(m->view.width) * m->view.height * 3 / 2;
    // Asking again within the same picture reuses the planes in the work memory. Pictures the
    // clock jumped over are not unpacked.
    if (index != m->decoded) {
        const size_t i = size_t(index);
        if (!soundkit::unpackPicture(m->decoder, m->bytes.data() + m->view.pictureOffsets[i],
                                     m->view.pictureSizes[i], m->work, planes)) {
            soundkit::stopSound(*m);
            m->status = MWE_PLY_STAT_ERROR;
            // The work memory may be partly overwritten, so it no longer counts as holding a
            // picture.
            m->decoded = -1;
            return;
        }
        m->decoded = int32_t(index);
    }
    // Points into the work memory, so the frame's contents last until a later call unpacks another
    // picture over them.
    frame->bufadr = m->work;
    frame->width = int32_t(m->view.width);
    frame->height = int32_t(m->view.height);
    frame->number = int32_t(index);
}

void mwPlyRelCurFrm(MwPlyHandle, MwsfdFrmObj* frame)
{
    if (frame != nullptr)
        frame->bufadr = nullptr;
}

void mwPlyCalcYccPlane(unsigned char* buffer, int32_t width, int32_t height, MwsfdYccPlane* out)
{
    if (out == nullptr)
        return;
    *out = MwsfdYccPlane{};
    if (buffer == nullptr || width <= 0 || height <= 0)
        return;
    // For 640x480 luma takes 307200 bytes, so u starts at offset 307200 and v at 384000, each
    // 320x240.
    const size_t luma = size_t(width) * size_t(height);
    out->y = buffer;
    out->u = buffer + luma;
    out->v = buffer + luma + luma / 4;
    out->yWidth = width;
    out->uWidth = width / 2;
    out->vWidth = width / 2;
    out->yHeight = height;
    out->uHeight = height / 2;
    out->vHeight = height / 2;
}

void mwPlyFxSetOutBufPitchHeight(MwPlyHandle player, int32_t pitch, int32_t height)
{
    std::lock_guard<std::mutex> lock(soundkit::g_mutex);
    if (Movie* m = soundkit::movieOf(player)) {
        // Negative values become 0, which makes the conversion write nothing.
        m->pitch = std::max(0, pitch);
        m->rows = std::max(0, height);
    }
}

void mwPlyFxCnvFrmBgra8888(MwPlyHandle player, const MwsfdFrmObj* frame, void* image)
{
    if (frame == nullptr || frame->bufadr == nullptr || image == nullptr)
        return;
    int32_t pitch = 0;
    int32_t rows = 0;
    {
        std::lock_guard<std::mutex> lock(soundkit::g_mutex);
        Movie* m = soundkit::movieOf(player);
        if (m == nullptr)
            return;
        // Copied out so that the conversion itself runs without g_mutex.
        pitch = m->pitch;
        rows = m->rows;
    }
    MwsfdYccPlane p;
    mwPlyCalcYccPlane(frame->bufadr, frame->width, frame->height, &p);
    // Four bytes per pixel: a pitch of 2560 takes at most 640 pixels a row, and larger pictures
    // are cropped.
    const int32_t w = std::min(frame->width, pitch / 4);
    const int32_t h = std::min(frame->height, rows);
    auto* out = static_cast<unsigned char*>(image);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const double Y = p.y[size_t(y) * size_t(p.yWidth) + size_t(x)];
            const size_t c = size_t(y / 2) * size_t(p.uWidth) + size_t(x / 2);
            const double U = double(p.u[c]) - 128.0;
            const double V = double(p.v[c]) - 128.0;
            unsigned char* px = out + size_t(y) * size_t(pitch) + size_t(x) * 4;
            // Bytes go out as blue, green, red, alpha. With Y 128, u 128 and v 255, V is 127: blue
            // stays 128, green is 37, and red comes to 306 and is clamped to 255.
            px[0] = soundkit::clampByte(Y + 1.772 * U);
            px[1] = soundkit::clampByte(Y - 0.344136 * U - 0.714136 * V);
            px[2] = soundkit::clampByte(Y + 1.402 * V);
            px[3] = 255;
        }
}

void mwPlySetOutVol(MwPlyHandle player, int32_t volume)
{
    std::lock_guard<std::mutex> lock(soundkit::g_mutex);
    if (Movie* m = soundkit::movieOf(player)) {
        // Kept as well as applied, because the next start sets the voice's gains from outVol.
        m->outVol = volume;
        std::lock_guard<std::mutex> mix(soundkit::Mixer::instance().mutex);
        soundkit::Mixer::setGains(m->voice, soundkit::Mixer::gainOf(volume), 0.0f);
    }
}
