// The car snapshot maker run frame by frame through an initialized renderer under Xvfb, on three
// generated cars (folders "HQ1", "PX8S5", "KR16T"): the default batch writes a black and a white
// picture of each car, whole and readable, the background in every corner; the four views give
// the developer's camera back, and over 57 cars, past the 512-command queue, write every one of
// their pictures; the parts-maker batch writes its pictures and parts lists; the
// camera-state file round-trips. The car load test shows every part of the first car. Both run
// from their -d numbers under the menu and return, and each leaves the timers, the main camera
// channel's slots and the GL buffers and textures as it found them.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/base/cTimer.h"
#include "app/cJobThread.h"
#include "app/cSequenceHooks.h"
#include "app/cSequenceManager.h"
#include "app/main/cApplication.h"
#include "cabinet/cUi.h"
#include "carmodel/model/cCarModel.h"
#include "carmodel/model/cNumberPlateTexture.h"
#include "carmodel/state/cCarState.h"
#include "devtools/SnapshotBatch.h"
#include "devtools/cResourceChecker.h"
#include "devtools/gui/cCheckBoxGUI.h"
#include "devtools/seqCarLoadTest.h"
#include "devtools/seqSnapshotCar.h"
#include "devtools/seqTest.h"
#include "engine/database/opengl/sTexture.h"
#include "engine/render/gl/DdsImage.h"
#include "engine/render/gl/sRender.h"
#include "engine/render/sScene.h"
#include "engine/system/sSystem.h"
#include "filesystem/ostrel/FileManager.h"
#include "race/camera/cCameraChannel.h"
#include "race/camera/cCameraInterface.h"
#include "race/camera/cViewerCamera.h"
#include "render/cRenderer.h"
#include "render/objects/cCarObject.h"
#include "render/objects/cModelObject.h"
#include "render/objects/cResourceStorage.h"
#include "tests/carmodel/GeneratedCarDB.h"
#include "tests/engine/gl/GlNames.h"
#include "tests/engine/gl/GlTestSupport.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/render/gl/RenderGlSupport.h"
#include "tests/devtools/cars/CarsFixture.h"
#include "tests/devtools/gui/GuiTestSupport.h"
#include "tests/race/camera/DevInput.h"
#include "tools/scenegen/CarSceneGen.h"
#include "tools/scenegen/SceneGen.h"

namespace snapshot_car_gl {

// The order here is the car id: cars() gives each record its index as carId, so 0x0002 is KR16T,
// and the tests index makers[0].cars and the per-car reports the same way. Reordering the names
// breaks the checks on the last car shown and on the parts batch.
const char* const kFOLDERS[3] = {"HQ1", "PX8S5", "KR16T"};

class SnapshotCarDB : public carfoldertest::GeneratedCarDB
{
public:
    // The base is built from cars() first; the body then edits the records already placed in
    // makers[0].
    SnapshotCarDB() : GeneratedCarDB(cars())
    {
        // A part's value16 is an index into this list, so 3 means WORKS. That is where the parts
        // batch gets the "WORKS_" prefix of its file names and the maker name in its parts lists.
        for (const char* name : {"GENUINE", "ONE", "TWO", "WORKS"}) {
            cPartsMaker m;
            m.name = name;
            partsMakers.push_back(m);
        }
        // The count is kept apart from the vector and has to match the four entries pushed above.
        partsMakerCount = 4;
        // KR16T: two bodies of parts maker 3 (its body and lamp cover, categories 0x40 and
        // 0x50), so the parts batch makes one variant of each.
        for (cCarParts& p : makers[0].cars[2].parts)
            if (p.id == 0x4001 || p.id == 0x5001)
                p.value16 = 3;
    }

private:
    // Static because it runs as an argument to the base constructor, before any member of this
    // object exists.
    static std::vector<cCarData> cars()
    {
        std::vector<cCarData> out;
        for (const char* f : kFOLDERS) {
            cCarData car = carfoldertest::generatedCar(f, {"RED", "BLUE"});
            car.defaultSpec = std::make_unique<cCarSpec>();
            car.defaultSpec->init();
            // Taken before the push_back, so the size is this record's own index: 0 for HQ1, 1 for
            // PX8S5, 2 for KR16T.
            car.defaultSpec->carId = uint16_t(out.size());
            out.push_back(std::move(car));
        }
        return out;
    }
};

// In one read: a byte at a time through a stream iterator takes most of a second for a picture
// here (unoptimised, sanitized).
std::vector<uint8_t> readFile(const std::string& path)
{
    // Opening at the end makes tellg() the file size. A file that does not open counts as size 0,
    // and the read below then fails on the bad stream.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    const std::streamoff size = in ? std::streamoff(in.tellg()) : 0;
    std::vector<uint8_t> bytes(size > 0 ? size_t(size) : 0);
    in.seekg(0);
    // The result is the whole file or nothing: a short read sets the fail bit and drops what was
    // read. Callers cannot tell a missing file from an empty one, but both fail their size or
    // texel checks.
    if (!in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size())))
        bytes.clear();
    return bytes;
}

// A camera interface with its main channel for the tools to add their cameras to, and what a
// tool must leave as it found it: the timers, the channel's slots and current camera, and every
// GL buffer and texture name below 4096.
struct Surroundings
{
    cCameraInterface cameras;
    cCameraChannel* channel = nullptr;

    // channel stays null when no main channel can be attached. now() and added() dereference it
    // without a test, so each test asserts it first. Declare this object before the tool, so that
    // the cameras outlive the tool that uses them.
    Surroundings()
    {
        cCameraInterface::_pInstance = &cameras;
        if (cameras.attachMainChannel() >= 0)
            channel = cameras.getMainChannel();
    }
    ~Surroundings() { cCameraInterface::_pInstance = nullptr; }
    Surroundings(const Surroundings&) = delete;
    Surroundings& operator=(const Surroundings&) = delete;

