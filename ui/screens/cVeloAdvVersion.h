#pragma once
// Two banners the attract loop keeps over its screens: the program's version and an operator's
// comment. Each owns one effect, made with the banner and started and stopped by calc from the
// attract state (0 the first-boot warning, 6 title, 8 movie, 9 live race, 14 age rating).
// Main thread only.
#include <cstdint>

class cVeloEffect;

// Whether an attract overlay shows in state: not in 0, 14 or below 0.
bool isAdvShowingState(long state);

class cVeloAdvVersion
{
public:
    static constexpr const char* kSTEM = "A000_version_m";
    static constexpr const char* kVERSION = "1.5";

    cVeloEffect* effect = nullptr;

    cVeloAdvVersion();
    virtual ~cVeloAdvVersion();
    cVeloAdvVersion(const cVeloAdvVersion&) = delete;
    cVeloAdvVersion& operator=(const cVeloAdvVersion&) = delete;

    // Runs and shows the version in every showing state, stopped otherwise.
    void calc(long state);
};

class cVeloAdvComment
{
public:
    static constexpr const char* kSTEM = "A000_common_msg";
    enum : int32_t { kTEXT_SIZE = 256 };

    cVeloEffect* effect = nullptr;
    int32_t style = 1;               // the column of the transform module 2
    char comment[kTEXT_SIZE] = {};   // empty: the banner stays hidden

    cVeloAdvComment();
    virtual ~cVeloAdvComment();
    cVeloAdvComment(const cVeloAdvComment&) = delete;
    cVeloAdvComment& operator=(const cVeloAdvComment&) = delete;

    // Keeps at most 255 bytes of text (cut on a whole Shift-JIS character); null clears it.
    void setComment(long style, const char* text);
    // Runs from title to live race (6 to 9) while a comment is set, stopped otherwise.
    void calc(long state);
};
