// Fuzz target: a part's lamp settings file on any text. The input's first line is the locator's
// name (its first byte also says whether the lamp sits on a retractable cover), the rest the file.
// Checked: at most one record per section kind, in the order glare, cone, tail lamp, flag words
// within their bits, finite local matrices and terminated names.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "app/base/cSettingFile.h"
#include "carmodel/model/cCarModelParts.h"
#include "carmodel/model/cCarPartsFunc.h"
#include "fuzz/FuzzSupport.h"

namespace {

using fuzzsupport::check;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* text = reinterpret_cast<const char*>(data);
    const char* newline = static_cast<const char*>(std::memchr(text, '\n', size));
    const size_t nameLength = newline ? size_t(newline - text) : size;
    const std::string name(text, nameLength);
    const size_t rest = newline ? size - nameLength - 1 : 0;
    cSettingFile file;
    file.loadFromMemory(newline ? newline + 1 : "", rest);
    std::vector<cCarModelParts*> out;
    const bool retractable = size > 0 && (data[0] & 1);
    cCarPartsFuncConfig::createFunctionalObject(file, out, 0xFD01, name.c_str(), retractable);
    check(out.size() <= 3);
    uint16_t last = 0;
    for (const cCarModelParts* r : out) {
        check(r->partId() > last && r->partId() >= 0xF810 && r->partId() <= 0xF812);
        last = r->partId();
        check(r->targetPartId == 0xFD01 && r->attribute == cCarModelParts::kATTR_FUNCTIONAL);
        check(std::memchr(r->name, 0, sizeof r->name) != nullptr);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 4; ++j)
                check(std::isfinite(r->localMatrix.m[i][j]));
        if (r->function) {
            const uint32_t flags = r->function->getFlag();
            check(r->partId() == 0xF810 ? (flags & ~0x0Fu) == 0 : (flags & ~0x13u) == 0);
        }
    }
    for (cCarModelParts* r : out)
        delete r;
    return 0;
}
