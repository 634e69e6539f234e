// The course table maker's pass over its 24 conditions (six courses, dry and wet, by day and by
// night), run frame by frame as the sequence manager runs it (tick, update, draw) until it shows
// "Finished", against creating the same courses in a plain loop: a course per condition code,
// polled until its model is complete, then deleted. The data are the generated full set's course
// records and course files with the mountain road's scenery and trees on course 0, as the data
// command writes them; the course models are real and draw through the renderer's groups.
//
// Two cases: with the visibility files absent before each side (removed untimed), so that both
// compute them as the tool's first run does, and both writing the same files; then with every
// file present, as a second run finds them, neither side rewriting one. The aim is a ratio
// within 1.05 in both. The computation is software rendering of minutes, so the first case runs
// once; its processor-time ratio is given beside the wall-clock one. A third case times the
// same passes without course models, the tool's own share.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "bench/BenchStats.h"
#include "bench/EngineGraphics.h"
#include "course/cCourse.h"
#include "course/model/cCourseModel.h"
#include "devtools/seqCreateCourseTbl.h"
#include "engine/render/sFix.h"
#include "player/database/cCourseDB.h"
#include "tests/render/gl/RendererRig.h"
#include "tools/coursegen/CourseGen.h"
#include "tools/coursegen/CourseObjects.h"
#include "tools/coursegen/CourseTrees.h"
#include "tools/gamedbgen/GameDbGen.h"

namespace {

namespace fs = std::filesystem;

// The folder the data is generated in, removed at exit.
std::string g_generatedFolder;

// A creation that never completes ends the pass rather than the benchmark.
constexpr int kMAX_POLLS = 1000000;

struct Bench
{
    static constexpr const char* kLACK = "no graphics, programs or courses";
    bool ready = false;
    rendergl::RendererRig rig;
    cCourseDB_Dynamic db;
    std::vector<uint32_t> codes;          // the maker's conditions, in its order
    std::set<std::string> generatedFiles; // what the data writers wrote
    long polls = 0; // of the last pass: the loop's polls, or the tool's frames less its first

    Bench()
    {
        using Rig = rendergl::RendererRig;
        if (!enginegraphics::start() || !rig.startShaders(RC_SHADER_ROOT)
            || !rig.startGroups(RC_RENDER_DATA,
                                Rig::kCAR | Rig::kCOURSE | Rig::kTOON | Rig::kEFFECT, false))
            return;
        char folder[] = "/tmp/course_table_bench_XXXXXX";
        if (!mkdtemp(folder))
            return;
        g_generatedFolder = folder;
        std::atexit([] {
            std::error_code error;
            fs::remove_all(g_generatedFolder, error);
        });
        if (chdir(folder) != 0 || mkdir("data", 0755) != 0)
            return;
        if (symlink((std::string(RC_RENDER_DATA) + "/data/Shader").c_str(), "data/Shader") != 0)
            return;
        if (!writeData())
            return;
        generatedFiles = filesBelow("data");
        db.dataPath = "./data/COURSE/COURSE_DATA.ini";
        db.prepare();
        cCourseDB::_pInstance = &db;
        cCourseModel::installHooks();
        cCourseModel::bBlockingLoadResourse = true;
        if (!rig.startFrame(64))
            return;
        for (const seqCreateCourseTbl::sTypeRow& row : seqCreateCourseTbl::type_tbl)
            if (const cCourseData* record = db.get(row.course))
                codes.push_back(seqCreateCourseTbl::codeOf(row, record->courseType));
        ready = codes.size() == size_t(seqCreateCourseTbl::kROWS);
    }

    // The full set's course records and course files, and the mountain road's scenery and trees
    // on course 0, as the data command writes them.
    static bool writeData()
    {
        const gamedbgen::Model full = gamedbgen::makeModel(gamedbgen::SetSize::Full);
        std::string error;
        for (const gamedbgen::File& file : gamedbgen::textFiles(full))
            if (file.path == "COURSE/COURSE_DATA.ini"
                && !coursegen::writeWhole("data/" + file.path, file.bytes, &error))
                return false;
        const coursegen::Course kirimi =
            coursegen::buildCourse(gamedbgen::makeModel(gamedbgen::SetSize::Small).courses[0]);
        const bool written = coursegen::writeCourseFiles(full, "data", &error)
                             && coursegen::writeCourseObjects(kirimi, "KIRIMI", "data", &error)
                             && coursegen::writeCourseTrees(kirimi, "KIRIMI", "data", &error);
        if (!written)
            std::fprintf(stderr, "course table: %s\n", error.c_str());
        return written;
    }

