#pragma once
// The archive cue sheet: a cue-sheet description (CACueSheet.h) whose named cues are the files
// of the archive beside it, played on stream (and AHX) players borrowed from the audio manager.
// Effects "SE:", music "SONG:" and the cut-scene voices go through it.
//
// load reads the description, binds the archive to a partition of the manager and waits for
// its table (at most kLOAD_PUMPS pumps of the kit); a missing or foreign description or
// archive, an unsafe archive name or a failed table gives the slot back, leaves the partition
// -1, logs one line, and every play by name or number then does nothing. The players are taken
// either way, so that the callers' reserved players exist.
//
// Names bound by addCue (tests) play whole files or sector ranges of host files and are looked
// up before the description.
#include "media/audio/caCueSheet.h"
#include "media/audio/caPlay.h"

#include <cstdint>
#include <string>
#include <vector>

class caCueSheetADX : public caCueSheet
{
public:
    // 5 s of the kit's 10 ms steps.
    static constexpr int kLOAD_PUMPS = 500;
    static constexpr unsigned kLOAD_STEP_US = 10000;
    static constexpr unsigned kPATH_BYTES = 4096;
    // Each cue asked for by name goes to the log ("[cue] NAME", or "(not in the sheet)"): what a
    // run played, for someone who cannot hear it.
    static bool logCues;

    int partition = -1;           // the archive's partition, -1 until loaded
    void* partitionWork = nullptr; // owned
    caPlayADX** streamPlayers = nullptr; // owned array of borrowed players
    caPlayAHX** ahxPlayers = nullptr;
    int streamPlayerCount = 0;
    int ahxPlayerCount = 0;

    explicit caCueSheetADX(caManager* owner = nullptr);
    // Frees the work and the arrays; the players and the partition slot stay taken in the
    // manager.
    ~caCueSheetADX() override;
    int getsheetmode() const override { return 1; }

    // The number of players taken (stream plus AHX).
    int load(const char* path, int streams, int ahxs);
    // The archive path composed by the last load ("" when the name was refused).
    const std::string& archivePath() const { return _archive; }

    caPlayADX* play(unsigned long file, bool loop);
    caPlayADX* play(caPlayADX* player, unsigned long file, bool loop);
    caPlayADX* play(caPlayADX* player, const char* name, bool loop);
    caPlayADX* play(const char* name, bool loop);
    caPlayAHX* play(caPlayAHX* player, unsigned long file);
    caPlayAHX* play(caPlayAHX* player, const char* name);

    caPlayADX* getFreeADXHandle();
    caPlayAHX* getFreeAHXHandle();
    int reserveHandles(int n, caPlayADX** out);
    int reserveHandles(int n, caPlayAHX** out);
    int unreserveHandles(int n, caPlayADX** list);
    int unreserveHandles(int n, caPlayAHX** list);

    // ---- names bound to host files (tests) ----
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
    size_t size() const { return _cues.size(); }

private:
    bool loadArchive(const char* path);
    void fail(const char* path, const char* why);
    bool startFile(caPlayADX* player, unsigned long file, bool loop);

    std::vector<Cue> _cues;
    std::string _archive;
};
