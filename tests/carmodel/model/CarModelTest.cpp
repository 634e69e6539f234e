// The car model without a graphics context: its command queue, resource lists, part expansion,
// lamp fades, static shadow plane, visibility test, wheel offsets and the plate and sticker
// drawing on CPU buffers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "app/base/cTGAImage.h"
#include "car/sActorHooks.h"
#include "carmodel/model/cCarModel.h"
#include "carmodel/model/cCarModelActorHooks.h"
#include "carmodel/model/cClonedMaterialCarModel.h"
#include "carmodel/model/cCarTable.h"
#include "carmodel/model/cCarTireModel.h"
#include "carmodel/model/cNumberPlateTexture.h"
#include "carmodel/spec/cCarSpec.h"
#include "carmodel/state/cCarState.h"
#include "engine/scene/math/sColor8.h"
#include "player/database/cCarDB.h"
#include "render/objects/cCarObject.h"
#include "render/objects/cResourceStorage.h"

namespace {

// Builds one entry of a car's part list. snprintf cuts a stem that is longer than the fixed array
// and still ends it with a zero.
cCarParts part(uint16_t id, const char* stem)
{
    cCarParts p;
    p.id = id;
    std::snprintf(p.stem, sizeof p.stem, "%s", stem);
    return p;
}

// Builds a part set: an entry whose list names other ids, which may be sets themselves. Unused
// slots among the 32 hold 0xFF00, the value that ends a list, so {0x4001, 0x0101} is followed by
// thirty terminators. The count comes from the vector's size and is not cut at 32, so callers have
// to keep within that.
cCarParts set(uint16_t id, std::vector<uint16_t> members)
{
    cCarParts p;
    p.id = id;
    for (size_t i = 0; i < 32; ++i)
        p.list[i] = i < members.size() ? members[i] : 0xFF00;
    p.count = uint16_t(members.size());
    return p;
}

// One maker with one car "CAR0" of three colours; car 1 is disabled.
class ModelCarDB : public cCarDB
{
public:
    // Fills the tables by hand instead of loading them, then registers itself as the global
    // instance, because the static functions of the model get a car id and no database. link()
    // comes last, when makers, cars, parts and sets are in place.
    ModelCarDB()
    {
        makers.resize(1);
        cCarData car;
        car.name = "CAR0";
        car.prefix = "CAR0";
        for (const char* name : {"RED", "BLUE", "GREEN"}) {
            // The display name differs from the material stem, which names the colour file.
            cCarColor color;
            color.name = std::string("Paint ") + name;
            color.materialStem = name;
            car.colors.push_back(color);
        }
        car.parts.push_back(part(0x0101, "wheel"));
        car.parts.push_back(part(0x9401, "caliper"));
        car.parts.push_back(part(0x4001, "body"));
        car.parts.push_back(part(0x6001, "bumper"));
        car.parts.push_back(part(0x7C01, "muffler"));
        car.parts.push_back(part(0x8880, "teamst"));
        // The sets cover the cases of part expansion: 0xFE00 is flat, 0xFE01 reaches the muffler
        // through 0xFE02, and 0xFE03 contains its own id and would expand without end if nothing
        // stopped it.
        car.partsSets.push_back(set(0xFE00, {0x4001, 0x0101}));
        car.partsSets.push_back(set(0xFE01, {0x6001, 0xFE02}));
        car.partsSets.push_back(set(0xFE02, {0x7C01}));
        car.partsSets.push_back(set(0xFE03, {0x6001, 0xFE03})); // lists itself
        makers[0].cars.push_back(std::move(car));
        cCarData disabled;
        disabled.name = "OFF";
        disabled.prefix = "OFF";
        disabled.carFlags = cCarData::kFLAG_DISABLED;
        makers[0].cars.push_back(std::move(disabled));
        makerCount = 1;
        _pInstance = this;
        link();
    }
    // Gives up the global pointer only while it still points here, so a database registered later
    // would not be unregistered by the death of this one.
    ~ModelCarDB() override
    {
        if (_pInstance == this)
            _pInstance = nullptr;
    }
    int prepare() override { return 0; }
};

// Makes a car set-up from init()'s defaults and overwrites the leading part slots; the remaining
// slots keep what init() put there. There is no check against the size of the parts array, so the
// vector has to stay short.
cCarSpec spec(uint16_t carId, std::vector<uint16_t> parts = {})
{
    cCarSpec s;
    s.init();
    s.carId = carId;
    for (size_t i = 0; i < parts.size(); ++i)
        s.parts[i] = parts[i];
    return s;
}

// Copies the paths out as strings so that a test can compare them after changing or destroying the
// list.
std::vector<std::string> names(const cResourceList& list)
{
    std::vector<std::string> out;
    for (unsigned long i = 0; i < list.getResourceNumber(); ++i)
        out.emplace_back(list.getResourceName(i));
    return out;
}

bool contains(const std::vector<std::string>& v, const std::string& s)
{
    for (const std::string& e : v)
        if (e == s)
            return true;
    return false;
}

// The names of the queued commands, oldest first.
std::vector<std::string> queued(const cCarModel& model)
{
    std::vector<std::string> out;
    const cCommandQueue* q = model.commandQueue;
    // The queue is a ring: the i-th oldest command sits at (head + i) % capacity. With head 95 and
    // capacity 96, for example, the second oldest is in slot 0. A model without a queue gives an
    // empty result.
    for (uint32_t i = 0; q && i < q->count; ++i)
        out.emplace_back(cCarModel::getCommandName(q->commands[(uint32_t(q->head) + i) % q->capacity].id));
    return out;
}

// Time stands still unless a test moves it. With a fixed clock no time limit runs out, so the
// number of commands run depends on the calls made and not on the speed of the machine.
uint32_t g_clock = 0;
uint32_t testClock() { return g_clock; }
uint32_t g_step = 0;
uint32_t testStep() { return g_step; }

// Gives each test its own database and a known static state. The database is a member, so it is
// built before SetUp and outlives the models, which are locals of the test bodies.
class CarModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The clock and frame step are static and some tests replace them. They are set again here
        // before each test, which is why TearDown has no need to restore them.
        cCarModel::s_pClock = testClock;
        cCarModel::s_pFrameStep = testStep;
        // A null root selects the default folder, ./data/CAR, so a root set by an earlier test
        // cannot change the paths expected here.
        cCarModel::setColorRoot(nullptr);
        g_clock = 0;
        g_step = 0;
    }
    void TearDown() override { cCarModel::setColorRoot(nullptr); }
    ModelCarDB db;
};

} // namespace

