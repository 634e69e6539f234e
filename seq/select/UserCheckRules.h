#pragma once
// The card data view's rules without the screen: the seven settings and their packing into the
// three stored option bytes, the page order, and the texts of the battle and best-time pages.
#include <cstdint>

class cGameConfig;

namespace user_check {

enum ITEM : int32_t {
    ITEM_DIFFICULTY = 0,
    ITEM_VOLUME = 1,
    ITEM_RIVAL_VOICE = 2,
    ITEM_NAVIGATION = 3,
    ITEM_STEERING = 4,
    ITEM_FORCED_END = 5,
    ITEM_RESTORE = 6,
    ITEM_COUNT = 7,
};

struct sMenuItem
{
    int32_t value;
    int32_t defaultValue;
    int32_t minimum;
    int32_t maximum;
};

// The settings page's values; item 0's maximum follows the player's clear count.
class Settings
{
public:
    sMenuItem items[ITEM_COUNT];

    Settings();
    // Difficulty maximum = min(clear count, 10), the count first limited to 0 to 99.
    void setClearCount(int32_t clearCount);
    // From the option bytes; a value outside its item's range becomes the item's default.
    void read(const cGameConfig& config);
    // Into the option bytes, each field limited as stored (bits the view does not own kept).
    void write(cGameConfig& config) const;
    void restoreDefaults();
    // LEFT / RIGHT on a line: one step, held within the item's range; whether it changed.
    bool lower(int32_t item);
    bool raise(int32_t item);
};

// The clear count as shown and stored: 0 to 99.
int32_t limitClearCount(int32_t count);
// The next page on VIEW CHANGE: 0 to 6 and back to 0; page 5 only on English cabinets.
int32_t nextPage(int32_t page, bool japanese);
// The layout's momlist of a page (pages 5 and 6 swap).
int32_t pageMomlist(int32_t page);
// Settings line cursor on UP / DOWN, wrapping over lines 0 to 6.
int32_t cursorUp(int32_t cursor);
int32_t cursorDown(int32_t cursor);
// Win rate in percent as shown: (wins x 10000 / battles) x 0.01; 0 without battles.
double winRate(uint32_t battles, uint32_t wins);
// A best time as minutes'seconds"milliseconds into out (16 bytes); 6,000,000 ms or more shows
// the largest time, a time of 0 or less (or no car) the dashes.
const char* formatBestTime(char* out, int32_t timeMs, bool empty);
// The battle page's texts into out (64 bytes each).
void formatBattles(char* out, uint32_t battles, uint32_t wins, bool japanese);
void formatWinRate(char* out, uint32_t battles, uint32_t wins, bool japanese);
// One settings line as the layout shows it: every value text wrapped in its colour markup
// (current, above the difficulty maximum, other) into out (512 bytes).
const char* formatSettingLine(char* out, int32_t item, const Settings& settings, bool japanese);

} // namespace user_check
