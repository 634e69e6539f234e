#pragma once
// The sequence that hosts the operator test menu for the whole run of a program started with the
// test flag: it brings the card unit to a known state, then ticks and draws the menu once per
// frame, and when the operator leaves the root page it writes the platform's test-mode marker
// and ends. While it runs, coins and the SERVICE switch make no credits: SERVICE is the menu's
// cursor key, and credits made there would start free games once the menu is left. Without the marker (a folder or the file could not be made) standard error names the
// path and the reason and the program's exit status is 3.
#include <cstdint>

#include "app/cSequence.h"

struct TclPageEntry;

class seqTestmode : public cSequence
{
public:
    static constexpr uint32_t kPLAY_STATE = 0x3FFFF; // phase 3, no mode
    static constexpr uint32_t kCLEAR_COLOR = 0xE6000040;
    static constexpr int32_t kCLEAR_SCENE_MANAGER = 12;
    static constexpr int32_t kEXIT_STATUS_NO_MARKER = 3;

    bool m_isInitializingCard = false;

    // `playState`: the application's play-state word, set to kPLAY_STATE on create (the creator
    // owns it; null: none). `pages` replaces the root's page table (tests; null: the game's).
    explicit seqTestmode(int32_t* playState = nullptr, const TclPageEntry* pages = nullptr)
        : m_pPlayState(playState), m_pPages(pages)
    {}
    ~seqTestmode() override;

    void onCreate(void* arg) override;
    void onTick(void* arg) override;
    void onExit(void* arg) override;
    void onUpdate(void* arg) override;
    void onDraw(void* arg) override;
    void makeName() override;

    // The frame's clear before the scene managers draw, for frames in which no begun manager
    // clears colour (no renderer in test mode): otherwise the text of an earlier page stays.
    static void clearWhenNobodyDoes(void* data);

private:
    static void setClearMode();
    void writeMarker();

    int32_t* m_pPlayState;
    const TclPageEntry* m_pPages;
    bool m_preSceneClearSet = false;
    bool m_savedUseCredit = true; // the credit switch as the menu found it
    bool m_frameworkUp = false; // TclSystem built by this sequence and not yet torn down
};