// Ids 0 to 20 are commands and 21 is the end marker, which has a name of its own. The first id
// past the table is therefore 22.
TEST_F(CarModelTest, CommandNamesFollowTheTableAndUnknownIdsSayUnknown)
{
    EXPECT_STREQ(cCarModel::getCommandName(0), "kCOMMAND_ID_UPDATE_ATTACHED_MATERIAL");
    EXPECT_STREQ(cCarModel::getCommandName(12), "kCOMMAND_ID_SET_LOADING_STATE");
    EXPECT_STREQ(cCarModel::getCommandName(20), "kCOMMAND_ID_SET_ENABLE_SHOW_DRIVER_MODEL");
    EXPECT_STREQ(cCarModel::getCommandName(21), "kCOMMAND_ID_MAX");
    EXPECT_STREQ(cCarModel::getCommandName(22), "UNKNOWN");
}

TEST_F(CarModelTest, CreateQueuesTheBuildInOrder)
{
    // Car id 0x0000 is the enabled car CAR0 of the test database, the one used wherever a valid
    // car is needed.
    cCarSpec s = spec(0x0000);
    cResourceStorage storage; // loaded already: nothing to wait for
    cResourceList empty;
    // Loading an empty list reaches the completed state without reading files. The order counts:
    // initialize, start the load, then let updateLoadingState notice that nothing is outstanding.
    storage.initialize(&empty);
    storage.load(true);
    storage.updateLoadingState(10);
    ASSERT_TRUE(storage.isCompletedLoad());
    cCarModel model(&s);
    EXPECT_EQ(model.getUnprocessedCommandNumber(), 0u);
    // The pointer does not refer to a texture. Being non-null is enough to make create() queue the
    // team sticker command, and no command is run in this test.
    _sSerial::_sTexture* sticker = reinterpret_cast<_sSerial::_sTexture*>(&s); // only compared
    model.create(0, 1, true, true, false, false, &storage, sticker, 5, true);
    // The order carries dependencies: part ids are serialized before objects are made from them,
    // the objects exist before mirror models and colours are applied, and the loading state is set
    // last. As a shared storage was passed and is already complete, no wait command leads the
    // list.
    const std::vector<std::string> expected = {
        "kCOMMAND_ID_CREATE_NUMBER_PLATE_TEXTURE", "kCOMMAND_ID_CREATE_MOT_TEXTURE",
        "kCOMMAND_ID_SERIALIZE_PARTS_ID", "kCOMMAND_ID_CREATE_USER_TEAM_STICKER_RESOURCE",
        "kCOMMAND_ID_CREATE_PARTS_OBJECT", "kCOMMAND_ID_CREATE_SUB_OBJECT",
        "kCOMMAND_ID_CREATE_BACK_MIRROR_MODEL", "kCOMMAND_ID_CREATE_COLOR_MATERIAL",
        "kCOMMAND_ID_PAINT_COLOR", "kCOMMAND_ID_SET_BASE_SORT_GROUP",
        "kCOMMAND_ID_CACHE_ALL_RESOURCE_TEXTURES", "kCOMMAND_ID_CACHE_ALL_RESOURCE_SHAPES",
        "kCOMMAND_ID_SET_LOADING_STATE"};
    EXPECT_EQ(queued(model), expected);
    EXPECT_EQ(model.shadowMapIndex, 1);
    // Cleared before destroy() so that the teardown does not meet the made-up pointer.
    model.teamStickerTexture = nullptr; // never drawn: the sticker part has no scene file
    model.destroy();
    storage.destroy();
}

// A null storage makes the model load its own files, so everything else in the queue has to come
// after the wait for them. The flag for all colours queues one material command for each of RED,
// BLUE and GREEN.
TEST_F(CarModelTest, OwnStorageWaitsFirstAndAllColoursListEveryIndex)
{
    cCarSpec s = spec(0x0000);
    cCarModel model(&s);
    model.create(0, 0, true, false, true, false, nullptr, nullptr, 0, false);
    const std::vector<std::string> q = queued(model);
    ASSERT_FALSE(q.empty());
    EXPECT_EQ(q.front(), "kCOMMAND_ID_WAIT_FOR_LOADED_RESOURCE");
    int colours = 0;
    for (const std::string& n : q)
        colours += n == "kCOMMAND_ID_CREATE_COLOR_MATERIAL";
    // Three and not four: both colour flags are on, and the set-up's own colour must not be queued
    // a second time.
    EXPECT_EQ(colours, 3); // allColors already made the set-up's colour
    EXPECT_EQ(q.back(), "kCOMMAND_ID_SET_LOADING_STATE");
}

// During the build, update() spends its call on one queued command and ignores the state. Once the
// queue has been worked off, the same call takes over the pose. The test makes both calls with the
// same state to show the switch.
TEST_F(CarModelTest, UpdateRunsOneCommandWhileBuildingAndLeavesThePoseAlone)
{
    cCarSpec s = spec(0x0000);
    cResourceStorage storage;
    cResourceList empty;
    storage.initialize(&empty);
    storage.load(true);
    storage.updateLoadingState(10);
    cCarModel model(&s);
    model.create(0, 0, false, false, false, false, &storage, nullptr, 0, false);
    const unsigned long before = model.getUnprocessedCommandNumber();
    cCarState state;
    state.init();
    // An offset of 5 along X tells the taken-over pose from the unit matrix; updateMatrix() has to
    // follow, since the model reads the matrix and not the position.
    state.position = {5.0f, 0.0f, 0.0f};
    state.updateMatrix();
    model.update(&state);
    EXPECT_EQ(model.getUnprocessedCommandNumber(), before - 1);
    EXPECT_TRUE(model.carMatrix == _sSerial::_sMatrix34::unit);
    // The command at the front was the one that makes the plate texture, so its result exists
    // after a single update.
    EXPECT_NE(model.numberPlateTexture, nullptr);
    model.processAllCommands();
    EXPECT_TRUE(model.isCompletedLoading());
    model.update(&state);
    EXPECT_FLOAT_EQ(model.carMatrix.m[0][3], 5.0f);
    model.destroy();
    storage.destroy();
}

