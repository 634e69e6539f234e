#pragma once
// The force-feedback board on its serial line (raw, 38,400 baud; frames of SerialFrame.h).
//
// The constructor opens the port named by configure() and sets the start-up state; initialize()
// does nothing. initPolling(elapsed) sends the start-up script's commands whose time has come
// (the script is a table of times) and reads the board's status replies. It returns 1 at 22 s
// when every status reply was fine; a fault, or no status reply by then, goes on with the
// recovery part of the script and returns 1 at 41 s whatever the board does, so no caller waits
// for ever. A quick start (desktop runs) divides every time by 10.
//
// Without a port (no device named, force feedback disabled, or the open fails) initPolling
// returns 1 at once and GetRecv_() is non-zero, so torque stays latched off; the commands do
// nothing. A fault reported at any time latches GetRecv_() for the life of the instance.
//
// Every write waits at most kWRITE_TIMEOUT_MS; reads never wait, except once at the 22 s decision
// for a status reply still on its way (at most kDECISION_WAIT_MS).
#include <cstddef>
#include <cstdint>

#include "cabinet/SerialFrame.h"
#include "cabinet/SerialPort.h"
#include "cabinet/cFeedback.h"

class cFeedbackSCI : public cFeedback
{
public:
    enum : uint32_t {
        kBAUD = 38400,
        kSTARTUP_END_MS = 22000,
        kSTARTUP_FAULT_END_MS = 41000,
        kQUICK_START_DIVISOR = 10,
        kWRITE_TIMEOUT_MS = 20,
        kDECISION_WAIT_MS = 200,      // once per start-up, only for a reply still missing
        kSTATUS_INTERVAL_FRAMES = 60, // execute asks for the status about once a second
    };
    // GetRecv_ without a port, and after a start-up in which the board never answered (board
    // faults are its status byte, 1-127).
    enum : int32_t { RECV_NO_PORT = 0x100, RECV_NO_ANSWER = 0x101 };

    // One row of the start-up script.
    struct ScriptStep
    {
        uint32_t timeMs;
        arcade::SerialOpcode opcode;
        uint8_t arg1;
        uint8_t arg2;
    };
    static const ScriptStep kStartupScript[];
    static const size_t kStartupScriptSize;
    static const ScriptStep kRecoveryScript[]; // after a fault, times from 0 (the start-up)
    static const size_t kRecoveryScriptSize;

    // The port for instances constructed from now on ([Device] FFB_DEVICE, FFB_ENABLE,
    // FFB_QUICK_START). An empty or null device: no port.
    static void configure(const char* device, bool enable, bool quickStart);

    cFeedbackSCI();
    ~cFeedbackSCI() override;
    cFeedbackSCI(const cFeedbackSCI&) = delete;
    cFeedbackSCI& operator=(const cFeedbackSCI&) = delete;

    void initialize() override {}
    int initPolling(long elapsedMs) override;
    void terminate() override;
    // Reads the board's replies; asks for its status every kSTATUS_INTERVAL_FRAMES calls.
    void execute() override;

    void servoOn() override;
    void servoOff() override;
    void centering() override;
    void setViscosity(int first, int second) override;
    void SetRequest_(unsigned long value) override;
    void addTorque(TQ_DIR dir, int amount) override;
    void addVibration(int level, int period) override;
    int32_t GetRecv_() override;

    bool hasPort() const { return _port.isOpen(); }
    bool isStartupDone() const { return _bStartupDone; }
    // Status replies read so far, and the last status byte.
    uint32_t getStatusReplies() const { return _ulStatusReplies; }
    // Commands this instance put on the line.
    uint32_t getCommandsSent() const { return _ulCommandsSent; }

private:
    bool send(arcade::SerialOpcode opcode, int arg1, int arg2);
    void readReplies(uint32_t waitMs);
    void takeReply(const arcade::SerialFrame& frame);
    static void sinkReply(void* context, const arcade::SerialFrame& frame);
    uint32_t scaled(uint32_t timeMs) const;

    arcade::SerialPort _port;
    arcade::SerialFrameReader _reader;
    bool _bQuickStart = false;
    bool _bStartupDone = false;
    bool _bFaultPath = false;
    size_t _nextStep = 0;        // next row of kStartupScript
    size_t _nextRecovery = 0;    // next row of kRecoveryScript
    uint32_t _ulStatusAsked = 0; // status requests sent
    uint32_t _ulStatusReplies = 0;
    uint32_t _ulCommandsSent = 0;
    uint32_t _ulFrames = 0;
    int32_t _nRecv = 0; // latched fault
};
