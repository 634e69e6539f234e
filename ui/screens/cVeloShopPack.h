#pragma once
// The customising shop's screen pack (pack type 6): the menu bar, the item list of the chosen
// section (rows 0 to 14), the detail panel of the focused item, the help line with the points,
// the button guide, the time limit, the result panel, the menu background, and the purchase and
// exit questions in the layout manager's message dialog. The shop sequence holds the logic and
// calls these operations; the pack only fills and animates layouts. Main thread only.
#include <cstdint>

#include "ui/layout/cVeloPack.h"

class cVeloBackGround;
class cVeloEffect;
class cVeloTimeLeft;

// The item records of the shop sequence, with the fields the pack reads.
struct sTuningDetail
{
    uint8_t step = 1; // 1 to 9: the tuning level the row sells
    const char* name = nullptr;
    const char* help = nullptr;
    int32_t price = 0;
    const char* note = nullptr;
    int32_t noteIcon = -1; // -1 none
    // What the shop sequence keeps of the car's tuning record.
    uint8_t index = 0;     // tuning index 0 to 4
    uint8_t subNumber = 0;
    const char* modelStem = nullptr; // the preview model's file stem
    const char* message = nullptr;   // the result text, "XX" where the name goes
    int32_t value = 0;
    uint16_t partId = 0xFFFF; // the part to fit with the step; 0xFFFF none
    uint16_t key = 0;         // index << 8 | level << 4 | sub-number
    uint8_t flags = 0;        // bits 0-6 raise bits 16-22 of the car's flag word
};

struct sPartsDetail
{
    int32_t kindPicture = 0;
    const char* label = nullptr;
    const char* name = nullptr;
    int32_t state = 0; // 0 to 3
    int32_t price = 0;
    const char* note1 = nullptr;
    int32_t note1Icon = -1;
    const char* note2 = nullptr;
    int32_t note2Icon = -1;
    uint16_t partId = 0xFFFF;
    int32_t category = 0; // the shop category the part is listed under
};

struct sBodyColorDetail
{
    const char* name = nullptr;
    int32_t price = 0;
    uint16_t colorIndex = 0;
};

// The shop's item categories; 15 the gearbox, 18 the exit entry.
enum CAR_SHOP_CATEGORY : int32_t {
    CAR_SHOP_CATEGORY_ENGINE = 0,
    CAR_SHOP_CATEGORY_INTAKE = 1,
    CAR_SHOP_CATEGORY_MUFFLER = 2,
    CAR_SHOP_CATEGORY_SUSPENSION = 3,
    CAR_SHOP_CATEGORY_WHEEL = 4,
    CAR_SHOP_CATEGORY_AERO_SET = 5,
    CAR_SHOP_CATEGORY_FRONT_SPOILER = 6,
    CAR_SHOP_CATEGORY_SIDE_SKIRT = 7,
    CAR_SHOP_CATEGORY_REAR_BUMPER = 8,
    CAR_SHOP_CATEGORY_REAR_SPOILER = 9,
    CAR_SHOP_CATEGORY_HOOD = 10,
    CAR_SHOP_CATEGORY_MIRROR = 11,
    CAR_SHOP_CATEGORY_MISC = 12,
    CAR_SHOP_CATEGORY_BODY = 13,
    CAR_SHOP_CATEGORY_ELECTRONIC = 14,
    CAR_SHOP_CATEGORY_GEARBOX = 15,
    CAR_SHOP_CATEGORY_BODY_COLOR = 16,
    CAR_SHOP_CATEGORY_DECAL = 17,
    CAR_SHOP_CATEGORY_EXIT = 18,
    CAR_SHOP_CATEGORY_COUNT = 19,
};

enum SUBMENU_VELO_WINDOW : int32_t {
    SUBMENU_TUNING = 1,
    SUBMENU_DRESS_UP = 2,
    SUBMENU_OTHER = 3,
};

enum SETUP_DIALOG_TYPE : int32_t {
    SETUP_PURCHASE_SHORT = 0,
    SETUP_PURCHASE = 1,
    SETUP_EXIT_WIDE = 2,
    SETUP_EXIT = 3,
    SETUP_RESULT = 4,
    SETUP_RESULT_NOTE = 5,
    SETUP_RESULT_CLOSE = 6,
    SETUP_RESULT_NOTE_CLOSE = 7,
    SETUP_CLOSE_ALL = 8,
};

enum DISP_DIALOG_TYPE : int32_t {
    DISP_ANSWER = 0,
    DISP_CLOSE = 1,
    DISP_YES = 2,
    DISP_NO = 3,
    DISP_LIST_CURSOR = 4,
    DISP_FINISHED = 5,
    DISP_SHOP_CLOSED = 6,
};