// With the immediate flag, create() works off its own queue before it returns, including the wait
// for its own storage.
TEST_F(CarModelTest, ImmediateCreateReturnsLoaded)
{
    cCarSpec s = spec(0x0000, {0x6001});
    cCarModel model(&s);
    model.create(0, 0, true, false, false, true, nullptr, nullptr, 0, false);
    EXPECT_EQ(model.getUnprocessedCommandNumber(), 0u);
    EXPECT_TRUE(model.isCompletedLoading());
    EXPECT_TRUE(model.hasValidCar());
    // Default parts body and wheel, then the set-up's bumper; files missing: empty objects.
    std::vector<uint16_t> ids;
    for (const cCarObject* o : model.partObjects)
        ids.push_back(o->m_usPartsID);
    // The wheel, 0x0101, is absent because the tire model takes over the parts it handles. The
    // set-up's bumper stands before the default body, and the comparison is sensitive to that
    // order.
    EXPECT_EQ(ids, (std::vector<uint16_t>{0x6001, 0x4001}));
    EXPECT_EQ(model.tireModel->getCarObjectNumber(), 8); // dummies fill every slot
}

// 0x0001 is the disabled car; the other two ids match no car in the database. Such a model has to
// count as loaded, or a caller waiting for it would wait forever, while hasValidCar() tells that
// there is nothing in it.
TEST_F(CarModelTest, UnknownOrDisabledCarLoadsAndBuildsNothing)
{
    for (uint16_t carId : {uint16_t(0x0001), uint16_t(0x0500), uint16_t(0xFFFF)}) {
        cCarSpec s = spec(carId);
        cCarModel model(&s);
        model.create(0, 0, true, true, true, true, nullptr, nullptr, 0, true);
        EXPECT_TRUE(model.isCompletedLoading()) << carId;
        EXPECT_FALSE(model.hasValidCar()) << carId;
        EXPECT_TRUE(model.partObjects.empty()) << carId;
        // Drawing is legal even then: the call has to return without touching parts that were not
        // built.
        model.draw(nullptr);
    }
}

// The car has three colours, so valid indices are 0 to 2 and 7 falls back to 0. The correction is
// written through the pointer into the caller's set-up, and it happens inside create(), before any
// command runs.
TEST_F(CarModelTest, ColourBeyondTheCarsCountBecomesZero)
{
    cCarSpec s = spec(0x0000);
    s.bodyColor = 7;
    cCarModel model(&s);
    model.create(0, 0, true, false, false, false, nullptr, nullptr, 0, false);
    EXPECT_EQ(s.bodyColor, 0);
}

TEST_F(CarModelTest, UnknownCommandIdIsRemovedAndTheNinetySeventhPostMakesRoom)
{
    cCarSpec s = spec(0x0000);
    cResourceStorage storage;
    cResourceList empty;
    storage.initialize(&empty);
    storage.load(true);
    storage.updateLoadingState(10);
    cCarModel model(&s);
    model.create(0, 0, false, false, false, false, &storage, nullptr, 0, false);
    model.processAllCommands();
    ASSERT_EQ(model.getUnprocessedCommandNumber(), 0u);

    // Goes straight to the queue object, past the model's own postCommand(), so that an id without
    // a handler gets in.
    model.commandQueue->postCommand(25, 0, 0);
    // An unknown id has to be reported as finished; otherwise it would stay at the front and block
    // every command behind it.
    EXPECT_TRUE(model.processCommand());
    EXPECT_EQ(model.getUnprocessedCommandNumber(), 0u);

    // Fills the queue to its 96 slots, again directly, so that the post through the model is the
    // first one to find it full.
    for (int i = 0; i < 96; ++i)
        model.commandQueue->postCommand(cCarModel::kCOMMAND_ID_SET_SHADOW_MAP_INDEX, i & 1, 0);
    model.postCommand(cCarModel::kCOMMAND_ID_SET_SCENE_MANAGER, 3, 0);
    // A loaded model runs the whole queue to make room.
    EXPECT_EQ(model.getUnprocessedCommandNumber(), 1u);
    const std::vector<std::string> q = queued(model);
    EXPECT_EQ(q.front(), "kCOMMAND_ID_SET_SCENE_MANAGER");
    model.destroy();
    storage.destroy();
}

// The counterpart for a model that is still building: a full queue is relieved by one command and
// not emptied, so a post does not finish the whole build in one go. The count goes 96 - 1 + 1 =
// 96.
TEST_F(CarModelTest, FullQueueOfABuildingModelRunsTheOldestCommandFirst)
{
    cCarSpec s = spec(0x0000);
    cResourceStorage storage;
    cResourceList empty;
    storage.initialize(&empty);
    storage.load(true);
    storage.updateLoadingState(10);
    cCarModel model(&s);
    model.create(0, 0, false, false, false, false, &storage, nullptr, 0, false);
    // Tops up the build commands with filler at the back, so the plate command stays the oldest.
    while (model.getUnprocessedCommandNumber() < 96)
        model.commandQueue->postCommand(cCarModel::kCOMMAND_ID_SET_SCENE_MANAGER, 3, 0);
    ASSERT_EQ(queued(model).front(), "kCOMMAND_ID_CREATE_NUMBER_PLATE_TEXTURE");
    model.postCommand(cCarModel::kCOMMAND_ID_UPDATE_NUMBER_PLATE, 0, 0);
    EXPECT_EQ(model.getUnprocessedCommandNumber(), 96u);
    // The plate command left the front and the new command went to the end, so the order of the
    // others is kept.
    EXPECT_EQ(queued(model).front(), "kCOMMAND_ID_CREATE_MOT_TEXTURE");
    EXPECT_EQ(queued(model).back(), "kCOMMAND_ID_UPDATE_NUMBER_PLATE");
    model.destroy();
    storage.destroy();
}

// processAllCommands() has a time limit, so a command that cannot finish does not hang the caller.
// Stopping early loses nothing: the commands left over stay queued, and a later call completes the
// build.
TEST_F(CarModelTest, ProcessAllCommandsGivesUpAfterThirtySecondsOfClock)
{
    cCarSpec s = spec(0x0000);
    cCarModel model(&s);
    model.create(0, 0, true, false, true, false, nullptr, nullptr, 0, false);
    const unsigned long queuedBefore = model.getUnprocessedCommandNumber();
    // Every reading of the clock moves it 5 s on: the walk stops with commands left.
    cCarModel::s_pClock = [] { return g_clock += 5000; };
    model.processAllCommands();
    EXPECT_GT(model.getUnprocessedCommandNumber(), 0u);
    EXPECT_LT(model.getUnprocessedCommandNumber(), queuedBefore);
    EXPECT_FALSE(model.isCompletedLoading());
    cCarModel::s_pClock = testClock;
    model.processAllCommands();
    EXPECT_TRUE(model.isCompletedLoading());
}

