// Fuzz target: any bytes as a ghost file. The decoder and a load from a file agree; a refused
// file leaves the ghost empty; a loaded one has counts in 1..21,600 frames and 1..2 cars, as many
// records as its counts, finite unit rotations and texts that end within their fields. A loaded
// ghost is played at fuzzed times (finite poses, rotations that stay rotations, wheel values in
// range), rewritten and saved, and both files load again to the same records, byte for byte.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <climits>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "car/GhostFile.h"
#include "car/cGhostResource.h"
#include "carmodel/state/cCarState.h"

namespace {

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

template <size_t N>
bool endsInField(const char (&text)[N])
{
    return text[N - 2] == 0 && text[N - 1] == 0;
}

std::vector<uint8_t> readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void checkLoaded(const cGhostResource& ghost)
{
    check(ghost.state == cGhostResource::STATE_COMPLETE);
    check(ghost.frameCount >= 1 && ghost.frameCount <= ghostfile::kMAX_FRAMES);
    check(ghost.carsPerFrame == 1 || ghost.carsPerFrame == 2);
    check(ghost.frames.size() == size_t(ghost.frameCount) * size_t(ghost.carsPerFrame));
    check(ghost.header.version == ghostfile::kVERSION);
    for (const RECORD& r : ghost.frames) {
        double n2 = 0.0;
        for (float v : r.rot) {
            check(std::isfinite(v));
            n2 += double(v) * v;
        }
        check(std::fabs(n2 - 1.0) <= 1e-4);
        for (float v : {r.pos[0], r.pos[1], r.pos[2], r.steer, r.brake})
            check(std::isfinite(v));
    }
    for (const PLAYERINFO& p : ghost.header.info) {
        check(endsInField(p.homeArea) && endsInField(p.storeName) && endsInField(p.driverName));
        check(endsInField(p.teamName) && endsInField(p.className) && endsInField(p.battleComment));
    }
    check(ghost.header.sticker[0].texture == nullptr && ghost.header.sticker[1].texture == nullptr);
}

// Both slots (and one beyond) at times around and inside the recording and at times taken from
// the input: every pose shown is finite and its rotation stays a rotation.
void play(cGhostResource& ghost, const uint8_t* data, size_t size)
{
    const int32_t first = ghost.frames.front().time, last = ghost.frames.back().time;
    std::vector<int32_t> times = {first, last, first - 1, last + 1, INT32_MIN, INT32_MAX, first / 2 + last / 2};
    for (size_t at = 0; at + 4 <= size && times.size() < 64; at += 37) {
        int32_t t;
        std::memcpy(&t, data + at, 4);
        times.push_back(t);
    }
    for (int32_t slot = -1; slot <= 2; ++slot) {
        cCarState state;
        state.init();
        for (int32_t t : times) {
            const bool inside = ghost.get(slot, t, state);
            check(!inside || (slot >= 0 && slot < ghost.carsPerFrame));
            if (slot < 0 || slot >= ghost.carsPerFrame)
                continue;
            check(std::isfinite(state.position.x) && std::isfinite(state.position.y) && std::isfinite(state.position.z));
            double column = 0.0;
            for (int r = 0; r < 3; ++r) {
                for (int c = 0; c < 4; ++c)
                    check(std::isfinite(state.bodyMatrix.m[r][c]));
                column += double(state.bodyMatrix.m[r][0]) * state.bodyMatrix.m[r][0];
            }
            check(std::fabs(column - 1.0) < 1e-3);
            check(std::isfinite(state.speed) && std::isfinite(state.steerAngle) && std::isfinite(state.brake));
            for (int i = 0; i < cCarState::kTIRES; ++i) {
                check(std::isfinite(state.tireSpin[i]) && std::isfinite(state.tireTravel[i]));
                check(state.brakeHeat[i] >= 0.0f && state.brakeHeat[i] <= 1.0f);
                check(state.skidSmoke[i] >= 0.0f && state.skidSmoke[i] <= 0.4f);
            }
        }
    }
}

bool writeFile(const std::string& path, const uint8_t* data, size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    return out.good();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    sGhostHeader header;
    std::vector<RECORD> records;
    const ghostfile::Load decoded = ghostfile::decode(data, size, &header, &records);
    check(decoded == ghostfile::Load::OK || records.empty());

    char folder[] = "/tmp/ghost_file_fuzz_XXXXXX";
    if (mkdtemp(folder) == nullptr)
        return 0;
    const std::string in = std::string(folder) + "/in.gst";
    const std::string rewritten = std::string(folder) + "/rewritten.gst";
    const std::string saved = std::string(folder) + "/saved.gst";
    if (writeFile(in, data, size)) {
        cGhostResource ghost;
        const bool loaded = ghost.load(in.c_str());
        check(loaded == (decoded == ghostfile::Load::OK));
        if (!loaded) {
            check(ghost.state == cGhostResource::STATE_EMPTY && ghost.frames.empty());
            check(ghost.frameCount == 0 && ghost.carsPerFrame == 0);
            check(!ghost.rewrite(rewritten.c_str()));
        } else {
            checkLoaded(ghost);
            play(ghost, data, size);
            check(std::memcmp(ghost.frames.data(), records.data(), records.size() * sizeof(RECORD)) == 0);
            check(ghost.rewrite(rewritten.c_str()));
            check(ghost.save(saved.c_str(), ghost.header.courseCode, &ghost.header.spec[0],
                             &ghost.header.spec[1], nullptr));
            for (const std::string& path : {rewritten, saved}) {
                cGhostResource again;
                check(again.load(path.c_str()));
                checkLoaded(again);
                check(again.frames.size() == ghost.frames.size());
                check(std::memcmp(again.frames.data(), ghost.frames.data(), ghost.frames.size() * sizeof(RECORD)) == 0);
                const std::string copy = path + ".again";
                check(again.rewrite(copy.c_str()));
                if (path == rewritten)
                    check(readAll(copy) == readAll(path));
                std::remove(copy.c_str());
            }
        }
    }
    std::remove(in.c_str());
    std::remove(rewritten.c_str());
    std::remove(saved.c_str());
    rmdir(folder);
    return 0;
}
