#pragma once
// The garage's screens: the car list menu ("S190_garage_m", trunk 0), the car's details panel
// (trunk 1), the car name banner ("S190_garage_car_name_m", trunk 0) and the coin panel of a
// purchase ("S000_Dcard_m", trunk 8). The sequence works out rows and texts; this class puts
// them on the modules by their codes. Main thread only; without the layout manager nothing is
// made and every call does nothing.
#include <cstdint>
#include <string>

class cVeloEffect;

class cVeloGarage
{
public:
    static constexpr int32_t kCAR_ROWS = 5;
    static constexpr int32_t kMENU_ROWS = 6; // the car rows and the new-car row after them
    static constexpr int32_t kPART_ROWS = 8;
    static constexpr long kNO_CAR_PATTERN = 26;
    static constexpr long kHIDDEN = 5;

    // Momlists of the menu (branch 1 leaf 0).
    enum LOOK : long {
        LOOK_OPEN = 0,
        LOOK_SCRAP_LIST = 2,
        LOOK_CLOSE = 3,
        LOOK_QUERY = 4,
        LOOK_SCRAPPED = 5,
    };

    // One car of the list as its row shows it.
    struct sRow
    {
        long namePlate = kNO_CAR_PATTERN;
        long mission = 4; // 4 automatic, 5 manual
        bool twoTone = false;
        float first[3] = {}, second[3] = {}, third[4] = {};
        std::string colour = " "; // the mark and the colour's name
    };

    struct sDetails
    {
        std::string tuning[5];
        std::string record = " ", winRate = " ";
        std::string partNames[kPART_ROWS];
        long partIcons[kPART_ROWS] = {15, 15, 15, 15, 15, 15, 15, 15};
    };

    cVeloEffect* menu = nullptr;
    cVeloEffect* details = nullptr;
    cVeloEffect* banner = nullptr;
    cVeloEffect* coins = nullptr;

    cVeloGarage() = default;
    ~cVeloGarage() { destroy(); }
    cVeloGarage(const cVeloGarage&) = delete;
    cVeloGarage& operator=(const cVeloGarage&) = delete;

    // Makes the four effects: menu, details and banner shown, the coin panel hidden.
    bool initialize();
    void destroy();

    // A look erases the values set before it: set the look first, then the values.
    void setMenuLook(long look);
    void setBannerLook(long look);
    // The menu of `cars` rows (at most 5) with the cursor on row `cursor`; the new-car row after
    // the cars when newEntry, worded for room or for a scrap; the scrap cursor bar in scrapMode.
    void drawMenu(const sRow* rows, int32_t cars, bool newEntry, bool room, int32_t cursor);
    // The question's row: the highlighted new-car text of the cursor row says "scrap".
    void markScrapRow(int32_t row);
    // The cursor bars only (a move).
    void setCursor(int32_t cursor);
    void setDetails(const sDetails& d);
    // The banner's name plate and, beside it, the car's name (" " for none).
    void setBanner(long namePlate, const char* name);
    // The coin panel: opened with the coins needed, counted down, closed (momlist 1) showing
    // the last count.
    void openCoins(long needed);
    void showCoins(long needed);
    void closeCoins(long needed);
    void hideCoins();
};