// Every reading of the clock moves it 3 ms on: a 10 ms slice, checked after each item, holds
// four items (3, 6 and 9 ms pass, 12 does not), and each call of a sliced command has a slice of
// its own.
uint32_t threeMsClock()
{
    return g_clock += 3;
}

TEST_F(CarModelTest, EveryCallOfThePartAndMirrorCommandsHasATenMillisecondSlice)
{
    cCarSpec s = spec(0x0000);
    cResourceStorage storage;
    cResourceList empty;
    storage.initialize(&empty);
    storage.load(true);
    storage.updateLoadingState(10);
    cCarModel model(&s);
    model.create(0, 0, false, true, false, false, &storage, nullptr, 0, false); // with back-mirror models
    // Brings the wanted command to the front under a still clock and then starts the moving one.
    // It also stops on an empty queue, so the callers check afterwards that the command was really
    // there.
    const auto runUpTo = [&](const std::string& name) {
        cCarModel::s_pClock = testClock; // a still clock: every command finishes in one call
        while (!queued(model).empty() && queued(model).front() != name)
            model.processCommand();
        cCarModel::s_pClock = threeMsClock;
    };
    // Counts the part objects with a mirror model. The wheels belong to the tire model and are not
    // in this count.
    const auto mirrored = [&] {
        size_t n = 0;
        for (const cCarObject* object : model.partObjects)
            n += object->hasBackMirrorModel() ? 1 : 0;
        return n;
    };

    runUpTo("kCOMMAND_ID_CREATE_PARTS_OBJECT");
    ASSERT_FALSE(queued(model).empty());
    // Replaces the car's real part list by twelve bumpers: enough for three full slices of four.
    // Equal ids are not merged at this stage, so twelve objects result.
    model.pendingPartIds.assign(12, 0x6001);
    std::vector<size_t> perCall;
    // The bound of twelve calls keeps the test from looping forever if a call makes no progress.
    for (int call = 0; call < 12 && !model.pendingPartIds.empty(); ++call) {
        const size_t before = model.pendingPartIds.size();
        const bool finished = model.processCommand();
        perCall.push_back(before - model.pendingPartIds.size());
        // A command that is cut off by its slice returns false and stays at the front; it reports
        // true in the call that takes the last id.
        EXPECT_EQ(finished, model.pendingPartIds.empty()) << "call " << call;
    }
    EXPECT_EQ(perCall, (std::vector<size_t>{4, 4, 4}));
    ASSERT_EQ(model.partObjects.size(), 12u);

    runUpTo("kCOMMAND_ID_CREATE_BACK_MIRROR_MODEL");
    ASSERT_FALSE(queued(model).empty());
    // The parts were made without mirror models, so each one counted below comes from the mirror
    // command.
    ASSERT_EQ(mirrored(), 0u);
    perCall.clear();
    bool finished = false;
    for (int call = 0; call < 12 && !finished; ++call) {
        const size_t before = mirrored();
        finished = model.processCommand();
        perCall.push_back(mirrored() - before);
    }
    // The twelfth object's check is spent, so the wheels take a fourth call of their own.
    EXPECT_EQ(perCall, (std::vector<size_t>{4, 4, 4, 0}));
    EXPECT_TRUE(finished);
    for (const cCarObject* wheel : model.tireModel->wheel) {
        ASSERT_NE(wheel, nullptr);
        EXPECT_TRUE(wheel->hasBackMirrorModel());
    }
    cCarModel::s_pClock = testClock;
    model.processAllCommands();
    EXPECT_TRUE(model.isCompletedLoading());
    model.destroy();
    storage.destroy();
}

// Walks the two colour flags and the colour root. The root applies to colour files alone: the
// car's texture, the shadow model and the plate texture are expected at their usual paths in every
// row.
TEST_F(CarModelTest, ResourceListsFollowTheColourFlagsAndTheColourRoot)
{
    cCarSpec s = spec(0x0000);
    // Index 1 is BLUE. The expected file names use the material stem, BLUE, and not the display
    // name, Paint BLUE.
    s.bodyColor = 1;
    struct Row
    {
        const char* name;
        bool paint, allColors;
        const char* root;
        std::vector<std::string> colours;
    };
    const Row rows[] = {
        {"no colour", false, false, nullptr, {}},
        {"spec colour", true, false, nullptr, {"./data/CAR/COLOR/BLUE.efo"}},
        {"all colours in index order", false, true, nullptr,
         {"./data/CAR/COLOR/RED.efo", "./data/CAR/COLOR/BLUE.efo", "./data/CAR/COLOR/GREEN.efo"}},
        {"colour root from the settings", true, false, "/opt/cars", {"/opt/cars/COLOR/BLUE.efo"}},
        {"root too long is left out", true, false, nullptr, {}},
    };
    for (const Row& row : rows) {
        // 259 characters leave no room for the file name in a path of ordinary length. The colour
        // file is then dropped from the list as a whole, since a path cut short would name a
        // different file.
        std::string longRoot(259, 'r');
        // The last row is recognised by its name because its root cannot be written in the table;
        // renaming the row means changing the string here too. The other rows without a root get
        // null and so the default folder.
        cCarModel::setColorRoot(row.root ? row.root
                                         : (std::strcmp(row.name, "root too long is left out") == 0
                                                ? longRoot.c_str()
                                                : nullptr));
        cResourceList list;
        cCarModel::getResourceList(&s, row.paint, row.allColors, false, false, &list);
        std::vector<std::string> colours;
        for (const std::string& n : names(list))
            if (n.find("/COLOR/") != std::string::npos)
                colours.push_back(n);
        EXPECT_EQ(colours, row.colours) << row.name;
        EXPECT_TRUE(contains(names(list), "./data/CAR/CAR0/texture.efo")) << row.name;
        EXPECT_TRUE(contains(names(list), cCarModel::s_szStaticShadowModelPath)) << row.name;
        EXPECT_TRUE(contains(names(list), cNumberPlateTexture::s_szHomeCityTexture)) << row.name;
        list.destroy();
    }
}

// The set-up names the set 0xFE01, which leads to the bumper directly and to the muffler through
// 0xFE02. The body comes from the car's default parts.
TEST_F(CarModelTest, PartFilesAreListedOnceWithNestedSetsExpanded)
{
    cCarSpec s = spec(0x0000, {0xFE01});
    cResourceList list;
    cCarModel::getResourceList(&s, false, false, true, true, &list);
    const unsigned long first = list.getResourceNumber();
    // A second pass over the same list must find every path already there and add nothing.
    cCarModel::getResourceList(&s, false, false, true, true, &list);
    EXPECT_EQ(list.getResourceNumber(), first);
    const std::vector<std::string> n = names(list);
    EXPECT_TRUE(contains(n, "./data/CAR/CAR0/bumper.efo"));
    EXPECT_TRUE(contains(n, "./data/CAR/CAR0/muffler.efo"));
    EXPECT_TRUE(contains(n, "./data/CAR/CAR0/body.efo"));
    EXPECT_TRUE(contains(n, cCarTireModel::s_szDummyWheelModel)); // wheel files are missing
    EXPECT_TRUE(contains(n, cCarModel::s_szMirroredModelPath));
    list.destroy();
}

