// The car snapshot maker's data side: its batches' command lists and their feeding into the
// 512-command queue, the parts map, the colour choices, the camera-state files, the base names
// and the parts lists.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/cCommandQueue.h"
#include "app/cSequence.h"
#include "devtools/DevToolRegistry.h"
#include "devtools/SnapshotBatch.h"
#include "devtools/SnapshotFiles.h"
#include "player/database/cRivalDB.h"
#include "tests/devtools/cars/CarsFixture.h"

namespace {

using carsfixture::car;
using carsfixture::part;
using carsfixture::set;
using Cmd = cCommandQueue::Command;

// "ボディ一体型大型樹脂バンパー" and "ボディ一体大型樹脂バンパー", Shift-JIS.
const char* const kBUMPER =
    "\x83\x7b\x83\x66\x83\x42\x88\xea\x91\xcc\x8c\x5e\x91\xe5\x8c\x5e\x8e\xf7\x8e\x89\x83\x6f"
    "\x83\x93\x83\x70\x81\x5b";
// One character shorter than kBUMPER. Both spellings count as the bumper, and the long one is
// preferred when a car has both.
const char* const kBUMPER_SHORT =
    "\x83\x7b\x83\x66\x83\x42\x88\xea\x91\xcc\x91\xe5\x8c\x5e\x8e\xf7\x8e\x89\x83\x6f\x83\x93"
    "\x83\x70\x81\x5b";

// A rival database whose prepare does nothing, so calling it leaves the records the test has put
// in.
class MemoryRivalDB : public cRivalDB
{
public:
    void prepare() override {}
};

// Maker 0: "HQ1" (two maker-3 parts in category 0x10, one in 0x20), "PX8S5" (none of maker 3),
// "KR16T" (maker 3 in 0x10, a maker-1 bumper in 0x10 that replaces that list, and three in
// 0x30); maker 1: "KR16L" with the short-named bumper only.
struct SnapshotDB
{
    // The databases live in this object and the global pointers lead to them, so an SnapshotDB
    // must stay in scope for as long as the batch or file functions are used.
    carsfixture::MemoryCarDB cars;
    MemoryRivalDB rivals;
    cCarDB* savedCars;
    cRivalDB* savedRivals;

