#pragma once
// What the selection and shop scenes read of the cabinet each tick, and the cues they play: the
// input edges, the game clock, the language. Every played cue is also kept in the scene's short
// log, which diagnosis and the tests read.
#include <cstdint>
#include <string>
#include <vector>

class cCarDB;
class cVeloOpInst;
class cVeloTimeLeft;

namespace select_io {

// The input edges of this frame; 0 without the input device.
uint32_t trigger();
// The held keys; 0 without the input device.
uint32_t status();
// The game clock in milliseconds.
int32_t now();
// The cabinet's language is Japanese (also without the system object).
bool japanese();
// The layouts' picture of a car (its flat index); a car the database does not hold, as a card
// may name, shows no car (26).
long carPicture(const cCarDB* cars, uint16_t carId);

// The last cues a scene played, oldest first; at most kKEEP.
class CueLog
{
public:
    static constexpr size_t kKEEP = 64;
    std::vector<std::string> cues;

    // Plays the cue on the screens' effect players and notes it.
    void play(const char* cue);
    // Plays the cue on the music player at the music level and notes it.
    void music(const char* cue);
    bool contains(const char* cue) const;
    void clear() { cues.clear(); }
};

} // namespace select_io

namespace select_io {

// A step's time limit with its warning rings: one ring each time the time left falls to
// rings x 1 s or less.
struct StepLimit
{
    int32_t deadline = 0;
    int32_t rings = 0;
    int32_t warningSeconds = 0; // the rings it started with: the display's red period
    bool running = false;

    void start(int32_t now, int32_t ms, int32_t warningRings)
    {
        deadline = now + ms;
        rings = warningRings;
        warningSeconds = warningRings;
        running = true;
    }
    void stop() { running = false; }
    bool expired(int32_t now) const { return running && now >= deadline; }
    // Whole seconds left, 0 when stopped or past.
    int32_t secondsLeft(int32_t now) const
    {
        return running && deadline > now ? (deadline - now) / 1000 : 0;
    }
    // The seconds a countdown shows: started at the limit's whole seconds, 0 only once expired.
    int32_t shownSeconds(int32_t now) const
    {
        return running && deadline > now ? (deadline - now + 999) / 1000 : 0;
    }
    // Whether a warning ring is due now (counted off).
    bool ring(int32_t now)
    {
        if (!running || rings <= 0 || deadline - now > rings * 1000)
            return false;
        --rings;
        return true;
    }
};

} // namespace select_io

namespace select_io {

// The button guide of the selection steps on "Common_basic_m" (trunk 2): select, OK and a blank
// beside their buttons (patterns 1, 4, 3), a text of the layout's string pool as its title and
// pool text 30 as the line under it.
// Made at its first showing when the layout manager runs; the look and title shown are kept for
// diagnosis either way.
class Guide
{
public:
    static constexpr int32_t kSECOND_LINE = 30;

    cVeloOpInst* panel = nullptr;
    int32_t momlist = -1; // the look shown last (branch 1, leaf 0); -1 never shown
    int32_t title = -1;

    Guide() = default;
    ~Guide() { release(); }
    Guide(const Guide&) = delete;
    Guide& operator=(const Guide&) = delete;

    void show(int32_t look, int32_t titleText);
    void release();
};

// The countdown on screen of a scene's StepLimit: shown while the limit runs, hidden while it
// is stopped. The scene's limit decides; the display only shows it. Made when the layout
// manager runs (not in the headless tests of the rules).
class LimitDisplay
{
public:
    cVeloTimeLeft* display = nullptr;
    bool hidden = false; // kept off the screen whether or not the limit runs

    LimitDisplay() = default;
    ~LimitDisplay() { release(); }
    LimitDisplay(const LimitDisplay&) = delete;
    LimitDisplay& operator=(const LimitDisplay&) = delete;

    // Makes the display hidden.
    void create();
    // Puts the limit's seconds left on the display, or hides it when the limit is stopped.
    void show(const StepLimit& limit, int32_t now);
    // Puts a count of seconds with its red period on the display (unless kept hidden).
    void showSeconds(int32_t seconds, int32_t warningSeconds);
    void hide();
    void release();
};

} // namespace select_io
