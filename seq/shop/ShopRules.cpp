/*
 * Answers the tuning shop's questions as free functions over plain data: which menu entries and
 * rows a car gets, what it may buy and what a purchase changes. A caller builds a menu from a
 * window, turns the chosen entry's category into rows, asks one of the allowed checks about a row
 * and then applies the result to the points and the car spec. Rows point into the car's database
 * record, so that record must outlive them. The last part holds the preview's mathematics: heading
 * steps, model poses and the parts-window camera.
 */
#include "seq/shop/ShopRules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "carmodel/spec/cCarSpec.h"
#include "player/database/cCarData.h"

namespace shop {

namespace {

// Indexed directly by category number, so the order of the rows is fixed and a new category goes
// in at its own number. The literals are broken up where a letter from A to F, or a to f, follows
// a hex escape: the compiler would otherwise read that letter as one more digit of the escape.
const sCategoryInfo kCATEGORIES[CAR_SHOP_CATEGORY_COUNT] = {
    {"\x83G\x83\x93\x83W\x83\x93\x81"
     "E\x8b\xec\x93\xae\x8cn",
     "", "Engine", "/Drivetrain", 343.0f}, // 0
    {"\x8bz\x94r\x8b"
     "C\x81"
     "E\x97\xe2\x8bp\x8cn",
     "", "Intake/Exhaust,", "Cooling", 343.0f},             // 1
    {"\x83}\x83t\x83\x89\x81[", "", "Muffler", "", 167.0f}, // 2
    {"\x8a"
     "e\x8e\xed\x91\xab\x82\xdc\x82\xed\x82\xe8",
     "", "Suspension", "", 343.0f}, // 3
    {"\x83z\x83"
     "C\x81[\x83\x8b",
     "", "Wheels", "", -1.0f}, // 4
    {"\x83G\x83"
     "A\x83\x8d\x83Z\x83"
     "b\x83g",
     "", "Ground Effects", "Kits", -1.0f}, // 5
    {"\x83t\x83\x8d\x83\x93\x83g\x83X\x83|\x83"
     "C\x83\x89\x81[",
     "", "Front Spoiler", "", 343.0f}, // 6
    {"\x83T\x83"
     "C\x83h\x83X\x83J\x81[\x83g",
     "\x81^\x83t\x83"
     "F\x83\x93\x83_\x81[",
     "Side Skirts", "/Fender", 343.0f}, // 7
    {"\x83\x8a\x83"
     "A\x83o\x83\x93\x83p\x81[",
     "", "Rear Bumper", "", 167.0f}, // 8
    {"\x83\x8a\x83"
     "A\x83X\x83|\x83"
     "C\x83\x89\x81[",
     "", "Rear Spoiler", "", 167.0f}, // 9
    {"\x83{\x83\x93\x83l\x83"
     "b\x83g",
     "", "Hood", "", 343.0f},                             // 10
    {"\x83~\x83\x89\x81[", "", "Mirrors", "", 343.0f},    // 11
    {"\x82\xbb\x82\xcc\x91\xbc", "", "Misc.", "", -1.0f}, // 12
    {"\x8a"
     "e\x8e\xed\x83{\x83"
     "f\x83"
     "B\x83`\x83\x85\x81[\x83\x93",
     "", "Body", "", 343.0f}, // 13
    {"\x8a"
     "e\x8e\xed\x93"
     "d\x91\x95\x8cn",
     "", "Electronic", "Components", 343.0f}, // 14
    {"\x83g\x83\x89\x83\x93\x83X\x83~\x83"
     "b\x83V\x83\x87\x83\x93",
     "", "Change", "Transmission", 343.0f}, // 15
    {"\x83{\x83"
     "f\x83"
     "B\x93h\x91\x95",
     "", "Body Coating", "", -1.0f}, // 16
    {"\x83X\x83"
     "e\x83"
     "b\x83J\x81[",
     "", "Team Decals", "", -1.0f},  // 17
    {"EXIT", "", "EXIT", "", -1.0f}, // 18
};

void copyText(char* out, size_t size, const char* text)
{
    // Cuts a text that is too long and still ends it with a zero; null gives an empty string.
    std::snprintf(out, size, "%s", text ? text : "");
}

bool hasShopPart(const cCarData* record, const cCarSpec& car, int32_t category)
{
    if (!record)
        return false;
    const bool userSticker = (car.optionFlag & 0x8) != 0;
    for (const cCarPartsShop& offer : record->shopOffers) {
        if (offer.shopTab != category)
            continue;
        // With the user sticker shown, decals do not make the entry appear; any other part offered
        // under the same tab still does.
        if (category == CAR_SHOP_CATEGORY_DECAL && userSticker && isDecal(uint16_t(offer.partId)))
            continue;
        return true;
    }
    return false;
}

const cCarParts* lastPart(const std::vector<cCarParts>& list, int32_t id)
{
    // The loop runs to the end on purpose of the rule that the last of several entries with one id
    // counts. The result points into the list and is lost when the list changes.
    const cCarParts* found = nullptr;
    for (const cCarParts& part : list)
        if (part.id == id)
            found = &part;
    return found;
}

} // namespace

const sCategoryInfo& categoryInfo(int32_t category)
{
    // Any number outside the table is turned into the exit entry before it is used as an index.
    if (category < 0 || category >= CAR_SHOP_CATEGORY_COUNT)
        category = CAR_SHOP_CATEGORY_EXIT;
    return kCATEGORIES[category];
}

int32_t tuningIndexOf(int32_t category)
{
    // The result selects both the bits in the car's tuning word and the list in the record's
    // tunings, so these numbers cannot be reordered. They do not follow category order: category
    // 13 is index 1, category 3 is index 2.
    switch (category) {
    case CAR_SHOP_CATEGORY_ENGINE:
        return 0;
    case CAR_SHOP_CATEGORY_BODY:
        return 1;
    case CAR_SHOP_CATEGORY_SUSPENSION:
        return 2;
    case CAR_SHOP_CATEGORY_INTAKE:
        return 3;
    case CAR_SHOP_CATEGORY_ELECTRONIC:
        return 4;
    default:
        return -1;
    }
}

int32_t tuningLevel(const cCarSpec& car, int32_t index)
{
    // Index 2 starts at bit 6, so a tuning word of 0x00C0 gives level 3. An index outside 0 to 4
    // reads as level 0.
    return index >= 0 && index < 5 ? (car.tuning >> (3 * index)) & 7 : 0;
}

void setTuningLevel(cCarSpec& car, int32_t index, int32_t level)
{
    if (index < 0 || index >= 5)
        return;
    const int shift = 3 * index;
    // Clears the three bits of this index and then sets them, leaving the other levels and bit 15,
    // the transmission choice, as they were. Level 5 for index 1 turns 0x8000 into 0x8028.
    car.tuning = uint16_t((car.tuning & ~(7u << shift)) | (uint32_t(level & 7) << shift));
}

bool fullyTuned(const cCarSpec& car)
{
    // 7 is the highest value three bits can hold, so this is true only when the low 15 bits of the
    // tuning word are all set.
    for (int32_t i = 0; i < 5; ++i)
        if (tuningLevel(car, i) != 7)
            return false;
    return true;
}

sMenuComposite setMenuData(int32_t mode, int32_t category, bool japanese)
{
    // Starts from zeros and copies the texts into the entry's own arrays, at most 63 bytes each.
    sMenuComposite entry{};
    entry.mode = mode;
    entry.category = category;
    const sCategoryInfo& info = categoryInfo(category);
    copyText(entry.name, sizeof entry.name, japanese ? info.japanese : info.english);
    copyText(entry.second, sizeof entry.second, japanese ? info.japanese2 : info.english2);
    return entry;
}

bool shopRuns(int32_t shopCounter, bool noShop)
{
    // The sequence sets the counter back to 0 when the shop opens, so it has to reach 3 again
    // before the next visit.
    return shopCounter >= 3 && !noShop;
}

int32_t nextExecMode(int32_t stored, bool carFullyTuned)
{
    // A stored value of 3, or one out of range, goes on to 0. For a fully tuned car 0 becomes 1
    // and 2 becomes 3, so a stored 1 gives 3 and a stored 3 gives 1; the extra step cannot go past
    // 3.
    int32_t next = stored + 1 < 4 && stored + 1 >= 0 ? stored + 1 : 0;
    if (carFullyTuned && (next == 0 || next == 2))
        ++next;
    return next;
}

int32_t windowOf(int32_t kind)
{
    // Kinds 0 and 2 both open the tuning window, which therefore comes up every second visit for a
    // car that is not fully tuned.
    return kind == 1 ? SUBMENU_DRESS_UP : kind == 3 ? SUBMENU_OTHER : SUBMENU_TUNING;
}

bool isDecal(uint16_t partId)
{
    // The high byte of a part id is its category: 0x8805 is a decal, 0x8705 is not.
    return (partId >> 8) == kDECAL_CATEGORY;
}

std::vector<sMenuComposite> createMenu(int32_t window, const cCarData* record, const cCarSpec& car,
                                       bool stockMode, bool japanese)
{
    struct Item
    {
        int32_t mode, category;
    };
    // These categories are the ones tuningIndexOf knows. They are listed whatever the record
    // holds, so an entry here can lead to an empty list.
    static const Item kTUNING[] = {
        {MODE_TUNING, 0}, {MODE_TUNING, 1}, {MODE_TUNING, 3}, {MODE_TUNING, 13}, {MODE_TUNING, 14}};
    static const Item kDRESS_UP[] = {
        {MODE_PARTS, 2},  {MODE_PARTS, 4},  {MODE_TRANSMISSION, 15}, {MODE_PARTS, 17},
        {MODE_PARTS, 11}, {MODE_PARTS, 12}, {MODE_BODY_COLOR, 16}};
    static const Item kAERO[] = {{MODE_PARTS, 5}, {MODE_PARTS, 6}, {MODE_PARTS, 7},
                                 {MODE_PARTS, 8}, {MODE_PARTS, 9}, {MODE_PARTS, 10}};
    const Item* items = kTUNING;
    size_t count = std::size(kTUNING);
    if (window == SUBMENU_DRESS_UP)
        items = kDRESS_UP, count = std::size(kDRESS_UP);
    else if (window == SUBMENU_OTHER)
        items = kAERO, count = std::size(kAERO);
    std::vector<sMenuComposite> menu;
    for (size_t i = 0; i < count; ++i) {
        const Item& item = items[i];
        // Body coating is offered in stock mode only; transmission has no condition at all.
        if (item.mode == MODE_BODY_COLOR && !stockMode)
            continue;
        if (item.mode == MODE_PARTS && !hasShopPart(record, car, item.category))
            continue;
        menu.push_back(setMenuData(item.mode, item.category, japanese));
    }
    // Added last and without a condition, so the menu has at least one entry even with no record.
    // The sequence relies on this when it reads the front entry and when it leaves out the last
    // one while writing names.
    menu.push_back(setMenuData(MODE_EXIT, CAR_SHOP_CATEGORY_EXIT, japanese));
    return menu;
}

std::vector<sPartsDetail> partsRows(const cCarData* record, const cCarSpec& car, int32_t category)
{
    std::vector<sPartsDetail> rows;
    if (!record)
        return rows;
    const bool userSticker = (car.optionFlag & 0x8) != 0;
    for (const cCarPartsShop& offer : record->shopOffers) {
        if (offer.shopTab != category)
            continue;
        // The same sticker rule as in hasShopPart, applied here to the rows under every tab.
        if (userSticker && isDecal(uint16_t(offer.partId)))
            continue;
        // A single part is looked for first and a parts set second; an offer whose id is in
        // neither list gets no row.
        const cCarParts* part = lastPart(record->parts, offer.partId);
        if (!part)
            part = lastPart(record->partsSets, offer.partId);
        if (!part)
            continue;
        sPartsDetail row;
        row.kindPicture = offer.shopTab;
        row.partId = uint16_t(offer.partId);
        row.category = category;
        row.label = offer.text4.c_str();
        row.name = part->name;
        row.price = part->value;
        // State 3 stands for a part that is not on the car and changes to 0 when the id is found
        // in the car's list, which ends at its end mark or at the last slot.
        row.state = 3;
        for (int slot = 0; slot < cCarSpec::kLIST_SLOTS && !cCarSpec::isListEnd(car.parts[slot]);
             ++slot)
            if (car.parts[slot] == row.partId)
                row.state = 0;
        row.note1 = offer.text4.c_str();
        row.note1Icon = offer.value5;
        row.note2 = offer.text6.c_str();
        row.note2Icon = offer.value7;
        rows.push_back(row);
    }
    return rows;
}

std::vector<sTuningDetail> tuningRows(const cCarData* record, int32_t category)
{
    std::vector<sTuningDetail> rows;
    const int32_t index = tuningIndexOf(category);
    if (!record || index < 0)
        return rows;
    for (const cCarTuning& tuning : record->tunings[index]) {
        sTuningDetail row;
        row.index = uint8_t(index);
        // Held within what the packed fields can store: a level of 9 becomes 7, the top of the
        // three-bit level, and the sub-number stays within four bits.
        row.step = uint8_t(std::clamp(tuning.level, 0, 7));
        row.subNumber = uint8_t(std::clamp(tuning.step, 0, 15));
        row.name = tuning.texts[0].c_str();
        row.help = tuning.texts[1].c_str();
        row.note = tuning.texts[2].c_str();
        row.message = tuning.texts[3].c_str();
        row.modelStem = tuning.shopModel.c_str();
        row.price = tuning.price;
        row.value = tuning.value14;
        row.partId = tuning.partId;
        // Index, step and sub-number in one number: index 2, step 3, sub-number 1 gives 0x0231.
        row.key = uint16_t(index << 8 | (row.step & 0xF) << 4 | (row.subNumber & 0xF));
        // Seven bits are kept, one for each flag that applyTuning looks at.
        row.flags = uint8_t(tuning.value & 0x7F);
        row.noteIcon = tuning.value13;
        rows.push_back(row);
    }
    return rows;
}

std::vector<sBodyColorDetail> colorRows(const cCarData* record)
{
    std::vector<sBodyColorDetail> rows;
    if (!record)
        return rows;
    for (size_t i = 0; i < record->colors.size(); ++i) {
        sBodyColorDetail row;
        // The position in the record's list is the colour number that is later written to the car,
        // so the rows must stay in list order.
        row.colorIndex = uint16_t(i);
        row.name = record->colors[i].name.c_str();
        row.price = record->colors[i].value;
        rows.push_back(row);
    }
    return rows;
}

void ListWindow::reset(int32_t count)
{
    clear();
    // No rows give last = -1, which makes up and down return at once. Twenty rows give last 19 and
    // bottom 14.
    last = count - 1;
    bottom = count > 14 ? 14 : count - 1;
}

// The window shows rows 0 to 14. A list of 16 rows is shown like a longer one (the last row
// scrolls in), so the cursor row never leaves the 15 rows the screen has.
void ListWindow::down()
{
    if (last < 0)
        return;
    ++selected;
    ++cursorRow;
    if (selected > last) {
        // Past the last row the cursor goes back to the first and the window back to the top.
        selected = top = cursorRow = 0;
        bottom = last < 15 ? last : 14;
    } else if (selected >= bottom && bottom < last) {
        // Scrolls one row early, so that a further row stays visible below the cursor. With 20
        // rows, moving from 13 to 14 makes top 1 and bottom 15; the cursor stays on screen row 13,
        // and 1 + 13 is row 14.
        ++top;
        ++bottom;
        cursorRow = 13;
    }
    // Keeps the cursor on an existing row when the list is shorter than the screen.
    cursorRow = std::clamp(cursorRow, 0, std::clamp(last, 0, 14));
}

void ListWindow::up()
{
    if (last < 0)
        return;
    --selected;
    --cursorRow;
    if (selected < 0) {
        // Above the first row the cursor goes to the last. Twenty rows give top 5 and cursor row
        // 14; with three rows the clamp below brings the 14 down to 2.
        selected = bottom = last;
        cursorRow = 14;
        top = last > 14 ? last - 14 : 0;
    } else if (selected <= top && top > 0) {
        // The mirror of the step in down: with top 5, moving from row 6 to 5 makes top 4 and
        // cursor row 1, so the row above stays visible.
        --top;
        --bottom;
        cursorRow = 1;
    }
    cursorRow = std::clamp(cursorRow, 0, std::clamp(last, 0, 14));
}

bool partAllowed(int32_t points, const sPartsDetail& row, bool userSticker)
{
    if (points < row.price)
        return false;
    // The sticker state comes from the caller, while partsRows reads the car's option flag, so a
    // decal that was listed can still be refused here.
    return !(isDecal(row.partId) && userSticker);
}

bool tuningAllowed(const cCarSpec& car, const sTuningDetail& row, int32_t points)
{
    // A car at level 3 can buy step 4 and no other. At level 7 nothing matches, as tuningRows
    // keeps steps at 7 or below.
    return row.step == tuningLevel(car, row.index) + 1 && points >= row.price;
}

bool colorAllowed(int32_t savedColor, const sBodyColorDetail& row, int32_t points)
{
    return row.colorIndex != savedColor && points >= row.price;
}

bool transmissionAllowed(const cCarSpec& car, int32_t row, int32_t points)
{
    // Row 0 is automatic and row 1 manual; only the type the car does not have is sold.
    return (row != 0) != car.isManual() && points >= kTRANSMISSION_PRICE;
}

int32_t takePoints(int32_t points, int32_t price)
{
    // Worked out in 64 bits, so the subtraction cannot overflow before the clamp. 100 points less
    // 300 leaves 0.
    const int64_t left = int64_t(points) - int64_t(price);
    return int32_t(std::clamp<int64_t>(left, 0, kPOINTS_MAX));
}

void applyTuning(cCarSpec& car, const sTuningDetail& row)
{
    setTuningLevel(car, row.index, row.step);
    // Flags are only ever added: flag bit 2 of the row sets bit 18 of carFlag, and bits from
    // earlier steps stay set.
    for (int n = 0; n < 7; ++n)
        if (row.flags & (1u << n))
            car.carFlag |= 1u << (16 + n);
}

int32_t questionKind(bool stockMode, int32_t stockCount, int32_t displaced)
{
    // 43 parts with 2 displaced make 45 and still fit; a third gives 46 and question 1.
    return stockMode && stockCount + displaced > kSTOCK_MAX ? 1 : 0;
}

int32_t PointCountDown::shown(int32_t points, int32_t now) const
{
    if (now >= end)
        return points;
    // points + (end - now) x price / 1000: the old value at the start, the new one at the end.
    const int64_t value = int64_t(points) + int64_t(end - now) * price / 1000;
    // With 400 points left after paying 600 and 500 ms to go, 400 + 500 x 600 / 1000 shows 700.
    // The product can pass the 32-bit range, hence the 64-bit value.
    return int32_t(std::clamp<int64_t>(value, 0, kPOINTS_MAX));
}

std::string replaceName(const char* message, const char* name)
{
    const std::string text = message ? message : "";
    const std::string n = name ? name : "";
    const size_t at = text.find("XX");
    if (at == std::string::npos)
        return text + n;
    // Both letters of the mark are skipped; a second "XX" later in the message stays as it is.
    return text.substr(0, at) + n + text.substr(at + 2);
}

std::string partsResult(const char* name, bool japanese)
{
    char text[256];
    std::snprintf(text, sizeof text,
                  japanese ? "%s\x82\xf0\x8dw\x93\xfc\x82\xb5\x82\xdc\x82\xb5\x82\xbd"
                           : "%s purchased.",
                  name ? name : "");
    return text;
}

std::string colorResult(const char* name, bool japanese)
{
    char text[256];
    std::snprintf(text, sizeof text,
                  japanese ? "%s\x82\xc9\x95\xcf\x8dX\x82\xb5\x82\xdc\x82\xb5\x82\xbd"
                           : "Changed to %s.",
                  name ? name : "");
    return text;
}

std::string transmissionResult(int32_t row, bool japanese)
{
    // Row 1 is manual and any other row automatic, the same test buy uses to set the car's bit.
    if (row == 1)
        return japanese ? "\x83}\x83j\x83\x85\x83"
                          "A\x83\x8b\x83~\x83"
                          "b\x83V\x83\x87\x83\x93\x82\xc9\x8a\xb7\x91\x95\x82\xb5\x82\xdc\x82\xb5"
                          "\x82\xbd"
                        : "Converted to Manual Mission.";
    return japanese
               ? "\x83I\x81[\x83g\x83}\x83`\x83"
                 "b\x83N\x83~\x83"
                 "b\x83V\x83\x87\x83\x93\x82\xc9\x8a\xb7\x91\x95\x82\xb5\x82\xdc\x82\xb5\x82\xbd"
               : "Converted to Automatic Mission.";
}

float stepHeading(float heading, float target)
{
    if (target == -1.0f) {
        heading += 0.4f;
    } else {
        // d is how far the heading lies past the target, counted upwards. From 200 towards 343 it
        // is 217, more than half a turn, so the heading rises to 203; from 200 towards 167 it is
        // 33, so it falls to 197.
        float d = (360.0f - target) + heading;
        if (d > 360.0f)
            d -= 360.0f;
        heading += d > 180.0f ? 3.0f : -3.0f;
        // Without the snap, steps of 3 degrees could swing around the target and not land on it.
        if (std::fabs(target - heading) < 6.0f)
            heading = target;
    }
    // Brought back into one turn, which is what lets the distance above make do with a single
    // subtraction of 360.
    if (heading > 360.0f)
        heading -= 360.0f;
    if (heading < 0.0f)
        heading += 360.0f;
    return heading;
}

namespace {

constexpr float kDEG = 0.017453292519943f;

// Rotation about the vertical axis, degrees; rows (cos, 0, sin), (0, 1, 0), (-sin, 0, cos).
_sSerial::_sMatrix34 rotY(float degrees)
{
    const float c = std::cos(degrees * kDEG), s = std::sin(degrees * kDEG);
    _sSerial::_sMatrix34 r = _sSerial::_sMatrix34::unit;
    r.m[0][0] = c;
    r.m[0][2] = s;
    r.m[2][0] = -s;
    r.m[2][2] = c;
    return r;
}

// Rotation about the horizontal x axis, degrees; rows (1, 0, 0), (0, cos, -sin), (0, sin, cos).
_sSerial::_sMatrix34 rotX(float degrees)
{
    const float c = std::cos(degrees * kDEG), s = std::sin(degrees * kDEG);
    _sSerial::_sMatrix34 r = _sSerial::_sMatrix34::unit;
    r.m[1][1] = c;
    r.m[1][2] = -s;
    r.m[2][1] = s;
    r.m[2][2] = c;
    return r;
}

// rotation * scale, then the translation given in the rotated frame (R t).
_sSerial::_sMatrix34 pose(const _sSerial::_sMatrix34& rotation, float scale,
                          const _sSerial::_sVector3d& t)
{
    _sSerial::_sMatrix34 out = rotation;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            out.m[i][j] = rotation.m[i][j] * scale;
        // Uses the unscaled rotation, so the scale changes the model's size but not its offset.
        out.m[i][3] = rotation.m[i][0] * t.x + rotation.m[i][1] * t.y + rotation.m[i][2] * t.z;
    }
    return out;
}

} // namespace

