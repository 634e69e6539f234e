/*
 * Edits car colours with sliders and keeps them as records keyed by car and colour index, stored
 * in a tab-separated Shift-JIS text file. Each update copies the sliders into the current record,
 * hands the editor to the colour select, and writes record values back to the sliders only when
 * refreshSliders is set. load and save go through parse and format, which share one layout of 13
 * columns. Until initialize has built the controls, update and draw do nothing.
 */
#include "ui/screens/cColorChipEditor.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/nuvoset/HostFile.h"
#include "core/nuvoset/Platform.h"
#include "devtools/gui/cButtonGUI.h"
#include "devtools/gui/cGUIControl.h"
#include "devtools/gui/cSliderGUI.h"
#include "devtools/gui/cTabGUI.h"
#include "ui/screens/SelectScreen.h"
#include "ui/screens/cVeloColorSelect.h"

namespace {

// In file column order. No heading may contain white space, because parse skips the header by
// counting words.
const char* const kHEADER[cColorChipEditor::kCOLUMNS] = {
    "クルマID",       "カラーID",       "基本色R",        "基本色G",    "基本色B",
    "反射値A",        "ハイライト色R", "ハイライト色G", "ハイライト色B", "ハイライト色A",
    "ツートン色R",    "ツートン色G",    "ツートン色B",
};

// One slider's label, its position and its page. Labels repeat between the pages, so the table
// index ties a slider to its value: index 8 is the two-tone Color R.
struct SliderRow
{
    const char* name;
    long column, row;
    bool twoTone; // on the "2tone" page
};
// In sColorChip order.
constexpr SliderRow kSLIDERS[sColorChip::kVALUES] = {
    {"Color R", 2, 2, false},      {"Color G", 2, 4, false},      {"Color B", 2, 6, false},
    {"Reflect A", 2, 10, false},   {"Highlight R", 2, 14, false}, {"Highlight G", 2, 16, false},
    {"Highlight B", 2, 18, false}, {"Highlight A", 2, 20, false}, {"Color R", 2, 2, true},
    {"Color G", 2, 4, true},       {"Color B", 2, 6, true},
};

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// One whole token as a 32-bit integer, as %d reads it.
bool readInt(const char* begin, const char* end, int32_t* out)
{
    // Holds up to 23 characters and the terminator that strtoll needs, since the file text is not
    // terminated after each token.
    char token[24];
    const size_t n = size_t(end - begin);
    if (n == 0 || n >= sizeof token)
        return false;
    std::memcpy(token, begin, n);
    token[n] = '\0';
    errno = 0;
    char* stop = nullptr;
    const long long v = std::strtoll(token, &stop, 10);
    // stop must reach the token's end, so 12a is refused, and so is 2147483648, one past the
    // range.
    if (errno != 0 || stop != token + n || v < INT32_MIN || v > INT32_MAX)
        return false;
    *out = int32_t(v);
    return true;
}

cSliderGUI* makeSlider(const SliderRow& row, cGUIControl* page)
{
    auto* slider = new cSliderGUI;
    slider->initialize();
    slider->setName(row.name);
    slider->setPosition(row.column, row.row);
    slider->setSize(350.0f, 6.0f);
    slider->setRange(0.0f, 255.0f);
    page->appendControl(slider);
    return slider;
}

cButtonGUI* makeButton(const char* name, long column, long row, cGUIControl* page)
{
    auto* button = new cButtonGUI;
    button->initialize();
    button->setName(name);
    button->setPosition(column, row);
    button->setSize(40.0f, 16.0f);
    button->setEnableVisible(true);
    page->appendControl(button);
    return button;
}

} // namespace

cColorChipEditor::~cColorChipEditor()
{
    destroy();
}