    // A snapshot by value: the cameras are compared by address, so replacing one camera by another
    // shows up even when the number of used slots is unchanged.
    struct State
    {
        int32_t timers = 0;
        std::vector<const cCamera*> slots;
        int32_t current = -1;
        gltest::GlNames names;
    };
    State now() const
    {
        State out;
        out.timers = cTimer::_nCounter;
        for (int32_t i = 0; i < cCameraChannel::kSLOT_COUNT; ++i)
            out.slots.push_back(channel->getCamera(i));
        out.current = channel->currentSlot;
        // Name 0 is no object in GL, so the scan starts at 1. glIsBuffer and glIsTexture answer
        // true for a name once it has been bound, so a name that was generated but not yet bound
        // is not recorded. The context must be current.
        for (GLuint n = 1; n < 4096; ++n) {
            if (glIsBuffer(n))
                out.names.buffers.push_back(n);
            if (glIsTexture(n))
                out.names.textures.push_back(n);
        }
        return out;
    }
    // The cameras the tool added while it ran.
    int added(const State& before) const
    {
        int n = 0;
        // Counts a slot that holds a camera now and held none, or a different one, before. A slot
        // that was emptied adds nothing here; expectAsFound catches that case.
        for (int32_t i = 0; i < cCameraChannel::kSLOT_COUNT; ++i)
            n += channel->getCamera(i) != nullptr
                 && channel->getCamera(i) != before.slots[size_t(i)];
        return n;
    }
    static void expectAsFound(const State& before, const State& after)
    {
        EXPECT_EQ(after.timers, before.timers) << "the timer is given back";
        EXPECT_EQ(after.slots, before.slots) << "the camera slots are as they were";
        EXPECT_EQ(after.current, before.current) << "the current camera is as it was";
        EXPECT_EQ(after.names.buffers, before.names.buffers) << "the GL buffers are given back";
        EXPECT_EQ(after.names.textures, before.names.textures) << "the GL textures are given back";
    }
};

class SnapshotCarGl : public ::testing::Test
{
protected:
    // One renderer serves the whole suite, so a test that changes its passes or flags must put
    // them back for the next one. Whether it could be made is checked in SetUp, through made.
    static void SetUpTestSuite()
    {
        s_suite = new rendergl::RendererSuite({0.0f, 1.0f, 8.0f}, {0.0f, 0.5f, 0.0f}, 0.8f, 1.0f,
                                              0.5f, 100.0f);
    }
    static void TearDownTestSuite()
    {
        delete s_suite;
        s_suite = nullptr;
    }
    void SetUp() override
    {
        // A fatal failure anywhere in SetUp skips the test body, but TearDown still runs, so
        // TearDown has to cope with a setup that stopped halfway.
        ASSERT_TRUE(s_suite->made);
        const std::filesystem::path root = folder.folder();
        for (const char* f : kFOLDERS) {
            scenegen::CarFolder car;
            car.prefix = f;
            ASSERT_TRUE(scenegen::writeCarFolder(root.string(), car));
        }
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        savedCwd = cwd;
        // The tools and reports use relative paths such as "data/CAR/HQ1/", and the pictures are
        // written to the current directory. Working inside the temporary folder keeps each test's
        // output apart and lets the tests name files without a path.
        ASSERT_EQ(chdir(root.c_str()), 0);
        manager = ostrel::FileManager::create(nullptr, 1, nullptr);
        ASSERT_NE(manager, nullptr);
        cJobThread::_pInstance = &jobs;
        jobs.initialize(2);
        cTimer::_pInstance = &timers;
        // Both combiner flags are cleared on the shared renderer while a test runs; TearDown sets
        // them to 10 and 20 again.
        r().setCombinerFlag(0);
        r().setStretchCombinerFlag(0);
    }
    void TearDown() override
    {
        r().setCombinerFlag(10);
        r().setStretchCombinerFlag(20);
        // The instance pointers refer to members of this fixture, which die right after TearDown,
        // so they are cleared first.
        cTimer::_pInstance = nullptr;
        cJobThread::_pInstance = nullptr;
        ostrel::FileManager::destroy();
        // Empty when SetUp failed before it read the directory. Otherwise the process leaves the
        // temporary folder here, before the folder member is destroyed.
        if (!savedCwd.empty()) {
            EXPECT_EQ(chdir(savedCwd.c_str()), 0);
        }
        _sRender::initializeRenderStatus();
    }

    cRenderer& r() { return s_suite->rig.renderer; }

