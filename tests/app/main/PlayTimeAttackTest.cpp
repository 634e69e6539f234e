// A time attack played by scripts/play/ta.play on the online road (tests/app/main/OnlineRoad.h):
// the small data set, a stepped clock, an X server of its own, the server fakes, and keshdaemon
// on a key of its own with a new player's card (cardinfo --new) that the script puts in the
// slot. The script passes the entry, picks the second course (SORAGATA), reverse, dry, drives
// the race to the goal, answers the result and "no" to the continue; the run ends with status 0,
// the card holds the run's best time with its splits, the rankings were fetched from the
// database server, the bookkeeping counts one time attack, and every screen was shot.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/base/PngFile.h"
#include "tests/app/main/OnlineRoad.h"

namespace play_time_attack_test {
namespace {

#if defined(RC_NETFAKES_PROGRAM) && defined(KESHDAEMON_PATH) && defined(RC_TORVANE_PROGRAM)        \
    && defined(RC_GAMEDBGEN_TOOL) && defined(RC_LAYOUTGEN_TOOL) && defined(RC_SCENEGEN_TOOL)       \
    && defined(RC_OLFGEN_TOOL) && defined(RC_FONTGEN_TOOL) && defined(RC_CARDINFO_PROGRAM)

online_road::Programs programs()
{
    online_road::Programs p;
    p.torvane = RC_TORVANE_PROGRAM;
    p.netfakes = RC_NETFAKES_PROGRAM;
    p.keshdaemon = KESHDAEMON_PATH;
    p.gamedbgen = RC_GAMEDBGEN_TOOL;
    p.layoutgen = RC_LAYOUTGEN_TOOL;
    p.scenegen = RC_SCENEGEN_TOOL;
    p.olfgen = RC_OLFGEN_TOOL;
    p.fontgen = RC_FONTGEN_TOOL;
    return p;
}

std::string repositoryTop()
{
    const std::string here = __FILE__;
    return here.substr(0, here.rfind('/') + 1) + "../../../";
}

struct TempFolder
{
    std::string path;
    TempFolder()
    {
        char pattern[] = "/tmp/play_ta_XXXXXX";
        if (mkdtemp(pattern) != nullptr)
            path = pattern;
    }
    ~TempFolder()
    {
        std::error_code ignored;
        if (!path.empty())
            std::filesystem::remove_all(path, ignored);
    }
};

std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The script with its shots taken into `shots`; the shots' paths in `paths`.
std::string scriptFor(const std::string& text, const std::string& shots,
                      std::vector<std::string>* paths)
{
    const std::string folder = "build/release/play/ta/";
    std::istringstream in(text);
    std::string out;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("shot ", 0) == 0 && line.find(folder) == 5) {
            line = "shot " + shots + "/" + line.substr(5 + folder.size());
            paths->push_back(line.substr(5));
        }
        out += line + "\n";
    }
    return out;
}

// What cardinfo ARGS prints (standard error too) and its exit status in *status.
std::string cardinfo(const std::string& args, int* status)
{
    const std::string command = online_road::quoted(RC_CARDINFO_PROGRAM) + " " + args + " 2>&1";
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        *status = -1;
        return out;
    }
    char chunk[512];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;)
        out.append(chunk, n);
    const int end = ::pclose(pipe);
    *status = WIFEXITED(end) ? WEXITSTATUS(end) : -1;
    return out;
}

// The command types of the requests a server kept, by connection.
std::vector<int> requestTypes(const std::string& folder)
{
    std::vector<int> types;
    for (int i = 0; i < 4096; ++i) {
        std::ifstream in(folder + "/request-" + std::to_string(i) + ".bin", std::ios::binary);
        if (!in)
            break;
        unsigned char head[2] = {};
        if (!in.read(reinterpret_cast<char*>(head), 2))
            break;
        types.push_back(head[0] | (head[1] << 8));
    }
    return types;
}

// The value of the print's line `key: ...`, or "" when there is none.
std::string cardValue(const std::string& print, const std::string& key)
{
    const std::string head = key + ": ";
    const size_t at = print.find(head);
    if (at == std::string::npos || (at != 0 && print[at - 1] != '\n'))
        return "";
    const size_t end = print.find('\n', at);
    return print.substr(at + head.size(), end - at - head.size());
}