void cColorChipEditor::initialize(cVeloColorSelect* select)
{
    // Set ahead of the early return, so a second call can change the colour select without
    // rebuilding the controls.
    colorSelect = select;
    if (root)
        return;
    root = new cGUIControl;
    root->initialize();
    tab = new cTabGUI;
    tab->initialize();
    tab->setName("tab");
    tab->setPosition(4, 15);
    tab->setSize(400.0f, 400.0f);
    root->appendControl(tab);
    cGUIControl* pages[2] = {};
    const char* const names[2] = {"Normal", "2tone"};
    for (int p = 0; p < 2; ++p) {
        pages[p] = new cGUIControl;
        pages[p]->initialize();
        pages[p]->setName(names[p]);
        pages[p]->setEnableVisible(false);
        tab->appendControl(pages[p]);
        for (int i = 0; i < sColorChip::kVALUES; ++i) {
            // Each value belongs to exactly one page, so the two passes fill all of sliders: 0 to
            // 7 on Normal, 8 to 10 on 2tone.
            if (kSLIDERS[i].twoTone == (p == 1))
                sliders[i] = makeSlider(kSLIDERS[i], pages[p]);
        }
        if (p == 0) {
            saveButton = makeButton("Save", 2, 22, pages[0]);
            loadButton = makeButton("Load", 20, 22, pages[0]);
        }
    }
}

void cColorChipEditor::destroy()
{
    if (!root)
        return;
    // Only root is deleted here; the pointers to the controls under it are cleared, and a null
    // root lets initialize build them again.
    root->destroy();
    delete root;
    root = nullptr;
    tab = nullptr;
    for (cSliderGUI*& s : sliders)
        s = nullptr;
    saveButton = loadButton = nullptr;
}

void cColorChipEditor::draw(_sSceneManager* manager)
{
    if (root)
        root->draw(manager);
}

void cColorChipEditor::update()
{
    if (!root)
        return;
    root->update();
    // Saving comes before the sliders are read, so the file gets the records as they stood before
    // this update's slider values are stored.
    if (saveButton && saveButton->isOnReleased())
        save();
    sColorChip chip;
    for (int i = 0; i < sColorChip::kVALUES; ++i) {
        snapSlider(sliders[i]);
        chip.values[i] = sliders[i] ? sliders[i]->getValue() : 0.0f;
    }
    setColorChip(chip);
    // Loading follows setColorChip so that the slider values just stored cannot overwrite the
    // loaded record. reload is cleared even when load fails, so a failure is not retried every
    // update.
    if ((loadButton && loadButton->isOnReleased()) || reload) {
        load();
        reload = false;
    }
    if (colorSelect)
        colorSelect->setColor(this);
    const sColorChip shown = getColorChip(colorIndex);
    // After a load, skipping this would let the next update store the old slider positions over
    // the loaded colours.
    if (refreshSliders) {
        for (int i = 0; i < sColorChip::kVALUES; ++i) {
            if (sliders[i])
                sliders[i]->setValue(shown.values[i]);
        }
        refreshSliders = false;
    }
}

void cColorChipEditor::snapSlider(cSliderGUI* slider)
{
    if (!slider)
        return;
    const float v = slider->getValue();
    // Fractions are dropped toward zero, 127.9 becoming 127, and the slider itself is changed so
    // that it agrees with the stored value.
    slider->setValue(std::isfinite(v) ? std::trunc(v) : 0.0f);
}

// The first match wins if the records hold duplicates; a colour with no record gives a default
// chip.
sColorChip cColorChipEditor::getColorChip(long colour) const
{
    for (const sCarColorData& record : chips) {
        if (record.carId == carId && record.colorIndex == colour)
            return record.chip;
    }
    return sColorChip{};
}

void cColorChipEditor::setColorChip(const sColorChip& chip)
{
    for (sCarColorData& record : chips) {
        if (record.carId == carId && record.colorIndex == colorIndex) {
            record.chip = chip;
            return;
        }
    }
    // An unlisted colour gains a record on its first update, which a later save then writes too.
    sCarColorData record;
    record.chip = chip;
    record.carId = carId;
    record.colorIndex = colorIndex;
    chips.push_back(record);
}

