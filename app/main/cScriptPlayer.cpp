/*
 * Runs a text script against the game, one step at most per call, and supplies the controls that
 * carry the steps out in the program. A script is parsed whole into a list of steps first, so a
 * bad line is refused before anything is pressed. After that each call of the step function looks
 * at the current step, updates the keys, pedals and wheel it keeps between calls, and hands them
 * to the controls as one complete state. The program's controls turn that state into simulated
 * board input, look up running sequences, feed the card FIFO and save screenshots. Pictures are
 * written on a separate thread, whose result comes back through a record guarded by a mutex.
 */
#include "app/main/cScriptPlayer.h"

// Has to be defined before GL/gl.h is included, because the GL headers test it while they are
// being read.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "app/base/PngFile.h"
#include "app/base/cTimer.h"
#include "app/cSequenceManager.h"
#include "cabinet/cUi.h"
#include "car/ScriptedDriver.h"
#include "player/cGameSession.h"
#include "text/sOlfFont.h"
#include "cabinet/sInterfaceJvsManager.h"
#include "engine/system/sSystem.h"
#include "platform/baseboard/JvsSimBoard.h"
#include "platform/baseboard/bcCmd.h"

namespace {

// One script key name and its key bit. keyOf returns 0 for a name it does not find, so a row whose
// key is 0 could not be used.
struct ScriptKey
{
    const char* name;
    uint32_t key;
};

// The keys the board's controls can close.
const ScriptKey kSCRIPT_KEYS[] = {
    {"START", cUi::KEY_START},
    {"VIEW_CHANGE", cUi::KEY_VIEW_CHANGE},
    {"GAS", cUi::KEY_GAS},
    {"BRAKE", cUi::KEY_BRAKE},
    {"LEFT_HELD", cUi::KEY_LEFT_HELD},
    {"LEFT_SELECT", cUi::KEY_LEFT_SELECT},
    {"RIGHT_SELECT", cUi::KEY_RIGHT_SELECT},
    {"LEFT_BUTTON", cUi::KEY_LEFT_BUTTON},
    {"RIGHT_BUTTON", cUi::KEY_RIGHT_BUTTON},
    {"UP", cUi::KEY_UP},
    {"DOWN", cUi::KEY_DOWN},
    {"SHIFT_DOWN", cUi::KEY_SHIFT_DOWN},
    {"SHIFT_UP", cUi::KEY_SHIFT_UP},
    {"TEST", cUi::KEY_TEST},
    {"SERVICE", cUi::KEY_SERVICE},
};

// A whole decimal number within [low, high].
bool wholeNumber(const std::string& word, long low, long high, long* value)
{
    // The length limit comes before the conversion; strtol still reports overflow through errno,
    // which is why errno is cleared first. *value is written only on success, so a caller's
    // default survives a refused word.
    if (word.empty() || word.size() > 12)
        return false;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(word.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < low || v > high)
        return false;
    *value = v;
    return true;
}

// Seconds with at most three decimals, within (0, kMAX_LIMIT_S].
bool seconds(const std::string& word, int32_t* ms)
{
    // Allowing digits and dots alone keeps out what strtod would otherwise take: signs, exponents,
    // hexadecimal, "inf" and "nan". A word such as "1.2.3" passes this test but stops strtod at
    // the second dot and is refused by the *end check.
    if (word.empty() || word.size() > 12
        || word.find_first_not_of("0123456789.") != std::string::npos)
        return false;
    char* end = nullptr;
    const double s = std::strtod(word.c_str(), &end);
    if (*end != '\0' || !(s > 0.0) || s > double(cScriptPlayer::kMAX_LIMIT_S))
        return false;
    *ms = int32_t(s * 1000.0 + 0.5);
    // Rounding can leave nothing: "0.25" gives 250 ms, while "0.0004" gives int(0.4 + 0.5) = 0 and
    // is refused, so an accepted time is at least 1 ms.
    return *ms > 0;
}

// Panel bits of player 1's and player 2's first switch byte.
enum : uint8_t {
    SW_P_START = 0x80,
    SW_P_UP = 0x20,
    SW_P_DOWN = 0x10,
    SW_P_LEFT = 0x08,
    SW_P_RIGHT = 0x04,
    SW_P_PUSH1 = 0x02,
};
// Bits of the baseboard's push switch word; these two switches do not go through the panel
// overlay.
enum : uint32_t { PUSHSW_TEST = 1u << 0, PUSHSW_SERVICE = 1u << 1 };
// Indexes into the overlay's analog array, and also the bit numbers used in its analogSet mask.
enum : size_t { CHANNEL_STEER = 0, CHANNEL_GAS = 1, CHANNEL_BRAKE = 2 };

} // namespace

