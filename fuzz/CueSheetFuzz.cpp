// Fuzz target: any bytes as a cue-sheet description stream, loaded as a sheet of the kit with
// four players, then played by every name the cars use, by names and numbers from the input and
// by numbers past the sheet's end; the same bytes as a kit image; and the same bytes as the
// description file of an archive sheet beside cuegen's archive, played by the game's names and
// by numbers. Checked as well: an archive sheet holds a partition only when its archive name is a
// plain file name, plays start only on a loaded partition, and its two players stay its own. Checked: a sheet that plays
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
#include "fuzz/SoundKitFuzz.h"
#include "media/audio/CACueSheet.h"
#include "media/audio/caCueSheet.h"
#include "media/audio/caCueSheetADX.h"
#include "media/audio/caManager.h"
#include "platform/soundkit/adx_talk.h"
#include "tools/cuegen/CueGen.h"
#include "platform/soundkit/CueKit.h"
#include "platform/soundkit/TestHooks.h"

namespace {

using fuzzsupport::check;

caManager& manager()
{
    static caManager* m = [] {
        fuzzsupport::startObjectSystem();
        fuzzsupport::silenceOutput();
        soundkit::test::setManualPacing(true);
        soundkit::setOutputDevice("none");
        if (!soundfuzz::folder().empty()) {
            const std::string archive = cuegen::archiveOf(cuegen::namedCueNames());
            nuvo::HostFile::replace((soundfuzz::folder() + "/torv4.afs").c_str(), archive.data(),
                                    archive.size(), false);
        }
        return new caManager(16, 1 << 20, 2, 0, nullptr, true);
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
    // The bytes as an archive sheet's description file.
    const std::string path = soundfuzz::writeInput("torv4.qko", data, size);
    if (!path.empty()) {
        caCueSheetADX sheet(&m);
        check(sheet.load(path.c_str(), 2, 0) == 2);
        if (sheet.partition >= 0) {
            check(sheet.description != nullptr);
            const char* name = sheet.description->_afsname.getText();
            check(std::strchr(name, '/') == nullptr && std::strstr(name, "..") == nullptr);
            check(m.partitions[sheet.partition] == &sheet);
        }
        for (const std::string& name : cuegen::namedCueNames()) {
            sheet.play(sheet.streamPlayers[0], name.c_str(), false);
            if (caPlayADX* p = sheet.play(name.c_str(), true))
                check(p == sheet.streamPlayers[0] || p == sheet.streamPlayers[1]);
        }
        for (unsigned long file : {0ul, 1ul, 87ul, 88ul, 0x7FFFFFFFul, ~0ul}) {
            sheet.play(sheet.streamPlayers[1], file, false);
            const int32_t st = ADXT_GetStat(static_cast<AdxtHandle>(sheet.streamPlayers[1]->handle));
            if (sheet.partition < 0)
                check(st == ADXT_STAT_STOP);
        }
        for (int i = 0; i < 2; ++i) {
            ADXT_Stop(static_cast<AdxtHandle>(sheet.streamPlayers[i]->handle));
            sheet.streamPlayers[i]->owner = nullptr;
        }
        // The game loads its sheet once; the fuzzer gives the slot back for the next input.
        if (sheet.partition >= 0)
            m.partitions[sheet.partition] = nullptr;
    }
    // The bytes as a kit image.
    CriAuCueSheet image = criAuCueSheet_Create(nullptr);
    const int32_t result = criAuCueSheet_StartLoadMemory(image, data, int32_t(size > 0x7FFFFFFF ? 0x7FFFFFFF : size));
    check(result == 0 ? criAuCueSheet_GetNumCues(image) <= kCUE_LIMIT : criAuCueSheet_GetNumCues(image) == 0);
    criAuCueSheet_Destroy(image);
    soundkit::test::clearCueCalls();
    return 0;
}
