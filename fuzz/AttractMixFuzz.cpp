// Fuzz target: attract mix texts and car clips through the mix reader, the entities and 100
// ticks of the mixer on a stepped clock. Input: the mix text up to the first zero byte, then a
// car clip file. The clip is written to a file of this process that a fixed first node plays on
// cars 1 and 2; the text's own file names are kept inside the working folder ("/" becomes "_").
// Checked: the first car stays within its clip and a play that ran out rests on the last frame,
// the active rival plays, and one node at most runs a tick.
#include "fuzz/FuzzSupport.h"
#include "media/attract/cAdvMixer.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>

#include "app/base/cTimer.h"
#include "carmodel/model/cCarModel.h"
#include "carmodel/spec/cCarSpec.h"

namespace {

using fuzzsupport::check;

std::string tempPath(const char* suffix)
{
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir != nullptr && dir[0] != '\0' ? dir : "/tmp") + "/attract_mix_fuzz_"
           + std::to_string(getpid()) + suffix;
}

bool writeFile(const std::string& path, const void* data, size_t size)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return false;
    const bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

int32_t nodesBefore(const cAdvMixer& mixer)
{
    int32_t n = 0;
    for (const cAdvEntity* e = mixer.firstNode; e != nullptr && e != mixer.cursor; e = e->next)
        ++n;
    return n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    nuvo::Platform::setDiagnosisHandler(fuzzsupport::quiet);
    const uint8_t* zero = static_cast<const uint8_t*>(std::memchr(data, 0, size));
    const size_t textBytes = zero != nullptr ? size_t(zero - data) : size;
    std::string text(reinterpret_cast<const char*>(data), textBytes);
    for (char& c : text)
        if (c == '/')
            c = '_';
    const std::string clipPath = tempPath(".clip"), mixPath = tempPath(".mix");
    const uint8_t* clip = zero != nullptr ? zero + 1 : data + size;
    check(writeFile(clipPath, clip, size_t(data + size - clip)));
    const std::string mix = "TIME INITIAL\nCAR1_BEGIN\nRESOURCE " + clipPath + "\nCAR1_END\n"
                            "CAR2_BEGIN\nRESOURCE " + clipPath + "\nFRAMESTEP 0.75\nCAR2_END\n" + text;
    check(writeFile(mixPath, mix.data(), mix.size()));

    cCarSpec specs[6];
    std::unique_ptr<cCarModel> models[6];
    cCarModel* pointers[6];
    for (int i = 0; i < 6; ++i) {
        specs[i].init();
        models[i] = std::make_unique<cCarModel>(&specs[i]);
        pointers[i] = models[i].get();
    }
    cTimer::_bIsPaused = false;
    cTimer::_nBaseOffset = 0;
    cTimer::advanceFrame(0);
    {
        cAdvMixer mixer;
        mixer.initialize(mixPath.c_str(), nullptr, pointers, 6, 1);
        mixer.start();
        for (int tick = 0; tick < 100; ++tick) {
            cTimer::advanceFrame(uint32_t(tick * 34));
            const int32_t before = nodesBefore(mixer);
            mixer.tick();
            check(nodesBefore(mixer) - before <= 1);
            mixer.draw();
            mixer.isEndAll();
            // Car 1 ticks whenever it plays and no block stops it from outside: after its tick
            // it is within its clip, and a play that ran out rests on the last frame.
            const cAdvCarPlayer& first = mixer.players[0];
            if (first.clip.isLoaded()) {
                const float last = float(first.clip.frameCount() - 1);
                check(first.position >= 0.0f && first.position <= last);
                check(first.isPlaying() || first.position == last || first.position == 0.0f);
            }
            check(mixer.activeRival() < 0 || mixer.players[mixer.activeRival()].isPlaying());
        }
        mixer.terminate();
    }
    std::remove(clipPath.c_str());
    std::remove(mixPath.c_str());
    return 0;
}
