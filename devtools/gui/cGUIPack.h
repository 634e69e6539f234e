#pragma once
// A top control that builds a column of named check boxes in a tab page on demand and answers by
// name whether one is checked. The owner builds the frame (a cTabGUI child of the pack) and its
// page, then sets the first row; the boxes belong to the tree, the maps only index them.
#include <cstdint>
#include <map>
#include <string>

#include "devtools/gui/cGUIControl.h"

class cCheckBoxGUI;
class cSliderGUI;
class cTabGUI;

class cGUIPack : public cGUIControl
{
public:
    enum : uint32_t {
        kFRAME_WIDTH = 272,
        kFRAME_ROW_HEIGHT = 18, // the frame grows by this much a box
        kBOX_SIZE = 12,
    };

    cTabGUI* frame = nullptr;
    cGUIControl* page = nullptr;
    std::map<std::string, cCheckBoxGUI*> checkBoxes;
    std::map<std::string, cSliderGUI*> sliders; // no operation fills it
    uint32_t row = 0;

    cGUIPack() = default;
    // Destroys the whole tree first.
    ~cGUIPack() override;

    // A checked box of that name on the next row of the page, unless one exists; nothing without
    // a page.
    void addCheckBoxes(const char* name);
    // False for a name never added.
    bool isChecked(const char* name) const;
};