TEST(PlayTimeAttack, TheScriptPlaysSoragataReverseAndTheCardKeepsTheBestTime)
{
    TempFolder work;
    ASSERT_FALSE(work.path.empty());
    std::string log;
    ASSERT_TRUE(online_road::writeData(programs(), work.path, &log)) << log;
    std::filesystem::create_directories(work.path + "/card");
    const std::string card = work.path + "/card/play.crd";
    int status = -1;
    const std::string made = cardinfo("--new " + online_road::quoted(card), &status);
    ASSERT_EQ(status, 0) << made;
    const std::string before = cardinfo(online_road::quoted(card), &status);
    ASSERT_EQ(status, 0) << before;
    EXPECT_EQ(cardValue(before, "best times"), "none") << before;

    const std::string original = readText(repositoryTop() + "scripts/play/ta.play");
    ASSERT_FALSE(original.empty()) << "scripts/play/ta.play";
    std::vector<std::string> shots;
    const std::string script = work.path + "/ta.play";
    std::ofstream(script) << scriptFor(original, work.path + "/shots", &shots);
    ASSERT_GE(shots.size(), 10u);

    online_road::Options options;
    options.folder = work.path;
    options.playScript = script;
    options.limitMs = 240000;
    const std::string out = online_road::run(programs(), options);
    if (out.rfind("skip ", 0) == 0)
        GTEST_SKIP() << "a shop of network namespaces cannot be made here: " << out.substr(5);

    EXPECT_NE(out.find("online_road status 0\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("is not in the program yet"), std::string::npos) << out;
    // The run ended at the goal, and its record went to the card.
    EXPECT_NE(out.find("[seqTARace] the run ended: reason 0 (goal)"), std::string::npos) << out;
    const std::string after = cardinfo(online_road::quoted(card), &status);
    ASSERT_EQ(status, 0) << after << "\n" << out;
    EXPECT_EQ(cardValue(after, "best times"), "1") << after;
    const std::string best = cardValue(after, "best time course 1 reverse dry");
    ASSERT_FALSE(best.empty()) << after;
    EXPECT_EQ(best.find("0'00\"000"), std::string::npos) << best;
    EXPECT_EQ(best.find("car 0x0000"), best.find("ms), ") + 5) << best;
    EXPECT_EQ(best.find("splits 0 "), std::string::npos) << "the first split is kept: " << best;
    EXPECT_EQ(cardValue(after, "play count"), "1") << after;
    // The condition select's ranking update asked the database server for both network tables
    // (ten best 16, car best 18).
    const std::vector<int> types = requestTypes(work.path + "/db-requests");
    EXPECT_GT(std::count(types.begin(), types.end(), 16), 0) << out;
    EXPECT_GT(std::count(types.begin(), types.end(), 18), 0) << out;
    // One time attack chosen, no continue.
    EXPECT_NE(out.find("[BookKeeping] modes played 0 1 0 0 continued 0 0 0 0"), std::string::npos)
        << out;
    // Every screen was shot: the window's size, and the generated layouts' module markers lit
    // in the top rows.
    for (const std::string& path : shots) {
        SCOPED_TRACE(path);
        PngImage image;
        std::string error;
        ASSERT_TRUE(png_file::read(path.c_str(), &image, &error)) << error;
        EXPECT_EQ(image.width, 800u);
        EXPECT_EQ(image.height, 600u);
        size_t lit = 0;
        for (size_t i = 0; i < size_t(image.width) * 40 * 3 && i < image.rgb.size(); ++i)
            lit += image.rgb[i] != 0;
        EXPECT_GT(lit, 0u) << "nothing drawn in the top rows";
    }
}

#else
TEST(PlayTimeAttack, NeedsTheGameTheFakesAndTheGenerators)
{
    GTEST_SKIP() << "torvane, netfakes, keshdaemon or a data generator is not built";
}
#endif

} // namespace
} // namespace play_time_attack_test
