#pragma once
// A cut's voice or music-and-effect track: one named sound per clip, started when the cut's frame
// passes the clip's start (voices two frames later, their English caption three frames before
// the start), played as named cues of the application's archive cue sheet on its voice player or
// its two alternating effect players. Loaded at once or one step per frame in the background.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "media/cutscene/cDemoCaptionPlayer.h"
#include "media/cutscene/cDemoResource.h"

struct caPlayADX;

// Clip count (bytes 4-7) and 72-byte clips from byte 8: start frame, a free word, the clip's
// file name in 64 bytes.
class cDemoAudioResource : public cDemoResourceBase
{
public:
    static constexpr size_t kCLIPS_AT = 8;
    static constexpr size_t kCLIP_BYTES = 72;
    static constexpr size_t kNAME_AT = 8;
    static constexpr size_t kNAME_BYTES = 64;

    int32_t clipCount = 0;

    ~cDemoAudioResource() override { cleanup(); }
    int32_t getStartFrame(int32_t clip) const;
    const char* getClipName(int32_t clip) const;

protected:
    bool setup() override;
    void cleanup() override { clipCount = 0; }
};

class cDemoSound
{
public:
    int32_t effect = 0; // non-zero for an effect, zero for a voice
    cDemoCaption* caption = nullptr;

    virtual ~cDemoSound() { delete caption; }
    virtual void initialize(const char* name) = 0;
    virtual void terminate() = 0;
    virtual void execute() = 0;
    virtual void play() = 0;
    virtual void stop() = 0;
    virtual void rewind() = 0;
    virtual int32_t getDuration() const = 0;
    virtual bool isValid() const = 0;
    virtual bool isPlaying() const = 0;
};

class cDemoSoundAdx : public cDemoSound
{
public:
    static constexpr size_t kNAME_BYTES = 128;
    char cueName[kNAME_BYTES] = {};
    caPlayADX* playing = nullptr;

    ~cDemoSoundAdx() override { terminate(); }
    // Upper-cased, cut at 127 characters; a name starting with "V" is a voice.
    void initialize(const char* name) override;
    void terminate() override;
    // Forgets the player once it reports the end of its play.
    void execute() override;
    void play() override;
    void stop() override;
    void rewind() override {}
    int32_t getDuration() const override { return 0; }
    bool isValid() const override { return cueName[0] != '\0'; }
    bool isPlaying() const override { return playing != nullptr; }
};

// A silent sound, for tracks played without the sound kit.
class cDemoSoundVelmarine : public cDemoSound
{
public:
    void initialize(const char*) override {}
    void terminate() override {}
    void execute() override {}
    void play() override {}
    void stop() override {}
    void rewind() override {}
    int32_t getDuration() const override { return 0; }
    bool isValid() const override { return true; }
    bool isPlaying() const override { return false; }
};

class cDemoAudioPlayer
{
public:
    static constexpr size_t kPATH_BYTES = 256;
    // The level table's cut-scene voice and effect entries, and their defaults without tables.
    static constexpr int kVOICE_LEVEL_ENTRY = 4;
    static constexpr int kEFFECT_LEVEL_ENTRY = 5;
    static constexpr uint8_t kVOICE_LEVEL = 245;
    static constexpr uint8_t kEFFECT_LEVEL = 250;

    struct BGLOAD
    {
        int32_t step = 0;
        int32_t clip = 0;
        char path[kPATH_BYTES] = {};
        char prefix[kPATH_BYTES] = {};
        const cDemoCaptionResource* captions = nullptr;
    };

    cDemoAudioResource track;
    int32_t lastFrame = -1;
    std::vector<std::unique_ptr<cDemoSoundAdx>> sounds;
    std::unique_ptr<BGLOAD> bgLoad;
    cDemoCaptionPlayer captionPlayer;

    ~cDemoAudioPlayer() { terminate(); }

    bool initialize(const char* trackPath, const char* prefix);
    bool initialize(const uint8_t* track, size_t bytes, const char* prefix,
                    const cDemoCaptionResource* captions);
    void beginBgLoad(const char* trackPath, const char* prefix);
    void beginBgLoad(const uint8_t* track, size_t bytes, const char* prefix,
                     const cDemoCaptionResource* captions);
    // One load step; the step after it (3 when done).
    int32_t doBgLoad();
    void endBgLoad() { bgLoad.reset(); }

    void execute(int32_t frame);
    // Puts the caption page of the last frame and counts it down; the page (null when none).
    const cDemoCaptionPlayer::PAGE* draw() { return captionPlayer.draw(lastFrame); }
    void stop();
    bool isPlaying() const;
    int32_t terminate();

    // The caption index of a clip: 17..23 for the seven first-talk voices of the pack named
    // "KARVELO04", else the clip name's last run of digits when it starts at the third character.
    static int32_t captionIndex(const char* clipName, const char* captionsName);
    // prefix + clip name without its extension; false when it does not fit.
    static bool cueName(const char* prefix, const char* clipName, char* out, size_t outBytes);
    static uint8_t voiceLevel();
    static uint8_t effectLevel();

private:
    void makeSounds();
    void prepareSound(int32_t clip, const char* prefix, const cDemoCaptionResource* captions);
    void resetCaptions();
};