// Exact, case-sensitive lookup. The 0 for an unknown name is what parseLine tests to refuse a
// press, hold or free step.
uint32_t cScriptPlayer::keyOf(const std::string& name)
{
    for (const ScriptKey& k : kSCRIPT_KEYS) {
        if (name == k.name)
            return k.key;
    }
    return 0;
}

bool cScriptPlayer::load(const char* path)
{
    scriptName = path ? path : "";
    std::ifstream in(scriptName);
    if (!in)
        return fail(0, "the script cannot be opened");
    std::ostringstream text;
    text << in.rdbuf();
    return parse(text.str(), scriptName);
}

// Replaces the steps loaded before and rewinds to the first. Reading stops at the first bad line,
// with the failure text set. A text with no steps is accepted, and step then has nothing to run.
bool cScriptPlayer::parse(const std::string& text, const std::string& name)
{
    scriptName = name;
    program.clear();
    next = 0;
    started = false;
    std::istringstream in(text);
    std::string line;
    int32_t number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (line.size() > kMAX_LINE)
            return fail(number, "the line is too long");
        std::string reason;
        if (!parseLine(line, number, &reason))
            return fail(number, reason);
    }
    return true;
}

// Turns one line into a Step appended to the program. Nothing is appended when it returns false,
// and *reason then holds the form the verb expects or what was wrong. Blank and comment lines
// succeed without adding a step.
bool cScriptPlayer::parseLine(const std::string& raw, int32_t number, std::string* reason)
{
    // A '#' ends the line wherever it stands, inside a card line's text too. find returns npos
    // when there is none, and substr then keeps the whole line.
    std::string line = raw.substr(0, raw.find('#'));
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
        line.pop_back();
    std::istringstream words(line);
    std::string verb;
    if (!(words >> verb))
        return true; // blank or a comment
    std::vector<std::string> args;
    for (std::string w; words >> w;)
        args.push_back(w);
    Step s;
    // Kept in the step so that a failure at run time can name the script line, long after parsing.
    s.line = number;
    long v = 0;
    if (verb == "wait" || verb == "gone") {
        s.kind = verb == "wait" ? WAIT : GONE;
        s.value = kDEFAULT_LIMIT_MS;
        // The default limit is set first and replaced only when a second word is given: "wait RACE
        // 5" ends with s.value = 5000.
        if (args.empty() || args.size() > 2 || (args.size() == 2 && !seconds(args[1], &s.value))) {
            *reason =
                verb == "wait" ? "wait SEQUENCE[:STATE,...] [seconds]" : "gone SEQUENCE [seconds]";
            return false;
        }
        if (s.kind == GONE) {
            s.text = args[0];
            // These characters have a meaning only in a wait, so gone refuses them rather than
            // look for a sequence with such a name.
            if (s.text.find(':') != std::string::npos || s.text.find('|') != std::string::npos) {
                *reason = "gone SEQUENCE [seconds]";
                return false;
            }
        } else {
            // The first choice fills the step itself and the later ones go to its alternatives:
            // "wait A:1,2|B" gives text A with states 1 and 2, and one alternative B. The count
            // includes the first choice, so alternatives holds at most kMAX_ALTERNATIVES - 1
            // entries.
            std::istringstream choices(args[0]);
            size_t count = 0;
            for (std::string word; std::getline(choices, word, '|'); ++count) {
                if (count == kMAX_ALTERNATIVES) {
                    *reason = "wait takes up to 4 sequences joined by |";
                    return false;
                }
                Step* target = &s;
                if (count > 0) {
                    s.alternatives.emplace_back();
                    // This pointer is good for this pass only, because the next emplace_back may
                    // move the vector's elements.
                    target = &s.alternatives.back();
                }
                if (!parseWaitTarget(word, target, reason))
                    return false;
            }
            // getline yields no empty piece after a final separator, so "A|" would otherwise pass
            // as plain "A". args[0] cannot be empty here, since it was read with >>.
            if (args[0].back() == '|') {
                *reason = "wait SEQUENCE[:STATE,...][|SEQUENCE...] [seconds]";
                return false;
            }
        }
    } else if (verb == "sleep") {
        s.kind = SLEEP;
        if (args.size() != 1 || !seconds(args[0], &s.value)) {
            *reason = "sleep seconds";
            return false;
        }
    } else if (verb == "press" || verb == "hold" || verb == "free") {
        s.kind = verb == "press" ? PRESS : verb == "hold" ? HOLD : FREE;
        s.value = kDEFAULT_PRESS_FRAMES;
        const size_t most = s.kind == PRESS ? 2 : 1;
        // The key is stored as part of the test; the checks before it keep args[0] from being read
        // when there is no word. Only press takes a second word, the frame count.
        if (args.empty() || args.size() > most || (s.key = keyOf(args[0])) == 0) {
            *reason = "a key name of the board's controls";
            return false;
        }
        if (args.size() == 2) {
            if (!wholeNumber(args[1], 1, 3600, &v)) {
                *reason = "press KEY [frames], 1 to 3600 frames";
                return false;
            }
            s.value = int32_t(v);
        }
    } else if (verb == "pedal") {
        s.kind = PEDAL;
        if (args.size() != 2 || (args[0] != "GAS" && args[0] != "BRAKE")
            || !wholeNumber(args[1], 0, 255, &v)) {
            *reason = "pedal GAS|BRAKE 0-255";
            return false;
        }
        s.key = args[0] == "GAS" ? cUi::KEY_GAS : cUi::KEY_BRAKE;
        s.value = int32_t(v);
    } else if (verb == "wheel") {
        s.kind = WHEEL;
        if (args.size() != 1 || !wholeNumber(args[0], -128, 127, &v)) {
            *reason = "wheel -128 to 127";
            return false;
        }
        s.value = int32_t(v);
    } else if (verb == "coin") {
        s.kind = COIN;
        if (args.size() != 1 || !wholeNumber(args[0], 1, 99, &v)) {
            *reason = "coin 1 to 99";
            return false;
        }
        s.value = int32_t(v);
    } else if (verb == "card") {
        s.kind = CARD;
        if (args.empty()) {
            *reason = "card LINE";
            return false;
        }
        // The rest of the line as written, its inner blanks kept.
        const size_t at = line.find("card") + 4;
        // The verb is the line's first word, so the first "card" found is the verb itself, even if
        // the text contains it again. args is not empty here, so there is a non-blank character
        // after it to start from.
        s.text = line.substr(line.find_first_not_of(" \t", at));
    } else if (verb == "drive") {
        s.kind = DRIVE;
        s.value = kDEFAULT_LIMIT_MS;
        s.paced = !args.empty() && args[0] == "paced";
        // Index of the optional time among the words: for "drive paced 90" it is 1 and for "drive
        // 90" it is 0. A lone "drive" or "drive paced" keeps the default limit.
        const size_t limit = s.paced ? 1 : 0;
        if (args.size() > limit + 1 || (args.size() == limit + 1 && !seconds(args[limit], &s.value))) {
            *reason = "drive [paced] [seconds]";
            return false;
        }
    } else if (verb == "shot") {
        s.kind = SHOT;
        if (args.size() != 1) {
            *reason = "shot PATH";
            return false;
        }
        s.text = args[0];
    } else {
        *reason = "not a step: " + verb;
        return false;
    }
    program.push_back(s);
    return true;
}

