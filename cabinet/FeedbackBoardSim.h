#pragma once
// Stand-in for the steering wheel's force-feedback board on its serial line. It owns the master
// side of a pseudo-terminal; the game opens the slave side, by the name slaveName() gives, as its
// serial port (set raw at 38,400 baud here too, so the line is raw before the game opens it). A
// worker thread decodes the 4-byte commands (SerialFrame.h), records them, keeps the board state
// they set, and answers every status request with the board's status.
//
// The simulator keeps a slave descriptor of its own open, so that the master side never reports
// a hang-up while the game has the port closed (it closes and reopens it on each entry of the
// force-feedback page).
#include "cabinet/SerialFrame.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace arcade {

class FeedbackBoardSim
{
public:
    // What the commands taken so far have set.
    struct State
    {
        bool servoOn = false;
        int32_t torque = 0; // signed: -amount pushes the wheel right, +amount left
        int32_t vibrationLevel = 0;
        int32_t vibrationPeriod = 0;
        int32_t viscosity[2] = {0, 0};
        int32_t request = 0;
        uint32_t centerings = 0;
        uint32_t statusRequests = 0;
    };

    FeedbackBoardSim() = default;
    // Stops the worker and closes both sides.
    ~FeedbackBoardSim();
    FeedbackBoardSim(const FeedbackBoardSim&) = delete;
    FeedbackBoardSim& operator=(const FeedbackBoardSim&) = delete;

    // Makes the pseudo-terminal pair and starts the worker. False when the host has none to give.
    bool open();
    void close();
    bool isOpen() const { return _master >= 0; }
    // The slave's device name ("" when closed).
    const char* slaveName() const { return _slaveName; }

    // Faults: the status byte every reply carries (0 = fine, else the board's fault; 0-127).
    void setStatus(uint8_t status);
    // A silent board takes commands but never answers.
    void setSilent(bool silent);
    // Writes bytes to the line as they stand (garbage, cut frames), for the host's reader.
    bool sendRaw(const uint8_t* bytes, size_t count);

    // The record keeps the latest commands only, so that a long desktop run stays bounded.
    enum : size_t { kRECORD_LIMIT = 65536 };

    // The commands taken, in order (the latest kRECORD_LIMIT), and the state they set.
    std::vector<SerialFrame> commands() const;
    // Commands taken since the last clearRecord, the ones no longer recorded included.
    size_t commandCount() const;
    State state() const;
    // Bytes the board dropped while looking for frames.
    uint64_t droppedBytes() const;
    uint64_t repliesSent() const;
    // Waits until at least count commands were taken; false when the time ran out first.
    bool waitForCommands(size_t count, uint32_t timeoutMs) const;
    // Forgets the recorded commands and counters; the board state stays.
    void clearRecord();

private:
    void run();
    void take(const SerialFrame& frame);
    void writeAll(const uint8_t* bytes, size_t count);

    int _master = -1;
    int _slave = -1;
    int _wake[2] = {-1, -1}; // a pipe that ends the worker's wait
    char _slaveName[64] = "";
    std::thread _worker;

    mutable std::mutex _lock;
    mutable std::condition_variable _changed;
    std::deque<SerialFrame> _commands; // the latest kRECORD_LIMIT
    State _state;
    SerialFrameReader _reader;
    uint8_t _status = 0;
    bool _silent = false;
    uint8_t _lastOpcode = 0;
    uint64_t _replies = 0;
    size_t _taken = 0;
    uint64_t _droppedBefore = 0; // of the reader, at the last clearRecord
};

} // namespace arcade
