/*
 * Holds a cut's balloon file as one byte buffer and plays its balloons, shakes and fades frame by
 * frame. create checks the counts against the buffer size before records are read, and balloon and
 * fade records then point into the buffer, which is why update overwrites bytes in place and never
 * resizes it. Fade records only supply a length and a direction; play hands these to the single
 * fade state, which it steps once per call.
 */
#include "media/cutscene/cDemoFade.h"

#include <algorithm>
#include <cstring>

#include "core/nuvoset/ByteOrder.h"
#include "core/nuvoset/Platform.h"
#include "media/cutscene/DemoBlob.h"
#include "media/cutscene/cDemoPack.h"

int32_t cDemoFade::getStartFrame() const
{
    // Without a record the range is 0 to -1, which is empty: its length comes to 0 and play
    // ignores it.
    return record != nullptr ? int32_t(nuvo::loadLE<uint32_t>(record)) : 0;
}

int32_t cDemoFade::getEndFrame() const
{
    return record != nullptr ? int32_t(nuvo::loadLE<uint32_t>(record + 4)) : -1;
}

uint32_t cDemoFade::getFlags() const
{
    return record != nullptr ? nuvo::loadLE<uint32_t>(record + 8) : 0;
}

int32_t cDemoFade::update(int32_t frame)
{
    if (frame != getStartFrame())
        return 0;
    // Both ends count, so frames 10 to 39 give 30 ticks. The sum is done in 64 bits because
    // extreme frame numbers would overflow 32.
    const int64_t n = int64_t(getEndFrame()) - getStartFrame() + 1;
    // A fade longer than any cut is held at the longest a counter can run.
    return int32_t(std::min<int64_t>(n, INT32_MAX));
}

void cDemoFadeState::startIn(int32_t ticks)
{
    // Length and counter share the negative sign, so their quotient in step is positive. Four
    // ticks give alpha 191, 127, 63, 0.
    length = counter = -ticks;
}

void cDemoFadeState::startOut(int32_t ticks)
{
    length = counter = ticks;
}

void cDemoFadeState::step()
{
    if (length == 0)
        return;
    int64_t alpha = 0;
    if (counter > 0) {
        --counter;
        // Uses the ticks already spent, so a fade out of 4 gives 63, 127, 191, 255.
        alpha = (int64_t(length) - counter) * 255 / length;
    } else if (counter < 0) {
        ++counter;
        alpha = int64_t(counter) * 255 / length;
    }
    alpha = std::clamp<int64_t>(alpha, 0, 255);
    color = (color & 0x00FFFFFFu) | uint32_t(alpha) << 24;
    // A zero length stops later steps, leaving the colour at its final alpha.
    if (counter == 0)
        length = 0;
}

// The share of ticks left, the same in both directions: 191 after the first step of 4. Once the
// last step clears length it returns to 255.
int32_t cDemoFadeState::getFadeRate() const
{
    if (length == 0)
        return 255;
    return int32_t(std::clamp<int64_t>(int64_t(counter) * 255 / length, 0, 255));
}

bool cDemoBalloonFile::create(std::vector<uint8_t> bytes)
{
    destroy();
    file = std::move(bytes);
    const DemoBlob b(file.data(), file.size());
    uint32_t v = 0, f = 0, n = 0;
    if (!b.u32(0, &v) || !b.u32(4, &f) || !b.u32(8, &n) || !b.holds(12, n, 4)) {
        nuvo::Platform::printf("[cDemoBalloonFile] balloon file of %zu bytes is damaged\n",
                               file.size());
        destroy();
        return false;
    }
    // After three counts comes a table of n four-byte entries, then the shakes, then the fades; n
    // = 3 puts the shakes at byte 24. Widening first keeps a large count from wrapping past the
    // checks below.
    const uint64_t vibAt = 12 + uint64_t(n) * 4;
    const uint64_t fadeAt = vibAt + uint64_t(v) * cDemoVibration::kRECORD_BYTES;
    if (!b.holds(vibAt, v, cDemoVibration::kRECORD_BYTES) || !b.holds(fadeAt, f, cDemoFade::kRECORD_BYTES)) {
        nuvo::Platform::printf("[cDemoBalloonFile] balloon file of %zu bytes is damaged\n",
                               file.size());
        destroy();
        return false;
    }
    for (uint32_t i = 0; i < n; ++i) {
        const uint8_t* record = DEMO::getBalloon(b, i);
        auto balloon = std::make_unique<cDemoBalloon>();
        if (record != nullptr
            && balloon->initialize(record, size_t(file.data() + file.size() - record))) {
            balloons.push_back(std::move(balloon));
            // Kept parallel to balloons and rising, as the binary searches in update require.
            recordIndex.push_back(i);
        }
    }
    vibrations.resize(v);
    for (uint32_t i = 0; i < v; ++i)
        vibrations[i].initialize(file.data() + vibAt + uint64_t(i) * cDemoVibration::kRECORD_BYTES);
    fades.resize(f);
    for (uint32_t i = 0; i < f; ++i)
        fades[i].record = file.data() + fadeAt + uint64_t(i) * cDemoFade::kRECORD_BYTES;
    return true;
}

