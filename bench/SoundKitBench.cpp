// The sound kit's hot paths against plain references in the same run:
// - one 10 ms block of the mixer with 24 voices at mixed pitches and volumes, against a plain
//   multiply-add loop over the same samples into the same stereo block (target: within 2x, and
//   under 5% of the block's 10 ms);
// - one movie picture of 1360 x 768 (unpacked from its LZW stream, then the Y, U and V planes
//   uploaded into three luminance textures; moviegen's colour bars), against memcpy of the planes and the same uploads
//   (target: within 3x).
#include "EngineGraphics.h"

#include "core/morvane/LzwDecoder.h"
#include "platform/soundkit/Formats.h"
#include "platform/soundkit/Mixer.h"
#include "tools/moviegen/MovieGen.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

constexpr int kVOICES = 24;
constexpr uint32_t kCLIP_FRAMES = 44100;

struct MixSet
{
    std::vector<std::string> clips;
    std::vector<soundkit::Voice> voices;
    MixSet() : clips(kVOICES), voices(kVOICES)
    {
        for (int v = 0; v < kVOICES; ++v) {
            std::vector<int16_t> samples(kCLIP_FRAMES * (v % 2 + 1));
            for (size_t i = 0; i < samples.size(); ++i)
                samples[i] = int16_t(std::lround(9000.0 * std::sin(0.01 * double(i) * (v + 1))));
            clips[v] = soundkit::writeClip(uint32_t(v % 2 + 1), v % 3 == 0 ? 22050 : 44100, samples);
            soundkit::ClipView clip;
            soundkit::parseClip(clips[v].data(), clips[v].size(), &clip);
            soundkit::Voice& voice = voices[v];
            soundkit::Mixer::start(voice, clip, true, (v * 97) % 1200 - 600);
            voice.framesReady = clip.frames;
            voice.complete = true;
            soundkit::Mixer::setGains(voice, soundkit::Mixer::gainOf(-(v * 37) % 400),
                                      float(v % 5 - 2) / 2.0f);
        }
    }
};

void BM_mixBlock24(benchmark::State& state)
{
    static MixSet set;
    soundkit::Mixer& mixer = soundkit::Mixer::instance();
    std::vector<int16_t> out(soundkit::kBLOCK_FRAMES * 2);
    {
        std::lock_guard<std::mutex> lock(mixer.mutex);
        for (soundkit::Voice& v : set.voices)
            mixer.add(&v);
    }
    for (auto _ : state) {
        std::lock_guard<std::mutex> lock(mixer.mutex);
        mixer.renderLocked(out.data());
        benchmark::DoNotOptimize(out.data());
    }
    std::lock_guard<std::mutex> lock(mixer.mutex);
    for (soundkit::Voice& v : set.voices)
        mixer.remove(&v);
    // CPU time of a block over the block's 10 ms.
    state.counters["block_share"] = benchmark::Counter(
        double(state.iterations()) * 0.010, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The same samples, one multiply-add per sample and side, no pitch, no interpolation.
void BM_mixBlock24Reference(benchmark::State& state)
{
    static MixSet set;
    std::vector<float> acc(soundkit::kBLOCK_FRAMES * 2);
    std::vector<int16_t> out(soundkit::kBLOCK_FRAMES * 2);
    uint32_t at = 0;
    for (auto _ : state) {
        std::fill(acc.begin(), acc.end(), 0.0f);
        for (const soundkit::Voice& v : set.voices) {
            const soundkit::ClipView& c = v.clip;
            for (uint32_t f = 0; f < soundkit::kBLOCK_FRAMES; ++f) {
                const float s = soundkit::clipSample(c, (at + f) % c.frames, 0);
                acc[2 * f] += s * v.gainLeft;
                acc[2 * f + 1] += s * v.gainRight;
            }
        }
        for (size_t i = 0; i < acc.size(); ++i)
            out[i] = int16_t(std::min(32767.0f, std::max(-32768.0f, std::nearbyint(acc[i]))));
        at = (at + soundkit::kBLOCK_FRAMES) % kCLIP_FRAMES;
        benchmark::DoNotOptimize(out.data());
    }
}

struct Picture
{
    static constexpr const char* kLACK = "no X server";
    static constexpr uint32_t kW = 1360, kH = 768;
    bool ready = false;
    std::vector<unsigned char> planes;
    std::string packed;
    std::vector<unsigned char> decoded;
    morvane::LzwDecoder decoder; // the movie player keeps one from picture to picture
    GLuint textures[3] = {};
    Picture()
    {
        // A picture of the attract movie: its moving colour bars, part way through.
        const std::string bars = moviegen::barPlanes(kW, kH, 5, 8);
        planes.assign(bars.begin(), bars.end());
        packed = soundkit::packPicture(planes.data(), planes.size());
        decoded.resize(planes.size());
        ready = enginegraphics::start();
        if (!ready)
            return;
        glGenTextures(3, textures);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        for (int i = 0; i < 3; ++i) {
            glBindTexture(GL_TEXTURE_2D, textures[i]);
            const GLsizei w = i == 0 ? kW : kW / 2, h = i == 0 ? kH : kH / 2;
            glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, w, h, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE,
                         nullptr);
        }
    }
    void upload(const unsigned char* source)
    {
        const unsigned char* at = source;
        for (int i = 0; i < 3; ++i) {
            const GLsizei w = i == 0 ? kW : kW / 2, h = i == 0 ? kH : kH / 2;
            glBindTexture(GL_TEXTURE_2D, textures[i]);
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_LUMINANCE, GL_UNSIGNED_BYTE, at);
            at += size_t(w) * size_t(h);
        }
        glFinish();
    }
};

void BM_moviePicture(benchmark::State& state)
{
    Picture& p = enginegraphics::shared<Picture>();
    if (enginegraphics::skipped(state, p))
        return;
    for (auto _ : state) {
        const bool ok = soundkit::unpackPicture(p.decoder, reinterpret_cast<const unsigned char*>(p.packed.data()),
                                                uint32_t(p.packed.size()), p.decoded.data(),
                                                p.decoded.size());
        if (!ok)
            state.SkipWithError("the picture does not unpack");
        p.upload(p.decoded.data());
    }
}

void BM_moviePictureReference(benchmark::State& state)
{
    Picture& p = enginegraphics::shared<Picture>();
    if (enginegraphics::skipped(state, p))
        return;
    for (auto _ : state) {
        std::memcpy(p.decoded.data(), p.planes.data(), p.planes.size());
        benchmark::DoNotOptimize(p.decoded.data());
        p.upload(p.decoded.data());
    }
}

} // namespace

BENCHMARK(BM_mixBlock24)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_mixBlock24Reference)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_moviePicture)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_moviePictureReference)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