// Returns false so that load and parse can report and return in one statement. A non-empty
// failureText is also the failed state itself: step tests it first and does nothing more once it
// is set.
bool cScriptPlayer::fail(int32_t line, const std::string& reason)
{
    failureText = scriptName + ":" + std::to_string(line) + ": " + reason;
    return false;
}

// Sends the whole state each time, not the change. A key that is both held and pressed stays
// closed when the press ends, because the two sets are kept apart and joined only here.
void cScriptPlayer::apply(Controls& controls)
{
    controls.setControls(held | pressed, gas, brake, wheel);
}

// Called once a frame. At most one script step finishes in a call, so even hold, pedal or wheel
// takes a frame of its own and the game sees each change separately. Returns RUNNING while steps
// remain or the last one has just finished; DONE comes on a later call.
int32_t cScriptPlayer::step(Controls& controls)
{
    if (!failureText.empty())
        return FAILED;
    // A shot's write that failed fails the script; at its end the last one is waited for, so
    // that a script done has all its shots.
    std::string unwritten;
    if (!controls.shotsWritten(&unwritten, next >= program.size())) {
        fail(shotLine, unwritten);
        return FAILED;
    }
    // After the end the controls are still applied on each call, so a key that was held and never
    // freed stays closed.
    if (next >= program.size()) {
        apply(controls);
        return DONE;
    }
    const Step& s = program[next];
    const int32_t now = controls.nowMs();
    // First call for this step: both clocks are noted so that limits count from here. framesLeft
    // starts from the step's value, which press uses as its frame count and shot reuses as a mark.
    if (!started) {
        started = true;
        startedAt = now;
        startedAtHost = controls.hostMs();
        framesLeft = s.value;
        drove = false;
    }
    bool finished = true;
    std::string error;
    switch (s.kind) {
    case WAIT:
        if (!waitMet(controls, s)) {
            finished = false;
            // Past the limit on both clocks: a stepped frame clock runs ahead of the host's
            // while frames are cheap, and what the game waits for (the card unit, a server) may
            // answer in host time.
            if (now - startedAt > s.value && controls.hostMs() - startedAtHost > s.value) {
                std::string what;
                // Builds the message from every choice, for example "no A:1,2 or B within 5000
                // ms". Index 0 is the step itself and index a is alternative a - 1.
                for (size_t a = 0; a <= s.alternatives.size(); ++a) {
                    const Step& target = a == 0 ? s : s.alternatives[a - 1];
                    what += (a == 0 ? "" : " or ") + target.text;
                    for (size_t i = 0; i < target.states.size(); ++i)
                        what += (i == 0 ? ":" : ",") + std::to_string(target.states[i]);
                }
                fail(s.line, "no " + what + " within " + std::to_string(s.value) + " ms");
                return FAILED;
            }
        }
        break;
    case GONE:
        // Only asks whether the sequence runs now. One that has not started yet counts as gone and
        // ends the step at once, so a script has to wait for it first if it means to see it leave.
        if (controls.isRunning(s.text.c_str())) {
            finished = false;
            if (now - startedAt > s.value && controls.hostMs() - startedAtHost > s.value) {
                fail(s.line, s.text + " still runs after " + std::to_string(s.value) + " ms");
                return FAILED;
            }
        }
        break;
    case PRESS:
        // "press START 2" closes the key on two calls, with framesLeft at 2 and then 1. The third
        // call finds 0, opens the key and finishes, so the release is applied for a frame before
        // the next step starts.
        pressed = framesLeft > 0 ? s.key : 0;
        finished = framesLeft-- <= 0;
        break;
    case SLEEP:
        // Timed on the frame clock alone, so with a stepped clock a sleep lasts a fixed number of
        // frames whatever the host's speed.
        finished = now - startedAt >= s.value;
        break;
    case HOLD:
        held |= s.key;
        break;
    case FREE:
        held &= ~s.key;
        break;
    case PEDAL:
        (s.key == cUi::KEY_GAS ? gas : brake) = s.value;
        break;
    case WHEEL:
        wheel = s.value;
        break;
    case COIN:
        if (!controls.insertCoins(s.value)) {
            fail(s.line, "no coin chute to insert into");
            return FAILED;
        }
        break;
    case CARD:
        if (!controls.sendCardLine(s.text, &error)) {
            fail(s.line, error);
            return FAILED;
        }
        break;
    case DRIVE: {
        int32_t g = 0, b = 0, w = 0;
        // Has to come before drive, which uses the pacing for the same frame. It is set again on
        // each call, so a paced drive does not carry over into a later plain one.
        controls.pace(s.paced);
        const int32_t state = controls.drive(&g, &b, &w);
        // No race before the first driven frame means it has not begun, and the step keeps
        // waiting. No race after drove was set means it has gone, and the step ends as if the race
        // were over.
        if (state == DRIVE_ON) {
            drove = true;
            gas = g;
            brake = b;
            wheel = w;
            finished = false;
        } else if (state == DRIVE_END || drove) {
            // Over, or the race went away under the car: the pedals and the wheel let go.
            gas = brake = wheel = 0;
        } else {
            finished = false;
        }
        // The limit covers the wait for the race as well as the race itself. The pedals and wheel
        // are released and applied here because a failed script applies nothing on later calls.
        if (!finished && now - startedAt > s.value) {
            gas = brake = wheel = 0;
            apply(controls);
            fail(s.line, "the race did not end within " + std::to_string(s.value) + " ms");
            return FAILED;
        }
        break;
    }
    case SHOT:
        // The frame after the step began: everything the steps before it changed is drawn.
        if (now == startedAt && framesLeft != -1) {
            // The first call only starts recording texts and sets the mark; the second saves. The
            // mark, not the time, tells them apart, so the shot is still taken if the frame clock
            // has not moved.
            framesLeft = -1;
            finished = false;
            controls.recordTexts();
            break;
        }
        // Noted before saving, because a failed write shows up on a later call, when the current
        // step is already another one.
        shotLine = s.line;
        if (!controls.saveShot(s.text, &error)) {
            fail(s.line, error);
            return FAILED;
        }
        break;
    default:
        break;
    }
    apply(controls);
    if (finished) {
        ++next;
        started = false;
    }
    return RUNNING;
}

