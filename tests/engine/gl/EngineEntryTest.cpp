// The engine's entry, main itself, run as a child process on the test run's X server: the probe
// program (tests/engine/entry) reports what main has done when each of its hooks runs, and after
// main has returned. Checked here: the work directory from the executable link (started through a
// symbolic link, and by a name without a folder), the command line, start-up before the first
// frame, the frame loop with its video-sync or swap-interval waits as the environment chooses
// them, the order of the shut-down, the end of main (display closed, object system ended, the
// 5-second pause) and the exit status; and the full-screen path: with the probe's video-mode
// calls in place of the extension this X server lacks (mode choice, grabs, pointer, the return to
// the desktop mode), and with the server's own answer; and that the log goes out line by line.
// Runs whose X work must not overlap start in turn, each once the one before has closed its
// display, so that main's pauses overlap.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

const char* const kProbe = RC_ENTRY_PROBE;
// The engine's start-up builds its shaders from the programs shipped under this root.
const char* const kShaderRoot = RC_SHADER_ROOT;
// A run takes the 5-second pause at the end of main and a few frames; far more means a hang.
const int kRunLimitSeconds = 120;

struct Child
{
    pid_t pid = -1;
    int output = -1; // standard output and error of the child
    std::chrono::steady_clock::time_point deadline; // killed when it runs longer
    std::string text;   // its output read so far
    bool ended = false; // the output has ended, or the child was killed
};

struct ChildRun
{
    int status = -1; // exit status, or -1 when the child did not exit normally
    std::string output;
    std::vector<std::string> probeLines; // lines from the probe and the engine's start-up choice
};

// Starts path with the given argument vector (argv[0] included) and the environment of this
// process changed by the given settings ("NAME=value" to set, "NAME" alone to remove), NUVO_DIR
// being the shipped shader root unless a setting says otherwise. Both are built before the fork:
// the child of a process with threads only redirects and executes.
Child start(const std::string& path, const std::vector<std::string>& args,
            const std::vector<std::string>& env)
{
    std::vector<std::string> environment;
    for (char** entry = environ; entry && *entry; ++entry)
        environment.push_back(*entry);
    std::vector<std::string> settings = {std::string("NUVO_DIR=") + kShaderRoot};
    settings.insert(settings.end(), env.begin(), env.end());
    for (const std::string& setting : settings) {
        const std::string name = setting.substr(0, setting.find('='));
        std::erase_if(environment, [&name](const std::string& entry) {
            return entry.rfind(name + "=", 0) == 0;
        });
        if (setting.find('=') != std::string::npos)
            environment.push_back(setting);
    }
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<std::string> argsCopy = args;
    std::vector<char*> argv;
    for (std::string& arg : argsCopy)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    // Close-on-exec: a child started while another runs holds no end of the other's pipe.
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        return {};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kRunLimitSeconds);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeEnds[1], 1);
        dup2(pipeEnds[1], 2);
        execve(path.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    close(pipeEnds[1]);
    if (pid < 0) {
        close(pipeEnds[0]);
        return {};
    }
    return {pid, pipeEnds[0], deadline, {}, false};
}

// Reads what the child writes next, killing it past its time limit; false once its output has
// ended.
bool readMore(Child& child)
{
    if (child.ended || child.pid < 0)
        return false;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        child.deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
        kill(child.pid, SIGKILL);
        child.text += "\n[killed: no end within the time limit]\n";
        child.ended = true;
        return false;
    }
    pollfd fd = {child.output, POLLIN, 0};
    if (poll(&fd, 1, int(left.count())) <= 0)
        return true;
    char buffer[4096];
    const ssize_t n = read(child.output, buffer, sizeof(buffer));
    if (n <= 0) {
        child.ended = true;
        return false;
    }
    child.text.append(buffer, size_t(n));
    return true;
}

bool hasLine(const std::string& text, const std::string& line)
{
    const std::string whole = line + "\n";
    for (size_t at = text.find(whole); at != std::string::npos; at = text.find(whole, at + 1))
        if (at == 0 || text[at - 1] == '\n')
            return true;
    return false;
}

// Reads the child's output until it holds the given line; false when the output ends first.
bool readUntil(Child& child, const std::string& line)
{
    while (!hasLine(child.text, line))
        if (!readMore(child))
            return false;
    return true;
}