    // Fills both databases first and only then swaps the global pointers, keeping the old ones for
    // the destructor.
    SnapshotDB()
    {
        cars.makers.resize(2);
        cCarData hq = car("HQ ONE", "HQ1");
        // The last number is the parts maker and the high byte of an id its category. 0x3001 is of
        // maker 2, so a map for maker 3 has no category 0x30 for this car. 0x10FF is a removed
        // variant, yet it counts in the map.
        hq.parts = {part(0x1001, "Front A", "fa", 3), part(0x1002, "Front B", "fb", 3),
                    part(0x2001, "Side A", "sa", 3), part(0x3001, "Other", "o", 2),
                    part(0x10FF, "Front off", "", 3)};
        hq.partsSets = {set(0xFE00, "DEFAULT", {0x3001})};
        cCarData px = car("PX", "PX8S5");
        px.parts = {part(0x1001, "Front A", "fa", 0)};
        cCarData kr = car("KR T", "KR16T");
        // Both bumpers are of maker 1 and are still found when maker 3 is asked for. The order in
        // this list does not decide which is used; the name does.
        kr.parts = {part(0x1001, "Front A", "fa", 3), part(0x1005, kBUMPER, "bb", 1),
                    part(0x3001, "Rear A", "ra", 3), part(0x3002, "Rear B", "rb", 3),
                    part(0x3003, "Rear C", "rc", 3), part(0x1006, kBUMPER_SHORT, "bs", 1)};
        cCarData kl = car("KR L", "KR16L");
        kl.parts = {part(0x1007, kBUMPER_SHORT, "bs", 1)};
        // A car's place gives its id: these three are 0x0000, 0x0001 and 0x0002, and the first car
        // of maker 1 is 0x0100.
        cars.makers[0].cars.push_back(std::move(hq));
        cars.makers[0].cars.push_back(std::move(px));
        cars.makers[0].cars.push_back(std::move(kr));
        cars.makers[1].cars.push_back(std::move(kl));
        cars.makerCount = 2;
        // The place in this list is the maker number used by the parts, so maker 3 is printed as
        // THREE.
        for (const char* name : {"GENUINE", "ONE", "TWO", "THREE"}) {
            cPartsMaker m;
            m.name = name;
            cars.partsMakers.push_back(m);
        }
        // Two records, so the rival batch has two groups of commands.
        rivals.records.resize(2);
        savedCars = cCarDB::_pInstance;
        savedRivals = cRivalDB::_pInstance;
        cCarDB::_pInstance = &cars;
        cRivalDB::_pInstance = &rivals;
    }
    ~SnapshotDB()
    {
        // The old pointers go back before the members they replaced are destroyed.
        cCarDB::_pInstance = savedCars;
        cRivalDB::_pInstance = savedRivals;
    }
};

// Runs a batch to its end through a real queue and returns the commands in the order they come
// out. The batch is empty afterwards, so a test can fill the same one again.
std::vector<Cmd> drain(snapshot::cSnapshotBatch& batch)
{
    cCommandQueue queue;
    EXPECT_TRUE(queue.initialize(snapshot::kQUEUE_COMMANDS));
    std::vector<Cmd> out;
    // One command a frame, as the tool processes them, topping the queue up each frame.
    for (int frame = 0; frame < 100000 && (!batch.empty() || queue.getCommandNumber() > 0);
         ++frame) {
        // Fed before the queue is read, so the first frame already has a command to take.
        batch.feed(queue);
        Cmd c;
        // getCommand reads the front command and leaves it there; removeCommand takes it out and
        // makes room for the next feed.
        if (queue.getCommand(c)) {
            out.push_back(c);
            queue.removeCommand();
        }
    }
    queue.destroy();
    return out;
}

// Writes each command as id:first:second, the first value in hex and the second in decimal. Car
// 0x0100 therefore appears as 100, and 0x30000 in second place as 196608.
std::string text(const std::vector<Cmd>& cmds)
{
    std::ostringstream s;
    for (const Cmd& c : cmds)
        s << c.id << ":" << std::hex << c.first << std::dec << ":" << c.second << " ";
    return s.str();
}

// Compares whole batches as text, so a missing, extra or misplaced command shows up. The cars come
// maker by maker, in the order of the database.
TEST(SnapshotBatch, BatchesQueueTheCommandsOfEachCarInOrder)
{
    SnapshotDB db;
    snapshot::cSnapshotBatch b;
    b.rivals();
    EXPECT_EQ(text(drain(b)), "2:0:0 0:e6000000:0 5:42:0 0:e6ffffff:0 5:57:0 "
                              "2:1:0 0:e6000000:0 5:42:0 0:e6ffffff:0 5:57:0 ");
    b.defaultCars();
    // The second value of the car command is the one getColorIndex gives: 1 for HQ1, 4 for PX8S5
    // and 0 for the others.
    EXPECT_EQ(text(drain(b)), "1:0:1 0:e6000000:0 5:42:0 0:e6ffffff:0 5:57:0 "
                              "1:1:4 0:e6000000:0 5:42:0 0:e6ffffff:0 5:57:0 "
                              "1:2:0 0:e6000000:0 5:42:0 0:e6ffffff:0 5:57:0 "
                              "1:100:0 0:e6000000:0 5:42:0 0:e6ffffff:0 5:57:0 ");
    b.fourViews();
    const std::vector<Cmd> views = drain(b);
    // Two commands open the batch and two close it. Each of the four cars has nine: the car
    // itself, then a camera slot and a snapshot for each of four views.
    ASSERT_EQ(views.size(), 2u + 4 * 9 + 2);
    // The first eleven are the two opening commands and the nine of the first car, with the
    // pictures numbered by the characters 0x30 to 0x33.
    EXPECT_EQ(text({views.begin(), views.begin() + 11}),
              "7:4:0 0:e6c4c4c4:0 1:0:1 8:0:0 5:30:0 8:1:0 5:31:0 8:2:0 5:32:0 8:3:0 5:33:0 ");
    EXPECT_EQ(text({views.end() - 2, views.end()}), "0:e6ffffff:0 8:4:0 ");
    // A car gets as many variants as its fullest category has parts. The second value of command 3
    // holds the works colour in its high half and the variant in its low half: 196609 is 3 * 65536
    // + 1, colour 3 and variant 1. HQ1 has works colour 0, so its values are just 0, 1 and 2.
    b.partsMaker();
    // HQ1: 0x10 holds three (its removed variant among them); KR16T: the bumper replaces 0x10, 0x30 holds three; KR16L: the
    // short-named bumper; PX8S5 has none of maker 3.
    EXPECT_EQ(text(drain(b)), "0:e6e6e6e6:0 "
                              "4:0:3 3:0:0 5:30:0 6:30:0 3:0:1 5:31:0 6:31:0 3:0:2 5:32:0 6:32:0 "
                              "4:2:3 3:2:196608 5:30:0 6:30:0 3:2:196609 5:31:0 6:31:0 "
                              "3:2:196610 5:32:0 6:32:0 "
                              "4:100:3 3:100:196608 5:30:0 6:30:0 "
                              "0:e6ffffff:0 ");
}

// Shows that what the queue cannot take stays in the batch: feed returns how many commands it
// moved, and the rest keep their order until there is room.
TEST(SnapshotBatch, ABatchPastTheQueueLosesNothing)
{
    // 200 cars: 5 commands each, 1000 in all, twice the queue.
    carsfixture::MemoryCarDB cars;
    cars.makers.resize(1);
    for (int i = 0; i < 200; ++i)
        cars.makers[0].cars.push_back(car("C", "F"));
    cCarDB* saved = cCarDB::_pInstance;
    cCarDB::_pInstance = &cars;
    snapshot::cSnapshotBatch b;
    b.defaultCars();
    ASSERT_EQ(b.pending.size(), 1000u);
    cCommandQueue queue;
    ASSERT_TRUE(queue.initialize(snapshot::kQUEUE_COMMANDS));
    // 512 of the 1000 go in. With the queue full the next feed moves none, and after one removal
    // it moves exactly one.
    EXPECT_EQ(b.feed(queue), 512u) << "the first feed fills the queue";
    EXPECT_EQ(b.feed(queue), 0u);
    queue.removeCommand();
    EXPECT_EQ(b.feed(queue), 1u) << "one more as one frees";
    queue.destroy();
    // The feeds above have already taken commands out, so the batch is emptied and filled again to
    // drain all 1000 from the start.
    b.clear();
    b.defaultCars();
    const std::vector<Cmd> all = drain(b);
    ASSERT_EQ(all.size(), 1000u);
    int pictures = 0;
    for (size_t i = 0; i < all.size(); ++i) {
        if (all[i].id == snapshot::kSNAPSHOT)
            ++pictures;
        // The first command of each group of five names the car. All cars are of maker 0 and there
        // are fewer than 256, so the id equals the car's place: command 995 has id 199.
        if (i % 5 == 0) {
            EXPECT_EQ(all[i].first, i / 5) << "car order";
        }
    }
    // Two pictures for each of the 200 cars.
    EXPECT_EQ(pictures, 400);
    // The old database is put back before the local one goes out of scope.
    cCarDB::_pInstance = saved;
}

// Covers the functions the batches are built from: the parts map and its counts, the colour
// choices and the slots of the four views.
TEST(SnapshotBatch, PartsMapColoursAndFourViewSlots)
{
    SnapshotDB db;
    snapshot::PartsMap map;
    // The map is keyed by category and replaced by each call, not added to, which is why one map
    // serves for all the cars below.
    snapshot::getPartsMap(0x0000, 3, map);
    EXPECT_EQ(map.size(), 2u);
    EXPECT_EQ(map[0x10], (std::vector<uint16_t>{0x1001, 0x1002, 0x10FF}));
    EXPECT_EQ(map[0x20], (std::vector<uint16_t>{0x2001}));
    snapshot::getPartsMap(0x0002, 3, map);
    // Once a bumper is found it is the only entry of category 0x10: 0x1001 of maker 3 is dropped
    // along with the short-named 0x1006.
    EXPECT_EQ(map[0x10], (std::vector<uint16_t>{0x1005})) << "the long name wins";
    EXPECT_EQ(map[0x30], (std::vector<uint16_t>{0x3001, 0x3002, 0x3003}));
    // The bumper is put in for maker 3 but not for maker 2, so nothing is left here.
    snapshot::getPartsMap(0x0002, 2, map);
    EXPECT_TRUE(map.empty());
    snapshot::getPartsMap(0x0100, 3, map);
    EXPECT_EQ(map[0x10], (std::vector<uint16_t>{0x1007}));
    snapshot::getPartsMap(0x7777, 3, map);
    EXPECT_TRUE(map.empty());
    EXPECT_EQ(snapshot::getMaxSameCategoryPartsNumber(0x0000, 3), 3u);
    // A count of zero is what leaves PX8S5 out of the parts maker batch.
    EXPECT_EQ(snapshot::getMaxSameCategoryPartsNumber(0x0001, 3), 0u);
    EXPECT_EQ(snapshot::getParts(0x0002, 3, "Rear B")->id, 0x3002);
    // Name and maker must both match; "Rear B" exists, but as a part of maker 3.
    EXPECT_EQ(snapshot::getParts(0x0002, 1, "Rear B"), nullptr);

    const struct
    {
        uint16_t car;
        int colour, works;
    } colours[] = {{0x0000, 1, 0}, {0x0001, 4, 0}, {0x0002, 0, 3}, {0x0100, 0, 3}, {0x9999, 0, 0}};
    for (const auto& c : colours) {
        EXPECT_EQ(snapshot::getColorIndex(c.car), c.colour) << c.car;
        EXPECT_EQ(snapshot::getWorksColorIndex(c.car), c.works) << c.car;
    }
    // The character is '0' plus the number, so the one after '9' is ':' and not a letter.
    EXPECT_EQ(snapshot::variantChar(10), ':');

    const float position[3] = {1.0f, 2.0f, 3.0f};
    snapshot::sCameraSlot slots[4];
    snapshot::fourViewSlots(0.5f, position, slots);
    const float pi = 3.14159265f;
    // The first two values are angles in radians. The second starts from the given 0.5 and turns
    // by a quarter or a half; the third view keeps the quarter turn and raises the first angle to
    // 0.4995 pi, just short of a right angle.
    const float expected[4][2] = {{0, 0.5f}, {0, 0.5f + pi / 2}, {0.4995f * pi, 0.5f + pi / 2},
                                  {0, 0.5f + pi}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(slots[i].values[0], expected[i][0]) << i;
        EXPECT_FLOAT_EQ(slots[i].values[1], expected[i][1]) << i;
        EXPECT_FLOAT_EQ(slots[i].values[2], 6.0f);
        EXPECT_FLOAT_EQ(slots[i].values[3], 0.5235988f);
        // The last three values are the given position with y raised by 0.2, so (1, 2, 3) becomes
        // (1, 2.2, 3).
        EXPECT_FLOAT_EQ(slots[i].values[4], 1.0f);
        EXPECT_FLOAT_EQ(slots[i].values[5], 2.2f);
        EXPECT_FLOAT_EQ(slots[i].values[6], 3.0f);
    }
}

// Gives each test a fresh folder of its own and removes it with its contents afterwards, so no
// file is left for the next test to find.
class SnapshotFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // An array and not a pointer to a literal, because mkdtemp writes the folder's real name
        // over the X's.
        char templ[] = "/tmp/snapshot_files_XXXXXX";
        ASSERT_NE(mkdtemp(templ), nullptr);
        dir_ = templ;
    }
    void TearDown() override
    {
        std::string cmd = "rm -rf '" + dir_ + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
    }
    std::string path(const char* name) const { return dir_ + "/" + name; }
    void writeBytes(const std::string& p, const std::string& bytes)
    {
        std::ofstream(p, std::ios::binary) << bytes;
    }
    std::string dir_;
};

