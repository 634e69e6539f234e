#pragma once
// Cue sheets: a cue-sheet description file (CACueSheet.h) bound to kit data and to players
// borrowed from the audio manager, played by cue name or number.
//
// caCueSheetAudio plays the cues of the kit's cue sheet whose image the description carries.
// A description that cannot be read, is no cue-sheet description, or whose image the kit refuses
// leaves a sheet that plays nothing (logged once); it still takes its players, so that callers'
// reserved players exist. The archive sheet is caCueSheetADX (caCueSheetADX.h).
#include "media/audio/caPlay.h"
#include "platform/soundkit/CueKit.h"

#include <cstdint>

class caManager;

namespace morvane {
class Object;
} // namespace morvane

namespace CAudio {
class CACueSheet;
} // namespace CAudio

class caCueSheet
{
public:
    caManager* manager = nullptr;         // not owned
    morvane::Object* root = nullptr;      // one reference held
    CAudio::CACueSheet* description = nullptr; // root when it is a cue-sheet description

    caCueSheet() = default;
    caCueSheet(const caCueSheet&) = delete;
    caCueSheet& operator=(const caCueSheet&) = delete;
    virtual int getsheetmode() const = 0;
    virtual ~caCueSheet();

    // Deserialises a description file; 0 when an object was read, -1 when not.
    int read(const char* path);
    // The same from a stream in memory.
    int readMemory(const void* bytes, unsigned length);
    // The number of a named cue, -1 when unknown or without a description.
    int32_t getCueID(const char* name) const;

protected:
    void releaseRoot();
};

class caCueSheetAudio : public caCueSheet
{
public:
    static constexpr unsigned kIMAGE_ALIGN = 64;

    CriAuCueSheet sheet = nullptr; // null: the sheet plays nothing
    caPlayAudio** players = nullptr; // owned array of borrowed players
    int playerCount = 0;

    explicit caCueSheetAudio(caManager* owner);
    // Gives every player back (the kit players of reserved ones destroyed), destroys the kit's
    // sheet.
    ~caCueSheetAudio() override;
    int getsheetmode() const override { return 0; }

    // Reads the description, loads the kit's sheet from its image, takes up to players cue
    // players; the number taken. Once per sheet.
    int load(const char* path, int players);
    int loadMemory(const void* bytes, unsigned length, int players);

    // The player used, or null where none. A player without a kit player gets one first.
    caPlayAudio* play(caPlayAudio* player, const char* name);
    caPlayAudio* play(caPlayAudio* player, unsigned long cue);
    caPlayAudio* play(unsigned long cue);
    caPlayAudio* play(const char* name);

    // A free player (not reserved, idle or in error), its kit player fresh; null when none.
    caPlayAudio* getFreeHandle();
    int reserveHandles(int n, caPlayAudio** out);
    int unreserveHandles(int n, caPlayAudio** list);

    // The cues of the loaded sheet (0 when it plays nothing).
    int32_t cueCount() const { return _nCues; }
    bool playsSomething() const { return sheet != nullptr && _nCues > 0; }

    // The kit image as loaded: written as a 32-bit little-endian length and the bytes (1 on
    // success), or compared with such a file (1 when equal).
    int save(const char* path);
    int compare(const char* path);

private:
    int finishLoad(bool described, const char* what, int players);
    // Gives the player a kit player when it has none; false when the kit has no room.
    bool ensureHandle(caPlayAudio* player);

    int32_t _nCues = 0;
    unsigned char* _pImage = nullptr; // the image as loaded, for save and compare
    unsigned _nImageSize = 0;
};
