#pragma once
// Plays a file of steps as the cabinet's controls, so that a run without anybody at the cabinet
// (a test, a demonstration under a virtual X server) can go where a player would. One step a
// line, `#` starts a comment:
//
//     wait SEQUENCE [s]    until a sequence of that name (its makeName) runs; at most s seconds
//     wait SEQUENCE:N,M.. [s]  the same, until it runs in one of the states N, M, ... (its own
//                          state machine's numbers: a screen's step that takes the next press)
//     wait A[:N..]|B[:N..] [s]  until either runs (up to four): a step the game may or may not
//                          take (a screen it shows only on line, say), and the one after it
//     gone SEQUENCE [s]    until no sequence of that name runs (work the frame clock does not
//                          pace, such as a network update); at most s seconds
//     sleep s              s seconds of the frame clock, the controls as they are (a screen's
//                          fade or the time it ignores the buttons for)
//     press KEY [frames]   KEY closed for that many frames (default 6), then open again; the
//                          input device steps LEFT_SELECT and RIGHT_SELECT again once they
//                          have been closed 400 ms of the host's clock, which a stepped frame
//                          clock does not pace: one frame steps once
//     hold KEY / free KEY  KEY closed / open until changed
//     pedal GAS|BRAKE v    the pedal's travel, 0 to 255
//     wheel v              the wheel, -128 (full left) to 127
//     coin N               N coins into chute 1, 1 to 99
//     card LINE            LINE to the card unit daemon's control FIFO
//     drive [paced] [s]    the player's car of the running race driven on its guide path until
//                          it reaches the goal or drops out (or the race is gone); paced, the
//                          driver also takes each bend at the speed it allows (ScriptedDriver)
//     shot PATH            the next frame saved as a PNG, its folders made
//
// KEY is a name of cUi's KEY_ bits (START, VIEW_CHANGE, GAS, BRAKE, LEFT_SELECT, RIGHT_SELECT,
// LEFT_BUTTON, RIGHT_BUTTON, UP, DOWN, SHIFT_DOWN, SHIFT_UP, TEST, SERVICE). Times are seconds of
// the frame clock; a wait or gone past its limit (60 s unless given, on the frame clock and the
// host's alike) or a line that is not a step ends the program with status 4 and a line naming
// the script line. One step begins a frame at most, before the input device reads the controls.
// Nothing read is ever executed or used as a path other than the shot's file and the FIFO named
// by the settings file.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ScriptedDriver;

class cScriptPlayer
{
public:
    enum KIND : int32_t {
        WAIT,
        PRESS,
        HOLD,
        FREE,
        PEDAL,
        WHEEL,
        COIN,
        CARD,
        SHOT,
        DRIVE,
        SLEEP,
        GONE
    };
    enum RESULT : int32_t { RUNNING, DONE, FAILED };
    static constexpr int32_t kEXIT_STATUS = 4;
    static constexpr int32_t kDEFAULT_LIMIT_MS = 60000;
    static constexpr int32_t kDEFAULT_PRESS_FRAMES = 6;
    static constexpr int32_t kMAX_LIMIT_S = 3600;
    static constexpr size_t kMAX_LINE = 256;
    static constexpr long kMAX_STATE = 9999;
    static constexpr size_t kMAX_STATES = 16;
    static constexpr size_t kMAX_ALTERNATIVES = 4;

    struct Step
    {
        int32_t kind = WAIT;
        int32_t line = 0;
        std::string text;            // the sequence, the card line or the shot's path
        std::vector<int32_t> states; // a wait's states of the sequence; empty: any
        // A wait's other sequences (text and states each), any of which ends it too.
        std::vector<Step> alternatives;
        uint32_t key = 0;            // a cUi KEY_ bit
        int32_t value = 0;           // frames, travel, wheel, coins, limit in ms
        bool paced = false;          // a drive step's driver paces itself
    };

