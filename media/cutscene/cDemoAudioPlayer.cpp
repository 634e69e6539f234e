/*
 * Reads a cut's clip table, builds one sound per clip and starts sounds and captions as the cut's
 * frame passes their marks. Loading keeps one order, whether at once through initialize or in
 * steps through doBgLoad: parse the track, make empty sounds, then name them and attach captions.
 * Sounds share their index with the track's clips, which is how execute finds their start frames.
 * lastFrame holds the frame of the previous execute, so a mark has to be crossed, not hit. Every
 * load begins with terminate, so one player can serve several cuts in turn.
 */
#include "media/cutscene/cDemoAudioPlayer.h"

#include <cctype>
#include <cstring>

#include "core/nuvoset/Platform.h"
#include "media/audio/caAppAudio.h"
#include "media/audio/caPlay.h"
#include "media/cutscene/DemoBlob.h"
#include "platform/soundkit/adx_talk.h"
#include "race/RaceSound.h"

// ---- track ----

bool cDemoAudioResource::setup()
{
    const DemoBlob b = blob();
    uint32_t count = 0;
    // The whole table must lie inside the blob before the loop reads it. A count with its top bit
    // set is refused because clipCount is signed.
    if (!b.u32(4, &count) || int32_t(count) < 0 || !b.holds(kCLIPS_AT, count, kCLIP_BYTES))
        return false;
    for (uint32_t c = 0; c < count; ++c) {
        // Checking each name field here lets getClipName hand out a bare pointer later.
        if (b.name(kCLIPS_AT + uint64_t(c) * kCLIP_BYTES + kNAME_AT, kNAME_BYTES) == nullptr)
            return false;
    }
    clipCount = int32_t(count);
    return true;
}

int32_t cDemoAudioResource::getStartFrame(int32_t clip) const
{
    uint32_t word = 0;
    if (clip < 0 || clip >= clipCount
        || !blob().u32(kCLIPS_AT + uint64_t(clip) * kCLIP_BYTES, &word))
        return 0;
    return int32_t(word);
}

const char* cDemoAudioResource::getClipName(int32_t clip) const
{
    if (clip < 0 || clip >= clipCount)
        return "";
    // Points into the track's own data, so it holds while the track stays loaded. Clip 2's name
    // lies at byte 8 + 2 * 72 + 8 = 160.
    return reinterpret_cast<const char*>(data + kCLIPS_AT + size_t(clip) * kCLIP_BYTES + kNAME_AT);
}

// ---- sound ----

void cDemoSoundAdx::initialize(const char* name)
{
    size_t n = 0;
    // The cast matters: toupper is undefined for the negative values a signed char can hold.
    for (; name != nullptr && name[n] != '\0' && n + 1 < kNAME_BYTES; ++n)
        cueName[n] = char(std::toupper(static_cast<unsigned char>(name[n])));
    cueName[n] = '\0';
    // The name arrives with its prefix in front, so a non-empty prefix decides the kind. An empty
    // name counts as an effect, but isValid then keeps the player from starting it.
    effect = cueName[0] == 'V' ? 0 : 1;
    playing = nullptr;
}

void cDemoSoundAdx::terminate()
{
    stop();
}

void cDemoSoundAdx::execute()
{
    if (playing == nullptr)
        return;
    // A player without a kit handle can never report its end: nothing plays on it.
    if (playing->handle == nullptr
        || ADXT_GetStat(static_cast<AdxtHandle>(playing->handle)) == ADXT_STAT_PLAYEND)
        playing = nullptr;
}

// Voices share one player, while effects take whichever one nextEffect hands out. The level is
// read at each start, so it follows the level table of that moment.
void cDemoSoundAdx::play()
{
    caPlayADX* player = nullptr;
    uint8_t level = 0;
    if (effect == 0) {
        player = g_caAppAudio.voicePlayer;
        level = cDemoAudioPlayer::voiceLevel();
    } else {
        player = g_caAppAudio.nextEffect();
        level = cDemoAudioPlayer::effectLevel();
    }
    // An unknown cue plays nothing, but the player is kept until it reports its end.
    race_sound::play(player, cueName, level);
    playing = player;
}

void cDemoSoundAdx::stop()
{
    // The player stays kept until it reports the end, so isPlaying holds until then.
    if (playing != nullptr && playing->handle != nullptr)
        ADXT_Stop(static_cast<AdxtHandle>(playing->handle));
}

// ---- player ----

uint8_t cDemoAudioPlayer::voiceLevel()
{
    return g_caAppAudio.volumes != nullptr ? g_caAppAudio.volumes->single[kVOICE_LEVEL_ENTRY]
                                           : kVOICE_LEVEL;
}