// The shop's wordings, by index (the Japanese or the English text by the language).
enum kSHOP_WORDING_LIST : int32_t { kSHOP_WORDING_COUNT = 20 };
const char* getShopWording(long index);

// text between the grey-out markers into buffer (256 bytes) when grey, else copied; the buffer.
// A null text is " "; a text is cut on a whole character to what fits.
const char* createFieldWord(char* buffer, const char* text, bool grey);

class cVeloShopPack : public cVeloPack
{
public:
    enum : int32_t { kROWS = 15, kTEXT_SIZE = 256, kMENU_ENTRIES = 8 };
    static constexpr const char* s_szStaticOlfGreyOutCharBegin =
        "$c[aaaaaaff:aaaaaaff:aaaaaaff:aaaaaaff]";
    static constexpr const char* s_szStaticOlfGreyOutCharEnd = "$c";
    // The colour of a parts row in state 2, kept as data (the channels above 1 are the layout's).
    static constexpr float kPARTS_STATE2_COLOUR[4] = {0.9f, 2.1f, 3.0f, 1.0f};
    static constexpr float kPARTS_STATE0_COLOUR[4] = {0.1f, 0.1f, 0.1f, 1.0f};

    cVeloEffect* menuBar = nullptr;     // "TUN000_common_menu_bar_m", trunk 0
    cVeloEffect* carName = nullptr;     // "TUN000_common_carname_m", trunk 0
    cVeloEffect* helpLine = nullptr;    // "TUN000_common_basic_m", trunk 3
    cVeloTimeLeft* timeLeft = nullptr;  // "Common_basic_m", trunk 1
    cVeloEffect* detail = nullptr;      // "TUN000_common_basic_m", trunk 4
    cVeloEffect* guide = nullptr;       // "TUN000_common_basic_m", trunk 2
    cVeloEffect* baseFrame = nullptr;   // "Common_basic_m", trunk 0
    cVeloEffect* itemList = nullptr;    // "TUN000_tune_menu_base_m", trunk 0
    cVeloEffect* result = nullptr;      // "TUN090_report_equip_m", trunk 0
    cVeloBackGround* background = nullptr; // "Common_BG_m", trunk 0, scene manager 12
    int32_t subWindow = SUBMENU_TUNING;
    char text[kTEXT_SIZE] = {};

    cVeloShopPack() = default;
    ~cVeloShopPack() override;

    void initialize() override;
    void destroy() override;
    void initMember();

    // ---- Main menu and headline ----
    void startBasic(long window, long headline);
    void resetMenuName();
    void setMenuName(long entry, const char* text1, const char* text2);
    void setMenuCursor(long entry, bool leaving);
    void setMenuTitleTextOther();
    void setMenuTitleTextBodyColor();
    void dispPoint(long points);
    void dispExpireTime(long seconds);
    void setLogoBlank();

    // ---- Item list ----
    void setListCursor(long row);
    void resetSubMenuData_Tuning();
    void resetSubMenuData_Transmission();
    void resetSubMenuData_Parts();
    void resetSubMenuData_BodyColor();
    void setSubMenuData_Tuning(long row, const sTuningDetail* detail, bool owned, bool unavailable,
                               bool focused, bool resultShown);
    void setSubMenuData_Parts(long row, const sPartsDetail* detail, bool unavailable, bool focused,
                              bool resultShown);
    void setSubMenuData_BodyColor(long row, const sBodyColorDetail* detail, bool current,
                                  bool unavailable, bool focused, bool resultShown);
    void setSubMenuData_Transmission(long row, long price, bool owned, bool unavailable,
                                     bool focused, bool resultShown);
    void evalTuningIcon(long category, bool show, bool keepList);

    // ---- Dialogs ----
    void setupDialog(long type, long mode, const char* title, const char* message);
    void dispDialog(long type, long value);
    void arrangeSeqExit(long mode);

    // The step's text: "STEP" with a hyphen and a full-width digit for 0 to 9, "STEP" alone
    // otherwise; into out (32 bytes).
    static const char* stepText(char* out, long step);

private:
    // Stops and deletes every effect made; the members null.
    void releaseEffects();
    void standardButtonGuide();
    bool isSubWindow() const { return subWindow >= 1 && subWindow <= 3; }
    void hideDetailInSubWindow();
    // The parameter record's word of module code of effect, when the module exists.
    static bool setParamWord(cVeloEffect* effect, long code, uint32_t word, long value);
};
