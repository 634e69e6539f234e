// Fuzz target: a tree of GUI controls of every kind built from the input, then a stream of frames
// of port-1 input (pointer anywhere, left button, Alt, Return) through update and a recorded draw,
// without GL. Input: byte 0 the control count - 1 (up to 24); per control a kind byte (mod 8:
// plain, button, check box, static, tab, slider, edit box, edit slider), a parent byte (mod the
// controls before it plus the top), a flag byte (bit 0 hidden, bit 1 disabled, bit 2 snapping,
// bit 3 checked, bit 4 placed on the cell grid), x, y, w, h, minimum, maximum, snap step and value
// (floats), a 16-bit name length (mod 301) and the name's bytes, a caret and a delete count
// (words), an insert text (a length byte and its bytes) and, with bit 4, a column and a row
// (words); then frames of 12 bytes each: pointer x and y (words, their low 16 bits signed: X
// coordinates), a button byte (bit 0 left, bit 1 Alt, bit 2 Return, bit 3 a page switch by the
// name of control <the next byte>), that byte, and two spare bytes. Bytes past the end read 0.
// Checked: the focus is null or a live control of the tree that holds the focus flag; every draw
// is a 2D position-only strip of 4 or 8 vertices; texts stay within a label's bounds; names stay
// at 127 characters; an edit box's window on its text (caret, first shown, count) stays inside
// it; a tree destroyed after its draw is queued draws nothing.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "cabinet/sInterface.h"
#include "devtools/gui/cButtonGUI.h"
#include "devtools/gui/cCheckBoxGUI.h"
#include "devtools/gui/cEditBoxGUI.h"
#include "devtools/gui/cEditSliderGUI.h"
#include "devtools/gui/cGUIDrawRecorder.h"
#include "devtools/gui/cSliderGUI.h"
#include "devtools/gui/cStaticGUI.h"
#include "devtools/gui/cTabGUI.h"
#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sPrimitive.h"
#include "engine/scene/scene/sSceneManager.h"
#include "engine/scene/scene/sScenePacket.h"
#include "engine/system/sSystem.h"
#include "fuzz/FuzzSupport.h"

namespace {

using fuzzsupport::check;

constexpr uint32_t kMAX_CONTROLS = 24;
constexpr uint32_t kMAX_FRAMES = 256;
constexpr uint32_t kMAX_NAME = 300;
constexpr unsigned kKEY_ALT = 0xFFE9;
constexpr unsigned kKEY_RETURN = 0xFF0D;
// The longest text a control queues: a slider's name, ": " and a float printed with "%6f".
constexpr size_t kMAX_TEXT = 191;

struct Reader : fuzzsupport::ByteReader
{
    using ByteReader::ByteReader;

