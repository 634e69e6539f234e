#pragma once
// The card data view's screen: the pages of "S160_view_card_data_m" (trunk 0, one look per page
// on branch 0 leaf 0) and its button guide on "Common_basic_m" (trunk 2). The sequence works
// out every text and pattern from the card's record; this class only puts them on the modules
// named by their codes. Main thread only; without the layout manager nothing is made and every
// call does nothing.
#include <cstdint>
#include <string>

class cVeloEffect;
class cVeloOpInst;
namespace _sSerial {
class _sTexture;
}

class cVeloCardDataView
{
public:
    static constexpr int32_t kTRUNK = 0;
    static constexpr int32_t kGARAGE_SLOTS = 3;
    static constexpr int32_t kCOURSES = 12; // two best-time rows a course
    static constexpr int32_t kPASS_ROWS = 12;
    static constexpr int32_t kSETTING_LINES = 7;
    static constexpr long kNO_CAR_PATTERN = 26;

    struct sProfile
    {
        _sSerial::_sTexture* sticker = nullptr;
        _sSerial::_sTexture* avatar = nullptr;
        std::string name;
        bool classShown = false; // title colour, class pattern and top-class marks (Japanese)
        long titleColour = 1;    // 0 with a title, 1 without
        std::string title = " ";
        long classPattern = 0; // class - 1 within 0 to 15
        long topClass = 0;     // 1 for the top class
        bool areaTexts = false; // store, home area and team (Japanese)
        std::string store, home, team, points, playsLeft;
        long carPattern = kNO_CAR_PATTERN;
    };

    struct sGarageSlot
    {
        long carPattern = kNO_CAR_PATTERN;
        long gearbox = 2, swatch = 1, secondSwatch = 1, grey = 2, paint = 1;
        float first[3] = {}, second[3] = {}, greyValue[3] = {}, rgba[4] = {};
        std::string colour = " ";
        long numbered = 0;
        std::string number;
    };

    struct sBattles
    {
        std::string clears;
        long conquered[kCOURSES] = {};
        int32_t courses = 0;
        std::string lines[4];
    };

    struct sTimeRow
    {
        long carPattern = kNO_CAR_PATTERN;
        long flag1 = 2, flag0 = 2;
        std::string time;
    };

    struct sGuide
    {
        long momlist = 0;
        long patterns[3] = {3, 4, 6};
        std::string texts[3];
        std::string title[2];
    };

    cVeloEffect* view = nullptr;
    cVeloOpInst* guide = nullptr;
    long page = -1; // the look shown last

    cVeloCardDataView() = default;
    ~cVeloCardDataView() { destroy(); }
    cVeloCardDataView(const cVeloCardDataView&) = delete;
    cVeloCardDataView& operator=(const cVeloCardDataView&) = delete;

    // Makes the view and the guide, both shown; false without the layout manager.
    bool initialize();
    void destroy();
    void show(bool on);

    // The look of a page (pages 5 and 6 swap their lists: the caller passes the list).
    void showLook(long momlist);
    void fillProfile(const sProfile& p);
    void fillGarage(const sGarageSlot (&slots)[kGARAGE_SLOTS]);
    void fillBattles(const sBattles& b);
    // Dry (false) or wet (true) roads: rows 2i and 2i + 1 are course i's two records.
    void fillBestTimes(bool wet, const sTimeRow* rows, int32_t count);
    void fillPass();
    void fillSettings(long cursor, const std::string (&explanation)[2],
                      const std::string (&lines)[kSETTING_LINES]);
    void setGuide(const sGuide& g);
};
