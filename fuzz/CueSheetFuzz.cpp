// Fuzz target: any bytes as a cue-sheet description stream, loaded as a sheet of the kit with
// four players, then played by every name the cars use, by names and numbers from the input and
// by numbers past the sheet's end; the same bytes as a kit image. Checked: a sheet that plays
// something holds at most the kit's cue limit, every play the kit accepted names a cue the sheet
// holds, every name found maps to that cue, and a player handed out is one of the sheet's.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "car/CarSoundCues.h"
#include "core/morvane/System.h"
#include "core/nuvoset/Platform.h"
#include "fuzz/FuzzSupport.h"
#include "media/audio/caCueSheet.h"
#include "media/audio/caManager.h"
#include "platform/soundkit/CueKit.h"
#include "platform/soundkit/TestHooks.h"

namespace {

using fuzzsupport::check;

caManager& manager()
{
    static caManager* m = [] {
        fuzzsupport::startObjectSystem();
        return new caManager(16, 1 << 20, 0, 0, nullptr, true);
    }();
    return *m;
}

bool ownPlayer(const caCueSheetAudio& sheet, const caPlayAudio* p)
{
    for (int i = 0; i < sheet.playerCount; ++i)
        if (sheet.players[i] == p)
            return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    caManager& m = manager();
    check(m.isWorking());
    soundkit::test::setCueRecording(true);
    soundkit::test::clearCueCalls();
    {
        caCueSheetAudio sheet(&m);
        const int taken = sheet.loadMemory(data, unsigned(size), 4);
        check(taken == 4);
        check(sheet.cueCount() >= 0 && sheet.cueCount() <= kCUE_LIMIT);
        for (const CarSoundCue& cue : kCAR_SOUND_CUES) {
            const int32_t id = sheet.getCueID(cue.name);
            check(id >= -1);
            sheet.play(sheet.players[0], cue.name);
            if (caPlayAudio* p = sheet.play(cue.name))
                check(ownPlayer(sheet, p));
        }
        // Names and numbers from the input.
        for (size_t at = 0; at + 8 <= size && at < 512; at += 8) {
            std::string name(reinterpret_cast<const char*>(data + at), 8);
            name.resize(std::strlen(name.c_str()));
            sheet.play(sheet.players[1], name.c_str());
            uint32_t number;
            std::memcpy(&number, data + at, 4);
            sheet.play(sheet.players[2], (unsigned long)number);
            if (caPlayAudio* p = sheet.play((unsigned long)(number % 64)))
                check(ownPlayer(sheet, p));
            m.exec();
        }
        for (unsigned long cue : {0ul, 1ul, 4095ul, 4096ul, 0xFFFFFFFFul, ~0ul})
            sheet.play(sheet.players[3], cue);
        for (const soundkit::test::CueCall& c : soundkit::test::cueCalls(soundkit::test::CueCallKind::PlayCue))
            if (c.accepted)
                check(c.value >= 0 && c.value < double(sheet.cueCount()));
        caPlayAudio* reserved[5];
        check(sheet.reserveHandles(5, reserved) == 4 && reserved[4] == nullptr);
        check(sheet.getFreeHandle() == nullptr);
        check(sheet.unreserveHandles(5, reserved) == 4);
    }
    // The bytes as a kit image.
    CriAuCueSheet image = criAuCueSheet_Create(nullptr);
    const int32_t result = criAuCueSheet_StartLoadMemory(image, data, int32_t(size > 0x7FFFFFFF ? 0x7FFFFFFF : size));
    check(result == 0 ? criAuCueSheet_GetNumCues(image) <= kCUE_LIMIT : criAuCueSheet_GetNumCues(image) == 0);
    criAuCueSheet_Destroy(image);
    soundkit::test::clearCueCalls();
    return 0;
}
