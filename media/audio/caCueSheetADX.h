#pragma once
// The archive cue sheet: cue names bound to stream files (or sector ranges of one), played on a
// stream player of the application by name. The race's start signals, checkpoint and alert
// cues and its music go through it.
#include <cstdint>
#include <string>
#include <vector>

struct caPlayADX;

class caCueSheetADX
{
public:
    struct Cue
    {
        std::string name;
        std::string path;
        int32_t firstSector = -1; // -1: the whole file
        int32_t sectorCount = 0;
    };

    // Binds a cue name to a whole file, or to sectors [first, first + count) of it. A name
    // bound again takes the new place.
    void addCue(const char* name, const char* path, int32_t firstSector = -1,
                int32_t sectorCount = 0);
    const Cue* find(const char* name) const;

    // Starts the cue on the player's stream handle, looped when asked, and returns the player;
    // an unknown cue, a null name or a player without a handle plays nothing and returns the
    // player unchanged.
    caPlayADX* play(caPlayADX* player, const char* cue, bool loop);

    size_t size() const { return _cues.size(); }

private:
    std::vector<Cue> _cues;
};