// Reads the child's output to its end and waits for it.
ChildRun finish(Child child)
{
    ChildRun run;
    if (child.pid < 0)
        return run;
    while (readMore(child)) {
    }
    close(child.output);
    run.output = child.text;
    int status = 0;
    if (waitpid(child.pid, &status, 0) == child.pid && WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    std::istringstream lines(run.output);
    for (std::string text; std::getline(lines, text);)
        if (text.rfind("probe: ", 0) == 0 || text.rfind("[_sScene] frame wait", 0) == 0
            || text.rfind("[_sScene] err: graphics start-up failed", 0) == 0
            || text.rfind("[_sWinProc] ", 0) == 0)
            run.probeLines.push_back(text);
    return run;
}

// The number after "paused=" in the after-main line.
long pauseOf(const std::string& line)
{
    const size_t at = line.find("paused=");
    return at == std::string::npos ? -1 : std::strtol(line.c_str() + at + 7, nullptr, 10);
}

struct Expected
{
    const char* what;
    const ChildRun& run;
    int status;
    std::vector<std::string> lines; // the display-closed and after-main lines are checked apart
};

// Every run checked by expectRun opens the display; main closes it after the shut-down.
const char* const kDisplayClosed = "probe: display closed";

void expectRun(const Expected& row)
{
    SCOPED_TRACE(row.what);
    EXPECT_EQ(row.run.status, row.status) << row.run.output;
    ASSERT_EQ(row.run.probeLines.size(), row.lines.size() + 2) << row.run.output;
    for (size_t i = 0; i < row.lines.size(); ++i)
        EXPECT_EQ(row.run.probeLines[i], row.lines[i]) << "line " << i;
    // main closed the display and ended the object system before its pause; the pause is
    // measured from the end of the shut-down where a frame ran it.
    EXPECT_EQ(row.run.probeLines[row.lines.size()], kDisplayClosed);
    const std::string& last = row.run.probeLines.back();
    EXPECT_EQ(last.rfind("probe: after main display=closed window=0 objects=0 paused=", 0), 0u)
        << last;
    if (row.status == 0) {
        EXPECT_GE(pauseOf(last), 5000) << last;
    }
}

const char* const kNoSync = "[_sScene] frame wait: 1 ms sleep (no GLX frame synchronisation)";

class EngineEntry : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(std::filesystem::exists(kProbe)) << kProbe;
        std::string tmpl =
            (std::filesystem::temp_directory_path() / "engine_entry_XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        folder = tmpl;
        probeFolder = std::filesystem::canonical(kProbe).parent_path().string();
    }
    void TearDown() override
    {
        std::error_code ignored;
        if (!folder.empty())
            std::filesystem::remove_all(folder, ignored);
    }

    std::string folder;
    std::string probeFolder;
};

TEST_F(EngineEntry, MainStartsRunsFramesAndShutsDownInOrder)
{
    // Two runs at once, since each ends with main's 5-second pause.
    const std::string link = folder + "/linked_probe";
    std::filesystem::create_symlink(std::filesystem::canonical(kProbe), link);
    const Child viaLink = start(link, {link, "-i", "probe.ini", "-t"}, {"__GL_SYNC_TO_VBLANK"});
    const Child bareName = start(kProbe, {"entry_probe"}, {"__GL_SYNC_TO_VBLANK=1"});
    const ChildRun linked = finish(viaLink);
    const ChildRun bare = finish(bareName);

    // argv[0] is the link's path, the work directory the folder of the executable it leads to;
    // video-sync mode waits once at the end of every frame but the last.
    expectRun({"through a link, video sync",
               linked,
               0,
               {"probe: start argv0=" + link + " workdir=" + probeFolder
                    + " cmdline=[-i probe.ini -t] objects=1",
                kNoSync, "probe: initialized=yes graphics=yes sync=video-sync",
                "probe: frame 1 waits=0 intervals=0", "probe: frame 2 waits=1 intervals=0",
                "probe: frame 3 waits=2 intervals=0",
                "probe: terminate frames=3 graphics=yes display=open pool=yes",
                "probe: terminated=yes graphics=no pool=no"}});
    // A name without a folder: the work directory still comes from the executable link. With
    // __GL_SYNC_TO_VBLANK set the swap interval is applied once, at the first frame wait.
    expectRun({"by a bare name, swap interval",
               bare,
               0,
               {"probe: start argv0=entry_probe workdir=" + probeFolder + " cmdline=[] objects=1",
                kNoSync, "probe: initialized=yes graphics=yes sync=swap-interval",
                "probe: frame 1 waits=0 intervals=0", "probe: frame 2 waits=0 intervals=1",
                "probe: frame 3 waits=0 intervals=1",
                "probe: terminate frames=3 graphics=yes display=open pool=yes",
                "probe: terminated=yes graphics=no pool=no"}});
}

TEST_F(EngineEntry, ALineOfTheLogIsOutBeforeTheNextOneEvenIntoAPipe)
{
    // The child is killed right after printing a line with the engine's printf, unflushed: only
    // line buffering has it in the pipe by then.
    const ChildRun killed = finish(start(kProbe, {kProbe}, {"PROBE_KILLED=1"}));
    EXPECT_EQ(killed.status, -1) << "killed, not ended: " << killed.output;
    EXPECT_EQ(killed.probeLines, std::vector<std::string>{"probe: a line nobody flushes"})
        << killed.output;
}