int32_t tuningModelKind(const char* stem)
{
    // The kinds are the case numbers of tuningPose, so a new stem with its own kind needs a pose
    // there too. The comparison is case-sensitive.
    static const struct
    {
        const char* stem;
        int32_t kind;
    } kKINDS[] = {
        {"LIGHTWEIGHT_LV2", 1},    {"SPOT", 1},        {"PORT_POLISH", 2},
        {"PORT_POLISH_ROTARY", 3}, {"BOA_UP", 4},      {"LIGHTWEIGHT_LV1", 5},
        {"SIDE_PORT_TUNING", 6},   {"RACE_ENGINE", 7}, {"SUPER_CHARGER", 8},
    };
    if (!stem)
        return TUNING_KIND_SPIN;
    for (const auto& k : kKINDS)
        if (std::strcmp(stem, k.stem) == 0)
            return k.kind;
    return TUNING_KIND_SPIN;
}

float partsWindowFov(float radius)
{
    // Half the angle is the one whose tangent is radius over distance; a radius equal to the
    // distance would give 90 degrees.
    return 2.0f * std::atan2(radius, kPARTS_CAMERA_DISTANCE);
}

_sSerial::_sMatrix34 backdropMatrix(float radius)
{
    // The tilt is the slope of the camera's line, 5 up for 10 along, about 26.6 degrees. It is
    // divided by kDEG because rotX takes degrees.
    _sSerial::_sMatrix34 m =
        pose(rotX(-std::atan2(5.0f, 10.0f) / kDEG), 4.0f * radius, _sSerial::_sVector3d::zero);
    // Set afterwards and not passed to pose, which would turn the offset along with the rotation.
    m.setTranslation({0.0f, -5.0f, -10.0f});
    return m;
}

