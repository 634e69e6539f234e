#pragma once
// A talk on the GL race rig as the game runs it: the game's sequence manager with the renderer's
// and the camera channels' hooks, a test parent in the rival talk's place that runs the race and
// starts a stand-in for the talk as its child, and the stand-in driving the cut-scene controller
// as the story's talk does.
#include "tests/race/frame_gl/RaceGlRig.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "app/cSequence.h"
#include "app/cSequenceHooks.h"
#include "app/cSequenceManager.h"
#include "media/cutscene/cDemoController.h"
#include "media/cutscene/cDemoScenario.h"
#include "seq/story/seqStoryMode.h"
#include "text/sOlfFontManager.h"

namespace talk_gl {

// The outline fonts' frame, as the layout manager runs it around the screens' puts.
template <class Puts>
void withOutlineFonts(Puts puts)
{
    _sOlfFontManager* olf = _sOlfFontManager::_pInstance;
    if (olf != nullptr) {
        olf->clear();
        olf->update();
    }
    puts();
    if (olf != nullptr)
        olf->draw();
}

// The rival talk's stand-in: the controller driven through the sequence hooks as the story's
// talk drives it (step 2 begins, 3 loads one unit a tick, 4 plays to the end, the exit
// terminates), its step told to the parent through the talk interface. The controller stays
// the test's, to be read after the talk has gone; the loading's steps go to `loadSteps`.
class TalkSequence : public cSequence, public iStoryTalk
{
public:
    TalkSequence(cDemoController& talk, const char* rivalKey, cDemoScenario* chosen,
                 const char* courseName, std::vector<int32_t>& steps)
        : controller(talk), rival(rivalKey), scenario(chosen), course(courseName), loadSteps(steps)
    {}
    int32_t talkStep() const override { return step; }
    void makeName() override { setName("TestTalk"); }
    void onTick(void*) override
    {
        switch (step) {
        case 2:
            controller.beginInitialization(rival, scenario, course);
            step = 3;
            break;
        case 3:
            if (!controller.doInitialization()) {
                loadSteps.push_back(controller.load->step);
                break;
            }
            controller.endInitialization();
            step = kSTEP_PLAYING;
            break;
        default:
            controller.tick();
            if (controller.isFinished())
                kill();
            break;
        }
    }
    void onUpdate(void*) override
    {
        if (step == kSTEP_PLAYING)
            controller.update();
    }
    void onDraw(void*) override
    {
        withOutlineFonts([this] {
            if (step == 3)
                controller.drawInitialization();
            else if (step == kSTEP_PLAYING)
                controller.draw();
        });
    }
    void onExit(void*) override { controller.terminate(); }

private:
    cDemoController& controller;
    const char* rival;
    cDemoScenario* scenario;
    const char* course;
    std::vector<int32_t>& loadSteps;
    int32_t step = 2;
};

// The test parent in the rival talk's place: it registers the talk on its first tick and runs
// the race around it, ticked, updated and drawn ahead of the talk as the rig's frame has it; at
// each of its ticks it notes the talk's step as the story's mode reads it, and it hears the
// talk's end.
class TalkParent : public cSequence
{
public:
    std::function<cSequence*()> makeTalk;
    std::function<void()> tickRace, updateRace, drawRace;
    int32_t talkSlot = -1;
    std::vector<int32_t> talkSteps;
    int32_t ends = 0;
    long endedSlot = -1, endResult = -99;

    void makeName() override { setName("TestTalkParent"); }
    void onTick(void*) override
    {
        tickRace();
        cSequenceManager* sequences = cSequenceManager::_pInstance;
        if (talkSlot < 0 && ends == 0) {
            talkSlot = sequences->regist(makeTalk(), slot);
            return;
        }
        const auto* talk =
            talkSlot >= 0 ? dynamic_cast<const iStoryTalk*>(sequences->get(talkSlot)) : nullptr;
        if (talk != nullptr)
            talkSteps.push_back(talk->talkStep());
    }
    void onUpdate(void*) override { updateRace(); }
    void onDraw(void*) override { drawRace(); }
    void childTerminationHandler(long child, long code) override
    {
        ++ends;
        endedSlot = child;
        endResult = code;
        talkSlot = -1;
    }
};

class TalkRig : public race_gl::RaceGlRig
{
protected:
    void TearDown() override
    {
        stopSequences();
        RaceGlRig::TearDown();
    }
    // The sequence manager the game runs, its renderer and camera hooks set, with the test
    // parent registered: the talk starts on the first frame.
    void startSequences(cDemoController& c, const char* rival, cDemoScenario* chosen,
                        const char* course)
    {
        loadSteps.clear();
        previousSequences = cSequenceManager::_pInstance;
        previousHooks = g_sequenceHooks;
        sequences = std::make_unique<cSequenceManager>();
        cSequenceManager::_pInstance = sequences.get();
        g_sequenceHooks = cSequenceHooks{};
        g_sequenceHooks.pRendererBeginUpdate = [] { cRenderer::_pInstance->beginUpdate(); };
        g_sequenceHooks.pRendererEndUpdate = [] { cRenderer::_pInstance->endUpdate(); };
        g_sequenceHooks.pRendererBeginDraw = [] { cRenderer::_pInstance->beginDraw(); };
        g_sequenceHooks.pRendererEndDraw = [] { cRenderer::_pInstance->endDraw(); };
        g_sequenceHooks.pUpdateCameraChannels = &cCameraInterface::updateInstance;
        auto* made = new TalkParent();
        made->makeTalk = [this, &c, rival, chosen, course] {
            return new TalkSequence(c, rival, chosen, course, loadSteps);
        };
        made->tickRace = [this] {
            race->tick();
            chase();
        };
        made->updateRace = [this] { race->update(); };
        made->drawRace = [this] { race->draw(); };
        parentSlot = sequences->regist(made, -1);
        ASSERT_GE(parentSlot, 0);
        parent = made;
    }
    void stopSequences()
    {
        if (sequences == nullptr)
            return;
        sequences.reset();
        parent = nullptr;
        cSequenceManager::_pInstance = previousSequences;
        g_sequenceHooks = previousHooks;
    }
    // One frame as the game runs it: the manager's passes, the race in the parent. A paused
    // frame (no tick pass, the clocks held) draws the same moment once more.
    void sequenceFrame(bool paused = false)
    {
        manager->execute();
        if (!paused) {
            clock += 16;
            cTimer::advanceFrame(clock);
        }
        sequences->routine(paused);
        _sScene::execute();
        glFinish();
        _sRender::setRenderTarget(nullptr, true, true);
        ++_sSystem::ulCount;
    }
    std::unique_ptr<cSequenceManager> sequences;
    cSequenceManager* previousSequences = nullptr;
    cSequenceHooks previousHooks{};
    TalkParent* parent = nullptr; // owned by the manager
    int32_t parentSlot = -1;
    std::vector<int32_t> loadSteps;
};

} // namespace talk_gl
