/*
 * Keeps an index by name beside the control tree: a box is created once per name, appended to the
 * page that then owns it, and later looked up.
 */
#include "devtools/gui/cGUIPack.h"

#include "devtools/gui/cCheckBoxGUI.h"
#include "devtools/gui/cTabGUI.h"

cGUIPack::~cGUIPack()
{
    cGUIControl::destroy();
    // The boxes went with the tree, so these pointers must not outlive it.
    checkBoxes.clear();
    sliders.clear();
    frame = nullptr;
    page = nullptr;
}

void cGUIPack::addCheckBoxes(const char* name)
{
    const std::string key = name ? name : "";
    if (!page || checkBoxes.count(key) != 0)
        return;
    cCheckBoxGUI* box = new cCheckBoxGUI;
    checkBoxes[key] = box;
    box->initialize();
    box->setPosition(1, long(row));
    box->setName(key.c_str());
    box->setCheck(true);
    box->setSize(float(kBOX_SIZE), float(kBOX_SIZE));
    page->appendControl(box);
    ++row;
    // Starting from row 0, the third box makes the frame 54 pixels high.
    if (frame)
        frame->setSize(float(kFRAME_WIDTH), float(kFRAME_ROW_HEIGHT) * float(row));
}

bool cGUIPack::isChecked(const char* name) const
{
    const auto found = checkBoxes.find(name ? name : "");
    return found != checkBoxes.end() && found->second->isChecked();
}
