// One pass of the card data viewer's table (the walk of its 225 display lines, the 15 in view
// read, formatted and put on a screen record) against snprintf of the same 15 lines' labels and
// element values, taken beforehand, in a plain loop, in the same iterations. "ratio" is ours
// over the reference (aim: within 3x); "frame_percent" the pass's share of a 60 Hz frame (aim:
// under 1%).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "bench/BenchStats.h"
#include "devtools/CardViewerTable.h"

namespace {

using namespace cardviewer;

constexpr double kFRAME_SECONDS = 1.0 / 60.0;

// One line in view as the reference formats it: its label and its elements' values and types.
struct Line
{
    const char* label;
    int32_t type;
    std::vector<uint32_t> values;
};

// The lines in view with the cursor on `cursor` (a view of many element types: the car
// set-ups and their part lists).
std::vector<Line> linesInView(const sCardViewerImages& images, const sCardViewerEdit& edit)
{
    std::vector<Line> lines;
    int line = 0;
    for (const sCardViewerRow* r = dv; r->kind != KIND_END; ++r) {
        for (int j = 0; j < rowLines(*r); ++j, ++line) {
            if (line < edit.topLine || line >= edit.topLine + kLINES_IN_VIEW)
                continue;
            Line l{r->label, r->type, {}};
            const uint8_t* d = rowData(images, *r);
            const int first = r->perLine > 0 ? j * r->perLine : 0;
            const int n = r->perLine > 0 ? std::min(r->perLine, r->count - first) : r->count;
            for (int i = 0; d != nullptr && r->type != TYPE_TEXT && i < n; ++i)
                l.values.push_back(elementRead(d, r->type, first + i));
            lines.push_back(l);
        }
    }
    return lines;
}

void BM_CardViewerPass(benchmark::State& state)
{
    static sCardViewerImages images;
    for (int i = 0; i < kIMAGE_SIZE; ++i)
        images.image[i] = uint8_t(i * 7 + 3);
    sCardViewerEdit edit;
    edit.cursorLine = int32_t(state.range(0));
    edit.topLine = edit.cursorLine - kLINES_IN_VIEW + 1 < 0 ? 0 : edit.cursorLine - kLINES_IN_VIEW + 1;
    static sCardViewerScreen screen;
    const std::vector<Line> lines = linesInView(images, edit);
    static char out[sCardViewerScreen::kTEXT];
    const sCardViewerInput none;
    const benchstats::PairedSeconds t = benchstats::timePaired(
        state,
        [&] {
            screen.clear();
            editPass(images, edit, none, nullptr, &screen);
            benchmark::ClobberMemory();
        },
        [&] {
            int used = 0;
            for (const Line& l : lines) {
                used += std::snprintf(out + used, 64, "%s", l.label) + 1;
                for (size_t k = 0; k < l.values.size(); ++k)
                    used += std::snprintf(out + used, 16, "%04x", l.values[k]) + 1;
                if (used > int(sizeof out) - 256)
                    used = 0;
            }
            benchmark::ClobberMemory();
        });
    benchstats::reportPaired(state, t);
    state.counters["frame_percent"] = 100.0 * t.ours / kFRAME_SECONDS;
    state.counters["entries"] = screen.count;
}
// Cursor lines: the top (counters, flag word, basic fields), the car set-ups, the avatar
// stock's bits and the time records.
BENCHMARK(BM_CardViewerPass)->Arg(0)->Arg(60)->Arg(150)->Arg(200)->Iterations(20000);

} // namespace

BENCHMARK_MAIN();
