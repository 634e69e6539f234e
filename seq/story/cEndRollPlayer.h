#pragma once
// The staff roll of the story ending, on its own clock (ms since the ending song started): a
// flickering title with a spinning red diamond, then 162 rows, each a 24-pixel band cut from one
// of the roll's textures, rising from y 624 to 120 over 7 s in one column or two, and the closing
// logo. Every item is a petit task of the player's own manager, drawn with cPrimitive on scene
// manager 4 in window pixels. A texture the database lacks (or one 0 high) blanks its rows.
#include <cstdint>
#include <vector>

#include "app/cPetitTask.h"

namespace _sSerial {
class _sSceneDatabase;
class _sTexture;
} // namespace _sSerial

class cEndRollPlayer
{
public:
    static constexpr const char* efoName = "./data/VELOTRA/Resource/K_ENDING/staffroll.efo";
    static constexpr int32_t rowHeight = 24;
    static constexpr int32_t itemLife = 7000;
    static constexpr int32_t period = 400;
    static constexpr uint32_t HEADERCOL = 0xFF4040;
    static constexpr uint32_t WHITECYAN = 0xE0FFE8;
    static constexpr int kROWS = 162;
    static constexpr int kBLOCKS = 4;
    static constexpr int kSLOTS = 8;
    static constexpr int32_t kLOGO_AFTER = 62000;
    static constexpr int32_t kLOGO_MOVE_MS = 3500;
    static constexpr float kROW_START_Y = 624.0f;
    static constexpr float kROW_END_Y = 120.0f;
    enum STATE : int32_t { STATE_TITLE = 0, STATE_ROWS = 1, STATE_DONE = 2 };

    // {texture slot (-1 blank), band, colour}
    struct sTexInfo
    {
        int32_t slot;
        int32_t band;
        uint32_t colour;
    };
    static const std::vector<sTexInfo>& texInfoTbl();
    struct sBlock
    {
        int32_t start;
        int32_t first, last;
        float x;
        int32_t mode; // 0 every row, 1 even rows of the block, 2 odd rows
    };
    static const sBlock blkTbl[kBLOCKS];

    struct sRow
    {
        _sSerial::_sTexture* texture = nullptr; // none: a blank row
        float topV = 0.0f, bottomV = 0.0f;
        float width = 0.0f, height = float(rowHeight);
        uint32_t colour = WHITECYAN;
    };

    _sSerial::_sSceneDatabase* database = nullptr;
    _sSerial::_sTexture* slots[kSLOTS] = {};
    cPetitTaskManager tasks;
    int32_t state = STATE_TITLE;
    int32_t previous = -1;
    int32_t now = 0; // the roll time of the current tick, read by the items
    std::vector<sRow> rows;
    // The rows added so far, in order (the tests read them).
    int32_t rowsAdded = 0;
    bool logoAdded = false;

    cEndRollPlayer() = default;
    ~cEndRollPlayer();
    cEndRollPlayer(const cEndRollPlayer&) = delete;
    cEndRollPlayer& operator=(const cEndRollPlayer&) = delete;

    // Loads the roll's database (english: the logo from texture 8, else 7) and prepares the rows.
    void initialize(bool english);
    // The same over a database the caller loaded (null: every row blank), which the player owns
    // from then on and destroys at terminate.
    void initialize(_sSerial::_sSceneDatabase* loaded, bool english);
    // The same over textures the caller holds (tests, the benchmark); null slots blank their rows.
    void initialize(_sSerial::_sTexture* const textures[kSLOTS]);
    void tick(long t);
    void draw() { tasks.draw(); }
    void terminate();

    // The time the k-th kept row of a block is due.
    static int32_t dueTime(int block, int32_t k) { return blkTbl[block].start + k * period; }
    // Whether the block keeps a row.
    static bool keeps(int block, int32_t row);

private:
    void prepareRows();
    void tickTitle(int32_t t, int32_t before);
    void tickEndRoll(int32_t t, int32_t before);
};

// The items; public so that the tests and the benchmark can see their state.
namespace end_roll {

class cRollBase : public cPetitTask
{
public:
    cEndRollPlayer* owner;
    float x0, y0, x1, y1;
    int32_t startTime, endTime;
    int32_t lastTick;
    float x, y;

    cRollBase(cEndRollPlayer* player, float fromX, float fromY, float toX, float toY, int32_t start,
              int32_t end);
    void onTick() override;
    virtual void doTick(int32_t now) = 0;
};

class cRollTex : public cRollBase
{
public:
    const cEndRollPlayer::sRow* row;
    int32_t phase = 0;
    int32_t alpha = 254;
    float echoAlpha = 255.0f;
    float spread = 0.0f;
    float fade = 254.0f;

    cRollTex(cEndRollPlayer* player, const cEndRollPlayer::sRow* r, float px, int32_t start);
    void doTick(int32_t now) override;
    void onDraw() override;
};

class cLogoTex : public cRollBase
{
public:
    _sSerial::_sTexture* texture;
    int32_t phase = 0;
    int32_t alpha = 254;

    cLogoTex(cEndRollPlayer* player, _sSerial::_sTexture* logo, int32_t start);
    void doTick(int32_t now) override;
    void onDraw() override;
};

class cTitleTex : public cPetitTask
{
public:
    cEndRollPlayer* owner;
    _sSerial::_sTexture* texture;
    float left, top, width, height;
    int32_t created;
    int32_t lastTick;
    int32_t phase = 0;
    int32_t alpha = 254;
    float echoAlpha = 254.0f;
    float spread = 0.0f;

    cTitleTex(cEndRollPlayer* player, _sSerial::_sTexture* title);
    void onTick() override;
    void onDraw() override;
};

class cRedDiamond : public cPetitTask
{
public:
    static constexpr float kCENTRE_X = 590.0f;
    static constexpr float kCENTRE_Y = 384.0f;
    static constexpr float kTURN = 0.13962634f; // 8 degrees a tick
    static constexpr float kTARGET = 48.0f;
    float angle = 0.0f;
    float size = 0.0f;
    int32_t alpha = 254;

    void onTick() override;
    void onDraw() override;
};

} // namespace end_roll