// For controls that write nothing in the background: there is never a write to wait for or to
// report.
bool cScriptPlayer::Controls::shotsWritten(std::string*, bool)
{
    return true;
}

// The steady clock does not jump when the system time is set, so limits measured with it hold.
int64_t cScriptPlayer::Controls::hostMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Reads "NAME" or "NAME:STATE,..." into s. Without a colon the state list stays empty, which
// inState takes as any state. "NAME:" and ":1" are both refused, the first for having no state and
// the second for having no name.
bool cScriptPlayer::parseWaitTarget(const std::string& word, Step* s, std::string* reason)
{
    s->text = word;
    const size_t colon = word.find(':');
    if (colon == std::string::npos) {
        if (word.empty()) {
            *reason = "wait SEQUENCE[:STATE,...][|SEQUENCE...] [seconds]";
            return false;
        }
        return true;
    }
    std::istringstream list(word.substr(colon + 1));
    s->text.resize(colon);
    long v = 0;
    for (std::string state; std::getline(list, state, ',');) {
        if (!wholeNumber(state, 0, kMAX_STATE, &v) || s->states.size() >= kMAX_STATES) {
            *reason = "wait SEQUENCE:STATE,... takes 1 to 16 states of 0 to 9999";
            return false;
        }
        s->states.push_back(int32_t(v));
    }
    if (s->text.empty() || s->states.empty()) {
        *reason = "wait SEQUENCE:STATE,... takes 1 to 16 states of 0 to 9999";
        return false;
    }
    return true;
}