_sSerial::_sMatrix34 tuningPose(int32_t kind, uint32_t spin)
{
    using _sSerial::_sVector3d;
    switch (kind) {
    case 0:
        // 1440 spin counts make one full turn.
        return pose(rotY(float(spin) * 0.25f), 1.0f, _sVector3d::zero);
    case 1: {
        _sSerial::_sMatrix34 m = _sSerial::_sMatrix34::unit;
        // Moved 2 units along z, towards the camera that partsCameraPosition places at z = 10 for
        // this kind.
        m.m[2][3] = 2.0f;
        return m;
    }
    case 2:
        return pose(rotY(64.0f), 2.0f, _sVector3d::zero);
    case 3:
        return pose(rotY(56.0f), 2.0f, _sVector3d(2.6f, -1.65f, 0.0f));
    case 4:
        return pose(rotY(331.2f) * rotX(5.4f), 1.3f, _sVector3d::zero);
    case 5:
        return pose(rotY(333.0f) * rotX(14.4f), 1.0f, _sVector3d::zero);
    case 6:
        return pose(rotY(46.7f), 1.89f, _sVector3d(1.95f, -1.45f, 0.0f));
    case 7:
        return pose(rotY(241.2f), 1.0f, _sVector3d::zero);
    case 8:
        return pose(rotY(50.4f), 1.0f, _sVector3d::zero);
    default:
        return _sSerial::_sMatrix34::unit;
    }
}

_sSerial::_sVector3d partsCameraPosition(int32_t kind)
{
    // The second position is sqrt(125) from the origin, the distance partsWindowFov uses, and
    // backdropMatrix takes its tilt from the same 5 and 10; these change together.
    return kind == TUNING_KIND_FLAT ? _sSerial::_sVector3d(0.0f, 0.0f, 10.0f)
                                    : _sSerial::_sVector3d(0.0f, 5.0f, 10.0f);
}

} // namespace shop