    // One frame as the sequence manager runs the tool, then the engine's draw phase.
    void frame(cSequence& tool)
    {
        // The tool gets its tick first, then its update and draw, each between the renderer's
        // begin and end calls. Only after that does the scene execute what was queued, so a
        // picture or pixel read belongs after this function returns.
        ++_sSystem::ulCount;
        manager->execute();
        tool.onTick(nullptr);
        r().beginUpdate();
        tool.onUpdate(nullptr);
        r().endUpdate();
        r().beginDraw();
        tool.onDraw(nullptr);
        r().endDraw();
        _sScene::execute();
        // Waits for GL to finish, so that what the caller reads back is the finished frame.
        glFinish();
        // Goes back to the default target, since a tool may have drawn into one of its own and the
        // load test reads the window's pixels after a frame.
        _sRender::setRenderTarget(nullptr, true, true);
    }
    // Frames until the queue and the batch are empty; the frames taken.
    int runBatch(seqSnapshotCar& tool)
    {
        int frames = 0;
        // The limit turns a batch that gets stuck into a failed check instead of a hang. The
        // longest batch in these tests takes 517 frames, far below 5000.
        while (tool.isBusy() && frames < 5000) {
            frame(tool);
            ++frames;
        }
        return frames;
    }
    // The picture, checked whole and readable; its four corner texels as 0xRRGGBB.
    std::vector<uint32_t> corners(const std::string& path)
    {
        // A missing or damaged file records a failure here and gives an empty result, so callers
        // that compare the size with 4 fail as well.
        const std::vector<uint8_t> bytes = readFile(path);
        ko::dds::Image image{};
        EXPECT_EQ(ko::dds::describeImage(bytes.data(), bytes.size(), {false, false}, &image),
                  ko::dds::RESULT_OK)
            << path;
        const uint32_t w = image.header.width, h = image.header.height;
        // The expected layout is a 128-byte DDS header (4 bytes of magic and 124 of header) and
        // then one level of 4-byte texels. A 256 x 128 picture, for example, must be 128 + 131072
        // = 131200 bytes. Extra mip levels or a truncated file fail here, which also keeps the
        // corner reads below in bounds.
        if (bytes.size() != 128 + size_t(w) * h * 4 || w == 0 || h == 0) {
            ADD_FAILURE() << path << ": " << bytes.size() << " bytes";
            return {};
        }
        std::vector<uint32_t> out;
        for (const auto& [x, y] : {std::pair<uint32_t, uint32_t>{0, 0}, {w - 1, 0}, {0, h - 1},
                                   {w - 1, h - 1}}) {
            // Texel (x, y) lies y full rows and x texels past the header; the rows have no
            // padding.
            const uint8_t* p = bytes.data() + 128 + (size_t(y) * w + x) * 4;
            // The file stores blue, green, red, alpha. Bytes 10 20 30 FF become 0x302010, and the
            // alpha is dropped, which is why callers put 0xFF back on top before comparing.
            out.push_back(uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]);
        }
        return out;
    }

    // Texels of the picture away from the colour (0xRRGGBB) by more than 24 in a channel. Plain
    // compares: a batch's hundreds of pictures are counted here.
    static size_t texelsOff(const std::string& path, uint32_t colour)
    {
        const std::vector<uint8_t> bytes = readFile(path);
        // Split into blue, green, red to match the byte order of the file: 0x102030 gives {0x30,
        // 0x20, 0x10}.
        const int want[3] = {int(colour & 0xFF), int(colour >> 8 & 0xFF), int(colour >> 16 & 0xFF)};
        size_t n = 0;
        // Starts past the header and stops before an incomplete texel. An unreadable file has no
        // bytes and counts 0, so the "more than 100" checks fail for it rather than pass.
        for (size_t i = 128; i + 3 < bytes.size(); i += 4) {
            bool off = false;
            // The limit is strict: against the grey 0xC4 (196), channel values from 172 to 220
            // still count as background.
            for (int k = 0; k < 3; ++k)
                off = off || std::abs(int(bytes[i + size_t(k)]) - want[k]) > 24;
            n += off ? 1 : 0;
        }
        return n;
    }

    static inline rendergl::RendererSuite* s_suite = nullptr;
    // Declared before the other members, so it is destroyed after them.
    rendertest::TempFolder folder;
    std::string savedCwd;
    ostrel::FileManager* manager = nullptr;
    cJobThread jobs;
    cTimer timers;
    SnapshotCarDB db;
};

TEST_F(SnapshotCarGl, TheDefaultBatchWritesABlackAndAWhitePictureOfEachCar)
{
    Surroundings around;
    ASSERT_NE(around.channel, nullptr);
    // Taken before the tool exists, since onCreate already adds cameras and a timer.
    const Surroundings::State before = around.now();
    seqSnapshotCar tool;
    tool.onCreate(nullptr);
    ASSERT_NE(tool.carModel, nullptr);
    EXPECT_TRUE(tool.carModel->hasValidCar());
    EXPECT_GE(tool.timer, 0);
    EXPECT_EQ(around.added(before), 2) << "the viewer camera and the second camera";
    EXPECT_EQ(around.channel->currentSlot, tool.viewerCameraSlot);
    // The car gets one frame before its names are collected, so that its GL objects exist by then.
    frame(tool);
    // Names of the car built by onCreate. The batch replaces that car, and GL may hand freed names
    // to later cars, so the list is expected to be dead only after onExit, when the last car has
    // gone too.
    gltest::GlNames carNames;
    for (const cCarObject* object : tool.carModel->partObjects)
        if (object && object->getSceneDatabase())
            gltest::addNames(carNames, object->getSceneDatabase());
    EXPECT_GT(gltest::liveCount(carNames), 0);
    tool.queueDefaultCars();
    EXPECT_TRUE(tool.isBusy());
    const int frames = runBatch(tool);
    // Each car takes five commands in this batch, so three cars take 15 frames. A larger number
    // would mean frames in which no command ran, a smaller one that several ran at once or were
    // lost.
    EXPECT_EQ(frames, 3 * 5) << "one command a frame";
    for (const char* f : kFOLDERS) {
        const std::string base = std::string("DEFAULT_") + f;
        const std::vector<uint32_t> black = corners(base + "_B.dds");
        const std::vector<uint32_t> white = corners(base + "_W.dds");
        for (uint32_t c : black)
            EXPECT_TRUE(gltest::colourNear(0xFF000000u | c, 0xFF000000u, 3)) << base << std::hex << c;
        for (uint32_t c : white)
            EXPECT_TRUE(gltest::colourNear(0xFF000000u | c, 0xFFFFFFFFu, 3)) << base << std::hex << c;
        // A leftover ".tmp" beside the picture would mean that the write was not completed.
        EXPECT_FALSE(std::filesystem::exists(base + "_B.dds.tmp"));
        // Both pictures are counted because a dark car hardly differs from black and a light one
        // hardly from white. More than 100 differing texels in each shows that the car stands out
        // from either background.
        EXPECT_GT(texelsOff(base + "_B.dds", 0x000000), 100u) << base << ": the car is drawn";
        EXPECT_GT(texelsOff(base + "_W.dds", 0xFFFFFF), 100u) << base << ": the car is drawn";
    }
    EXPECT_EQ(tool.baseName, "DEFAULT_KR16T") << "the last car stays on show";
    EXPECT_EQ(tool.spec->carId, 0x0002);
    EXPECT_EQ(tool.spec->bodyColor, 0) << "KR16T takes colour 0";
    tool.onExit(nullptr);
    EXPECT_EQ(tool.carModel, nullptr);
    EXPECT_EQ(gltest::liveCount(carNames), 0) << "the car's GL objects go";
    Surroundings::expectAsFound(before, around.now());
}

