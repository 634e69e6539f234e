// Fuzz target: any bytes as a ghost file. The decoder and a load from a file agree; a refused
// file leaves the ghost empty; a loaded one has counts in 1..21,600 frames and 1..2 cars, as many
// records as its counts, finite unit rotations and texts that end within their fields. A loaded
// ghost is played at fuzzed times (finite poses, rotations that stay rotations, wheel values in
// range), rewritten and saved, and both files load again to the same records, byte for byte.
// A loaded ghost is also analysed on a small course database of its own (course indices 0 to 3:
// a path along the seeds' tracks with corners every five points, corners out of order and out of
// range, a missing corner file, a circle): the walk ends within one step per corner, the hits
// stay within the corners and the frames' times, and the scenes chosen for the two callers' cuts
// and for fuzzed lengths rise strictly and start half a minimum scene before a passing.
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
#include "car/cGhostSelector.h"
#include "carmodel/state/cCarState.h"
#include "core/nuvoset/ByteOrder.h"
#include "fuzz/FuzzSupport.h"
#include "player/database/cCourseDB.h"

namespace {

using fuzzsupport::check;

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

// A current-layout header keeps its version word; an older one reads as the current version.
void checkLoaded(const cGhostResource& ghost, uint32_t version)
{
    check(ghost.state == cGhostResource::STATE_COMPLETE);
    check(ghost.frameCount >= 1 && ghost.frameCount <= ghostfile::kMAX_FRAMES);
    check(ghost.carsPerFrame == 1 || ghost.carsPerFrame == 2);
    check(ghost.frames.size() == size_t(ghost.frameCount) * size_t(ghost.carsPerFrame));
    check(ghost.header.version == version);
    check(version == ghostfile::kVERSION || version > ghostfile::kVERSION_NO_STICKER);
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
    // Just outside the recording, unless a time in the file lies at the end of the range.
    const int32_t before = first > INT32_MIN ? first - 1 : first;
    const int32_t after = last < INT32_MAX ? last + 1 : last;
    std::vector<int32_t> times = {first, last, before, after, INT32_MIN, INT32_MAX, first / 2 + last / 2};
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

// The course files the analysis reads, written once per process into a folder removed at exit.
class AnalysisCourses
{
public:
    AnalysisCourses()
    {
        char name[] = "/tmp/ghost_file_fuzz_courses_XXXXXX";
        if (mkdtemp(name) == nullptr)
            return;
        folder = name;
        // The seeds' cars run from (10, 0, -20) by (1.5, 0, -0.75) a frame.
        std::vector<float> line, circle;
        for (int i = 0; i < 200; ++i) {
            const float t = float(i) - 10.0f;
            line.insert(line.end(), {10.0f + t * 0.894427f, 0.0f, -20.0f - t * 0.447214f});
        }
        for (int i = 0; i < 64; ++i) {
            const float a = float(i) * 6.2831853f / 64.0f;
            circle.insert(circle.end(), {40.0f * std::sin(a), 0.0f, 40.0f * std::cos(a)});
        }
        std::vector<int16_t> every5, odd;
        for (int16_t k = 5; k < 200; k = int16_t(k + 5))
            every5.insert(every5.end(), {0, k, int16_t(k + 2), int16_t(k + 1)});
        for (int16_t start : {int16_t(-7), int16_t(30), int16_t(12), int16_t(12), int16_t(32767), int16_t(150), int16_t(-32768)})
            odd.insert(odd.end(), {1, start, start, start});
        ok = writePath("line.pth", line) && writePath("circle.pth", circle) && writeCorners("every5.seg", every5)
             && writeCorners("odd.seg", odd);
        db.records.resize(4);
        setRecord(db.records[0], "circle.pth", "odd.seg");
        setRecord(db.records[1], "line.pth", "missing.seg");
        setRecord(db.records[2], "line.pth", "every5.seg");
        setRecord(db.records[3], "line.pth", "odd.seg");
        db.count = 4;
    }
    ~AnalysisCourses()
    {
        for (const char* file : {"line.pth", "circle.pth", "every5.seg", "odd.seg"})
            std::remove((folder + "/" + file).c_str());
        if (!folder.empty())
            rmdir(folder.c_str());
    }

    std::string folder;
    bool ok = false;
    cCourseDB db;

private:
    bool writePath(const char* file, const std::vector<float>& xyz)
    {
        const size_t n = xyz.size() / 3;
        std::vector<uint8_t> b(cPathUtil::kHEADER_BYTES + n * 16, 0);
        std::memcpy(b.data(), "Path", 4);
        b[4] = cPathUtil::kKIND_POINT;
        nuvo::storeLE<int32_t>(b.data() + 8, int32_t(n * 16));
        nuvo::storeLE<int32_t>(b.data() + 12, int32_t(n));
        for (size_t i = 0; i < n; ++i)
            for (size_t k = 0; k < 3; ++k)
                nuvo::storeLE<float>(b.data() + cPathUtil::kHEADER_BYTES + i * 16 + k * 4, xyz[i * 3 + k]);
        return writeFile(folder + "/" + file, b.data(), b.size());
    }
    bool writeCorners(const char* file, const std::vector<int16_t>& words)
    {
        std::vector<uint8_t> b(cCornerSegment::kHEADER_BYTES + words.size() * 2, 0);
        nuvo::storeLE<uint32_t>(b.data(), cCornerSegment::kVERSION);
        nuvo::storeLE<int32_t>(b.data() + 4, int32_t(words.size() / 4));
        for (size_t i = 0; i < words.size(); ++i)
            nuvo::storeLE<int16_t>(b.data() + cCornerSegment::kHEADER_BYTES + i * 2, words[i]);
        return writeFile(folder + "/" + file, b.data(), b.size());
    }
    void setRecord(cCourseData& r, const char* path, const char* corners) const
    {
        std::snprintf(r.centerPath, sizeof r.centerPath, "%s/%s", folder.c_str(), path);
        std::snprintf(r.cornerSegment, sizeof r.cornerSegment, "%s/%s", folder.c_str(), corners);
    }
};

AnalysisCourses& analysisCourses()
{
    static AnalysisCourses courses;
    return courses;
}

bool isFrameTime(const cGhostResource& g, int32_t t)
{
    for (int32_t f = 0; f < g.frameCount; ++f)
        if (g.record(f, 0)->time == t)
            return true;
    return false;
}

// The walk and the cut of a loaded ghost on the analysis courses.
void analyse(cGhostResource& ghost, const uint8_t* data, size_t size)
{
    AnalysisCourses& courses = analysisCourses();
    if (!courses.ok)
        return;
    cCourseDB* previous = cCourseDB::_pInstance;
    cCourseDB::_pInstance = &courses.db;

    std::vector<int32_t> passings;
    if (cGhostResource::cAnalysisHandle* h = ghost.beginAnalysis()) {
        check(h->cornerCount == h->corners.count && h->hits.size() == size_t(h->cornerCount));
        check(h->currentCorner >= 0 && h->currentCorner < h->cornerCount);
        int32_t steps = 0;
        bool finished = false;
        while (!finished) {
            const int32_t before = h->hitCount;
            finished = ghost.continueAnalysis(h);
            check(finished || h->hitCount == before + 1);
            check(++steps <= h->cornerCount + 1);
        }
        check(h->hitCount >= 0 && h->hitCount <= h->cornerCount);
        for (int32_t k = 0; k < h->hitCount; ++k) {
            check(isFrameTime(ghost, h->hits[size_t(k)].time));
            check(h->hits[size_t(k)].point >= 0 && h->hits[size_t(k)].point < h->path.pointCount);
            passings.push_back(h->hits[size_t(k)].time);
        }
        cGhostResource::endAnalysis(h);
    }

    int32_t fuzzedLength = 0, fuzzedScene = 0;
    if (size >= 8) {
        std::memcpy(&fuzzedLength, data + size - 8, 4);
        std::memcpy(&fuzzedScene, data + size - 4, 4);
    }
    const int32_t cuts[3][2] = {{90000, 10000}, {63500, 6000}, {fuzzedLength, fuzzedScene}};
    for (const auto& cut : cuts) {
        cGhostSelector selector;
        selector.initialize(&ghost, cut[0], cut[1]);
        int32_t result = 0;
        for (int calls = 0; result != 3 && result != 4; ++calls) {
            check(calls <= int(passings.size()) + 8);
            result = selector.analyze();
        }
        check(result == 3 && selector.handle == nullptr);
        check(selector.sceneTimes.size() == size_t(selector.sceneCount));
        check(selector.sceneCount == 0 || (cut[0] > 0 && cut[1] > 0));
        for (size_t i = 0; i < selector.sceneTimes.size(); ++i) {
            check(i == 0 || selector.sceneTimes[i] > selector.sceneTimes[i - 1]);
            bool onAPassing = false;
            for (int32_t t : passings)
                onAPassing |= int64_t(selector.sceneTimes[i]) + cut[1] / 2 == t;
            check(onAPassing);
        }
        for (int32_t t : {0, 16, INT32_MIN, INT32_MAX, cut[0], fuzzedLength}) {
            const int32_t hooked = selector.hookRaceTime(t);
            bool known = hooked == t;
            for (int32_t scene : selector.sceneTimes)
                known |= hooked == scene;
            check(known);
            (void)selector.isEndRaceTime(t);
        }
    }

    int32_t start = 0, end = 0;
    ghost.searchStartEndRaceTime(start, end);
    check(isFrameTime(ghost, start) || start == 0);
    check(isFrameTime(ghost, end));
    const int32_t first = ghost.searchStartRaceTime(), last = ghost.searchEndRaceTime();
    check(isFrameTime(ghost, first) || first == 0);
    check(isFrameTime(ghost, last));
    const int32_t moved = ghost.searchFirstMoveTime();
    check(isFrameTime(ghost, moved) || moved == 0);
    cCourseDB::_pInstance = previous;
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
            const uint32_t word = nuvo::loadLE<uint32_t>(data);
            checkLoaded(ghost, word > ghostfile::kVERSION_NO_STICKER ? word : ghostfile::kVERSION);
            play(ghost, data, size);
            analyse(ghost, data, size);
            check(std::memcmp(ghost.frames.data(), records.data(), records.size() * sizeof(RECORD)) == 0);
            check(ghost.rewrite(rewritten.c_str()));
            check(ghost.save(saved.c_str(), ghost.header.courseCode, &ghost.header.spec[0],
                             &ghost.header.spec[1], nullptr));
            for (const std::string& path : {rewritten, saved}) {
                cGhostResource again;
                check(again.load(path.c_str()));
                checkLoaded(again, path == rewritten ? ghost.header.version : ghostfile::kVERSION);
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