uint8_t cDemoAudioPlayer::effectLevel()
{
    return g_caAppAudio.volumes != nullptr ? g_caAppAudio.volumes->single[kEFFECT_LEVEL_ENTRY]
                                           : kEFFECT_LEVEL;
}

// Returns 0 when the name yields no index. The seven special clips are tested first because their
// own digits would give 1 to 7: KARVELO03_1st_before___V001.aif gives 16 + 1 = 17 with the
// KARVELO04 captions and 1 with others.
int32_t cDemoAudioPlayer::captionIndex(const char* clipName, const char* captionsName)
{
    static constexpr char kFIRST_TALK[] = "KARVELO03_1st_before___V00";
    const size_t firstLen = sizeof(kFIRST_TALK) - 1;
    if (clipName == nullptr || clipName[0] == '\0')
        return 0;
    if (captionsName != nullptr && std::strcmp(captionsName, "KARVELO04") == 0
        && std::strncmp(clipName, kFIRST_TALK, firstLen) == 0 && clipName[firstLen] >= '1'
        && clipName[firstLen] <= '7' && std::strcmp(clipName + firstLen + 1, ".aif") == 0)
        return 16 + (clipName[firstLen] - '0');
    const size_t len = std::strlen(clipName);
    size_t end = len;
    // Walks back over the extension to just past the last digit: in AB012.aif end stops at 5,
    // begin then at 2, and the value is 12.
    while (end > 0 && !std::isdigit(static_cast<unsigned char>(clipName[end - 1])))
        --end;
    if (end == 0)
        return 0;
    size_t begin = end;
    while (begin > 0 && std::isdigit(static_cast<unsigned char>(clipName[begin - 1])))
        --begin;
    // At least two characters must stand before the digits, so A12.aif gives 0.
    if (begin < 2)
        return 0;
    int32_t value = 0;
    for (size_t i = begin; i < end; ++i) {
        // A run too long for an index names no caption.
        if (value > 100000000)
            return 0;
        value = value * 10 + (clipName[i] - '0');
    }
    return value;
}

bool cDemoAudioPlayer::cueName(const char* prefix, const char* clipName, char* out,
                               size_t outBytes)
{
    const char* pre = prefix != nullptr ? prefix : "";
    const char* clip = clipName != nullptr ? clipName : "";
    const char* dot = std::strrchr(clip, '.');
    // A leading "." is part of the name, not an extension.
    const size_t clipLen = dot != nullptr && dot != clip ? size_t(dot - clip) : std::strlen(clip);
    const size_t preLen = std::strlen(pre);
    // Emptied before the length test, so a false return still leaves a terminated, empty name.
    // outBytes must be at least 1.
    out[0] = '\0';
    // Equality is refused too, as the terminator needs a byte: 256 bytes hold at most 255
    // characters.
    if (preLen + clipLen >= outBytes)
        return false;
    std::memcpy(out, pre, preLen);
    std::memcpy(out + preLen, clip, clipLen);
    out[preLen + clipLen] = '\0';
    return true;
}

void cDemoAudioPlayer::makeSounds()
{
    sounds.clear();
    for (int32_t c = 0; c < track.clipCount; ++c)
        sounds.push_back(std::make_unique<cDemoSoundAdx>());
}

// Needs makeSounds to have run for this track. A name that does not fit reaches the sound as an
// empty one, which makes it invalid.
void cDemoAudioPlayer::prepareSound(int32_t clip, const char* prefix,
                                    const cDemoCaptionResource* captions)
{
    cDemoSoundAdx& sound = *sounds[size_t(clip)];
    const char* clipName = track.getClipName(clip);
    char name[kPATH_BYTES];
    if (!cueName(prefix, clipName, name, sizeof(name)))
        nuvo::Platform::printf("[cDemoAudioPlayer] cue name of %s too long: clip left silent\n",
                               clipName);
    sound.initialize(name);
    // The sound owns its caption, so the old one is freed before another is attached.
    delete sound.caption;
    sound.caption = nullptr;
    if (captions != nullptr)
        sound.caption = captions->createCaption(captionIndex(clipName, captions->name.c_str()));
}

void cDemoAudioPlayer::resetCaptions()
{
    // -1 lies before the first frame, so an effect starting on frame 0 is crossed by execute(0):
    // -1 < 0 <= 0.
    lastFrame = -1;
    captionPlayer.clear();
    captionPlayer.initOlfFont();
}

bool cDemoAudioPlayer::initialize(const char* trackPath, const char* prefix)
{
    terminate();
    track.initialize(trackPath);
    makeSounds();
    for (int32_t c = 0; c < track.clipCount; ++c)
        prepareSound(c, prefix, nullptr);
    resetCaptions();
    return track.isValid();
}

