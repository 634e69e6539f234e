#pragma once
// What a tool puts on the debug text overlay in one pass: texts at character cells with a colour
// id, kept so that the tool's tests read back what it showed, then handed to the overlay whole.
#include <cstdint>

struct sDevScreen
{
    struct Entry
    {
        int16_t x, y;
        uint8_t colour;
        uint16_t at; // into text
    };
    static constexpr int kENTRIES = 512; // the overlay's own entry limit
    static constexpr int kTEXT = 8192;
    Entry entries[kENTRIES];
    int count = 0;
    char text[kTEXT];
    int used = 0;

    void clear() { count = used = 0; }
    // Dropped when full (the overlay would drop it too).
    void put(int x, int y, int colour, const char* s);
    const char* textOf(const Entry& e) const { return text + e.at; }
    // The entry at a cell, or null.
    const Entry* at(int x, int y) const;
    // Every entry onto the overlay, as plain text (never a format).
    void show() const;
};