// Met when one of the choices both runs and is in a wanted state. The choices are tested in
// written order, but which one matched is not passed on.
bool cScriptPlayer::waitMet(Controls& controls, const Step& s)
{
    if (controls.isRunning(s.text.c_str()) && inState(controls, s))
        return true;
    for (const Step& other : s.alternatives)
        if (controls.isRunning(other.text.c_str()) && inState(controls, other))
            return true;
    return false;
}

bool cScriptPlayer::inState(Controls& controls, const Step& s)
{
    if (s.states.empty())
        return true;
    int32_t state = 0;
    if (!controls.stateOf(s.text.c_str(), &state))
        return false;
    for (const int32_t wanted : s.states)
        if (state == wanted)
            return true;
    return false;
}

// By default no state is known, so a wait that names states cannot be met on controls that do not
// override this; a wait for a name alone still works.
bool cScriptPlayer::Controls::stateOf(const char*, int32_t*)
{
    return false;
}

void cScriptPlayer::Controls::pace(bool) {}

// Reports no race, so on controls without a driver a drive step runs until its limit and fails.
int32_t cScriptPlayer::Controls::drive(int32_t* gasOut, int32_t* brakeOut, int32_t* wheelOut)
{
    *gasOut = *brakeOut = *wheelOut = 0;
    return DRIVE_NONE;
}

// The program's controls
// ------------------------------------------------------------------------------------------------

cScriptControls::cScriptControls(const char* cardFifo)
    : driver(std::make_unique<ScriptedDriver>()), fifoPath(cardFifo ? cardFifo : "")
{}

// Shared by the game thread and the writing thread, each holding its own shared_ptr, so it lives
// until both are finished with it. The path is set before the thread starts and not changed after;
// done and failure are touched only under the mutex.
struct cScriptControls::ShotWrite
{
    std::string path;
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    std::string failure;
};

cScriptControls::~cScriptControls()
{
    // The writing thread is detached, so the last shot is waited for here. No script is left to
    // fail by now, so an error goes to stderr.
    std::string error;
    if (!finishWrite(&error))
        std::fprintf(stderr, "[script] %s\n", error.c_str());
    if (fifo >= 0)
        ::close(fifo);
}

// Waits for the write in progress and reports its outcome once.
bool cScriptControls::finishWrite(std::string* error)
{
    if (!writing)
        return true;
    // Moving the pointer out clears writing on every path, a timeout included, so the same write
    // is not reported twice. w is declared before the lock so that the mutex is unlocked before
    // the record can be freed.
    std::shared_ptr<ShotWrite> w = std::move(writing);
    std::unique_lock<std::mutex> lock(w->mutex);
    if (!w->ended.wait_for(lock, std::chrono::milliseconds(kWRITE_WAIT_MS),
                           [&w] { return w->done; })) {
        *error = w->path + " was not written within " + std::to_string(kWRITE_WAIT_MS) + " ms";
        return false;
    }
    if (w->failure.empty())
        return true;
    *error = w->path + ": " + w->failure;
    return false;
}

