// Fuzz target: the colour chip editor's table file. Input: up to 64 KiB of any bytes as
// "CAR_COLOR_DATA.txt" in a folder of the target's own: loaded through the editor, every record
// read back by its key, the chips of a car whose colours come from the input painted (on a
// colour choice without a layout, so every module write is refused), the table saved, and the
// saved file loaded again, which must give the same records.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/nuvoset/HostFile.h"
#include "fuzz/FuzzSupport.h"
#include "player/database/cCarDB.h"
#include "player/database/cCarData.h"
#include "ui/screens/cColorChipEditor.h"
#include "ui/screens/cVeloColorSelect.h"

using fuzzsupport::check;

namespace {

class FuzzCarDB : public cCarDB
{
public:
    int prepare() override { return 0; }
};

const std::string& folder()
{
    static const std::string made = [] {
        const std::string dir = fuzzsupport::scratchFolder("fuzz_color_chip");
        return dir.empty() ? std::string("/tmp") : dir;
    }();
    return made;
}

bool sameRecords(const std::vector<sCarColorData>& a, const std::vector<sCarColorData>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].carId != b[i].carId || a[i].colorIndex != b[i].colorIndex)
            return false;
        for (int v = 0; v < sColorChip::kVALUES; ++v)
            if (a[i].chip.values[v] != b[i].chip.values[v])
                return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536)
        return 0;
    const std::string path = folder() + "/CAR_COLOR_DATA.txt";
    check(nuvo::HostFile::replace(path.c_str(), data, size, false) == nuvo::HostFile::RESULT_OK);

    // A car of the input's colours: a count and flags from the first bytes.
    FuzzCarDB db;
    sCarMaker maker;
    cCarData car;
    const size_t colours = size > 0 ? data[0] % 12 : 0;
    for (size_t k = 0; k < colours; ++k) {
        cCarColor colour;
        colour.flags = k + 1 < size ? data[k + 1] : 0;
        colour.name = "colour";
        for (int i = 0; i < 11; ++i)
            colour.chip[i] = float((size_t(i) * 37 + k) % 256) / 255.0f;
        car.colors.push_back(colour);
    }
    maker.cars.push_back(std::move(car));
    db.makers.push_back(std::move(maker));
    cCarDB* saved = cCarDB::_pInstance;
    cCarDB::_pInstance = &db;

    cVeloColorSelect select;
    select.setCar(0);
    select.setCursor(size > 1 ? long(int8_t(data[1])) : 0);
    cColorChipEditor editor;
    editor.path = path;
    editor.initialize(&select);
    const bool loaded = editor.load();
    check(loaded);
    const std::vector<sCarColorData> first = editor.chips;
    for (const sCarColorData& record : first) {
        check(record.chip.values[0] >= 0.0f && record.chip.values[0] <= 255.0f);
        editor.carId = record.carId;
        (void)editor.getColorChip(record.colorIndex);
    }
    select.tick(0.0f);
    check(select.slotCount >= 0 && select.slotCount <= cVeloColorSelect::kSLOTS);
    check(select.cursor >= 0 && (select.slotCount == 0 || select.cursor < select.slotCount));
    editor.update(); // stores the sliders' record, paints the chips
    check(editor.colorIndex >= 0 && size_t(editor.colorIndex) <= colours);

    check(editor.save());
    cColorChipEditor again;
    again.path = path;
    check(again.load());
    check(sameRecords(again.chips, editor.chips));

    editor.destroy();
    cCarDB::_pInstance = saved;
    return 0;
}