// A read must accept exactly what a write produces and refuse the rest, and a refused file must
// leave the caller's state as it was.
TEST_F(SnapshotFiles, CameraStateRoundTripsAndRejectsBadFiles)
{
    EXPECT_EQ(snapshot::cameraStatePath(3), "SnapshotCamera3.dat");
    const snapshot::sCameraState state = {{1.5f, -2.0f, 3.25f}, 0.1f, -0.2f, 6.0f,
                                          {10.0f, 0.5f, -7.0f}, {0.0f, 1.0f, 2.0f}};
    const std::string file = path("SnapshotCamera0.dat");
    ASSERT_TRUE(snapshot::writeCameraStateFile(file.c_str(), state));
    std::ifstream in(file, std::ios::binary);
    // The extra parentheses keep this from being read as the declaration of a function.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Twelve floats of four bytes, with no header or padding.
    ASSERT_EQ(bytes.size(), 48u);
    // Little-endian 1.5f (0x3FC00000) first.
    EXPECT_EQ(bytes.substr(0, 4), std::string("\x00\x00\xc0\x3f", 4));
    EXPECT_FALSE(std::ifstream(file + ".tmp").good()) << "the temporary file is renamed away";
    snapshot::sCameraState back = {};
    ASSERT_TRUE(snapshot::readCameraStateFile(file.c_str(), back));
    EXPECT_EQ(std::memcmp(&back, &state, sizeof state), 0);

    uint8_t nan[48];
    // The buffer starts as a good encoding. The checks below copy it and spoil one float, so a
    // refusal can only come from that value.
    snapshot::encodeCameraState(state, nan);
    const float bad[3] = {std::numeric_limits<float>::quiet_NaN(),
                          std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity()};
    const struct
    {
        const char* name;
        std::string bytes;
        // The size has to be 48 exactly: 47 and 49 bytes are both refused. The "nan" row has the
        // right size and gets its content in the loop.
        bool exists;
    } rejected[] = {
        {"short", bytes.substr(0, 47), true},
        {"long", bytes + "x", true},
        {"empty", "", true},
        {"nan", std::string(), true},
        {"missing", "", false},
    };
    for (const auto& r : rejected) {
        const std::string p = path(r.name);
        std::string content = r.bytes;
        if (std::string(r.name) == "nan") {
            uint8_t copy[48];
            std::memcpy(copy, nan, 48);
            // Byte 20 is the sixth float, in the middle of the state.
            std::memcpy(copy + 20, &bad[0], 4);
            content.assign(reinterpret_cast<char*>(copy), 48);
        }
        if (r.exists)
            writeBytes(p, content);
        // Starts as a copy of the good state, so that any partial write by a failed read would
        // show in the comparison.
        snapshot::sCameraState kept = state;
        EXPECT_FALSE(snapshot::readCameraStateFile(p.c_str(), kept)) << r.name;
        EXPECT_EQ(std::memcmp(&kept, &state, sizeof state), 0) << r.name << ": unchanged";
    }
    for (float f : bad) {
        uint8_t copy[48];
        std::memcpy(copy, nan, 48);
        // Byte 44 is the last of the twelve floats, so the check for finite values has to reach
        // the end of the data.
        std::memcpy(copy + 44, &f, 4);
        snapshot::sCameraState kept = state;
        EXPECT_FALSE(snapshot::decodeCameraState(copy, 48, kept));
    }
    EXPECT_FALSE(snapshot::readCameraStateFile(dir_.c_str(), back)) << "a folder";
    // The folders in the path do not exist; the write reports failure and does not create them.
    EXPECT_FALSE(snapshot::writeCameraStateFile(path("no/such/folder.dat").c_str(), state));
}