// Counting and listing walk the ids separately, so each row checks both against the same leaves.
// Sets are replaced by their members in place and do not appear in the result themselves.
TEST_F(CarModelTest, PartExpansionCountsAndListsAgree)
{
    struct Row
    {
        const char* name;
        std::vector<uint16_t> list;
        std::vector<uint16_t> leaves;
    };
    // Traced for the nested row: 0xFE01 gives 0x6001 and 0xFE02, and 0xFE02 gives 0x7C01, so two
    // leaves come out. In the row after it, 0xFE03 gives 0x6001 and then itself; the repeat is
    // dropped and one leaf remains.
    const Row rows[] = {
        {"plain parts", {0x0101, 0x6001, 0xFF00}, {0x0101, 0x6001}},
        {"nested set", {0xFE01, 0xFF00}, {0x6001, 0x7C01}},
        {"set listing itself stops", {0xFE03, 0xFF00}, {0x6001}},
        {"empty slot and unknown id skipped", {0x60FF, 0x3333, 0x4001, 0xFF00}, {0x4001}},
        {"unknown set skipped", {0xFE7F, 0x4001, 0xFF00}, {0x4001}},
        {"terminator first", {0xFF00, 0x4001}, {}},
    };
    for (const Row& row : rows) {
        // The walk may read all 32 slots, so a short row is copied into a full-size array padded
        // with terminators.
        std::vector<uint16_t> ids(32, 0xFF00);
        std::copy(row.list.begin(), row.list.end(), ids.begin());
        std::vector<unsigned short> out;
        cCarModel::createPartsIDArray(0x0000, ids.data(), out);
        EXPECT_EQ(std::vector<uint16_t>(out.begin(), out.end()), row.leaves) << row.name;
        EXPECT_EQ(cCarModel::getPartsNumber(0x0000, ids.data()), row.leaves.size()) << row.name;
    }
    // Without a terminator the walk still stops after 32 slots.
    std::vector<uint16_t> full(40, 0x6001);
    // Forty equal parts and no 0xFF00: the walk ends at slot 32 and leaves the last eight unread.
    // It also shows that repeated plain parts are kept.
    std::vector<unsigned short> out;
    cCarModel::createPartsIDArray(0x0000, full.data(), out);
    EXPECT_EQ(out.size(), 32u);
}

// Calls updateLamps() directly with chosen steps, without create() or a queue. The values carry
// over from one step to the next, so the order of the blocks matters.
TEST_F(CarModelTest, HeadBrakeAndTailLampsFadeByTheFrameStep)
{
    cCarSpec s = spec(0x0000);
    cCarModel model(&s);
    cCarState state;
    state.init();

    state.flags = cCarState::kFLAG_HEADLAMP;
    model.updateLamps(&state, 100.0f);
    EXPECT_FLOAT_EQ(model.headLightOpacity, 1.0f);
    state.flags = 0;
    model.headLightOpacity = 0.5f;
    model.updateLamps(&state, 50.0f);
    // 50 ms with the lamps switched off take the opacity down by 0.3.
    EXPECT_NEAR(model.headLightOpacity, 0.2f, 1e-6f);
    EXPECT_EQ(state.flags & cCarState::kFLAG_POPUP_MOVING, 0u); // no retractable lamps

    model.brakeLightLevel = 1.0f;
    state.brake = 0.0f;
    // Equal steps of 100 take off 0.1, 0.2, 0.3 and 0.4: the lamp dims slowly at first and then
    // faster, and ends at exactly dark after the fourth.
    const float expected[] = {0.9f, 0.7f, 0.4f, 0.0f};
    for (float e : expected) {
        model.updateLamps(&state, 100.0f);
        EXPECT_NEAR(model.brakeLightLevel, e, 1e-5f);
    }
    // Paused: nothing moves.
    model.headLightOpacity = 0.3f;
    model.updateLamps(&state, 0.0f);
    EXPECT_FLOAT_EQ(model.headLightOpacity, 0.3f);

    // Mode 0 keeps the tail lamps dark even when braking.
    state.brake = 1.0f;
    // The mode is checked with the brake fully on, the case in which a tail lamp would otherwise
    // be expected to light.
    model.tailLampMode = 0;
    model.updateLamps(&state, 16.0f);
    EXPECT_EQ(model.tailLampLevel, 0.0f);
    // Night: the tail lamps follow the head lamps on, then down while they fade out.
    model.tailLampMode = 2;
    state.brake = 0.0f;
    // The leftover brake glow is cleared so that the tail level can be compared with the head
    // lamps alone.
    model.brakeLightLevel = 0.0f;
    state.flags = cCarState::kFLAG_HEADLAMP;
    model.updateLamps(&state, 40.0f);
    EXPECT_FLOAT_EQ(model.tailLampLevel, model.headLightOpacity);
    state.flags = 0;
    model.updateLamps(&state, 50.0f);
    EXPECT_FLOAT_EQ(model.tailLampLevel, model.headLightOpacity);
    // The head lamp flag is already off here. The hold remembers that the tail lamps were
    // following, so they fade together with the head lamps instead of going out at once; it is
    // released when the fade reaches zero.
    EXPECT_TRUE(model.tailLampHold);
    model.updateLamps(&state, 500.0f);
    EXPECT_EQ(model.tailLampLevel, 0.0f);
    EXPECT_FALSE(model.tailLampHold);
}

// The flag is written into the caller's state, so other users of that state can see the lamps
// move. It is set after the first 100 ms and gone after the second, when the opening rate has
// reached 1.
TEST_F(CarModelTest, RetractableLampsMarkTheStateWhileMoving)
{
    cCarSpec s = spec(0x0000);
    cCarModel model(&s);
    model.hasRetracLight = true;
    cCarState state;
    state.init();
    state.flags = cCarState::kFLAG_HEADLAMP;
    model.updateLamps(&state, 100.0f);
    EXPECT_NE(state.flags & cCarState::kFLAG_POPUP_MOVING, 0u);
    model.updateLamps(&state, 100.0f);
    EXPECT_EQ(state.flags & cCarState::kFLAG_POPUP_MOVING, 0u);
    EXPECT_FLOAT_EQ(model.retracLightOpeningRate, 1.0f);
}

