#pragma once
// A story rival's pack: the pack file ".dph" (scenes, their boxes, each box's cut numbers), one
// cut file ".dpc" per cut, a preload list ".dcc" per cut and the English captions ".eng". The pack
// file is checked whole when it is attached (every scene offset, box record and name inside the
// file), so box selection walks only checked records; a pack that fails the check has no data.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "media/cutscene/DemoBlob.h"

namespace ostrel {
class File;
}

class cDemoPack;

// One loaded cut file, owned whole; empty (no data) for a missing box or an unreadable file.
class cDemoCutPack
{
public:
    static constexpr size_t kHEADER_BYTES = 168;
    static constexpr size_t kENTRY_BYTES = 136;

    cDemoPack* owner = nullptr;
    std::vector<uint8_t> buffer;
    char boxName[128] = {};
    int32_t cutNumber = -1;

    // Header words of the cut file.
    static constexpr size_t kCAMERA_AT = 148, kLIGHT_AT = 152, kCAR_AT = 156, kVOICE_AT = 160,
                            kSOUND_AT = 164;

    bool hasData() const { return !buffer.empty(); }
    // The header and its entries lie inside the file, their names end in their fields, every
    // track offset lies inside the file and the required ones are there. The cut leaves a cut
    // that fails it out (logged).
    bool check() const;
    uint32_t characterCount() const;
    uint32_t extraModelCount() const;
    uint32_t layoutCount() const;
    // The word at a header offset (a track offset, 0 = none).
    uint32_t word(size_t at) const;
    // Character or extra-model entry i: its name and its two track offsets.
    const char* characterEntry(uint32_t i, uint32_t* anim, uint32_t* shape) const;
    const char* extraModelEntry(uint32_t i, uint32_t* anim, uint32_t* material) const;
    uint32_t layoutTrack(uint32_t i) const;
    // The bytes from a track offset to the end of the file; empty for 0 or outside.
    DemoBlob track(uint32_t offset) const;
    DemoBlob blob() const { return DemoBlob(buffer.data(), buffer.size()); }
    const std::string* getCaptionResource() const;
    // "<demoPath>/<pack>/<box>___<cut>.bln"; false, out empty, when it does not fit.
    bool createBalloonFileName(char* out, size_t outBytes) const;
};

class cDemoPack
{
public:
    static constexpr size_t kNAME_BYTES = 128;
    static constexpr size_t kBOX_NAME_BYTES = 8;
    static constexpr uint32_t kSECTOR_BYTES = 2048;
    static constexpr size_t kMAX_FILE_BYTES = size_t(64) << 20;
    static constexpr int32_t kNO_BOX_SIZE = 400000;
    static constexpr int kPACK_ROWS = 26;

    struct BOX
    {
        const char* name;
        uint32_t cutCount;
        const uint8_t* cutNumbers; // cutCount little-endian u32
        uint32_t cutNumber(uint32_t i) const;
    };
    struct SCENE
    {
        const char* name;
        std::vector<BOX> boxes;
    };
    // Preload list reader: names of 128 bytes after a count.
    struct PRELOADCHARACTER
    {
        int32_t count = 0;
        int32_t read = 0;
        size_t position = 4;
        std::vector<uint8_t> buffer;
    };

    char packName[kNAME_BYTES] = {};
    char currentBoxName[kNAME_BYTES] = {};
    std::vector<uint8_t> packData;
    std::vector<SCENE> scenes; // the checked scene records of packData
    const SCENE* currentScene = nullptr;
    const BOX* currentBox = nullptr;
    std::vector<uint8_t> loadBuffer;
    int32_t loadSize = 0;
    char loadBoxName[kNAME_BYTES] = {};
    int32_t loadIndex = -1;
    ostrel::File* loadFile = nullptr;
    std::string captionResource;

    cDemoPack() = default;
    ~cDemoPack();
    cDemoPack(const cDemoPack&) = delete;
    cDemoPack& operator=(const cDemoPack&) = delete;

    static const char* const packNameTbl[kPACK_ROWS];
    // The pack of a story rival's key; null when the key is none of the story rivals.
    static const char* findPackName(const char* rivalKey);

    void initialize();
    bool attachRival(const char* rivalKey);
    bool attach(const char* name);
    // The pack file's bytes, checked; false, no data, when it fails.
    bool attachData(const char* name, const void* data, size_t size);
    void detach();
    void terminate();
    void loadCaption(const char* name);

    void setCurrentBox(const char* fullName);
    uint32_t getCutCount() const { return currentBox != nullptr ? currentBox->cutCount : 0; }
    const SCENE* getScene(uint32_t index) const;
    const SCENE* findScene(const char* name) const;
    static const BOX* findBox(const SCENE* scene, const char* name);
    static int32_t getBoxCutIndex(const BOX* box, uint32_t cutNumber);

    bool initPreloadCharacter(PRELOADCHARACTER& list, uint32_t index) const;
    static bool initPreloadCharacterData(PRELOADCHARACTER& list, const void* data, size_t size);
    static bool getPreloadCharacterName(PRELOADCHARACTER& list, char* out, size_t outBytes);

    cDemoCutPack* loadCut(uint32_t index);
    void beginCutLoad(uint32_t index);
    bool continueCutLoad() const;
    cDemoCutPack* endCutLoad();
    void stopCutLoad();

    // "DEMO:DEMO/<pack>/<box>___<cut>.<extension>" of cut index; false without a current box.
    bool cutFilePath(uint32_t index, const char* extension, char* out, size_t outBytes) const;

private:
    bool checkPack(size_t fileBytes);
};

namespace DEMO {
// Balloon record offset at index of a balloon file, checked inside the file; null past the
// balloon count or outside the data.
const uint8_t* getBalloon(const DemoBlob& file, uint32_t index);
// Reads a file through the file manager when one runs (volume paths), else from the host.
bool readFile(const char* path, size_t limit, std::vector<uint8_t>* bytes);
} // namespace DEMO