std::vector<sCarColorData> cColorChipEditor::parse(const char* text, size_t size, size_t* skipped)
{
    std::vector<sCarColorData> records;
    size_t refused = 0;
    const char* at = text;
    const char* const end = text + size;
    // The header: the first 13 words, wherever their line breaks fall.
    for (int word = 0; word < kCOLUMNS && at < end; ++word) {
        // Splitting on bytes works for Shift-JIS headings because second bytes start at 0x40,
        // above every white space character.
        while (at < end && isSpace(*at))
            ++at;
        while (at < end && !isSpace(*at))
            ++at;
    }
    // The rest of the header's line (its trailing space).
    while (at < end && *at != '\n')
        ++at;
    while (at < end) {
        const char* lineEnd = static_cast<const char*>(std::memchr(at, '\n', size_t(end - at)));
        if (!lineEnd)
            lineEnd = end;
        int32_t values[kCOLUMNS] = {};
        int count = 0;
        bool good = true;
        for (const char* p = at; p < lineEnd;) {
            while (p < lineEnd && isSpace(*p))
                ++p;
            if (p == lineEnd)
                break;
            const char* tokenEnd = p;
            while (tokenEnd < lineEnd && !isSpace(*tokenEnd))
                ++tokenEnd;
            // The count test comes first so that a fourteenth token marks the row bad instead of
            // writing past values.
            if (count >= kCOLUMNS || !readInt(p, tokenEnd, &values[count]))
                good = false;
            ++count;
            p = tokenEnd;
        }
        at = lineEnd < end ? lineEnd + 1 : end;
        if (count == 0)
            continue; // a blank line
        // The two ids may be any 32-bit integer; the eleven colour values must lie in 0 to 255.
        for (int i = 2; good && i < kCOLUMNS; ++i)
            good = values[i] >= 0 && values[i] <= 255;
        if (!good || count != kCOLUMNS) {
            ++refused;
            continue;
        }
        sCarColorData record;
        record.carId = values[0];
        record.colorIndex = values[1];
        for (int i = 0; i < sColorChip::kVALUES; ++i)
            record.chip.values[i] = float(values[2 + i]);
        records.push_back(record);
    }
    if (skipped)
        *skipped = refused;
    return records;
}

std::string cColorChipEditor::format(const std::vector<sCarColorData>& records)
{
    std::string out;
    for (int i = 0; i < kCOLUMNS; ++i) {
        out += select_screen::sjis(kHEADER[i]);
        out += i + 1 < kCOLUMNS ? "\t" : " \n";
    }
    // Thirteen numbers of at most 11 characters, 12 tabs, the space, newline and terminator need
    // 158 bytes; this gives 160.
    char line[kCOLUMNS * 12 + 4];
    for (const sCarColorData& r : records) {
        int32_t v[sColorChip::kVALUES];
        for (int i = 0; i < sColorChip::kVALUES; ++i) {
            const float f = r.chip.values[i];
            // Truncated toward zero; a value past the 32-bit range is pinned to it, NaN is 0.
            v[i] = !std::isfinite(f) && !std::isinf(f) ? 0
                   : f <= -2147483648.0f                 ? INT32_MIN
                   : f >= 2147483648.0f                  ? INT32_MAX
                                                         : int32_t(f);
        }
        std::snprintf(line, sizeof line, "%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d \n",
                      r.carId, r.colorIndex, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8],
                      v[9], v[10]);
        out += line;
    }
    return out;
}

bool cColorChipEditor::load()
{
    nuvo::HostFile file;
    if (file.open(path.c_str(), nuvo::HostFile::MODE_READ) != nuvo::HostFile::RESULT_OK
        || !file.isRegular())
        return false;
    uint64_t bytes = 0;
    if (file.size(&bytes) != nuvo::HostFile::RESULT_OK || bytes > kMAX_FILE_BYTES) {
        nuvo::Platform::printf("[cColorChipEditor] %s is too large, not read\n", path.c_str());
        return false;
    }
    std::string text(size_t(bytes), '\0');
    size_t done = 0;
    if (file.readAt(text.data(), text.size(), 0, &done) != nuvo::HostFile::RESULT_OK)
        return false;
    text.resize(done);
    size_t skipped = 0;
    // Replaces every record, unsaved edits included; the failures above return earlier and leave
    // chips as it was.
    chips = parse(text.data(), text.size(), &skipped);
    if (skipped > 0)
        nuvo::Platform::printf("[cColorChipEditor] %zu malformed rows of %s skipped\n", skipped,
                               path.c_str());
    refreshSliders = true;
    return true;
}

bool cColorChipEditor::save() const
{
    const std::string text = format(chips);
    return nuvo::HostFile::replace(path.c_str(), text.data(), text.size(), true)
           == nuvo::HostFile::RESULT_OK;
}
