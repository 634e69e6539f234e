#pragma once
// The cabinet's input through the simulated I/O board, for every test that drives the panel,
// the pedals or the coin chutes as a player does.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "app/base/tInterfaceSupport.h"
#include "cabinet/cUi.h"
#include "cabinet/cUiJVS.h"
#include "cabinet/sInterface.h"
#include "cabinet/sInterfaceJvsManager.h"
#include "engine/system/sSystem.h"
#include "platform/baseboard/JvsSimBoard.h"

namespace car_harness {

// The board's channels and switches set, then one poll of the device as the application's
// pre-update does it. The board is process-wide and each Inputs restarts it, so only the newest
// Inputs (the newest Rig's) may be driven: controls set through an older one wait on a board that
// was shut down.
class Inputs
{
public:
    Inputs()
    {
        Jvs::terminate();
        Jvs::initialize(Jvs::Setup::Internal);
        _board = Jvs::getSimBoard();
        _sInterface::reset();
        cUiJVS::resetErrorLatch();
        _ui = std::make_unique<cUiJVS>();
        // Identity pedal range and no wheel offset: the byte set is the byte read.
        cUiJVS::nAccAdjMin = cUiJVS::nBrkAdjMin = 0;
        cUiJVS::nAccAdjMax = cUiJVS::nBrkAdjMax = 255;
        cUiJVS::nSteerAdj = 0;
        tInterfaceSupport<cUi>::pInstance = _ui.get();
        set(0, 0, 0);
    }
    ~Inputs()
    {
        if (tInterfaceSupport<cUi>::pInstance == _ui.get())
            tInterfaceSupport<cUi>::pInstance = nullptr;
        Jvs::terminate();
        _sInterface::reset();
    }
    Inputs(const Inputs&) = delete;
    Inputs& operator=(const Inputs&) = delete;

    // gas and brake 0..255; steer -128 (left) .. 127 (right).
    void set(uint8_t gas, uint8_t brake, int steer)
    {
        if (_board == nullptr)
            return;
        const int raw = std::max(0, std::min(255, steer + 128));
        _board->setAnalog(0, uint16_t(raw << 8));
        _board->setAnalog(1, uint16_t(gas << 8));
        _board->setAnalog(2, uint16_t(brake << 8));
    }
    // The lever (bits of the second player's switch byte), held until released.
    void setShift(bool down, bool up)
    {
        if (_board == nullptr)
            return;
        // The lever's down and up contacts.
        _board->setSwitchByte(1, 0, uint8_t((down ? 0x10 : 0) | (up ? 0x20 : 0)));
    }
    // The first player's panel keys (switch byte 0), held until the next call; the next poll
    // decodes them (a key set and polled once is a trigger, then a held key).
    enum : uint8_t {
        KEY_START = 0x80,
        KEY_SERVICE = 0x40,
        KEY_UP = 0x20,
        KEY_DOWN = 0x10,
        KEY_LEFT = 0x08,
        KEY_RIGHT = 0x04,
        KEY_VIEW_CHANGE = 0x02,
    };
    void setKeys(uint8_t keys)
    {
        if (_board != nullptr)
            _board->setSwitchByte(0, 0, keys);
    }
    // Coins into a chute (0 or 1) of the board; its counter is read by the next bus polls.
    void insertCoins(size_t chute, uint16_t count)
    {
        if (_board != nullptr)
            _board->insertCoins(chute, count);
    }
    void poll(uint32_t frameTime)
    {
        _sSystem::ulUserExecuteStartTime = frameTime;
        _ui->execute();
        _ui->postExecute();
    }
    cUi& ui() { return *_ui; }

private:
    using Jvs = _sInterfaceJvsManager;
    amJvsSimBoard* _board = nullptr;
    std::unique_ptr<cUiJVS> _ui;
};

} // namespace car_harness
