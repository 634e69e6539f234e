// Fuzz target: any bytes as a movie file through the movie player's create and start, then
// every picture asked for, its planes described and converted, and its sound mixed. Checked:
// the start is playing or in error, a picture lies within the creation's 1360 x 768 and in the
// player's work memory, and every status is one the player gives.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "fuzz/SoundKitFuzz.h"
#include "platform/soundkit/Adxm.h"
#include "platform/soundkit/MoviePlayer.h"

namespace {

using fuzzsupport::check;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    soundfuzz::startKit();
    static MwsfdCrePrm record = [] {
        MwsfdCrePrm r;
        r.one = 1;
        r.bufferBytes = 16000000;
        r.maxWidth = 1360;
        r.maxHeight = 768;
        r.two = 2;
        r.one2 = 1;
        r.workSize = mwPlyCalcWorkCprmSfd(&r);
        r.work = new unsigned char[size_t(r.workSize)];
        return r;
    }();
    static std::vector<unsigned char> image(size_t(64) * 48 * 4);
    const std::string path = soundfuzz::writeInput("movie.sfd", data, size);
    if (path.empty())
        return 0;
    MwPlyHandle player = mwPlyCreateSofdec(&record);
    check(player != nullptr);
    mwPlySetUpdateTimeAuto(player, 0);
    mwPlySetOutVol(player, -int32_t(size % 961));
    mwPlyStartFname(player, path.c_str());
    int32_t status = mwPlyGetStat(player);
    check(status == MWE_PLY_STAT_PLAYING || status == MWE_PLY_STAT_ERROR);
    auto* work = static_cast<unsigned char*>(record.work);
    // Each picture takes two updates at the longest rate allowed; a bounded walk covers them all.
    for (int update = 0; update < 4096 && status == MWE_PLY_STAT_PLAYING; ++update) {
        mwPlyUpdateTime(player);
        MwsfdFrmObj frame;
        mwPlyGetCurFrm(player, &frame);
        if (frame.bufadr != nullptr) {
            check(frame.width > 0 && frame.width <= 1360 && frame.height > 0 && frame.height <= 768);
            check(frame.bufadr == work);
            MwsfdYccPlane planes;
            mwPlyCalcYccPlane(frame.bufadr, frame.width, frame.height, &planes);
            check(planes.v + size_t(planes.vWidth) * size_t(planes.vHeight)
                  <= work + record.workSize);
            mwPlyFxSetOutBufPitchHeight(player, 64 * 4, 48);
            mwPlyFxCnvFrmBgra8888(player, &frame, image.data());
        }
        mwPlyRelCurFrm(player, &frame);
        soundkit::test::renderBlocks(1);
        ADXM_ExecMain();
        status = mwPlyGetStat(player);
        check(status == MWE_PLY_STAT_PLAYING || status == MWE_PLY_STAT_PLAYEND
              || status == MWE_PLY_STAT_ERROR);
    }
    mwPlyDestroy(player);
    return 0;
}