bool cDemoAudioPlayer::initialize(const uint8_t* bytes, size_t length, const char* prefix,
                                  const cDemoCaptionResource* captions)
{
    terminate();
    track.initialize(bytes, length);
    makeSounds();
    for (int32_t c = 0; c < track.clipCount; ++c)
        prepareSound(c, prefix, captions);
    resetCaptions();
    return track.isValid();
}

static void copyAudioText(char* out, size_t outBytes, const char* text)
{
    const size_t n = text != nullptr ? strnlen(text, outBytes - 1) : 0;
    if (n != 0)
        std::memcpy(out, text, n);
    out[n] = '\0';
}

// Just stores the request; the first doBgLoad opens the track. A prefix longer than 255 characters
// is cut.
void cDemoAudioPlayer::beginBgLoad(const char* trackPath, const char* prefix)
{
    terminate();
    bgLoad = std::make_unique<BGLOAD>();
    copyAudioText(bgLoad->path, sizeof(bgLoad->path), trackPath);
    copyAudioText(bgLoad->prefix, sizeof(bgLoad->prefix), prefix);
    if (trackPath != nullptr && std::strlen(trackPath) >= sizeof(bgLoad->path))
        bgLoad->path[0] = '\0'; // a cut path would name another file
    resetCaptions();
}

// The track is parsed right here, so the stepped load starts at step 1. The caption pack is kept
// by pointer and read while clips are prepared, so it must outlive the load.
void cDemoAudioPlayer::beginBgLoad(const uint8_t* bytes, size_t length, const char* prefix,
                                   const cDemoCaptionResource* captions)
{
    terminate();
    track.initialize(bytes, length);
    resetCaptions();
    bgLoad = std::make_unique<BGLOAD>();
    bgLoad->step = 1;
    copyAudioText(bgLoad->prefix, sizeof(bgLoad->prefix), prefix);
    bgLoad->captions = captions;
}

// Prepares one clip per call in step 2: a track of two clips begun from a path returns 1, 2, 2, 3.
// With no load begun the answer is 3 as well.
int32_t cDemoAudioPlayer::doBgLoad()
{
    if (bgLoad == nullptr)
        return 3;
    BGLOAD& load = *bgLoad;
    switch (load.step) {
    case 0:
        track.initialize(load.path);
        load.step = 1;
        break;
    case 1:
        makeSounds();
        load.clip = 0;
        load.step = 2;
        break;
    case 2:
        if (load.clip < track.clipCount) {
            prepareSound(load.clip, load.prefix, load.captions);
            ++load.clip;
        }
        // Tested after the increment, so the call that prepares the last clip already returns 3,
        // and a track without clips finishes here.
        if (load.clip >= track.clipCount)
            load.step = 3;
        break;
    default:
        break;
    }
    return load.step;
}

void cDemoAudioPlayer::execute(int32_t frame)
{
    if (!track.isValid())
        return;
    for (size_t i = 0; i < sounds.size(); ++i) {
        cDemoSoundAdx& sound = *sounds[i];
        if (!sound.isValid())
            continue;
        // A repeated frame starts nothing but still polls the sounds below. A step back starts
        // nothing either, yet it lowers lastFrame, so marks crossed again fire again.
        if (frame != lastFrame) {
            // Widened: a start frame near the end of the range must not overflow.
            const int64_t s = track.getStartFrame(int32_t(i));
            const int64_t last = lastFrame, now = frame;
            if (sound.effect != 0) {
                // Catches marks inside a skipped span: going from frame 10 to 14 starts an effect
                // at 12, and the next call has last = 14, so it starts once.
                if (last < s && s <= now)
                    sound.play();
            } else {
                // The line starts two frames after its clip; its caption three frames before.
                if (last < s + 2 && s + 2 <= now)
                    sound.play();
                // For a clip starting at 100 the caption is set on reaching 97 and the voice on
                // reaching 102.
                if (last < s - 3 && s - 3 <= now)
                    captionPlayer.setCaption(sound.caption);
            }
        }
        sound.execute();
    }
    lastFrame = frame;
}

void cDemoAudioPlayer::stop()
{
    if (!track.isValid())
        return;
    for (auto& sound : sounds)
        sound->stop();
}

bool cDemoAudioPlayer::isPlaying() const
{
    if (!track.isValid())
        return false;
    // execute is what drops a finished player, so a caller waiting for silence must keep calling
    // it.
    for (const auto& sound : sounds) {
        if (sound->isPlaying())
            return true;
    }
    return false;
}

// Also cancels a background load. The destructor calls it too, so it has to cope with a player
// that holds nothing.
int32_t cDemoAudioPlayer::terminate()
{
    for (auto& sound : sounds)
        sound->terminate();
    sounds.clear();
    track.terminate();
    bgLoad.reset();
    captionPlayer.clear();
    lastFrame = -1;
    return 0;
}
