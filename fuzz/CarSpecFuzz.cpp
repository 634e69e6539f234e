// Fuzz target: a 96-byte car set-up as a card hands it over, against the small generated car
// database: the part expansion, the resource list and a whole immediate build of a car model on
// a storage that loaded the list, every listed file a scene of tools/scenegen (so that the body
// parts are placed, sorted and shown or hidden by the set-up's flags); bit 0 of a 97th byte
// builds on an empty storage instead, where every part has no scene. Checked: the expansion's
// count and list agree and stay within what 32 slots and 8 levels of sets can name, every listed
// file name fits its buffer, a model of an unknown car builds nothing, and a colour beyond the
// car's count becomes 0.
//
// The generated database's parts are all wheels (ids below 0x4000); here they are spread over the
// kinds a car model tells apart: wheels, calipers, body parts with locators, windows, stickers
// and roofs, so that the body-part path sees the card's part ids too.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "carmodel/model/cCarModel.h"
#include "carmodel/model/cCarModelParts.h"
#include "carmodel/spec/cCarSpec.h"
#include "fuzz/FuzzSupport.h"
#include "player/database/cCarDB.h"
#include "render/objects/cResourceStorage.h"
#include "tools/gamedbgen/GameDbGen.h"
#include "tools/scenegen/SceneGen.h"

namespace {

using fuzzsupport::check;

class MemoryTables : public cCarDB_External
{
public:
    explicit MemoryTables(std::vector<gamedbgen::Table> tables) : tables_(std::move(tables)) {}

    int readDatabase(CAR_DYN_DB_CMD, const void*, char* buffer, int capacity) override
    {
        if (next_ >= tables_.size())
            return -1;
        const std::string& text = tables_[next_++].bytes;
        return cCarDB_CSV::joinTableText(text.data(), text.size(), buffer, capacity);
    }

private:
    std::vector<gamedbgen::Table> tables_;
    size_t next_ = 0;
};

// The category (high byte) each generated category (1 to 6) becomes.
// 0x94: the calipers'; 0x50: body parts that carry locators.
constexpr uint16_t kCATEGORIES[7] = {0, 0x01, 0x94, 0x50,
                                     cCarModel::s_ucWindowPartsCategoryID,
                                     cCarModel::s_ucStickerPartsCategoryID,
                                     cCarModel::s_ucRoofPartsCategoryID};

// The generated part id, 0x0100 * (1 + k % 6) + k, as a part of its new kind, the kinds turned
// by `turn` (a car of the small set has at most three parts besides its plate, so that the
// first car's are a wheel, a caliper and a body part, the second's a window and a sticker); 0
// for any other number.
uint16_t spreadId(long id, long turn)
{
    const long category = id >> 8, k = id & 0xFF;
    if (id < 0x100 || id >= 0x0800 || category != 1 + k % 6)
        return 0;
    return uint16_t(kCATEGORIES[1 + (k + turn) % 6] << 8 | k);
}

// Every part id in a car's parts and parts-set tables spread over the kinds, every second car's
// turned by three; the body parts (category 0x50) also say that their scene files have locators.
std::vector<gamedbgen::Table> spreadParts(std::vector<gamedbgen::Table> tables)
{
    const auto endsWith = [](const std::string& a, const char* b) {
        const size_t n = std::strlen(b);
        return a.size() >= n && a.compare(a.size() - n, n, b) == 0;
    };
    // The cars in the order their tables come, by the tables' common stem.
    std::vector<std::string> cars;
    for (gamedbgen::Table& table : tables) {
        const bool parts = endsWith(table.file, "car_parts_info.txt");
        if (!parts && !endsWith(table.file, "car_partsset_info.txt"))
            continue;
        const std::string stem = table.file.substr(
            0, table.file.size() - std::strlen(parts ? "car_parts_info.txt" : "car_partsset_info.txt"));
        size_t car = 0;
        while (car < cars.size() && cars[car] != stem)
            ++car;
        if (car == cars.size())
            cars.push_back(stem);
        const long turn = car % 2 == 0 ? 0 : 3;
        std::string out, token;
        bool locatorRow = false, rowStart = true;
        const auto flush = [&](char separator) {
            char* end = nullptr;
            const long n = std::strtol(token.c_str(), &end, 10);
            const bool number = !token.empty() && end != nullptr && *end == '\0';
            const uint16_t spread = number ? spreadId(n, turn) : 0;
            if (rowStart)
                locatorRow = parts && (spread >> 8) == 0x50;
            if (spread != 0)
                token = std::to_string(spread);
            else if (locatorRow && number && separator == ';')
                token = std::to_string(n | long(cCarModelParts::kATTR_HAS_LOCATOR));
            out += token;
            out += separator;
            token.clear();
            rowStart = separator == '\n';
        };
        for (const char c : table.bytes) {
            if (c == ',' || c == ';' || c == '\n')
                flush(c);
            else
                token += c;
        }
        out += token;
        table.bytes = out;
    }
    return tables;
}

MemoryTables& database()
{
    static MemoryTables* db = [] {
        // The part scenes are object streams.
        fuzzsupport::startObjectSystem();
        fuzzsupport::silenceOutput();
        auto* tables = new MemoryTables(spreadParts(
            gamedbgen::carTables(gamedbgen::makeModel(gamedbgen::SetSize::Small), true)));
        tables->prepare();
        tables->link();
        cCarDB::_pInstance = tables;
        return tables;
    }();
    return *db;
}

uint32_t stillClock()
{
    return 0;
}

// The folder the model's relative part paths ("./data/CAR/...") are found in: each file a list
// names is written there once, the basic generated scene whatever its name.
class PartFolder
{
public:
    PartFolder() : root_(fuzzsupport::scratchFolder("car_spec_fuzz")), scene_(scenegen::writeScene(scenegen::SceneSpec{})) {}

