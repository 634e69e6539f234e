#pragma once
// The record an error dialog shows: the error's name, then a Japanese and an English block of a
// heading and up to five lines. Unused texts are null. The texts may hold outline-text markup
// (escapes beginning with '$') and are drawn with it. The pointers refer to static tables; the
// record never owns its texts.

struct sErrorMsg
{
    enum : int {
        kNAME = 0,       // the error's name (the dialog's title)
        kJAPANESE = 1,   // 1-6: the Japanese heading and lines
        kENGLISH = 7,    // 7-12: the English heading and lines
        kBLOCK_SIZE = 6, // heading and five lines
        kTEXT_COUNT = 13,
    };

    const char* texts[kTEXT_COUNT] = {};

    const char* name() const { return texts[kNAME]; }
    // Line 0 is the heading; null outside 0-5 or when unused.
    const char* japanese(int line) const { return block(kJAPANESE, line); }
    const char* english(int line) const { return block(kENGLISH, line); }

private:
    const char* block(int first, int line) const
    {
        return line >= 0 && line < kBLOCK_SIZE ? texts[first + line] : nullptr;
    }
};
