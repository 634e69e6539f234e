#pragma once
// Shared fixtures of the page tests: the cabinet's real services over a temporary state folder
// (EEPROM file, backup records), the simulated I/O board with the input device on it, and a
// test root that runs one page frame by frame as the test mode does.
#include "app/base/cSettingFile.h"
#include "app/base/cTimer.h"
#include "cabinet/amEeprom.h"
#include "cabinet/cBackup.h"
#include "cabinet/cBackup_eeprom.h"
#include "cabinet/cCredit.h"
#include "cabinet/cSystem.h"
#include "cabinet/cUiJVS.h"
#include "cabinet/sArcadeManager.h"
#include "cabinet/sInterface.h"
#include "cabinet/sInterfaceJvsManager.h"
#include "platform/baseboard/JvsSimBoard.h"
#include "testmenu/TclInput.h"
#include "testmenu/TclItem.h"
#include "testmenu/TclMenu.h"
#include "testmenu/TclTest.h"
#include "tests/cabinet/BackupTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace page_test {

using Bytes = std::vector<uint8_t>;
using Jvs = _sInterfaceJvsManager;

// The machine services as the program starts them, on an EEPROM file and a backup folder of the
// test's own. Without an EEPROM the operator record stays absent (g_pBackup_eeprom null).
class Cabinet
{
public:
    explicit Cabinet(bool withEeprom = true) : _withEeprom(withEeprom) {}
    ~Cabinet() { stop(); }

    bool start()
    {
        if (!_state.ok())
            return false;
        arcade::test::setStateFolder(_state.path().c_str());
        const std::string text = std::string("[ Device ]\nBACKUP_FOLDER = records\nEEPROM_FILE = ")
                                 + (_withEeprom ? "eeprom.bin" : "") + "\n";
        cSettingFile settings;
        settings.loadFromMemory(text.data(), text.size());
        _system = std::make_unique<cSystem>();
        tSingletonSupport<cSystem>::_pInstance = _system.get();
        if (!_system->initialize(&settings))
            return false;
        _system->getBackup()->create();
        if (_system->getCredit())
            _system->getCredit()->setCreditParam();
        return true;
    }
    // A restart: the services go and come back on the same files.
    bool restart()
    {
        stop();
        return start();
    }
    void stop()
    {
        if (_system) {
            _system->getBackup()->terminate();
            tSingletonSupport<cSystem>::_pInstance = nullptr;
            _system.reset();
        }
        amEepromExit();
        arcade::test::setStateFolder(nullptr);
    }

    cSystem& system() { return *_system; }
    const backup_test::StateFolder& state() const { return _state; }
    // The EEPROM file's bytes (empty when there is none).
    Bytes eepromFile() const { return backup_test::readFile(_state.file("eeprom.bin")); }
    static uint32_t eepromWrites() { return amEepromTestWriteCount(); }

private:
    backup_test::StateFolder _state;
    bool _withEeprom;
    std::unique_ptr<cSystem> _system;
};

// The simulated I/O board with the cabinet's input device on it, at rest: wheel centred,
// pedals released, no switch closed.
class Board
{
public:
    Board()
    {
        Jvs::terminate();
        Jvs::initialize(Jvs::Setup::Internal);
        _sInterface::reset();
        cUi::lightPatternMask[0] = cUi::lightPatternMask[1] = 0;
        _ui = std::make_unique<cUiJVS>();
        _saved = tInterfaceSupport<cUi>::pInstance;
        tInterfaceSupport<cUi>::pInstance = _ui.get();
        if (amJvsSimBoard* board = sim()) {
            board->setAnalog(0, 0x8000);
            board->setAnalog(1, 0);
            board->setAnalog(2, 0);
        }
    }
    ~Board()
    {
        tInterfaceSupport<cUi>::pInstance = _saved;
        Jvs::terminate();
        _sInterface::reset();
    }

    static amJvsSimBoard* sim() { return Jvs::getSimBoard(); }
    cUiJVS& ui() { return *_ui; }
    // The application's per-frame input poll and lamp write, around one menu tick.
    void poll() { _ui->execute(); }
    void post() { _ui->postExecute(); }

private:
    std::unique_ptr<cUiJVS> _ui;
    cUi* _saved = nullptr;
};

// A test root running one page as the test mode does: each frame the input poll (when a board
// is there), one tick with a word of key levels, the end-of-frame outputs.
class Runner
{
public:
    explicit Runner(Board* board = nullptr) : _board(board) {}

    // Opens the page; its ENTER arrives on this first tick.
    void open(TCL_MENU& page)
    {
        ASSERT_GE(_test.AddMenu(&page), 0);
        frame(0);
    }
    void frame(uint32_t levels)
    {
        if (_board)
            _board->poll();
        _test.OnTick(levels);
        if (_board)
            _board->post();
    }
    void frames(int count, uint32_t levels = 0)
    {
        for (int i = 0; i < count; ++i)
            frame(levels);
    }
    // A press and its release: one push on the first frame.
    void press(uint32_t key)
    {
        frame(key);
        frame(0);
    }
    void decide() { press(TCL_KEY_TEST); }
    void next() { press(TCL_KEY_SERVICE); }
    void up() { press(TCL_KEY_UP); }
    int menus() const { return _test.GetMenuCount(); }
    TCL_TEST& test() { return _test; }

private:
    TCL_TEST _test;
    Board* _board;
};

// The caption of the page's item at `index` (what it would draw now).
inline std::string captionOf(TCL_MENU& page, int index)
{
    TCL_ITEM* item = page.GetItem(index);
    return item ? std::string(item->GetCaption()) : std::string("(no item)");
}

// The item index of the first item whose caption contains `text`, -1 when none.
inline int findItem(TCL_MENU& page, const char* text)
{
    for (int i = 0; i < page.GetItemCount(); ++i)
        if (std::string(page.GetItem(i)->GetCaption()).find(text) != std::string::npos)
            return i;
    return -1;
}

// Moves the page's cursor onto the item at `index` with SERVICE presses (at most a lap).
inline bool moveTo(Runner& runner, TCL_MENU& page, int index)
{
    for (int i = 0; i <= TCL_MENU::kMAX_ITEMS && page.GetCursor() != index; ++i)
        runner.next();
    return page.GetCursor() == index;
}

} // namespace page_test