bool cScriptControls::shotsWritten(std::string* error, bool wait)
{
    if (!writing)
        return true;
    if (!wait) {
        // The lock is held only inside this block. finishWrite locks the same mutex, which is not
        // recursive, so calling it from in here would deadlock.
        std::lock_guard<std::mutex> lock(writing->mutex);
        if (!writing->done)
            return true;
    }
    return finishWrite(error);
}

int32_t cScriptControls::nowMs()
{
    return cTimer::now();
}

// Looks for an exact name among the slots and counts only a sequence whose life is LIFE_RUNNING.
// Without a sequence manager nothing runs.
bool cScriptControls::isRunning(const char* sequenceName)
{
    const cSequenceManager* manager = cSequenceManager::_pInstance;
    if (!manager)
        return false;
    for (int32_t i = 0; i < cSequenceManager::kSLOT_COUNT; ++i) {
        const cSequence* s = manager->get(i);
        if (s && s->name && s->life == cSequence::LIFE_RUNNING
            && std::strcmp(s->name, sequenceName) == 0)
            return true;
    }
    return false;
}

// If several running sequences share the name, the one in the lowest slot answers. *state is left
// alone when the result is false.
bool cScriptControls::stateOf(const char* sequenceName, int32_t* state)
{
    const cSequenceManager* manager = cSequenceManager::_pInstance;
    if (!manager)
        return false;
    for (int32_t i = 0; i < cSequenceManager::kSLOT_COUNT; ++i) {
        const cSequence* s = manager->get(i);
        if (s && s->name && s->life == cSequence::LIFE_RUNNING
            && std::strcmp(s->name, sequenceName) == 0) {
            *state = s->state;
            return true;
        }
    }
    return false;
}

void cScriptControls::setControls(uint32_t keys, int32_t gasTravel, int32_t brakeTravel,
                                  int32_t wheelPosition)
{
    if (amJvsSimBoard* board = _sInterfaceJvsManager::getSimBoard()) {
        // Built anew on every call, so a key missing from keys is released without any step to
        // clear it.
        amJvsSimBoard::Overlay o;
        uint8_t& p1 = o.panel.switches[0][0];
        uint8_t& p2 = o.panel.switches[1][0];
        p1 |= (keys & cUi::KEY_START) ? SW_P_START : 0;
        p1 |= (keys & cUi::KEY_VIEW_CHANGE) ? SW_P_PUSH1 : 0;
        p1 |= (keys & cUi::KEY_UP) ? SW_P_UP : 0;
        p1 |= (keys & cUi::KEY_DOWN) ? SW_P_DOWN : 0;
        p1 |= (keys & cUi::KEY_LEFT_BUTTON) ? SW_P_LEFT : 0;
        p1 |= (keys & cUi::KEY_RIGHT_BUTTON) ? SW_P_RIGHT : 0;
        p2 |= (keys & cUi::KEY_SHIFT_DOWN) ? SW_P_DOWN : 0;
        p2 |= (keys & cUi::KEY_SHIFT_UP) ? SW_P_UP : 0;
        // The pedals and the wheel: a key closes them fully, a pedal or wheel step sets them.
        const int32_t g = (keys & cUi::KEY_GAS) ? 255 : gasTravel;
        const int32_t b = (keys & cUi::KEY_BRAKE) ? 255 : brakeTravel;
        int32_t w = wheelPosition;
        // Left is tested first and wins when both directions are closed; either one overrides the
        // position set by a wheel step.
        if (keys & (cUi::KEY_LEFT_HELD | cUi::KEY_LEFT_SELECT))
            w = -128;
        else if (keys & cUi::KEY_RIGHT_SELECT)
            w = 127;
        // Puts the 8-bit travel into the high byte: a full pedal of 255 becomes 65280. The wheel
        // is first shifted to start from 0, so -128 gives 0, the centre gives 32768 and 127 gives
        // 65280.
        o.panel.analog[CHANNEL_GAS] = uint16_t(g << 8);
        o.panel.analog[CHANNEL_BRAKE] = uint16_t(b << 8);
        o.panel.analog[CHANNEL_STEER] = uint16_t((w + 128) << 8);
        // Only channels away from rest are marked as set; a released pedal or a centred wheel
        // leaves its bit clear.
        o.analogSet = 0;
        if (g != 0)
            o.analogSet |= 1u << CHANNEL_GAS;
        if (b != 0)
            o.analogSet |= 1u << CHANNEL_BRAKE;
        if (w != 0)
            o.analogSet |= 1u << CHANNEL_STEER;
        board->setOverlay(o);
    }
    if (bcBaseboard* baseboard = _sInterfaceJvsManager::getBaseboard()) {
        // Reads the word back and replaces just the test and service bits, so the other switches
        // keep their state.
        uint32_t bits = baseboard->pushSwitches() & ~(PUSHSW_TEST | PUSHSW_SERVICE);
        bits |= (keys & cUi::KEY_TEST) ? PUSHSW_TEST : 0u;
        bits |= (keys & cUi::KEY_SERVICE) ? PUSHSW_SERVICE : 0u;
        baseboard->setPushSwitches(bits);
    }
}