// The textures the car's materials show where the scenes name the plate texture.
std::set<const _sSerial::_sTexture*> plateTextures(const cCarModel& car)
{
    // A texture is picked by its name, not its address, so a texture put in place of the plate is
    // found as long as it carries the replaced name. Being a set, the result has one entry however
    // many materials share the plate, and two entries if some parts were switched and others not.
    std::set<const _sSerial::_sTexture*> out;
    for (const cCarObject* object : car.partObjects) {
        std::set<_sSerial::_sState*> materials;
        object->enumCurrentMaterial(materials);
        for (_sSerial::_sState* state : materials)
            for (int32_t i = 0; i < state->texture.getSize(); ++i)
                if (const _sSerial::_sTexture* t = state->texture[i];
                    t && std::strcmp(t->name.getText(), cNumberPlateTexture::s_szReplacedTextureName) == 0)
                    out.insert(t);
    }
    return out;
}

TEST_F(SnapshotCarGl, TheDummyPlateStandsInForTheCarsOwnWhileItsBoxIsChecked)
{
    guitest::Input input;
    seqSnapshotCar tool;
    tool.onCreate(nullptr);
    ASSERT_NE(tool.plateTexture, nullptr);
    const _sSerial::_sTexture* dummy = tool.plateTexture->getTexture();
    ASSERT_NE(dummy, nullptr);
    EXPECT_EQ(dummy->width, 256);
    EXPECT_EQ(dummy->height, 128);
    // The plate texture is read back after a frame, when it has been uploaded.
    frame(tool);
    // Every texel black at alpha 0xE6, as uploaded.
    std::vector<uint8_t> rgba(size_t(dummy->width) * dummy->height * 4, 0xCD);
    // The buffer was filled with 0xCD, so a read that fails leaves values that cannot pass for
    // black at alpha 0xE6.
    glBindTexture(GL_TEXTURE_2D, dummy->glTextureName);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    // The binds above went straight to GL behind the engine's back, so its render status is
    // initialized again before the next frame.
    _sRender::initializeRenderStatus();
    size_t off = 0;
    for (size_t i = 0; i < rgba.size(); i += 4)
        off += (rgba[i] != 0 || rgba[i + 1] != 0 || rgba[i + 2] != 0 || rgba[i + 3] != 0xE6) ? 1 : 0;
    EXPECT_EQ(off, 0u);

    ASSERT_NE(tool.carModel->numberPlateTexture, nullptr);
    const _sSerial::_sTexture* own = tool.carModel->numberPlateTexture->getTexture();
    ASSERT_NE(own, nullptr);
    // If both were the same texture, the comparisons below would hold whatever the check box did.
    ASSERT_NE(own, dummy);
    EXPECT_EQ(plateTextures(*tool.carModel), std::set<const _sSerial::_sTexture*>{own});

    const auto click = [&](cGUIControl* control) {
        long ox = 0, oy = 0;
        control->getPositionOffset(ox, oy);
        float x = 0, y = 0, w = 0, h = 0;
        control->getScreenPosition(x, y);
        control->getSize(w, h);
        // Aims 6 pixels right and down of the control's top left corner, after adding the offset
        // to its screen position.
        const int32_t px = int32_t(float(ox) + x + 6), py = int32_t(float(oy) + y + 6);
        // Press and release each get their own frame, so the GUI sees the button go down and then
        // up. With both in one frame the press would be overwritten before the tool ran.
        input.at(px, py, true);
        frame(tool);
        input.at(px, py, false);
        frame(tool);
    };
    click(tool.useDummyPlate);
    ASSERT_TRUE(tool.useDummyPlate->isChecked());
    EXPECT_EQ(plateTextures(*tool.carModel), std::set<const _sSerial::_sTexture*>{dummy});
    // A car built while the box is checked shows it from the start.
    tool.onCreateDefaultCarModel(0x0001, 0);
    EXPECT_EQ(plateTextures(*tool.carModel), std::set<const _sSerial::_sTexture*>{dummy});
    click(tool.useDummyPlate);
    ASSERT_FALSE(tool.useDummyPlate->isChecked());
    // The plate is asked for again instead of using own, because the car has been rebuilt since
    // and own belonged to the earlier model.
    EXPECT_EQ(plateTextures(*tool.carModel),
              std::set<const _sSerial::_sTexture*>{tool.carModel->numberPlateTexture->getTexture()});
    tool.onExit(nullptr);
    EXPECT_EQ(tool.plateTexture, nullptr);
}

