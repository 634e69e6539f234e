// Fuzz target: the scripted controls' file. The input is a script: it is read, and a script
// that reads is played for at most 200 frames on controls that record what they are given.
// Checked: a refused script names its line and plays nothing; the keys set are only board keys;
// pedals and wheel stay in their ranges; no step runs before the one before it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/main/cScriptPlayer.h"
#include "cabinet/cUi.h"
#include "fuzz/FuzzSupport.h"

namespace {

using fuzzsupport::check;

constexpr uint32_t kBOARD_KEYS = cUi::KEY_START | cUi::KEY_VIEW_CHANGE | cUi::KEY_GAS
                                 | cUi::KEY_BRAKE | cUi::KEY_LEFT_HELD | cUi::KEY_LEFT_SELECT
                                 | cUi::KEY_RIGHT_SELECT | cUi::KEY_LEFT_BUTTON
                                 | cUi::KEY_RIGHT_BUTTON | cUi::KEY_UP | cUi::KEY_DOWN
                                 | cUi::KEY_SHIFT_DOWN | cUi::KEY_SHIFT_UP | cUi::KEY_TEST
                                 | cUi::KEY_SERVICE;

class Recorder : public cScriptPlayer::Controls
{
public:
    int32_t clock = 0;
    int32_t nowMs() override { return clock; }
    bool isRunning(const char* name) override { return name[0] != '\0' && (name[0] & 1) != 0; }
    void setControls(uint32_t keys, int32_t gas, int32_t brake, int32_t wheel) override
    {
        check((keys & ~kBOARD_KEYS) == 0);
        check(gas >= 0 && gas <= 255 && brake >= 0 && brake <= 255);
        check(wheel >= -128 && wheel <= 127);
    }
    bool insertCoins(int32_t count) override
    {
        check(count >= 1 && count <= 99);
        return true;
    }
    bool sendCardLine(const std::string& line, std::string*) override
    {
        check(!line.empty() && line.size() <= cScriptPlayer::kMAX_LINE);
        return true;
    }
    bool saveShot(const std::string& path, std::string*) override
    {
        check(!path.empty());
        return true;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    cScriptPlayer player;
    Recorder controls;
    if (!player.parse(text, "f.play")) {
        check(player.failure().rfind("f.play:", 0) == 0);
        check(player.step(controls) == cScriptPlayer::FAILED);
        return 0;
    }
    size_t last = 0;
    for (int frame = 0; frame < 200; ++frame) {
        controls.clock += 16;
        const int32_t result = player.step(controls);
        check(player.current() >= last && player.current() <= player.steps().size());
        last = player.current();
        if (result != cScriptPlayer::RUNNING)
            break;
    }
    return 0;
}
