#pragma once
// Building the editors' control trees: a control made, named, placed (grid cells), sized (pixels,
// when given) and appended to its parent in one call.
#include "devtools/gui/cGUIControl.h"

namespace guibuild {

template <class T>
T* make(cGUIControl* parent, const char* name, long column, long row, float w = 0, float h = 0)
{
    T* control = new T;
    control->initialize();
    control->setName(name);
    control->setPosition(column, row);
    if (w > 0 && h > 0)
        control->setSize(w, h);
    if (parent)
        parent->appendControl(control);
    return control;
}

} // namespace guibuild
