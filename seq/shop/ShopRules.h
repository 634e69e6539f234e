#pragma once
// The tuning shop's rules without the screen: when the shop opens and which window it shows,
// the menu of a window, the rows behind an entry, the list window's scrolling, which purchases
// are allowed and what they change, the points count-down, the preview heading and the delayed
// rebuild of the preview car.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/scene/math/sMatrix34.h"
#include "engine/scene/math/sVector3d.h"
#include "ui/screens/cVeloShopPack.h"

class cCarData;
struct cCarSpec;

namespace shop {

enum MENU_MODE : int32_t {
    MODE_PARTS = 0,
    MODE_TUNING = 1,
    MODE_BODY_COLOR = 2,
    MODE_TRANSMISSION = 3,
    MODE_EXIT = 4,
};

constexpr int32_t kPOINTS_MAX = 999999999;
constexpr int32_t kTRANSMISSION_PRICE = 50000;
constexpr int32_t kSTOCK_MAX = 45;
constexpr uint8_t kDECAL_CATEGORY = 0x88;

struct sCategoryInfo
{
    const char* japanese;
    const char* japanese2;
    const char* english;
    const char* english2;
    float heading; // the preview's target heading in degrees; -1 a slow spin
};
// Category 0 to 18; the exit entry's for any other value.
const sCategoryInfo& categoryInfo(int32_t category);
// The tuning index of a category (0, 13, 3, 1, 14 give 0 to 4); -1 for others.
int32_t tuningIndexOf(int32_t category);
// The car's level of a tuning index 0 to 4 (3 bits each of its tuning word).
int32_t tuningLevel(const cCarSpec& car, int32_t index);
void setTuningLevel(cCarSpec& car, int32_t index, int32_t level);
bool fullyTuned(const cCarSpec& car);

struct sMenuComposite
{
    int32_t mode;
    int32_t category;
    char name[64];
    char second[64];
};
sMenuComposite setMenuData(int32_t mode, int32_t category, bool japanese);

// ---- Entry and windows ----
bool shopRuns(int32_t shopCounter, bool noShop);
// The next window kind after the stored one (0, 1, 2, 3, 0, ...); a fully tuned car skips the
// tuning window kinds 0 and 2.
int32_t nextExecMode(int32_t stored, bool carFullyTuned);
// The shop window of a kind: 1 dress-up (2), 3 aero parts (3), else tuning (1).
int32_t windowOf(int32_t kind);

// ---- Menu and rows ----
bool isDecal(uint16_t partId);
// The menu of a window, EXIT last; a parts entry only when the car's shop list has a part of
// its category (decals do not count while the car shows the user team sticker).
std::vector<sMenuComposite> createMenu(int32_t window, const cCarData* record, const cCarSpec& car,
                                       bool stockMode, bool japanese);
std::vector<sPartsDetail> partsRows(const cCarData* record, const cCarSpec& car, int32_t category);
std::vector<sTuningDetail> tuningRows(const cCarData* record, int32_t category);
std::vector<sBodyColorDetail> colorRows(const cCarData* record);

// The list window over a list of rows: 15 rows shown (0 to 14).
struct ListWindow
{
    int32_t first = 0;
    int32_t last = -1;
    int32_t top = 0;
    int32_t bottom = -1;
    int32_t cursorRow = 0;
    int32_t spare = 0;
    int32_t selected = 0;

    void clear() { *this = ListWindow{}; }
    // After a reset for count rows: the window from the top.
    void reset(int32_t count);
    void down();
    void up();
};

// ---- Purchases ----
enum REFUSAL : int32_t { ALLOWED = 0, REFUSED = 1 };
bool partAllowed(int32_t points, const sPartsDetail& row, bool userSticker);
// Only the next step of a tuning index, and only when the points cover it.
bool tuningAllowed(const cCarSpec& car, const sTuningDetail& row, int32_t points);
bool colorAllowed(int32_t savedColor, const sBodyColorDetail& row, int32_t points);
bool transmissionAllowed(const cCarSpec& car, int32_t row, int32_t points);
// Points less the price, within 0 to kPOINTS_MAX.
int32_t takePoints(int32_t points, int32_t price);
// The tuning step bought: the level of its index and the record's flag bits 16 + n.
void applyTuning(cCarSpec& car, const sTuningDetail& row);
// The questions: 1 when the stock would overflow with the parts the purchase displaces.
int32_t questionKind(bool stockMode, int32_t stockCount, int32_t displaced);

// The points shown while they count down over one second from the old value to the new.
struct PointCountDown
{
    int32_t price = 0;
    int32_t end = 99;
    void start(int32_t purchasePrice, int32_t now)
    {
        price = purchasePrice;
        end = now + 1000;
    }
    bool running(int32_t now) const { return now < end; }
    int32_t shown(int32_t points, int32_t now) const;
};

// ---- Texts ----
// The first "XX" of message replaced by name; a message without "XX" gets the name appended
// (never used as a format).
std::string replaceName(const char* message, const char* name);
std::string partsResult(const char* name, bool japanese);
std::string colorResult(const char* name, bool japanese);
std::string transmissionResult(int32_t row, bool japanese);

// ---- Preview ----
// One frame of the heading towards target: 3 degrees the short way, snapped within 6; -1 turns
// 0.4 degrees. The result within 0 to 360.
float stepHeading(float heading, float target);

// The delayed rebuild of the preview car: a change waits for twelve frames of rest.
struct RebuildDelay
{
    enum : uint8_t { IDLE = 0, WAITING = 1, CREATE = 2, LOADING = 3, SWAP = 4 };
    uint8_t state = IDLE;
    uint8_t counter = 0;
    void change()
    {
        state = WAITING;
        counter = 0;
    }
    // One frame; true on the frame the rebuild starts.
    bool frame()
    {
        if (state != WAITING)
            return false;
        const bool due = counter > 10;
        ++counter;
        if (due)
            state = CREATE;
        return due;
    }
};

// ---- Tuning-part model in the parts window ----
// The parts-window camera looks from (0, 5, 10) at the origin; the backdrop stands on the far
// side of the origin on that line.
constexpr float kPARTS_CAMERA_DISTANCE = 11.180339887f; // sqrt(125)
enum TUNING_KIND : int32_t {
    TUNING_KIND_SPIN = 0,  // any model without a pose of its own turns slowly
    TUNING_KIND_FLAT = 1,  // seen from the front, no backdrop
    TUNING_KIND_COUNT = 9, // kinds 0 to 8
};
// The pose kind of a tuning model stem (exact match); 0 for any other stem and for null.
int32_t tuningModelKind(const char* stem);
// The parts-window camera's vertical field of view (radians) that frames a model of bounding
// radius r: 2 atan2(r, sqrt 125).
float partsWindowFov(float radius);
// The backdrop for a model of bounding radius r: scaled 4r, turned about x to face the camera,
// at (0, -5, -10).
_sSerial::_sMatrix34 backdropMatrix(float radius);
// The tuning model's world matrix for a pose kind; kind 0 turns a quarter degree per spin count.
_sSerial::_sMatrix34 tuningPose(int32_t kind, uint32_t spin);
// Where the parts-window camera stands for a pose kind.
_sSerial::_sVector3d partsCameraPosition(int32_t kind);
// The preview car stands on the origin at this height, turned by its heading.
constexpr float kPREVIEW_HEIGHT = 0.6f;

} // namespace shop
