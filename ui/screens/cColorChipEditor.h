#pragma once
// The colour chip editor: a mouse-driven panel of the developer GUI controls that edits a table
// of chip values per car and colour, kept in the text file "data/CAR/CAR_COLOR_DATA.txt". Its
// update runs every frame of the car selection and is what paints the colour choice's chips
// (setColor); the panel is drawn only when the entry pack asks, and the file is written only by
// the panel's Save button. Main thread only.
//
// The file: a Shift-JIS header line of 13 tab-separated column names, then one record a line,
// 13 decimal integers: car id, colour index, then the 11 chip values (each 0 to 255).
// Reading skips the header's 13 words; a line that does not hold exactly 13 integers, or whose
// chip values leave 0..255, is skipped and logged. Saving replaces the file whole (a temporary
// file taken to the medium, then renamed over it).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class cButtonGUI;
class cGUIControl;
class cSliderGUI;
class cTabGUI;
class cVeloColorSelect;
class _sSceneManager;

struct sColorChip
{
    enum : int {
        BASE_R, BASE_G, BASE_B, REFLECT_A, HIGHLIGHT_R, HIGHLIGHT_G, HIGHLIGHT_B, HIGHLIGHT_A,
        TWO_TONE_R, TWO_TONE_G, TWO_TONE_B, kVALUES
    };
    float values[kVALUES] = {};
};

struct sCarColorData
{
    sColorChip chip;
    int32_t carId = 0;
    int32_t colorIndex = 0;
};

class cColorChipEditor
{
public:
    static constexpr const char* kFILE = "data/CAR/CAR_COLOR_DATA.txt";
    static constexpr int kCOLUMNS = 13;
    static constexpr size_t kMAX_FILE_BYTES = 4u << 20; // far above a full table's size

    cGUIControl* root = nullptr; // owns the tree
    cTabGUI* tab = nullptr;
    cSliderGUI* sliders[sColorChip::kVALUES] = {};
    cButtonGUI* saveButton = nullptr;
    cButtonGUI* loadButton = nullptr;

    std::vector<sCarColorData> chips; // in file order
    int32_t carId = 0;
    int32_t colorIndex = 0;
    int32_t cursor = 0;
    bool refreshSliders = false;
    bool reload = false;
    cVeloColorSelect* colorSelect = nullptr; // not owned
    std::string path = kFILE;

    cColorChipEditor() = default;
    ~cColorChipEditor();
    cColorChipEditor(const cColorChipEditor&) = delete;
    cColorChipEditor& operator=(const cColorChipEditor&) = delete;

    void initialize(cVeloColorSelect* select);
    void update();
    void draw(_sSceneManager* manager);
    void destroy();

    // Nothing when the file cannot be opened (or is larger than kMAX_FILE_BYTES); otherwise the
    // list is replaced by the file's records and a slider refresh requested. True when read.
    bool load();
    // False, the file unchanged, when it cannot be written.
    bool save() const;
    // The records read from text (the header first); rows refused are counted in *skipped.
    static std::vector<sCarColorData> parse(const char* text, size_t size, size_t* skipped);
    // The file's text of the records.
    static std::string format(const std::vector<sCarColorData>& records);

    // The values of (current car, colour), all zeros when none.
    sColorChip getColorChip(long colour) const;
    // Into (current car, current colour), appended when absent.
    void setColorChip(const sColorChip& chip);
    static void snapSlider(cSliderGUI* slider);
};
