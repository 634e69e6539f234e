#pragma once
// The continue screens' two lists: yes and no; retry and new course (or a mode's own pair).
// Each screen adds its items and moves the cursor itself; the classes exist so that every list
// has its own run-time class.
#include "app/base/tSelecter.h"

class ContinueYNSelecter : public tSelecter<long>
{
public:
    enum : long { ITEM_YES = 0, ITEM_NO = 1 };
    ~ContinueYNSelecter() override = default;
};

class ContinueModeSelecter : public tSelecter<long>
{
public:
    enum : long { ITEM_FIRST = 0, ITEM_SECOND = 1 };
    ~ContinueModeSelecter() override = default;
};