// Inserts into chute 0. False means there is no simulated board, which step reports as a failure
// of the script.
bool cScriptControls::insertCoins(int32_t count)
{
    amJvsSimBoard* board = _sInterfaceJvsManager::getSimBoard();
    if (!board)
        return false;
    board->insertCoins(0, uint16_t(count));
    return true;
}

bool cScriptControls::sendCardLine(const std::string& line, std::string* error)
{
    if (fifoPath.empty()) {
        *error = "no [Device] CARD_CONTROL_FIFO";
        return false;
    }
    // Opened at the first card line and kept open for the later ones until the destructor closes
    // it.
    if (fifo < 0) {
        // Without waiting: a FIFO nobody reads is an error, not a hang.
        fifo = ::open(fifoPath.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fifo < 0) {
            *error = "the card FIFO cannot be opened: " + std::string(std::strerror(errno));
            return false;
        }
    }
    const std::string text = line + "\n";
    // The descriptor does not block, so a full FIFO makes the write fail or fall short instead of
    // stopping the frame; both count as an error.
    if (::write(fifo, text.data(), text.size()) != ssize_t(text.size())) {
        *error = "the card line could not be written whole";
        return false;
    }
    return true;
}

// Starts the record that saveShot ends a frame later, so the texts belong to the frame in the
// picture.
void cScriptControls::recordTexts()
{
    _sOlfFont::beginPutRecord();
}

