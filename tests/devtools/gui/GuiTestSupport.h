#pragma once
// Headless driving of GUI control trees: the development mouse and keys of port 1 scripted
// through the engine's button list, key table and pointer query, one poll per frame; a recorder
// that keeps every primitive and text the controls draw; a scene manager whose queued callbacks
// the test runs itself in place of the draw phase.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "cabinet/sInterface.h"
#include "devtools/gui/cGUIControl.h"
#include "devtools/gui/cGUIDrawRecorder.h"
#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sPrimitive.h"
#include "engine/scene/scene/sSceneManager.h"
#include "engine/scene/scene/sScenePacket.h"
#include "engine/system/sSystem.h"

namespace guitest {

constexpr unsigned kKEY_ALT = 0xFFE9;    // XK_Alt_L
constexpr unsigned kKEY_RETURN = 0xFF0D; // XK_Return
constexpr unsigned kKEY_F2 = 0xFFBF;     // XK_F2

// Port 1 fed from scripted tables: set the pointer, buttons and keys, then frame() polls once.
class Input
{
public:
    Input()
    {
        clear();
        _sSystem::g_isUse_Keyboard = true;
        _sSystem::g_isUse_Mouse = true;
        _sSystem::g_isUse_Joystick = false;
        m_savedFlags = _sSystem::ulFlags;
        _sSystem::ulFlags |= _sSystem::kFLAG_WINDOW_ACTIVE;
        s_x = s_y = 0;
        _sInterface::setPointerQuery(&Input::pointer);
        _sInterface::reset();
        poll();
    }
    ~Input()
    {
        clear();
        _sSystem::g_isUse_Keyboard = false;
        _sSystem::g_isUse_Mouse = false;
        _sSystem::ulFlags = m_savedFlags;
        _sInterface::setPointerQuery(nullptr);
        _sInterface::reset();
    }
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    void move(int32_t x, int32_t y)
    {
        s_x = x;
        s_y = y;
    }
    void left(bool down) { _sSystem::g_ucX11ButtonTrgList[0] = down ? 1 : 0; }
    void key(unsigned keysym, bool down) { _sSystem::g_ucX11KeyTrgList[keysym] = down ? 1 : 0; }
    void poll()
    {
        m_time += 16;
        _sInterface::execute(m_time);
    }
    // Pointer at (x, y), left button as given, one poll.
    void at(int32_t x, int32_t y, bool down)
    {
        move(x, y);
        left(down);
        poll();
    }

private:
    static bool pointer(int32_t* x, int32_t* y)
    {
        *x = s_x;
        *y = s_y;
        return true;
    }
    static void clear()
    {
        std::memset(_sSystem::g_ucX11KeyTrgList, 0, sizeof _sSystem::g_ucX11KeyTrgList);
        std::memset(_sSystem::g_ucX11ButtonTrgList, 0, sizeof _sSystem::g_ucX11ButtonTrgList);
    }

    static inline int32_t s_x = 0;
    static inline int32_t s_y = 0;
    uint32_t m_savedFlags = 0;
    uint32_t m_time = 1000;
};

struct Draw
{
    uint32_t type;
    uint32_t format;
    uint32_t matrix;
    std::vector<float> xyz; // three floats a vertex
    uint32_t colour;
    bool alpha;
    uint8_t blend;
    uint16_t bias;
};

struct Text
{
    long x;
    long y;
    unsigned long colour;
    std::string text;
};

// Keeps everything; GL sees nothing.
class Recorder : public cGUIDrawRecorder
{
public:
    Recorder() { m_before = install(this); }
    ~Recorder() override { install(m_before); }
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    bool onDraw(const Draw& d) override
    {
        guitest::Draw kept{d.primitiveType, d.vertexFormat, d.matrixMode, {},
                           d.colour.color,  d.alphaBlend,   d.blendMode,  d.depthBias};
        const float* v = static_cast<const float*>(d.vertices);
        if (d.vertexFormat == _sPrimitive::kFORMAT_POSITION)
            kept.xyz.assign(v, v + size_t(d.count) * 3);
        draws.push_back(kept);
        return false;
    }
    void onText(long x, long y, _sFix::FIX_COLOR_TYPE colour, const char* text) override
    {
        texts.push_back(Text{x, y, colour, text});
    }
    void clear()
    {
        draws.clear();
        texts.clear();
    }

    std::vector<guitest::Draw> draws;
    std::vector<Text> texts;

private:
    cGUIDrawRecorder* m_before = nullptr;
};

// A rectangle as fillRectangle lays it out: a triangle strip of (x, y), (x, y + h), (x + w, y),
// (x + w, y + h).
inline std::vector<float> fillVertices(float x, float y, float w, float h)
{
    return {x, y, 0, x, y + h, 0, x + w, y, 0, x + w, y + h, 0};
}

// An outline as drawFrame lays it out: a line strip round the rectangle, back one past the left.
inline std::vector<float> frameVertices(float x, float y, float w, float h)
{
    return {x,     y,     0, x,     y + h, 0, x,     y + h, 0, x + w, y + h, 0,
            x + w, y + h, 0, x + w, y,     0, x + w, y,     0, x - 1, y,     0};
}

// The primitive work buffer and a scene manager to queue into, fresh for every test; the
// recorder installed.
class GuiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        _sPrimitive::initializeWorkBuffer(1 << 20, 1024);
        scenePacket::rewind();
        camera.fNear = 1.0f;
        camera.fFar = 100.0f;
        ASSERT_TRUE(manager.initialize(kMANAGER));
        manager.attachCamera(&camera);
        manager.beginPacketList();
    }
    void TearDown() override
    {
        manager.terminate();
        _sPrimitive::terminateWorkBuffer();
        scenePacket::rewind();
    }

    // The draw phase of the manager's queue, headless: its callbacks run in queue order, then
    // the frame's buffers are rewound.
    void drawPhase()
    {
        scenePacket** list = manager.getPacketList();
        for (uint32_t i = 0; i < manager.getPacketNumber(); ++i)
            if (list[i]->type == scenePacket::kTYPE_CALLBACK && list[i]->pCallback != nullptr)
                list[i]->pCallback(list[i]->pCallbackData);
        manager.initializePacketList();
        manager.beginPacketList();
        scenePacket::rewind();
        _sPrimitive::reset();
    }

    // A slot no game code of the test program uses.
    static constexpr uint32_t kMANAGER = 40;

    Input input;
    Recorder recorder;
    _sCamera camera;
    _sSceneManager manager;
};

// Makes a control of a kind, initialized, named, placed in pixels and sized.
template <class Kind>
Kind* make(const char* name, float x, float y, float w, float h)
{
    Kind* c = new Kind;
    c->initialize();
    c->setName(name);
    c->setScreenPosition(x, y);
    c->setSize(w, h);
    return c;
}

// A top container that destroys its tree at the end of the test.
struct Tree
{
    cGUIControl* top;
    Tree() : top(new cGUIControl) { top->initialize(); }
    ~Tree()
    {
        top->destroy();
        delete top;
    }
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;
    cGUIControl* operator->() const { return top; }
};

} // namespace guitest