TEST_F(SnapshotCarGl, FourViewsGiveTheCameraBackAndThePartsBatchListsItsParts)
{
    seqSnapshotCar tool;
    tool.onCreate(nullptr);
    frame(tool);
    // Values that differ from each other and from zero, so that a swapped, reset or half restored
    // camera shows in the checks after the batch.
    tool.viewerCamera->setRotation(0.3f, 1.2f);
    tool.viewerCamera->setLength(9.0f);
    tool.viewerCamera->interest = {0.5f, 0.25f, -1.0f};
    tool.viewerCamera->update(false);
    tool.carState->yaw = 0.5f;
    tool.queueFourViews();
    runBatch(tool);
    // Three cars with four views make twelve pictures. Four corners come back only for a file that
    // is whole and readable.
    for (const char* f : kFOLDERS)
        for (char view : {'0', '1', '2', '3'})
            EXPECT_EQ(corners(std::string("DEFAULT_") + f + "_" + view + ".dds").size(), 4u);
    float pitch = 0, head = 0;
    tool.viewerCamera->getRotation(pitch, head);
    EXPECT_FLOAT_EQ(pitch, 0.3f);
    EXPECT_FLOAT_EQ(head, 1.2f);
    EXPECT_FLOAT_EQ(tool.viewerCamera->length, 9.0f);
    EXPECT_FLOAT_EQ(tool.viewerCamera->interest.z, -1.0f);
    // The pitch is just short of a right angle, about 1.5692 against 1.5708.
    EXPECT_FLOAT_EQ(tool.cameraSlots[2].values[0], 0.4995f * 3.14159265f);
    // This view follows the car: its yaw of 0.5 plus a quarter turn gives about 2.0708. A fixed
    // angle would fail here.
    EXPECT_FLOAT_EQ(tool.cameraSlots[2].values[1], 0.5f + 3.14159265f / 2);

    tool.queuePartsMaker();
    runBatch(tool);
    // Parts 0x4001 and 0x5001 of KR16T both belong to maker 3. Each category has a single variant,
    // so one picture, number 0, shows the two together.
    EXPECT_EQ(corners("WORKS_KR16T_0.dds").size(), 4u);
    std::ifstream list("WORKS_KR16T_0.txt");
    std::string line;
    std::vector<std::string> lines;
    while (std::getline(list, line))
        lines.push_back(line);
    EXPECT_FALSE(lines.empty());
    bool body = false;
    // The line is the id in hex, the maker and the part's name. The name is empty here, so the
    // line ends at the colon and has to match exactly.
    for (const std::string& l : lines)
        body = body || l == "4001 WORKS:";
    EXPECT_TRUE(body) << "the maker-3 body is listed as \"%04x %s:%s\"";
    EXPECT_FALSE(std::filesystem::exists("WORKS_KR16T_1.dds")) << "one variant a category";
    EXPECT_FALSE(std::filesystem::exists("WORKS_HQ1_0.dds")) << "no maker-3 parts";

    // The camera-state file: saved, the camera moved, loaded back; a short file changes nothing.
    ASSERT_TRUE(tool.serializeCamera("SnapshotCamera0.dat"));
    EXPECT_EQ(std::filesystem::file_size("SnapshotCamera0.dat"), 48u);
    // The yaw belongs to the car's state, not to the viewer camera, yet it is stored in the same
    // file and must come back with it.
    const float savedYaw = tool.carState->yaw;
    tool.carState->yaw = 2.0f;
    tool.viewerCamera->setRotation(0.1f, 0.1f);
    ASSERT_TRUE(tool.deserializeCamera("SnapshotCamera0.dat"));
    EXPECT_FLOAT_EQ(tool.carState->yaw, savedYaw);
    tool.viewerCamera->getRotation(pitch, head);
    // The temporary stream closes at the end of the statement, so the 5 bytes are on disk before
    // the load. A full file has 48.
    std::ofstream("SnapshotCamera1.dat", std::ios::binary) << "short";
    EXPECT_FALSE(tool.deserializeCamera("SnapshotCamera1.dat"));
    // Still the value from the good file, so the failed load did not overwrite part of the state.
    EXPECT_FLOAT_EQ(tool.carState->yaw, savedYaw);
    tool.onExit(nullptr);
}

// The four views over 57 cars: 2 + 57 x 9 + 2 = 517 commands, five more than the queue holds.
// The excess waits in the batch and enters as room frees, so every one of the 228 pictures is
// written, under its car's folder and view, with the grey background and the car on it.
TEST_F(SnapshotCarGl, ABatchPastTheQueueWritesEveryPicture)
{
    constexpr int kCARS = 57;
    std::vector<cCarData> cars;
    std::vector<std::string> folders;
    for (int i = 0; i < kCARS; ++i) {
        char name[8];
        std::snprintf(name, sizeof name, "F%02d", i);
        folders.push_back(name);
        // Copies of the generated HQ1: generating each folder takes most of a second here.
        std::error_code error;
        // The source is the folder SetUp wrote for this test. Passing an error code makes a failed
        // copy return an error that the next line reports, instead of throwing.
        std::filesystem::copy(folder.at("data/CAR/HQ1"), folder.at("data/CAR/") + name, error);
        ASSERT_FALSE(error) << name << ": " << error.message();
        cCarData record = carfoldertest::generatedCar(name, {"RED", "BLUE"});
        record.defaultSpec = std::make_unique<cCarSpec>();
        record.defaultSpec->init();
        // Ids run from 0 to 56 in the order of the records, so the last car is F56.
        record.defaultSpec->carId = uint16_t(i);
        cars.push_back(std::move(record));
    }
    // The 57-car database serves only within the block below. It is declared before the tool and
    // so outlives it, and the fixture's database is put back once both are gone.
    cCarDB* const saved = cCarDB::_pInstance;
    {
        carfoldertest::GeneratedCarDB many(std::move(cars));
        seqSnapshotCar tool;
        tool.onCreate(nullptr);
        frame(tool);
        tool.queueFourViews();
        // The queue is filled as soon as the batch is requested, with no frame run in between, so
        // the split into 512 queued and 5 waiting can be checked exactly.
        EXPECT_EQ(tool.commandQueue->getCommandNumber(), snapshot::kQUEUE_COMMANDS) << "the queue is full";
        EXPECT_EQ(tool.batch.pending.size(), 517u - snapshot::kQUEUE_COMMANDS) << "the rest waits";
        // 517 frames for 517 commands also shows that topping up the queue costs no idle frame.
        EXPECT_EQ(runBatch(tool), 517) << "one command a frame, none lost";
        EXPECT_EQ(tool.baseName, "DEFAULT_F56");
        tool.onExit(nullptr);
    }
    cCarDB::_pInstance = saved;

    std::set<std::string> expected, written;
    for (const std::string& f : folders)
        for (char view : {'0', '1', '2', '3'})
            expected.insert("DEFAULT_" + f + "_" + view + ".dds");
    // Looks at the top level only, so a file under data/CAR would not be counted. Comparing the
    // two sets reports missing pictures as well as unexpected ones.
    for (const auto& entry : std::filesystem::directory_iterator(folder.folder()))
        if (entry.path().extension() == ".dds")
            written.insert(entry.path().filename().string());
    EXPECT_EQ(written, expected) << "a picture for each car and view, no other";
    for (const std::string& name : expected) {
        SCOPED_TRACE(name);
        const std::vector<uint32_t> grey = corners(name);
        // An unreadable picture gives no corners, and the loop below would then pass without
        // checking anything.
        ASSERT_EQ(grey.size(), 4u);
        for (uint32_t c : grey)
            EXPECT_TRUE(gltest::colourNear(0xFF000000u | c, 0xFFC4C4C4u, 3)) << std::hex << c;
        EXPECT_GT(texelsOff(name, 0xC4C4C4), 100u) << "the car is drawn";
    }
}

