/*
 * Stands in for the two interfaces through which the monologue sees the race and the sound, so
 * that a test can run it without either. Values flow in through public fields that the test sets
 * between frames, and whatever the monologue sends back is stored for the test to check. Nothing
 * advances by itself: race time moves when a test changes it, and a playing part ages when its
 * status is polled. The two functions at the end build condition words in memory and view them as
 * the type the resource code reads.
 */
#pragma once
// A scripted race and a recording sound for the monologue, and condition words in memory.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "media/audio/caPlay.h"
#include "race/base/cRace.h"
#include "race/rival/cMonologueRace.h"
#include "race/rival/cMonologueResource.h"

namespace monologue_test {

struct FakeRace : cMonologueRace
{
    int32_t time = -3000;
    int32_t state = cRace::RACE_STATE_RACE;
    // Positive while the player is ahead, negative while the rival is.
    float difference = 0.0f;
    int32_t laps = 0, checkpoints = 0, checkpointTime = 0;
    // Index 0 is the player, 1 the rival. Both start far outside the last stretch.
    float toGo[2] = {5000.0f, 5000.0f};
    unsigned long courseCode = 0;
    uint32_t rivalEvents = 0, playerStatus = 0;
    uint32_t carFlags = 0;
    std::vector<long> faces;

    int32_t getRaceTime() const override { return time; }
    int32_t getRaceState() const override { return state; }
    float getDifference() const override { return difference; }
    int32_t getPlayerLaps() const override { return laps; }
    int32_t getPlayerCheckpoints() const override { return checkpoints; }
    int32_t getPlayerCheckpointTime() const override { return checkpointTime; }
    // The mask keeps the index inside the array: 2 reads entry 0.
    float getDistanceToGo(int32_t which) const override { return toGo[which & 1]; }
    unsigned long getCourseCode() const override { return courseCode; }
    uint32_t getRivalEvents() const override { return rivalEvents; }
    uint32_t getPlayerStatus() const override { return playerStatus; }
    // Bits only accumulate, so a test sees a flag even if it was set many frames earlier.
    void setPlayerCarFlags(uint32_t bits) override { carFlags |= bits; }
    void setRivalFace(long face) override { faces.push_back(face); }
};

// Every cue played gets its own player; a part lasts `partFrames` status polls.
struct FakeAudio : cMonologueAudio
{
    struct Play
    {
        std::string cue;
        int32_t polls = 0;
        int32_t outVol = 0;
        bool stopped = false;
    };
    int32_t music = 200, ducked = 40, cutSceneVoice = 180, voice = 255;
    // Read at every poll, so changing it also affects a part that is already playing.
    int32_t partFrames = 30;
    int32_t musicOutVol = 0, voiceOutVol = 0;
    std::vector<int32_t> musicOutVols;
    std::vector<std::string> cues;
    std::map<caPlayADX*, Play> plays;
    // Never resized, so the addresses handed out remain valid as map keys.
    std::vector<caPlayADX> players = std::vector<caPlayADX>(64);
    size_t nextPlayer = 0;

    int32_t getMusicLevel() const override { return music; }
    int32_t getDuckedMusicLevel() const override { return ducked; }
    int32_t getCutSceneVoiceLevel() const override { return cutSceneVoice; }
    int32_t getVoiceLevel() const override { return voice; }
    void setMusicOutVol(int32_t volume) override
    {
        musicOutVol = volume;
        musicOutVols.push_back(volume);
    }
    void setVoiceOutVol(int32_t volume) override { voiceOutVol = volume; }
    caPlayADX* playVoice(const char* cue) override
    {
        // Players are handed out in turn; the 65th cue gets the first one again and replaces its
        // record.
        caPlayADX* player = &players[nextPlayer++ % players.size()];
        plays[player] = Play{cue, 0, 0, false};
        cues.push_back(cue);
        return player;
    }
    void stop(caPlayADX* player) override { plays[player].stopped = true; }
    int32_t getStatus(caPlayADX* player) override
    {
        Play& play = plays[player];
        // With 30, polls 1 to 29 report playing and the 30th reports the end, as does every later
        // one. A stopped player ends at once.
        return play.stopped || ++play.polls >= partFrames ? kSTATUS_PLAYEND : 3;
    }
    int32_t getOutVol(caPlayADX* player) override { return plays[player].outVol; }
    void setOutVol(caPlayADX* player, int32_t volume) override { plays[player].outVol = volume; }
};

// A condition: its count word, then the words.
inline std::vector<int32_t> condition(std::vector<int32_t> words)
{
    // The size is taken before the insertion, so the count leaves itself out: {7, 9} becomes {2,
    // 7, 9}, and an empty list becomes {0}.
    words.insert(words.begin(), int32_t(words.size()));
    return words;
}
inline const MONOLOGUE::CONDITION* asCondition(const std::vector<int32_t>& words)
{
    // The result points into the vector, which must outlive it and must not grow meanwhile.
    return reinterpret_cast<const MONOLOGUE::CONDITION*>(words.data());
}

} // namespace monologue_test