TEST_F(CarModelTest, StaticShadowLiesOnTheThreeNearestWheels)
{
    const _sSerial::_sVector3d wheels[4] = {
        {0.8f, 0.3f, 1.3f}, {-0.8f, 0.3f, 1.3f}, {0.8f, 0.3f, -1.3f}, {-0.8f, 0.3f, -1.3f}};
    // Starts as the unit matrix, so the X axis and the position found below can be read against
    // known values.
    _sSerial::_sMatrix34 m = _sSerial::_sMatrix34::unit;
    // Eye ahead of the car on +X: wheel 3 is the farthest, so the centre is between 0 and 3's
    // neighbours 1 and 2.
    ASSERT_TRUE(cCarModel::computeShadowMatrix(wheels, {5.0f, 1.0f, 10.0f}, m));
    EXPECT_NEAR(m.m[1][3], 0.3f - 0.26f, 1e-6f);
    EXPECT_NEAR(m.m[0][3], 0.0f, 1e-6f);
    // Flat ground: the plane's normal is vertical (X x e of the two edges points down here).
    EXPECT_NEAR(std::fabs(m.m[1][1]), 1.0f, 1e-6f);
    EXPECT_NEAR(m.m[0][0], 1.0f, 1e-6f);
    // Four wheels in one point span no plane. The function then returns false and must leave the
    // matrix alone; the 7 written beforehand shows that it does.
    const _sSerial::_sVector3d same[4] = {{1, 0, 1}, {1, 0, 1}, {1, 0, 1}, {1, 0, 1}};
    _sSerial::_sMatrix34 kept = _sSerial::_sMatrix34::unit;
    kept.m[0][3] = 7.0f;
    EXPECT_FALSE(cCarModel::computeShadowMatrix(same, {0, 0, 0}, kept));
    EXPECT_EQ(kept.m[0][3], 7.0f);
}

// The camera stands at the origin and looks along +Z, so a negative z in the car's matrix puts the
// car behind it. The limit itself counts as out: -3.0 is culled and -2.9 is kept.
TEST_F(CarModelTest, CarBehindTheCameraIsCulledBeyondThreeUnits)
{
    cCarSpec s = spec(0x0000);
    cCarModel model(&s);
    const _sSerial::_sVector3d eye{0, 0, 0}, target{0, 0, 1};
    model.carMatrix.m[2][3] = -3.0f;
    EXPECT_FALSE(model.isCarVisible(eye, target));
    model.carMatrix.m[2][3] = -2.9f;
    EXPECT_TRUE(model.isCarVisible(eye, target));
    model.carMatrix.m[2][3] = 40.0f;
    EXPECT_TRUE(model.isCarVisible(eye, target));
    model.carMatrix.m[2][3] = -5.9f;
    // The light cone gets a wider margin than the car, with the same rule at the edge: 5.9 from
    // the eye passes and 6.0 does not. This check gets no target point.
    EXPECT_TRUE(model.isLightConeVisible(eye));
    model.carMatrix.m[2][3] = -6.0f;
    EXPECT_FALSE(model.isLightConeVisible(eye));
}

// One number carries both the axle and the level. 0x13 sets the front to 3, while 5 sets the rear
// to 2; the return value is the level. 0x30 gives level 0 and leaves the front value as it was.
TEST(CarTireModel, FenderOffsetsAndLevels)
{
    cCarTireModel tires;
    EXPECT_EQ(tires.setFenderOffset(0x13), 3);
    EXPECT_EQ(tires.frontFenderOffset, 3);
    EXPECT_EQ(tires.setFenderOffset(5), 2);
    EXPECT_EQ(tires.rearFenderOffset, 2);
    EXPECT_EQ(tires.setFenderOffset(0x30), 0);
    EXPECT_EQ(tires.frontFenderOffset, 3);
    EXPECT_EQ(cCarTireModel::toLevel(1.5f), 255);
    EXPECT_EQ(cCarTireModel::toLevel(-0.2f), 0);
    // 0.5 x 255 is 127.5 and the fraction is cut off, not rounded. Values outside 0 to 1 are
    // clamped first, because they would not fit the byte.
    EXPECT_EQ(cCarTireModel::toLevel(0.5f), 127);
    EXPECT_EQ(cCarTireModel::toLevel(1.0f), 255);
    // Wheels and calipers belong to the tire model; the car model leaves them out of its own part
    // objects. The body does not.
    EXPECT_TRUE(cCarTireModel::isHandledParts(0x0101));
    EXPECT_TRUE(cCarTireModel::isHandledParts(0x9401));
    EXPECT_FALSE(cCarTireModel::isHandledParts(0x4001));
}

TEST(CarTireModel, BrakeHeatLightsTheRotorsThatHaveOne)
{
    cCarTireModel tires;
    for (int i = 0; i < 4; ++i)
        tires.wheel[i] = new cCarObject();
    // The group has to be active for a wheel to count as having a rotor. Wheel 3 is left without
    // one on purpose.
    tires.wheel[0]->getDynamicGroupRef(cCarTireModel::kROTOR_GROUP).active = true;
    tires.wheel[1]->getDynamicGroupRef(cCarTireModel::kROTOR_GROUP).active = true;
    tires.wheel[2]->getDynamicGroupRef(cCarTireModel::kROTOR_GROUP).active = true;
    cCarState state;
    state.init();
    // The first two values lie outside 0 to 1, so the clamp is tested through update() as well.
    // Wheel 3 gets 0.9, which would be 229 if its missing rotor were lit.
    state.brakeHeat[0] = 1.5f;
    state.brakeHeat[1] = -0.2f;
    state.brakeHeat[2] = 0.5f;
    state.brakeHeat[3] = 0.9f;
    tires.update(&state);
    const uint8_t expected[4] = {255, 0, 127, 0}; // wheel 3 has no rotor
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(tires.wheel[i]->getDynamicGroupRef(cCarTireModel::kROTOR_GROUP).opacity,
                  expected[i]) << i;
}