    // n bytes into text (terminated), the rest past the end read as zeros.
    void text(char* out, uint32_t n)
    {
        fill(out, n);
        out[n] = '\0';
    }
};

class Recorder : public cGUIDrawRecorder
{
public:
    bool onDraw(const Draw& d) override
    {
        check(d.matrixMode == 1 && d.vertexFormat == 1);
        check((d.primitiveType == 2 && d.count == 8) || (d.primitiveType == 4 && d.count == 4));
        check(d.vertices != nullptr);
        ++draws;
        return false;
    }
    void onText(long, long, _sFix::FIX_COLOR_TYPE, const char* text) override
    {
        check(text != nullptr && std::strlen(text) <= kMAX_TEXT);
        ++texts;
    }
    uint32_t draws = 0;
    uint32_t texts = 0;
};

int32_t g_pointerX = 0;
int32_t g_pointerY = 0;

bool pointer(int32_t* x, int32_t* y)
{
    *x = g_pointerX;
    *y = g_pointerY;
    return true;
}

cGUIControl* makeControl(uint32_t kind)
{
    switch (kind % 8) {
    case 1:
        return new cButtonGUI;
    case 2:
        return new cCheckBoxGUI;
    case 3:
        return new cStaticGUI;
    case 4:
        return new cTabGUI;
    case 5:
        return new cSliderGUI;
    case 6:
        return new cEditBoxGUI;
    case 7:
        return new cEditSliderGUI;
    default:
        return new cGUIControl;
    }
}

void configure(cGUIControl* c, uint32_t kind, uint8_t flags, Reader& in)
{
    const float x = in.f32(), y = in.f32(), w = in.f32(), h = in.f32();
    const float minimum = in.f32(), maximum = in.f32(), step = in.f32(), value = in.f32();
    char name[kMAX_NAME + 1];
    const uint32_t length = (uint32_t(in.byte()) | uint32_t(in.byte()) << 8) % (kMAX_NAME + 1);
    in.text(name, length);
    const uint32_t caret = in.u32();
    const uint32_t deleted = in.u32();
    char inserted[256];
    in.text(inserted, in.byte());

    c->setName(name);
    check(std::strlen(c->getName()) <= 127);
    c->setSize(w, h);
    if (flags & 0x10)
        c->setPosition(long(int32_t(in.u32())), long(int32_t(in.u32())));
    else
        c->setScreenPosition(x, y);
    const bool disabled = (flags & 0x2) != 0;
    switch (kind % 8) {
    case 1:
        static_cast<cButtonGUI*>(c)->setEnableClick(!disabled);
        break;
    case 2:
        static_cast<cCheckBoxGUI*>(c)->setEnableCheck(!disabled);
        static_cast<cCheckBoxGUI*>(c)->setCheck((flags & 0x8) != 0);
        break;
    case 5:
    case 7: {
        cSliderGUI* s = static_cast<cSliderGUI*>(c);
        s->setRange(minimum, maximum);
        s->setEnableSnapping((flags & 0x4) != 0, step);
        s->setEnableDragging(!disabled);
        s->setValue(value);
        break;
    }
    case 6: {
        cEditBoxGUI* e = static_cast<cEditBoxGUI*>(c);
        e->setCaret(caret);
        e->insertText(inserted);
        e->deleteText(deleted);
        check(std::strlen(e->getName()) <= 127);
        break;
    }
    default:
        break;
    }
}

void collect(cGUIControl* c, std::vector<cGUIControl*>& out)
{
    out.push_back(c);
    for (size_t i = 0; i < c->getChildNumber(); ++i)
        collect(c->getChild(i), out);
}

void checkTree(cGUIControl* top)
{
    std::vector<cGUIControl*> live;
    collect(top, live);
    cGUIControl* focused = top->getFocusedControl();
    if (focused != nullptr) {
        bool found = false;
        for (cGUIControl* c : live)
            found = found || c == focused;
        check(found);
        check(focused->isFocus());
    }
    for (cGUIControl* c : live) {
        check(std::strlen(c->getName()) <= 127);
        // The window a draw shows stays inside the text, whatever caret and width it had.
        if (cEditBoxGUI* e = dynamic_cast<cEditBoxGUI*>(c)) {
            long shown = -1;
            e->updateWindow(shown);
            const long length = long(std::strlen(e->getName()));
            check(long(e->getCaret()) <= length && long(e->getFirstShown()) <= length);
            check(shown >= 0 && long(e->getFirstShown()) + shown <= length);
        }
    }
}

struct Scene
{
    _sCamera camera;
    _sSceneManager manager;
    bool ready = false;
};

Scene& scene()
{
    static Scene s;
    return s;
}

// The draw phase of the manager's queue: its callbacks in order, then the frame's buffers rewound.
void drawPhase(_sSceneManager& manager)
{
    scenePacket** list = manager.getPacketList();
    for (uint32_t i = 0; i < manager.getPacketNumber(); ++i)
        if (list[i]->type == scenePacket::kTYPE_CALLBACK && list[i]->pCallback != nullptr)
            list[i]->pCallback(list[i]->pCallbackData);
    manager.initializePacketList();
    scenePacket::rewind();
    _sPrimitive::reset();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::startObjectSystem();
    _sPrimitive::initializeWorkBuffer(1 << 20, 1024);
    Scene& s = scene();
    s.camera.fNear = 1.0f;
    s.camera.fFar = 100.0f;
    s.ready = s.manager.initialize(0);
    s.manager.attachCamera(&s.camera);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Scene& s = scene();
    if (!s.ready)
        LLVMFuzzerInitialize(nullptr, nullptr);
    check(s.ready);
    Reader in{data, size};
    Recorder recorder;
    cGUIDrawRecorder* before = cGUIDrawRecorder::install(&recorder);
    _sSystem::g_isUse_Keyboard = true;
    _sSystem::g_isUse_Mouse = true;
    _sSystem::ulFlags |= _sSystem::kFLAG_WINDOW_ACTIVE;
    _sInterface::setPointerQuery(&pointer);
    _sInterface::reset();

    cGUIControl* top = new cGUIControl;
    top->initialize();
    std::vector<cGUIControl*> made{top};
    const uint32_t count = in.byte() % kMAX_CONTROLS + 1;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t kind = in.byte();
        cGUIControl* parent = made[in.byte() % made.size()];
        const uint8_t flags = in.byte();
        cGUIControl* c = makeControl(kind);
        c->initialize();
        configure(c, kind, flags, in);
        parent->appendControl(c);
        if (flags & 0x1)
            c->setEnableVisible(false);
        made.push_back(c);
    }

    uint32_t time = 1000;
    for (uint32_t f = 0; f < kMAX_FRAMES && in.more(); ++f) {
        // Anywhere an X server can put the pointer: its coordinates are 16-bit.
        g_pointerX = int16_t(uint16_t(in.u32()));
        g_pointerY = int16_t(uint16_t(in.u32()));
        const uint8_t buttons = in.byte();
        const uint8_t target = in.byte();
        in.byte();
        in.byte();
        _sSystem::g_ucX11ButtonTrgList[0] = (buttons & 0x1) ? 1 : 0;
        _sSystem::g_ucX11KeyTrgList[kKEY_ALT] = (buttons & 0x2) ? 1 : 0;
        _sSystem::g_ucX11KeyTrgList[kKEY_RETURN] = (buttons & 0x4) ? 1 : 0;
        time += 16;
        _sInterface::execute(time);
        if (buttons & 0x8)
            for (cGUIControl* c : made)
                if (cTabGUI* tab = dynamic_cast<cTabGUI*>(c))
                    tab->setEnableVisibleTab(made[target % made.size()]->getName());
        top->update();
        checkTree(top);
        s.manager.beginPacketList();
        top->draw(&s.manager);
        drawPhase(s.manager);
        checkTree(top);
    }

    // Queued, then destroyed before the draw phase: nothing may be drawn.
    s.manager.beginPacketList();
    top->draw(&s.manager);
    top->destroy();
    delete top;
    const uint32_t drawn = recorder.draws, written = recorder.texts;
    drawPhase(s.manager);
    check(recorder.draws == drawn && recorder.texts == written);

    std::memset(_sSystem::g_ucX11ButtonTrgList, 0, sizeof _sSystem::g_ucX11ButtonTrgList);
    _sSystem::g_ucX11KeyTrgList[kKEY_ALT] = 0;
    _sSystem::g_ucX11KeyTrgList[kKEY_RETURN] = 0;
    _sInterface::setPointerQuery(nullptr);
    _sInterface::reset();
    cGUIDrawRecorder::install(before);
    return 0;
}
