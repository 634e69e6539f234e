#pragma once
// A text position of the operator test menu: a column and a row of the debug text overlay's
// character grid. Items hand it from one to the next while a page is drawn.
#include <cstdint>

class TCL_LOCATOR
{
public:
    int32_t x = 0; // text column
    int32_t y = 0; // text row

    TCL_LOCATOR() = default;
    TCL_LOCATOR(int32_t column, int32_t row) : x(column), y(row) {}
    TCL_LOCATOR(const TCL_LOCATOR&) = default;
    TCL_LOCATOR& operator=(const TCL_LOCATOR&) = default;

    void Locate(int32_t column, int32_t row)
    {
        x = column;
        y = row;
    }
    TCL_LOCATOR& Move(int32_t dx, int32_t dy)
    {
        x += dx;
        y += dy;
        return *this;
    }
    // Both change the left operand in place, as the menu code has always relied on.
    TCL_LOCATOR& operator+(const TCL_LOCATOR& other) { return Move(other.x, other.y); }
    TCL_LOCATOR& operator-(const TCL_LOCATOR& other) { return Move(-other.x, -other.y); }
};