    bool ready() const { return !root_.empty() && !scene_.empty(); }

    void provide(const cResourceList& list)
    {
        for (unsigned long i = 0; i < list.getResourceNumber(); ++i) {
            const std::string name = list.getResourceName(i);
            if (!written_.insert(name).second)
                continue;
            const std::filesystem::path path = std::filesystem::path(root_) / name;
            std::error_code ignored;
            std::filesystem::create_directories(path.parent_path(), ignored);
            if (std::FILE* out = std::fopen(path.c_str(), "wb")) {
                std::fwrite(scene_.data(), 1, scene_.size(), out);
                std::fclose(out);
            }
        }
    }

    const std::string& root() const { return root_; }

private:
    std::string root_;
    scenegen::Bytes scene_;
    std::set<std::string> written_;
};

// In the part folder while a storage loads and a model is built from it; libFuzzer is given
// absolute paths by scripts/fuzz.sh, so the working folder may change while an input runs.
class InFolder
{
public:
    explicit InFolder(const std::string& folder) : back_(std::filesystem::current_path(error_))
    {
        std::filesystem::current_path(folder, error_);
    }
    ~InFolder() { std::filesystem::current_path(back_, error_); }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

private:
    std::error_code error_;
    std::filesystem::path back_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const MemoryTables& db = database();
    cCarModel::s_pClock = stillClock;
    cCarSpec spec;
    std::memset(&spec, 0xFF, sizeof spec);
    std::memcpy(&spec, data, size < sizeof spec ? size : sizeof spec);

    std::vector<unsigned short> leaves;
    cCarModel::createPartsIDArray(spec.carId, spec.parts, leaves);
    check(leaves.size() == cCarModel::getPartsNumber(spec.carId, spec.parts));
    // Sets are expanded and empty slots dropped.
    for (unsigned short id : leaves)
        check(id < 0xFE00 && ((id & 0xFF) != 0xFF || id >= 0xFC00));

    cResourceList list;
    cCarModel::getResourceList(&spec, true, true, true, true, &list);
    for (unsigned long i = 0; i < list.getResourceNumber(); ++i) {
        const char* name = list.getResourceName(i);
        check(name && name[0] && std::strlen(name) < cCarModel::kPATH_SIZE);
    }

    static PartFolder parts;
    check(parts.ready());
    const bool withScenes = !(size > sizeof spec && (data[sizeof spec] & 1) != 0);
    if (withScenes)
        parts.provide(list);
    const InFolder inFolder(parts.root());
    cResourceStorage storage;
    cResourceList empty;
    storage.initialize(withScenes ? &list : &empty);
    list.destroy();
    storage.load(true);
    storage.updateLoadingState(0);
    const cCarData* car = db.getCar(spec.carId);
    const bool valid = car && !car->isDisabled();
    {
        cCarModel model(&spec);
        model.create(0, 1, true, true, true, true, &storage, nullptr, 3, true);
        check(model.isCompletedLoading() && model.getUnprocessedCommandNumber() == 0);
        check(model.hasValidCar() == valid);
        if (!valid)
            check(model.partObjects.empty() && model.functionalParts.empty());
        else
            check(spec.bodyColor < car->colors.size() || car->colors.empty());
        model.update(nullptr);
        model.draw(nullptr);
    }
    storage.destroy();
    return 0;
}