TEST_F(SnapshotCarGl, CommandsPendingBlockNewBatchesAndDropLeavesWhite)
{
    seqSnapshotCar tool;
    tool.onCreate(nullptr);
    tool.queueDefaultCars();
    ASSERT_TRUE(tool.isBusy());
    frame(tool);
    tool.dropCommands();
    EXPECT_TRUE(tool.batch.empty());
    // Dropping clears both the queue and the waiting batch, then leaves one command of its own,
    // which sets the background to white. The tool therefore stays busy for one more frame.
    ASSERT_EQ(tool.commandQueue->getCommandNumber(), 1u);
    frame(tool);
    EXPECT_FALSE(tool.isBusy());
    EXPECT_EQ(r().getPass(12)->getBackgroundColor().color, snapshot::kBG_WHITE);
    tool.onExit(nullptr);
    // onExit puts back the colour the tool saved from the shared renderer, so the white does not
    // leak into the next test.
    EXPECT_EQ(r().getPass(12)->getBackgroundColor().color, tool.savedBackground.color);
}

TEST_F(SnapshotCarGl, TheCarLoadTestShowsEveryPartOfTheFirstCar)
{
    Surroundings around;
    ASSERT_NE(around.channel, nullptr);
    const Surroundings::State before = around.now();
    // A colour that is neither black, white nor grey, so that pixels of the parts are easy to tell
    // from the cleared window.
    r().getPass(12)->setBackgroundColor(_sSerial::_sColor8(0xFF3080C0u));
    // Read before it is switched on, so that the end of the test can restore it on the shared
    // renderer.
    const bool clear = r().getPass(12)->isEnableClearColor();
    r().getPass(12)->setEnableClearColor(true);
    seqCarLoadTest tool;
    // Run before onCreate, so the tool has no parts yet and the frame just clears the window.
    frame(tool);
    const size_t empty = [] {
        std::vector<uint32_t> px(256 * 256);
        // This format and type give words of the form 0xAARRGGBB, the same as the background
        // colour they are compared with.
        glReadPixels(0, 0, 256, 256, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, px.data());
        size_t n = 0;
        for (uint32_t v : px)
            n += gltest::colourNear(v, 0xFF3080C0u, 8) ? 0 : 1;
        return n;
    }();
    // With a baseline of zero, each differing pixel counted after the next frame comes from the
    // tool.
    EXPECT_EQ(empty, 0u) << "nothing drawn before the test starts: " << std::hex
                         << gltest::readPixel(4, 4);
    tool.onCreate(nullptr);
    // HQ1 lists eight parts, each with its model file (corner parts by their "_FL" file).
    EXPECT_EQ(tool.partModels.size(), scenegen::carFolderParts().size());
    EXPECT_EQ(tool.loadedModels(), tool.partModels.size());
    EXPECT_EQ(around.added(before), 1) << "its viewer camera";
    EXPECT_EQ(around.channel->currentSlot, tool.viewerCameraSlot);
    frame(tool);
    gltest::GlNames partNames;
    for (const cModelObject* model : tool.partModels)
        if (model->getSceneDatabase())
            gltest::addNames(partNames, model->getSceneDatabase());
    EXPECT_GT(gltest::liveCount(partNames), 0);
    std::vector<uint32_t> px(256 * 256);
    glReadPixels(0, 0, 256, 256, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, px.data());
    size_t drawn = 0;
    for (uint32_t v : px)
        drawn += gltest::colourNear(v, 0xFF3080C0u, 8) ? 0 : 1;
    EXPECT_GT(drawn, 100u) << "the parts are drawn";
    tool.onExit(nullptr);
    EXPECT_TRUE(tool.partModels.empty());
    EXPECT_EQ(gltest::liveCount(partNames), 0) << "the parts' GL objects go";
    Surroundings::expectAsFound(before, around.now());
    r().getPass(12)->setBackgroundColor(_sSerial::_sColor8(0xE6000000u));
    r().getPass(12)->setEnableClearColor(clear);
}

// Outside the fixture, so the debug sink can be a lambda without captures. Each text is copied
// into a string, and each test clears the list before it installs the sink.
std::vector<std::string> g_report;

TEST_F(SnapshotCarGl, TheIncompleteSceneReportNamesEachFileThatDidNotLoad)
{
    // HQ1 loses its lamp cover; the colour files are named after the paints, not "<folder>_Cnn",
    // so every car's colour entries do not load either.
    ASSERT_TRUE(std::filesystem::remove("data/CAR/HQ1/" + std::string([] {
        // Looks the file name up by part id, so the test follows the generator if its stems
        // change. If the file were not there, remove would return false and stop the test.
        for (const scenegen::CarPart& p : scenegen::carFolderParts())
            if (p.id == 0x5001)
                return p.stem;
        return std::string();
    }()) + ".efo"));
    g_report.clear();
    cRenderer::setDebugSink([](const char* text) { g_report.push_back(text); });
    cResourceChecker::dumpUnableToCompleteSDB();
    cRenderer::setDebugSink(nullptr);
    std::vector<std::string> expected = {"seqShaderModelTest::dumpUnableToCompeleteSDB()\n"};
    for (uint16_t car = 0; car < 3; ++car) {
        expected.push_back(std::string(kFOLDERS[car]) + " ()\n");
        cResourceList list;
        // The expected lines come from the checker's own resource list, with the disk deciding
        // which entries fail. The list order is therefore part of what is compared.
        cResourceChecker::initializeResourceList(&list, car, true);
        for (unsigned long i = 0; i < list.getResourceNumber(); ++i)
            if (!std::filesystem::exists(list.getResourceName(i)))
                expected.push_back(std::string("\tfailed to load ") + list.getResourceName(i) + "\n");
        // The list is emptied on every round, since the next car starts with a new one.
        list.destroy();
    }
    EXPECT_EQ(g_report, expected);
    size_t lampLines = 0;
    // The slash keeps the heading "HQ1 ()" out of the count, so just lines with a path inside that
    // folder are counted.
    for (const std::string& line : g_report)
        lampLines += line.find("HQ1/") != std::string::npos ? 1 : 0;
    EXPECT_EQ(lampLines, 1u) << "one line for the missing part file";
}