    // What the steps act on; the program's own (the simulated board, the baseboard, the sequence
    // manager, the window) unless a test gives its own.
    class Controls
    {
    public:
        virtual ~Controls() = default;
        virtual int32_t nowMs() = 0;
        // The host's monotonic clock in ms, which the card unit's daemon and the servers answer
        // by.
        virtual int64_t hostMs();
        virtual bool isRunning(const char* sequenceName) = 0;
        // The state of the running sequence of that name; false when none runs (or the
        // controls cannot tell).
        virtual bool stateOf(const char* sequenceName, int32_t* state);
        // The keys closed now (cUi KEY_ bits), the pedals and the wheel.
        virtual void setControls(uint32_t keys, int32_t gas, int32_t brake, int32_t wheel) = 0;
        virtual bool insertCoins(int32_t count) = 0;
        virtual bool sendCardLine(const std::string& line, std::string* error) = 0;
        virtual bool saveShot(const std::string& path, std::string* error) = 0;
        // Called the frame before a shot's: the texts put from now until the shot are those its
        // picture shows.
        virtual void recordTexts() {}
        // False, once, with the reason, when a shot saveShot took has failed to be written (the
        // program's controls write in the background); waits for the write only when `wait`.
        virtual bool shotsWritten(std::string* error, bool wait);
        // What a driver of the player's car does this frame: DRIVE_NONE with no race (or no car
        // to drive), DRIVE_ON with the pedals and wheel set, DRIVE_END once the car's race is
        // over.
        virtual int32_t drive(int32_t* gasOut, int32_t* brakeOut, int32_t* wheelOut);
        // Whether the driver paces itself from this frame's drive on.
        virtual void pace(bool paced);
    };
    enum DRIVE_STATE : int32_t { DRIVE_NONE, DRIVE_ON, DRIVE_END };

    cScriptPlayer() = default;

    // Reads every step of the script; false naming the first bad line.
    bool load(const char* path);
    bool parse(const std::string& text, const std::string& name);
    // One frame: RUNNING, DONE after the last step, FAILED (see failure()).
    int32_t step(Controls& controls);

    const std::string& failure() const { return failureText; }
    const std::vector<Step>& steps() const { return program; }
    size_t current() const { return next; }

    // The cUi KEY_ bit of a name; 0 for a name the board cannot press.
    static uint32_t keyOf(const std::string& name);

private:
    bool parseLine(const std::string& line, int32_t number, std::string* reason);
    bool fail(int32_t line, const std::string& reason);
    static bool inState(Controls& controls, const Step& s);
    // The wait's sequence, or one of its alternatives, runs in a state it names.
    static bool waitMet(Controls& controls, const Step& s);
    // "NAME" or "NAME:N,M": false with the reason on a bad one.
    static bool parseWaitTarget(const std::string& word, Step* s, std::string* reason);
    void apply(Controls& controls);

    std::string scriptName;
    std::vector<Step> program;
    std::string failureText;
    size_t next = 0;
    bool started = false; // the current step has begun
    int32_t startedAt = 0;
    int64_t startedAtHost = 0;
    int32_t framesLeft = 0;
    uint32_t held = 0;
    uint32_t pressed = 0;
    int32_t gas = 0;
    int32_t brake = 0;
    int32_t wheel = 0;
    bool drove = false; // the current drive step has had a car
    int32_t shotLine = 0; // the last shot step's line, for a write that failed after it
};

// The program's own controls: the overlay of the in-process I/O board and the baseboard's push
// switches, coins into its chute, the card FIFO of [Device] CARD_CONTROL_FIFO, the window read
// back. Opens the FIFO at the first card step, never waiting for a reader.
class cScriptControls : public cScriptPlayer::Controls
{
public:
    explicit cScriptControls(const char* cardFifo);
    ~cScriptControls() override;
    int32_t nowMs() override;
    bool isRunning(const char* sequenceName) override;
    bool stateOf(const char* sequenceName, int32_t* state) override;
    void setControls(uint32_t keys, int32_t gas, int32_t brake, int32_t wheel) override;
    bool insertCoins(int32_t count) override;
    bool sendCardLine(const std::string& line, std::string* error) override;
    // Reads the window back in the frame and writes the picture in the background: on a loaded
    // machine a write took most of a second, a frame the network peer waits on.
    // Beside the picture, PATH.texts: a line for each text the frame drew (see writeTexts).
    bool saveShot(const std::string& path, std::string* error) override;
    void recordTexts() override;
    bool shotsWritten(std::string* error, bool wait) override;
    // The session's race's player car, by the scripted driver.
    int32_t drive(int32_t* gasOut, int32_t* brakeOut, int32_t* wheelOut) override;
    void pace(bool paced) override;

    static constexpr int64_t kWRITE_WAIT_MS = 60000; // a shot's write, at the next or the end

private:
    struct ShotWrite;
    // Waits for the shot being written; false with its failure, or when it outlasts the wait.
    bool finishWrite(std::string* error);

    std::unique_ptr<ScriptedDriver> driver;
    std::string fifoPath;
    int fifo = -1;
    std::shared_ptr<ShotWrite> writing; // the shot being written, shared with its thread
};
