/*
 * Wraps one kit movie player, together with the work memory it runs in, behind calls that check
 * their input first. create must succeed before a play call can start a movie; after that the
 * caller asks for pictures repeatedly, and each request advances the movie's time, takes the
 * current frame, converts it and gives it back. The created flag guards each call that uses the
 * handle, so a player that was not made answers with an error or does nothing.
 */
#include "media/audio/caPlaySFD.h"

#include "core/nuvoset/HostFile.h"
#include "core/nuvoset/Platform.h"
#include "media/audio/caCueSheetADX.h"

int caPlaySFD::create(int maxWidth, int maxHeight)
{
    destroy();
    record = MwsfdCrePrm{};
    record.one = 1;
    record.bufferBytes = 16000000;
    record.maxWidth = maxWidth;
    record.maxHeight = maxHeight;
    record.two = 2;
    record.one2 = 1;
    const int32_t size = mwPlyCalcWorkCprmSfd(&record);
    if (size <= 0)
        return -1;
    record.work = nuvo::Platform::raw_malloc(size_t(size));
    record.workSize = size;
    handle = record.work != nullptr ? mwPlyCreateSofdec(&record) : nullptr;
    // Covers both a failed allocation and a refused player. created is still false here, so
    // destroy would not free the block and it has to be freed now.
    if (handle == nullptr) {
        nuvo::Platform::raw_free(record.work);
        record.work = nullptr;
        record.workSize = 0;
        return -1;
    }
    // Turns off the kit's own time updates; getFrameYUV and getFrame call mwPlyUpdateTime instead.
    mwPlySetUpdateTimeAuto(handle, 0);
    created = true;
    return 0;
}

int caPlaySFD::playfile(const char* path)
{
    if (!created || path == nullptr || !nuvo::HostFile::exists(path))
        return -1;
    mwPlyStartFname(handle, path);
    return mwPlyGetStat(handle) == MWE_PLY_STAT_ERROR ? -1 : 0;
}

int caPlaySFD::play(long partition, unsigned long file)
{
    // The kit takes 32-bit numbers, so larger values are refused before the casts below could
    // change them.
    if (!created || partition < 0 || partition > 0x7FFFFFFFL || file > 0x7FFFFFFFul)
        return -1;
    mwPlyStartAfs(handle, int32_t(partition), int32_t(file));
    return 0;
}

int caPlaySFD::play(const char* name)
{
    if (cueSheet == nullptr)
        return -1;
    const int32_t id = cueSheet->getCueID(name);
    // An unknown name becomes the largest unsigned long, which the range test in play refuses. A
    // sheet whose archive is not loaded has partition -1 and fails there too.
    return play(long(cueSheet->partition), id < 0 ? ~0ul : static_cast<unsigned long>(id));
}

int caPlaySFD::getFrameYUV(MwsfdYccPlane& planes)
{
    if (!created)
        return -1;
    mwPlyUpdateTime(handle);
    MwsfdFrmObj frame;
    mwPlyGetCurFrm(handle, &frame);
    const bool there = frame.bufadr != nullptr;
    if (there)
        mwPlyCalcYccPlane(frame.bufadr, frame.width, frame.height, &planes);
    // The frame is given back whether or not it held a picture, so each get has its release;
    // planes is left untouched when there was none.
    mwPlyRelCurFrm(handle, &frame);
    return there ? 0 : -1;
}

int caPlaySFD::getFrame(void* image, int width, int height)
{
    if (!created)
        return -1;
    mwPlyUpdateTime(handle);
    MwsfdFrmObj frame;
    mwPlyGetCurFrm(handle, &frame);
    const bool there = frame.bufadr != nullptr;
    if (there) {
        // The pitch is in bytes, four to a pixel: a width of 1280 gives rows of 5120. It is set
        // before the conversion that writes the rows.
        mwPlyFxSetOutBufPitchHeight(handle, width * 4, height);
        mwPlyFxCnvFrmBgra8888(handle, &frame, image);
    }
    mwPlyRelCurFrm(handle, &frame);
    return there ? 0 : -1;
}

int32_t caPlaySFD::status() const
{
    return created ? mwPlyGetStat(handle) : MWE_PLY_STAT_ERROR;
}

void caPlaySFD::setOutVol(int32_t volume)
{
    if (created)
        mwPlySetOutVol(handle, volume);
}

void caPlaySFD::destroy()
{
    if (!created)
        return;
    mwPlyDestroy(handle);
    handle = nullptr;
    nuvo::Platform::raw_free(record.work);
    record.work = nullptr;
    record.workSize = 0;
    created = false;
}