// No wheel objects are set here: update() works out the matrices without them. Front and rear
// offsets are stored apart, so the second call does not undo the first.
TEST(CarTireModel, FenderOffsetsPushTheWheelsOutward)
{
    cCarTireModel tires;
    tires.setFenderOffset(2);  // front 2 x 0.01
    tires.setFenderOffset(5);  // rear 2 x 0.02
    cCarState state;
    state.init();
    state.updateMatrix();
    tires.update(&state);
    for (int i = 0; i < 4; ++i) {
        // Wheels 0 and 1 are the front pair. Odd wheels are on the -X side, so outward means minus
        // for them: wheel 3 moves by -0.04.
        const float q = i < 2 ? 0.02f : 0.04f;
        const float sign = (i & 1) ? -1.0f : 1.0f;
        EXPECT_NEAR(tires.wheelMatrix[i].m[0][3], state.tireMatrix[i].m[0][3] + sign * q, 1e-5f) << i;
        // The X axis of the odd wheels is flipped as well, so one wheel model serves both sides as
        // a mirror image.
        EXPECT_NEAR(tires.wheelMatrix[i].m[0][0], sign * state.tireMatrix[i].m[0][0], 1e-6f) << i;
    }
}

namespace {
// A TGA of grey levels: pixel (x, y) (top row first) = f(x, y), 32 bits per pixel.
std::vector<unsigned char> makeTGA(int w, int h, unsigned char (*f)(int, int))
{
    // An 18-byte TGA header followed by four bytes per pixel. Type 2 is uncompressed true colour,
    // and width and height are stored low byte first: 400 becomes 0x90, 0x01.
    std::vector<unsigned char> bytes(18 + size_t(w) * h * 4);
    bytes[2] = 2;
    bytes[12] = uint8_t(w);
    bytes[13] = uint8_t(w >> 8);
    bytes[14] = uint8_t(h);
    bytes[15] = uint8_t(h >> 8);
    bytes[16] = 32;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The descriptor byte stays 0, which in TGA means that the bottom row is stored first.
            // Row y therefore goes to h - 1 - y.
            unsigned char* p = &bytes[18 + (size_t(h - 1 - y) * w + x) * 4];
            // TGA stores blue, green, red. With equal values the order does not matter.
            p[0] = p[1] = p[2] = f(x, y);
            p[3] = 0xFF;
        }
    return bytes;
}

// Puts the first byte in the lowest place, so 0xFF425F49 stands for the bytes 49, 5F, 42, FF in
// memory. The coordinates are not checked.
uint32_t pixel(const std::vector<uint8_t>& px, int width, int x, int y)
{
    const uint8_t* p = &px[(size_t(y) * width + x) * 4];
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
} // namespace

TEST(NumberPlateTexture, PlateDigitsComeFromTheirCellsInThePlateColours)
{
    // Numeric sheet: every pixel holds ink (0) in the cell of digit 7 of each row layout, else
    // background; enough to see which cells are drawn where.
    const std::vector<unsigned char> numericBytes = makeTGA(400, 240, [](int, int) -> unsigned char { return 0; });
    // The lambda returns 0 for every pixel, so each cell taken from this sheet appears as solid
    // foreground. The city sheet is 255 throughout and gives solid background. The colour at a
    // point thus tells which sheet was drawn there.
    cTGAImage numeric;
    ASSERT_TRUE(numeric.initialize(numericBytes.data(), numericBytes.size()));
    const std::vector<unsigned char> cityBytes = makeTGA(720, 512, [](int, int) -> unsigned char { return 255; });
    cTGAImage city;
    ASSERT_TRUE(city.initialize(cityBytes.data(), cityBytes.size()));
    const int w = 256, h = 128;
    struct Row
    {
        const char* name;
        int16_t classNumber;
        uint32_t flags;
        int inkX; // a pixel inside the third class digit, ink only with three digits
        bool thirdDigit;
    };
    // 99 and 100 lie on either side of the change from two to three digits. The same point, x =
    // 205, is background for the first and ink for the second. The third row repeats the three
    // digits with the other colour pair.
    const Row rows[] = {
        {"two digits", 99, 0, 205, false},
        {"three digits", 100, 0, 205, true},
        {"kei three digits", 580, 0xC000, 205, true},
    };
    for (const Row& row : rows) {
        // The buffer starts as zeros, which is neither plate colour, so the background at (0, 0)
        // shows that the plate is filled before anything is put on it.
        std::vector<uint8_t> px(size_t(w) * h * 4);
        cNumberPlate plate{38, 10, row.classNumber, 7};
        cNumberPlateTexture::drawPlate(px.data(), w, h, plate, row.flags, &city, &numeric);
        const bool kei = row.flags == 0xC000;
        const uint32_t fg = kei ? 0xFF141414u : 0xFF425F49u;
        const uint32_t bg = kei ? 0xFFE5D254u : 0xFFEFEFEFu;
        EXPECT_EQ(pixel(px, w, 0, 0), bg) << row.name;
        EXPECT_EQ(pixel(px, w, 41, 47), fg) << row.name;   // serial digit
        EXPECT_EQ(pixel(px, w, 118, 47), fg) << row.name;  // hyphen
        EXPECT_EQ(pixel(px, w, 6, 68), bg) << row.name;    // kana from the white city sheet
        EXPECT_EQ(pixel(px, w, 142, 4), fg) << row.name;   // first class digit
        EXPECT_EQ(pixel(px, w, row.inkX, 10), row.thirdDigit ? fg : bg) << row.name;
    }
    numeric.destroy();
    city.destroy();
}

TEST(NumberPlateTexture, CellsOutsideTheSheetOrTablesDrawNothingOrCellZero)
{
    EXPECT_EQ(cNumberPlateTexture::kanaCell(0), 0u);
    EXPECT_EQ(cNumberPlateTexture::kanaCell(45), 45u);
    // Two cells of the sheet are blank, so indices from 46 on are moved up by two: 46 becomes 48
    // and the last, 70, becomes 72. Beyond that the answer is cell 0.
    EXPECT_EQ(cNumberPlateTexture::kanaCell(46), 48u); // past the two blank cells
    EXPECT_EQ(cNumberPlateTexture::kanaCell(70), 72u);
    EXPECT_EQ(cNumberPlateTexture::kanaCell(71), 0u);
    EXPECT_EQ(cNumberPlateTexture::kanaCell(255), 0u);

    const std::vector<unsigned char> bytes = makeTGA(64, 64, [](int, int) -> unsigned char { return 0; });
    cTGAImage small;
    ASSERT_TRUE(small.initialize(bytes.data(), bytes.size()));
    // 0xAB is neither of the two colours used, so a pixel that was not written can be recognised.
    std::vector<uint8_t> px(64 * 64 * 4, 0xAB);
    const _sSerial::_sColor8 fg(0xFF000000u), bg(0xFFFFFFFFu);
    // Cell 105 lies outside a sheet of 64 x 64 pixels, so the target has to stay as it was.
    cPartsTexture::drawRectangle(px.data(), 64, 64, 0, 0, &small, cNumberPlateTexture::s_siPlace,
                                 105, fg, bg);
    EXPECT_EQ(pixel(px, 64, 0, 0), 0xABABABABu);
    // A target position past the edge clips without writing out of the buffer.
    cPartsTexture::copyToTexture(px.data(), 64, 64, 60, 60, &small, 0, 0, 32, 32, fg, bg);
    EXPECT_EQ(pixel(px, 64, 63, 63), 0xFF000000u);
    small.destroy();
}