// Covers turning a name into one usable as a file name, and a parts list into text with one part a
// line.
TEST_F(SnapshotFiles, BaseNamesAndPartsLists)
{
    const struct
    {
        const char* in;
        // A percent sign, a slash and each dot of a pair become underscores, while a single dot
        // stays. Pairs are taken from the left: in "a...b" the first two dots are replaced and the
        // third is kept.
        const char* out;
    } names[] = {{"DEFAULT_HQ1", "DEFAULT_HQ1"}, {"a%sb", "a_sb"}, {"../x/y", "___x_y"},
                 {"a...b", "a__.b"}, {"a.b", "a.b"}, {"%n%n", "_n_n"}, {"", ""}};
    for (const auto& n : names)
        EXPECT_EQ(snapshot::safeBaseName(n.in), n.out) << n.in;

    SnapshotDB db;
    // The set 0xFE00 is written as its member 0x3001, and the removed variant 0x10FF is left out.
    // 0xFCFF is unknown to the car and keeps its line with an empty maker and name. The list ends
    // at 0xFF00, so 0x1002 after it is not written.
    const uint16_t parts[] = {0x1001, 0xFE00, 0x10FF, 0x3001, 0xFCFF, 0x2001, 0xFF00, 0x1002};
    EXPECT_EQ(snapshot::partsListText(0x0000, parts),
              "1001 THREE:Front A\n3001 TWO:Other\nfcff :\n2001 THREE:Side A\n");
    const std::string file = path("DEFAULT_HQ1_0.txt");
    ASSERT_TRUE(snapshot::writeTextFile(file.c_str(), snapshot::partsListText(0x0000, parts)));
    std::ifstream in(file);
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first, "1001 THREE:Front A");
    // No list gives an empty text, not a failure.
    EXPECT_EQ(snapshot::partsListText(0x0000, nullptr), "");
    // Forty ids without an end mark: reading stops after 32 by itself. Each line is "2001
    // THREE:Side A" and a line break, 18 characters.
    uint16_t unended[40];
    for (uint16_t& id : unended)
        id = 0x2001;
    EXPECT_EQ(snapshot::partsListText(0x0000, unended).size(), 32u * 18u) << "32 entries read";
}

} // namespace

namespace {

// Checks the ids under which the two car tools are registered, and that each can be made and
// deleted without ever being run.
TEST(CarToolRows, TheSnapshotMakerAndTheCarLoadTestAreReachedByTheirIds)
{
    const struct
    {
        int32_t id;
        const char* name;
    } rows[] = {{20, "seqSnapshotCar"}, {21, "seqCarLoadTest"}};
    for (const auto& r : rows) {
        const sDevTool* tool = DevToolRegistry::find(r.id);
        ASSERT_NE(tool, nullptr) << r.id;
        EXPECT_STREQ(tool->name, r.name);
        // create hands over a new object, which the caller deletes.
        cSequence* made = DevToolRegistry::create(r.id);
        EXPECT_NE(made, nullptr);
        delete made;
    }
}

} // namespace