TEST_F(SnapshotCarGl, TheVertexLayoutReportNamesAMaterialDrawnWithTwoLayouts)
{
    // Car "MIX": "shared" drawn as a plain shape in mixa and as a 24-byte card (vertex
    // description 0x29) in mixb; "own" only in mixc.
    auto scene = [](const char* name, const char* material, bool card) {
        // Builds a scene with one shape and one material. The card flag alone changes the vertex
        // layout, so two files can share a material name and still differ in layout.
        scenegen::SceneSpec spec;
        spec.name = name;
        spec.bones = 0;
        spec.stateNames = {material};
        scenegen::ShapeLook look;
        look.card = card;
        spec.shapeLooks = {look};
        return scenegen::writeScene(spec);
    };
    // Returns true only when a folder was created, so a MIX folder left in the way would stop the
    // test.
    ASSERT_TRUE(std::filesystem::create_directories("data/CAR/MIX"));
    const struct
    {
        const char* file;
        const char* material;
        bool card;
    } files[] = {{"texture", "tex", false}, {"mixa", "shared", false}, {"mixb", "shared", true},
                 {"mixc", "own", false}};
    for (const auto& f : files)
        ASSERT_TRUE(scenegen::writeFile(std::string("data/CAR/MIX/") + f.file + ".efo",
                                        scene(f.file, f.material, f.card)));
    carsfixture::MemoryCarDB mix;
    mix.makers.resize(1);
    mix.makers[0].name = "M";
    cCarData car = carsfixture::car("MIX CAR", "MIX");
    // The names "mixa", "mixb" and "mixc" tie each part to one of the files written above.
    car.parts = {carsfixture::part(0x4001, "a", "mixa", 0), carsfixture::part(0x4101, "b", "mixb", 0),
                 carsfixture::part(0x4201, "c", "mixc", 0)};
    mix.makers[0].cars.push_back(std::move(car));
    cCarDB* saved = cCarDB::_pInstance;
    cCarDB::_pInstance = &mix;
    g_report.clear();
    cRenderer::setDebugSink([](const char* text) { g_report.push_back(text); });
    cResourceChecker::dumpWrongVertexDesc();
    cRenderer::setDebugSink(nullptr);
    // The sink and the database are put back before the first ASSERT. A failed ASSERT leaves the
    // function at once, and the instance would then point at the destroyed mix.
    cCarDB::_pInstance = saved;
    // A title, the car, the material and one line for each of its two layouts. "own" has a single
    // layout and adds no line. The count is asserted because the checks below index up to 4.
    ASSERT_EQ(g_report.size(), 5u) << ::testing::PrintToString(g_report);
    EXPECT_EQ(g_report[0], "seqShaderModelTest::dumpWrongVertexDesc()\n");
    EXPECT_EQ(g_report[1], "MIX (M)\n");
    EXPECT_EQ(g_report[2], "shared\n");
    EXPECT_NE(g_report[3].find("mixa"), std::string::npos) << g_report[3];
    EXPECT_EQ(g_report[3].substr(0, 1), "\t");
    EXPECT_NE(g_report[4].find("mixb"), std::string::npos) << g_report[4];
    // The layout is printed in decimal: 0x29 is 2 x 16 + 9 = 41.
    EXPECT_NE(g_report[4].find(", 41)\n"), std::string::npos) << "the card's layout 0x29";
}

TEST_F(SnapshotCarGl, TheTextureNameReportGathersTheImagesOfTexturesNamedAfterFiles)
{
    // HQ1's lamp cover and muffler: three textures each, "file_lamp" and "myfile" holding "file";
    // their images are "image0" and "image2" in both files, gathered once.
    scenegen::SceneSpec spec;
    spec.name = "lamp";
    spec.textures = 3;
    // The position links a texture to its image: entries 0 and 2 contain "file", so "image0" and
    // "image2" are expected, while "lens" keeps "image1" out.
    spec.textureNames = {"file_lamp", "lens", "myfile"};
    const scenegen::Bytes lamp = scenegen::writeScene(spec);
    ASSERT_FALSE(lamp.empty());
    // The same scene goes into two parts of one car, so each image turns up twice and the set must
    // hold it once.
    for (const scenegen::CarPart& p : scenegen::carFolderParts())
        if (p.id == 0x5001 || p.id == 0x7C01) {
            ASSERT_TRUE(scenegen::writeFile("data/CAR/HQ1/" + p.stem + ".efo", lamp)) << p.stem;
        }
    g_report.clear();
    cRenderer::setDebugSink([](const char* text) { g_report.push_back(text); });
    const std::vector<std::set<std::string>> images = cResourceChecker::dumpWrongTextureName();
    cRenderer::setDebugSink(nullptr);
    EXPECT_EQ(g_report, (std::vector<std::string>{"HQ1 ()\n", "PX8S5 ()\n", "KR16T ()\n"}))
        << "one line a car, nothing more";
    // One set for each car, in id order; asserted before the indexing below.
    ASSERT_EQ(images.size(), 3u);
    EXPECT_EQ(images[0], (std::set<std::string>{"image0", "image2"}));
    EXPECT_TRUE(images[1].empty()) << "the generated files name their textures texture<i>";
    EXPECT_TRUE(images[2].empty());
}