namespace {

// Encodes one UTF-16 unit as one to three bytes: 0x00E9 becomes C3 A9 and 0x3042 becomes E3 81 82.
void appendUtf8(std::string& out, char16_t unit)
{
    if (unit < 0x80) {
        // Line breaks inside a text become blanks, because the file holds one text a line.
        out += unit == '\n' || unit == '\r' || unit == '\t' ? ' ' : char(unit);
    } else if (unit < 0x800) {
        out += char(0xC0 | (unit >> 6));
        out += char(0x80 | (unit & 0x3F));
    } else {
        // A surrogate half stands as it is: the texts are checked by place, not read.
        out += char(0xE0 | (unit >> 12));
        out += char(0x80 | ((unit >> 6) & 0x3F));
        out += char(0x80 | (unit & 0x3F));
    }
}

// PATH.texts: the texts of the frame in the window's pixels (x right, y down from the top
// left), one a line: "left top right bottom alpha text". The layouts draw by the 3D rule in a
// plane of the window's size with its origin at the centre and y up; the 2D rule's plane is the
// window's own.
bool writeTexts(const std::string& path, const std::vector<_sOlfFont::PutRecord>& texts,
                uint32_t width, uint32_t height, std::string* error)
{
    std::string body = "# left top right bottom alpha text\n";
    char line[96];
    for (const _sOlfFont::PutRecord& r : texts) {
        float left = r.minX, right = r.maxX, top = r.minY, bottom = r.maxY;
        // In a 1280 by 720 window a text with minX -100, maxY 50 and minY 10 gets left 540, top
        // 310 and bottom 350. The top comes from maxY because y changes direction.
        if (!r.twoD) {
            left += float(width) * 0.5f;
            right += float(width) * 0.5f;
            top = float(height) * 0.5f - r.maxY;
            bottom = float(height) * 0.5f - r.minY;
        }
        std::snprintf(line, sizeof line, "%.0f %.0f %.0f %.0f %u ", double(left), double(top),
                      double(right), double(bottom), unsigned(r.alpha));
        body += line;
        for (const char16_t unit : r.text)
            appendUtf8(body, unit);
        body += '\n';
    }
    const std::string file = path + ".texts";
    // Written under another name and renamed when complete, so a program watching for the .texts
    // file does not find it half written. The inner block closes the stream before the rename.
    const std::string temporary = file + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << body;
        if (!out.flush()) {
            *error = file + ": the file cannot be written";
            return false;
        }
    }
    if (std::rename(temporary.c_str(), file.c_str()) != 0) {
        *error = file + ": the file cannot be written";
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace

bool cScriptControls::saveShot(const std::string& path, std::string* error)
{
    const uint32_t width = _sSystem::ulWindowSizeX;
    const uint32_t height = _sSystem::ulWindowSizeY;
    if (width == 0 || height == 0) {
        *error = "no window to save";
        return false;
    }
    // One write at a time, in the order of the script: a failed one fails the script here.
    if (!finishWrite(error))
        return false;
    const int64_t began = hostMs();
    std::vector<uint8_t> rgb(size_t(width) * height * 3);
    // The frame's draw phase runs before the program's frame and the buffers swap after it: the
    // back buffer holds the frame just drawn.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // With GL's default alignment of 4, rows would be padded whenever width * 3 is not a multiple
    // of 4: 1366 pixels take 4098 bytes but would be stored as 4100, more than rgb has room for.
    // The alignment of 1 set just above matches the tight buffer.
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, GLsizei(width), GLsizei(height), GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    // GL's rows run bottom up, the image's top down.
    const size_t row = size_t(width) * 3;
    std::vector<uint8_t> tmp(row);
    // Swaps row y with row height - 1 - y over half the height; with an odd height the middle row
    // is already in place.
    for (uint32_t y = 0; y < height / 2; ++y) {
        uint8_t* a = rgb.data() + size_t(y) * row;
        uint8_t* b = rgb.data() + size_t(height - 1 - y) * row;
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
    // Taken on the game thread, so the writing thread works on its own copy of the texts and not
    // on the font's record.
    std::vector<_sOlfFont::PutRecord> texts = _sOlfFont::endPutRecord();
    size_t lit = 0;
    for (size_t i = 0; i < rgb.size(); i += 3)
        lit += (rgb[i] | rgb[i + 1] | rgb[i + 2]) != 0;
    // The time in the frame, for a frame a cabinet's peer found long: reading back waits for the
    // frame's draw.
    std::printf("[script] shot %s read back in %lld ms: %ux%u, %zu lit pixels\n", path.c_str(),
                static_cast<long long>(hostMs() - began), width, height, lit);
    auto w = std::make_shared<ShotWrite>();
    w->path = path;
    writing = w;
    // Everything the thread needs is moved or copied into it and it does not use this object, so
    // it can outlast the controls if the wait for it times out.
    std::thread([w, image = std::move(rgb), texts = std::move(texts), width, height] {
        const auto start = std::chrono::steady_clock::now();
        // Filled without the lock, since the slow work happens before it is taken; the game thread
        // can test done meanwhile without being held up.
        std::string why;
        // The texts beside the picture, in the folders the picture's write made.
        const bool written = png_file::write(w->path.c_str(), image.data(), width, height, &why) &&
                             writeTexts(w->path, texts, width, height, &why);
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - start);
        if (written)
            std::printf("[script] shot %s written in %lld ms\n", w->path.c_str(),
                        static_cast<long long>(took.count()));
        // The failure text and done are set under one lock, so whoever sees done also sees the
        // right text.
        std::lock_guard<std::mutex> lock(w->mutex);
        w->failure = written ? std::string() : why;
        w->done = true;
        w->ended.notify_all();
    }).detach();
    return true;
}

void cScriptControls::pace(bool paced)
{
    driver->paced = paced;
}

// Asks the driver for this frame's pedals and wheel and translates its result into the player's
// codes. Without a game session the driver is given a null race.
int32_t cScriptControls::drive(int32_t* gasOut, int32_t* brakeOut, int32_t* wheelOut)
{
    const cGameSession* session = cGameSession::_pInstance;
    ScriptedControls c;
    // The count is taken before and after driving, so a put-back is logged only in the frame it
    // happens.
    const int32_t before = driver->putBacks();
    const int32_t found = driver->driveRace(session != nullptr ? session->getRace() : nullptr, &c);
    // A put-back to the last good state, for a run whose car is slow to reach the goal (seen by
    // the paced driver only).
    if (driver->putBacks() > before)
        std::printf("[script] the car was put back at path position %.0f (%d in a row there)\n",
                    double(driver->putBackAt()), int(driver->putBacks()));
    *gasOut = c.gas;
    *brakeOut = c.brake;
    *wheelOut = c.steer;
    return found == ScriptedDriver::RACE_DRIVING ? cScriptPlayer::DRIVE_ON
           : found == ScriptedDriver::RACE_ENDED ? cScriptPlayer::DRIVE_END
                                                 : cScriptPlayer::DRIVE_NONE;
}
