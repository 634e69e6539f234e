#pragma once
// The avatar list of card creation: the male and the female default set, in that order.
#include "app/base/tSelecter.h"

class cAvatarSelect : public tSelecter<char>
{
public:
    enum : long { kMALE = 0, kFEMALE = 1 };

    // Both items, enabled, labelled in Shift-JIS; the cursor on the male set.
    cAvatarSelect();
};