// Started by its -d number, each car tool runs as the menu's child through the sequence manager,
// draws its car, ends on its exit key (Escape for the snapshot maker, the cabinet's exit for the
// car load test) and gives the menu back on the next frames.
TEST_F(SnapshotCarGl, EachCarToolRunsFromItsNumberAndGivesTheMenuBack)
{
    // Copied whole, so that the four hooks replaced below can be put back together at the end.
    const cSequenceHooks savedHooks = g_sequenceHooks;
    // The hooks have no captures, so they reach the renderer through the static s_suite rather
    // than through this fixture.
    g_sequenceHooks.pRendererBeginUpdate = [] { s_suite->rig.renderer.beginUpdate(); };
    g_sequenceHooks.pRendererEndUpdate = [] { s_suite->rig.renderer.endUpdate(); };
    g_sequenceHooks.pRendererBeginDraw = [] { s_suite->rig.renderer.beginDraw(); };
    g_sequenceHooks.pRendererEndDraw = [] { s_suite->rig.renderer.endDraw(); };
    // Read before app is constructed, so the saved value is the one from before this test.
    cApplication* const savedApp = cApplication::pInst;
    cApplication app;
    cSequenceManager seqs;
    cUi ui;
    cApplication::pInst = &app;
    cSequenceManager::_pInstance = &seqs;
    cUi::pInstance = &ui;
    Surroundings around;
    ASSERT_NE(around.channel, nullptr);
    r().getPass(12)->setBackgroundColor(_sSerial::_sColor8(0xFF3080C0u));
    const bool clear = r().getPass(12)->isEnableClearColor();
    r().getPass(12)->setEnableClearColor(true);
    {
        // Lives in an inner block, so it is gone before the sequence and interface pointers are
        // cleared.
        cameratest::DevInput keys;
        constexpr unsigned kXK_ESCAPE = 0xFF1B;
        const struct
        {
            const char* name;
            int32_t id;
            bool escape; // ends on Escape, else on the cabinet's exit
        } cases[] = {{"the snapshot maker", 20, true}, {"the car load test", 21, false}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            // Taken anew for each tool and before the menu exists, so whatever the first tool left
            // behind would be reported under its own name.
            const Surroundings::State before = around.now();
            auto* menu = new seqTest(c.id);
            const int32_t menuSlot = seqs.regist(menu, -1);
            ASSERT_GE(menuSlot, 0);
            // One frame through the sequence manager, which calls the renderer hooks itself. Input
            // is set before routine() runs. Unlike frame(), this does not reset the render target,
            // so the loop does that itself.
            auto step = [&](bool exitKey) {
                keys.key(kXK_ESCAPE, c.escape && exitKey);
                keys.poll(0, 0);
                ui._ulTrigger = !c.escape && exitKey ? uint32_t(cUi::KEY_EXIT) : 0u;
                ++_sSystem::ulCount;
                manager->execute();
                cTimer::advanceFrame(cTimer::readClock());
                seqs.routine(false);
                // Cleared after the frame, so the exit key acts as a single press and is not seen
                // again by the menu.
                ui._ulTrigger = 0;
                _sScene::execute();
                glFinish();
            };
            // The pixels of the window's lower-left 256 x 256 away from the background.
            auto drawn = [] {
                std::vector<uint32_t> px(256 * 256);
                glReadPixels(0, 0, 256, 256, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, px.data());
                size_t n = 0;
                for (uint32_t v : px)
                    n += gltest::colourNear(v, 0xFF3080C0u, 8) ? 0 : 1;
                return n;
            };
            // Allows a few frames for the menu to start its tool and for the tool to draw.
            for (int i = 0; i < 4; ++i)
                step(false);
            ASSERT_EQ(menu->chosenId, c.id) << "the number starts its tool";
            cSequence* tool = seqs.get(menu->childSlot);
            ASSERT_NE(tool, nullptr);
            EXPECT_EQ(tool->parent, menuSlot);
            gltest::GlNames toolNames;
            if (c.id == 20) {
                // The cast fails if the number started some other sequence, which the checks on
                // chosenId and parent would not notice.
                const auto* snapshot = dynamic_cast<seqSnapshotCar*>(tool);
                ASSERT_NE(snapshot, nullptr);
                ASSERT_NE(snapshot->carModel, nullptr);
                EXPECT_TRUE(snapshot->carModel->hasValidCar());
                for (const cCarObject* object : snapshot->carModel->partObjects)
                    if (object && object->getSceneDatabase())
                        gltest::addNames(toolNames, object->getSceneDatabase());
                EXPECT_EQ(around.added(before), 2);
            } else {
                const auto* load = dynamic_cast<seqCarLoadTest*>(tool);
                ASSERT_NE(load, nullptr);
                EXPECT_EQ(load->loadedModels(), scenegen::carFolderParts().size());
                for (const cModelObject* model : load->partModels)
                    if (model->getSceneDatabase())
                        gltest::addNames(toolNames, model->getSceneDatabase());
                EXPECT_EQ(around.added(before), 1);
            }
            EXPECT_GT(gltest::liveCount(toolNames), 0);
            EXPECT_GT(drawn(), 100u) << "the tool draws its car";
            _sRender::setRenderTarget(nullptr, true, true);
            // The key is down for this one frame; the loop then gives the tool up to 10 more to
            // end and the menu to clear chosenId. The tool pointer must not be used from here on.
            step(true);
            for (int i = 0; i < 10 && menu->chosenId >= 0; ++i)
                step(false);
            EXPECT_EQ(menu->chosenId, -1) << "the menu is back";
            EXPECT_EQ(seqs.get(menuSlot), menu);
            EXPECT_EQ(gltest::liveCount(toolNames), 0) << "the tool's GL objects went";
            menu->kill();
            // The menu ends over the following frames, not within kill(), and is not touched after
            // this loop.
            for (int i = 0; i < 10 && seqs.orderCount > 0; ++i)
                step(false);
            // The next tool needs an empty manager, so a sequence left over stops the test here.
            ASSERT_EQ(seqs.orderCount, 0);
            _sRender::setRenderTarget(nullptr, true, true);
            Surroundings::expectAsFound(before, around.now());
        }
    }
    r().getPass(12)->setBackgroundColor(_sSerial::_sColor8(0xE6000000u));
    r().getPass(12)->setEnableClearColor(clear);
    // The pointers refer to locals of this test, so they are cleared or restored before those
    // locals are destroyed.
    cUi::pInstance = nullptr;
    cSequenceManager::_pInstance = nullptr;
    cApplication::pInst = savedApp;
    g_sequenceHooks = savedHooks;
}

} // namespace snapshot_car_gl