void cDemoBalloonFile::destroy()
{
    balloons.clear();
    recordIndex.clear();
    vibrations.clear();
    fades.clear();
    file.clear();
    previousFrame = -1;
}

bool cDemoBalloonFile::update(uint32_t index, const uint8_t* fixed)
{
    constexpr size_t kFIXED = cDemoBalloon::kFIXED_BYTES;
    const uint8_t* found =
        fixed != nullptr ? DEMO::getBalloon(DemoBlob(file.data(), file.size()), index) : nullptr;
    // A null input or unknown index gives the file size, so the one test below refuses these as
    // well as a record too near the end.
    const size_t at = found != nullptr ? size_t(found - file.data()) : file.size();
    if (file.size() - at < kFIXED) {
        nuvo::Platform::printf("[cDemoBalloonFile] no balloon record %u to update\n", index);
        return false;
    }
    std::memcpy(file.data() + at, fixed, kFIXED);
    const auto slot = std::lower_bound(recordIndex.begin(), recordIndex.end(), index);
    // Settled before the loop, whose erasures invalidate slot; a balloon dropped there must not be
    // tried again as a new one.
    const bool held = slot != recordIndex.end() && *slot == index;
    // Every balloon whose fixed part the new bytes touch is laid out again, not only the one
    // updated: a damaged file's records may share bytes, and a balloon reads its counts from
    // its record when it draws.
    for (size_t k = 0; k < balloons.size();) {
        const uint8_t* record = balloons[k]->record;
        const size_t r = size_t(record - file.data());
        const bool touched = r < at + kFIXED && at < r + kFIXED;
        if (!touched || balloons[k]->initialize(record, file.size() - r)) {
            ++k;
            continue;
        }
        // k stays put, since the next balloon slides into this place.
        balloons.erase(balloons.begin() + std::ptrdiff_t(k));
        recordIndex.erase(recordIndex.begin() + std::ptrdiff_t(k));
    }
    if (!held) {
        // A record that was damaged until now may be whole with its new part.
        auto balloon = std::make_unique<cDemoBalloon>();
        if (balloon->initialize(file.data() + at, file.size() - at)) {
            const auto to = std::lower_bound(recordIndex.begin(), recordIndex.end(), index);
            // The balloon goes in first because inserting into recordIndex invalidates to. With
            // indexes 0, 2, 3, record 1 lands at place 1 in both lists.
            balloons.insert(balloons.begin() + (to - recordIndex.begin()), std::move(balloon));
            recordIndex.insert(to, index);
        }
    }
    return true;
}

void cDemoBalloonFile::play(int32_t frame)
{
    for (auto& balloon : balloons)
        balloon->execute(frame);
    for (cDemoVibScreen& vib : vibrations)
        vib.execute(frame);
    // Playing the same frame again does not restart its fades, but the step below still runs, so a
    // fade goes on while the cut is held.
    if (frame != previousFrame) {
        for (cDemoFade& f : fades) {
            const int32_t n = f.execute(frame);
            if (n <= 0)
                continue;
            // A later fade of the same frame overrides an earlier one.
            if ((f.getFlags() & cDemoFade::kIN) != 0)
                fade.startIn(n);
            else if ((f.getFlags() & cDemoFade::kOUT) != 0)
                fade.startOut(n);
        }
    }
    fade.step();
    previousFrame = frame;
}