TEST(MOTTexture, StickerPictureByFlagsAndClass)
{
    struct Row
    {
        uint32_t flags;
        int16_t classNumber;
        unsigned long column, row;
    };
    // The flags pick the row: 0x1000, 0x3000, 0x2000 and 0 give 0, 1, 2 and 3. The class number
    // picks the column: 330 shares column 0 with 2, and both leave remainder 2 when divided by
    // four.
    const Row rows[] = {{0x1000, 1, 1, 0}, {0x3000, 0, 2, 1}, {0x2000, 3, 3, 2}, {0, 2, 0, 3},
                        {0x3000, 330, 0, 1}};
    for (const Row& r : rows) {
        // 9 appears in no row, so an output that was left unwritten would fail the comparison.
        unsigned long c = 9, w = 9;
        cMOTTexture::pickSticker(cNumberPlate{0, 0, r.classNumber, 0}, r.flags, c, w);
        EXPECT_EQ(c, r.column) << r.flags << " " << r.classNumber;
        EXPECT_EQ(w, r.row) << r.flags << " " << r.classNumber;
    }
}

TEST(CarTable, MakerOrderAndChassisCodes)
{
    // Positions follow an order of their own, not the maker numbers: 3 gives 4 and 5 gives 3. Both
    // 7 and -1 give 0, which is also the answer for position 0, so the result alone does not tell
    // a bad position.
    const long positions[] = {0, 3, 5, 6, 7, -1};
    const uint32_t makers[] = {0, 4, 3, 6, 0, 0};
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(cCarTable::getMaker(positions[i]), makers[i]) << positions[i];
    struct Row
    {
        const char* name;
        int32_t id;
    };
    // The whole name has to match, including case: KR16 is the beginning of KR16T and still finds
    // nothing. -1 stands for no match, since 0 is a valid id.
    const Row rows[] = {{"KR16T", 0}, {"LN9B", 17}, {"PXBF", 25}, {"KC11R", 26},
                        {"NONE", -1}, {"kr16t", -1}, {"KR16", -1}};
    for (const Row& row : rows) {
        cCarData car;
        car.name = row.name;
        EXPECT_EQ(cCarTable::getId(&car), row.id) << row.name;
    }
    EXPECT_EQ(cCarTable::getId(nullptr), -1);
}

// Uses the model through the function table alone, the way code that does not know the class
// would. The hooks are global, so the test has to end with uninstall().
TEST_F(CarModelTest, ActorHooksMakeRaceCarsAndGoAgain)
{
    cCarModelActorHooks::install("/opt/cars");
    EXPECT_STREQ(cCarModel::getColorRoot(), "/opt/cars");
    ASSERT_NE(g_actorHooks.pCreateModel, nullptr);
    cCarSpec s = spec(0x0000);
    cCarModel* model = g_actorHooks.pCreateModel(&s, 1, nullptr, 3, 2);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->tailLampMode, 3);
    EXPECT_EQ(model->lightMapSlot, 1);
    // The single argument 1 sets both the light map slot and the shadow map index.
    EXPECT_EQ(model->shadowMapIndex, 1);
    const std::vector<std::string> q = queued(*model);
    // Guards the index size() - 2 below, which would wrap round to a huge number on a short queue.
    ASSERT_GE(q.size(), 3u);
    EXPECT_EQ(q[q.size() - 2], "kCOMMAND_ID_UPDATE_ATTACHED_MATERIAL");
    EXPECT_EQ(q.back(), "kCOMMAND_ID_CREATE_CONE_LIGHT");
    // The newest command is at head + count - 1 in the ring. Its first parameter is 2, the last
    // argument passed to pCreateModel.
    EXPECT_EQ(model->commandQueue->commands[(uint32_t(model->commandQueue->head) + model->commandQueue->count - 1) % model->commandQueue->capacity].first, 2u);
    EXPECT_EQ(g_actorHooks.pGetPartText(model, 0x4001), nullptr) << "no objects yet";
    cCarState state;
    state.init();
    // Updating and drawing are called on a model that is still building, as happens when an actor
    // appears before its files are loaded.
    g_actorHooks.pUpdateModel(model, &state);
    g_actorHooks.pDrawModel(model);
    EXPECT_FALSE(g_actorHooks.pIsCustomMufflerOwn(model));
    // The model was made by a hook and goes back through one; there must be no delete here as
    // well.
    g_actorHooks.pDeleteModel(model);
    cCarModelActorHooks::uninstall();
    EXPECT_EQ(g_actorHooks.pCreateModel, nullptr);
    EXPECT_STREQ(cCarModel::getColorRoot(), "./data/CAR");
}

// A clone shares its source's resource storage, so the source has to live longer. The source
// counts its clones: creating one raises the number and deleting it lowers it again.
TEST_F(CarModelTest, ASourceCountsItsClonesAndMayNotGoFirst)
{
    cCarSpec s = spec(0x0000);
    {
        cCarModel source(&s);
        source.create(0, 0, false, false, false, true, nullptr, nullptr, 0, false);
        cClonedMaterialCarModel* clone = source.createClone(1, 0, false, false, false, true, 0);
        EXPECT_EQ(source.cloneNumber, 1u);
        // The same pointer, not a second load of the same files. This is what makes the order of
        // destruction matter.
        EXPECT_EQ(clone->resourceStorage, source.resourceStorage);
        EXPECT_TRUE(clone->isCompletedLoading());
        delete clone;
        EXPECT_EQ(source.cloneNumber, 0u);
        source.destroy();
    }
    // The statement runs in a child process, so its abort does not end the test program. The clone
    // is left alive, which makes destroy() find a count of 1 and stop the program instead of
    // releasing what the clone still uses.
    EXPECT_DEATH(
        {
            cCarModel source(&s);
            source.create(0, 0, false, false, false, true, nullptr, nullptr, 0, false);
            source.createClone(1, 0, false, false, false, true, 0);
            source.destroy();
        },
        ""); // the diagnosis goes to the platform's output stream, not to stderr
}