TEST_F(EngineEntry, FullScreenSwitchesTheFirstListedModeGrabsTheInputAndGivesItBack)
{
    // The runs' X work one after the other: a full-screen run grabs the server's pointer and
    // keyboard, and each run probes the grabs by taking them for a moment. A run starts when the
    // one before has closed its display; their pauses at the end of main overlap.
    const std::string start0 = "probe: start argv0=" + std::string(kProbe)
                               + " workdir=" + probeFolder + " cmdline=[] objects=1";
    auto startAfter = [](Child* before, const std::vector<std::string>& env) {
        if (before)
            readUntil(*before, kDisplayClosed);
        std::vector<std::string> all = {"__GL_SYNC_TO_VBLANK", "PROBE_FULLSCREEN=1"};
        all.insert(all.end(), env.begin(), env.end());
        return start(kProbe, {kProbe}, all);
    };
    Child twoModesRun =
        startAfter(nullptr, {"PROBE_VIDMODE=1024x768:65000,1280x1024:108000,1280x1024:135000",
                             "PROBE_DESKTOP=1280x1024:135000"});
    Child desktopGoneRun = startAfter(
        &twoModesRun, {"PROBE_VIDMODE=1280x1024:108000", "PROBE_DESKTOP=1600x1200:162000"});
    Child noModeRun = startAfter(&desktopGoneRun, {"PROBE_VIDMODE=1024x768:65000,800x600:40000",
                                                   "PROBE_DESKTOP=1024x768:65000"});
    Child realRun = startAfter(&noModeRun, {});
    const ChildRun twoModes = finish(std::move(twoModesRun));
    const ChildRun desktopGone = finish(std::move(desktopGoneRun));
    const ChildRun noMode = finish(std::move(noModeRun));
    const ChildRun real = finish(std::move(realRun));

    const std::vector<std::string> frames = {"probe: frame 1 waits=0 intervals=0",
                                             "probe: frame 2 waits=1 intervals=0",
                                             "probe: frame 3 waits=2 intervals=0"};
    auto joined = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const std::string startedInput =
        "probe: input after start-up: pointer=640,512 pointer grab=held keyboard grab=held";
    const std::string givenBack =
        "probe: input after shut-down: pointer=10,20 pointer grab=free keyboard grab=free";
    const std::string untouched =
        "probe: input after start-up: pointer=10,20 pointer grab=free keyboard grab=free";

    // Two modes of the window's size: the first listed is taken, and the desktop mode (the
    // second) comes back at shut-down with its viewport.
    expectRun(
        {"two modes of the window size", twoModes, 0,
         joined(joined({start0, "probe: video mode 1280x1024 clock=108000", "probe: viewport 0,0",
                        kNoSync, "probe: initialized=yes graphics=yes sync=video-sync",
                        "probe: full screen window=1280x1024 at 0,0 viewable", startedInput},
                       frames),
                {"probe: terminate frames=3 graphics=yes display=open pool=yes",
                 "probe: video mode 1280x1024 clock=135000", "probe: viewport 16,8",
                 "probe: terminated=yes graphics=no pool=no", givenBack})});

    // A desktop mode no longer listed at shut-down: the input is given back, the mode stays.
    expectRun(
        {"desktop mode not listed", desktopGone, 0,
         joined(joined({start0, "probe: video mode 1280x1024 clock=108000", "probe: viewport 0,0",
                        kNoSync, "probe: initialized=yes graphics=yes sync=video-sync",
                        "probe: full screen window=1280x1024 at 0,0 viewable", startedInput},
                       frames),
                {"probe: terminate frames=3 graphics=yes display=open pool=yes",
                 "probe: terminated=yes graphics=no pool=no", givenBack})});

    // No mode of the window's size: start-up fails, no mode is switched to and nothing is
    // grabbed; the shut-down still gives the desktop mode back, which it has never left. And this
    // X server's own answer: it has no video-mode extension, so a window of the mode's size
    // stands in, nothing is grabbed, the pointer stays and the run goes on.
    expectRun(
        {"no mode of the window size",
         noMode,
         1,
         {start0,
          "[_sScene] err: graphics start-up failed: no full-screen video mode of the window size",
          "probe: initialized=no graphics=no sync=none", untouched,
          "probe: terminate frames=0 graphics=no display=open pool=yes",
          "probe: video mode 1024x768 clock=65000", "probe: viewport 16,8"}});
    expectRun({"the server's video-mode extension", real, 0,
               joined(joined({start0,
                              "[_sWinProc] the display has no video-mode extension: a 1280x1024 "
                              "window stands in for full screen",
                              kNoSync, "probe: initialized=yes graphics=yes sync=video-sync",
                              "probe: full screen window=1280x1024 at 0,0 viewable", untouched},
                             frames),
                      {"probe: terminate frames=3 graphics=yes display=open pool=yes",
                       "probe: terminated=yes graphics=no pool=no",
                       "probe: input after shut-down: pointer=10,20 pointer grab=free "
                       "keyboard grab=free"})});
}

} // namespace