    static std::set<std::string> filesBelow(const std::string& root)
    {
        std::set<std::string> out;
        std::error_code error;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root, error))
            if (entry.is_regular_file())
                out.insert(entry.path().string());
        return out;
    }

    // The files the creations wrote (the visibility files) with their times.
    std::map<std::string, fs::file_time_type> creationFiles() const
    {
        std::map<std::string, fs::file_time_type> out;
        std::error_code error;
        for (const std::string& file : filesBelow("data"))
            if (!generatedFiles.count(file))
                out[file] = fs::last_write_time(file, error);
        return out;
    }

    void removeCreationFiles() const
    {
        std::error_code error;
        for (const auto& [file, time] : creationFiles())
            fs::remove(file, error);
    }

    // The reference: each condition's course created and polled to its end, then deleted.
    bool plainLoop()
    {
        polls = 0;
        for (uint32_t code : codes) {
            cCourse course;
            course.create(code, false);
            if (!course.isCreated())
                return false;
            for (int n = 0;; ++n) {
                ++polls;
                if (course.waitCreateAsyncModel())
                    break;
                if (n >= kMAX_POLLS)
                    return false;
            }
        }
        return true;
    }

    // The tool, a frame at a time as the sequence manager runs it, until its list is done.
    bool tablePass()
    {
        seqCreateCourseTbl maker;
        polls = 0;
        for (int n = 0; n < kMAX_POLLS * 24; ++n, ++polls) {
            maker.stubTick(nullptr);
            maker.stubUpdate(nullptr);
            maker.stubDraw(nullptr);
            _sFix::clear(); // the frame's text, shown by the frame's end
            if (maker.work.empty() && maker.course == nullptr)
                return true;
        }
        return false;
    }
};

Bench& bench()
{
    return enginegraphics::shared<Bench>();
}

// The two sides, timed by the wall clock (the paired medians) and by processor seconds of the
// whole process summed over the iterations: most of the work is the software renderer's
// threads, which other processes on the machine slow down.
struct Sides
{
    Bench& b;
    bool ok = true;
    long frames = 0, polls = 0;
    double ourCpu = 0, referenceCpu = 0;

    void ours()
    {
        const double c0 = benchstats::processCpuSeconds();
        ok = b.tablePass() && ok;
        ourCpu += benchstats::processCpuSeconds() - c0;
        frames = b.polls;
    }
    void reference()
    {
        const double c0 = benchstats::processCpuSeconds();
        ok = b.plainLoop() && ok;
        referenceCpu += benchstats::processCpuSeconds() - c0;
        polls = b.polls;
    }
    void report(benchmark::State& state, const benchstats::PairedSeconds& t, size_t files) const
    {
        benchstats::reportPaired(state, t);
        state.counters["conditions"] = double(b.codes.size());
        state.counters["files"] = double(files);
        state.counters["tool_frames"] = double(frames);
        state.counters["reference_polls"] = double(polls);
        state.counters["ours_cpu_s"] = ourCpu;
        state.counters["reference_cpu_s"] = referenceCpu;
        state.counters["cpu_ratio"] = referenceCpu > 0 ? ourCpu / referenceCpu : 0;
    }
};

void BM_CourseTableMakingTheFiles(benchmark::State& state)
{
    Bench& b = bench();
    if (enginegraphics::skipped(state, b))
        return;
    Sides sides{b};
    std::vector<std::map<std::string, fs::file_time_type>> found; // before each side
    const benchstats::PairedSeconds t = benchstats::timePairedAfter(
        state,
        [&] {
            found.push_back(b.creationFiles());
            b.removeCreationFiles();
        },
        [&] { sides.ours(); }, [&] { sides.reference(); });
    // The tool wrote the files the plain loop writes.
    const auto written = b.creationFiles();
    bool same = found.size() >= 2 && !written.empty() && found.back().size() == written.size();
    for (const auto& [file, time] : written)
        same = same && found.back().count(file) == 1;
    if (!sides.ok || !same)
        state.SkipWithError("a creation did not complete, or the two wrote different files");
    sides.report(state, t, written.size());
}
BENCHMARK(BM_CourseTableMakingTheFiles)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_CourseTableWithFilesPresent(benchmark::State& state)
{
    Bench& b = bench();
    if (enginegraphics::skipped(state, b))
        return;
    // Run alone, the files are made first.
    bool made = !b.creationFiles().empty() || b.plainLoop();
    const auto before = b.creationFiles();
    Sides sides{b};
    const benchstats::PairedSeconds t = benchstats::timePaired(
        state, [&] { sides.ours(); }, [&] { sides.reference(); });
    if (!made || !sides.ok || before.empty() || b.creationFiles() != before)
        state.SkipWithError("a creation did not complete, or a visibility file was rewritten");
    sides.report(state, t, before.size());
}
BENCHMARK(BM_CourseTableWithFilesPresent)->Unit(benchmark::kMillisecond)->Iterations(15);

// The tool's own share alone: without the course model's hooks a course is its paths, road
// collision and lights, complete at once, so that the frames' bookkeeping and screen are what
// differs, timed over many more iterations than the creations with models allow.
void BM_CourseTableWithoutModels(benchmark::State& state)
{
    Bench& b = bench();
    if (enginegraphics::skipped(state, b))
        return;
    cCourseModel::uninstallHooks();
    Sides sides{b};
    const benchstats::PairedSeconds t = benchstats::timePaired(
        state, [&] { sides.ours(); }, [&] { sides.reference(); });
    cCourseModel::installHooks();
    if (!sides.ok)
        state.SkipWithError("a course was not created");
    sides.report(state, t, 0);
}
BENCHMARK(BM_CourseTableWithoutModels)->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace

BENCHMARK_MAIN();
