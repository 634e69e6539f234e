/*
 * Draws a noisy random cubic curve in space next to its smoothed form. Each tick splits the raw
 * points into one wavelet buffer per axis and transforms them; the draw synthesizes those same
 * buffers and weaves them back into one curve. The draw therefore relies on a tick having refilled
 * the buffers, while the raw points stay untouched between ticks. Lifecycle calls go through a
 * table of member functions indexed by the mode.
 */
#include "devtools/seqPredictSample.h"

#include <iterator>

#include "app/cPrimitive.h"
#include "cabinet/cUi.h"
#include "devtools/DevCamera.h"
#include "devtools/DevInput.h"
#include "devtools/DevToolRegistry.h"
#include "engine/scene/math/sRandom.h"
#include "engine/scene/scene/sSceneManager.h"
#include "race/camera/cCameraChannel.h"
#include "race/camera/cXsiCamera.h"

namespace {

const DevToolRegistrar kPredictSampleTool(12, "seqPredictSample",
                                          []() -> cSequence* { return new seqPredictSample; });

void strip(const float* points, const _sSerial::_sColor8& colour)
{
    // Looked up before begin, so that without a scene manager no primitive is opened that end
    // could not hand over.
    _sSceneManager* manager = _sSceneManager::get(seqPredictSample::kSCENE_MANAGER);
    if (!manager)
        return;
    cPrimitive::begin(cPrimitive::kPRIMITIVE_LINE);
    cPrimitive::setColor(colour);
    for (int32_t i = 0; i < seqPredictSample::kSAMPLES; ++i)
        cPrimitive::setVertex(points[i * 3], points[i * 3 + 1], points[i * 3 + 2]);
    cPrimitive::end(manager);
}

} // namespace

const seqPredictSample::ModeDef seqPredictSample::modeDefTbl[1] = {
    {&seqPredictSample::initWavelet, &seqPredictSample::termWavelet, &seqPredictSample::tickWavelet,
     &seqPredictSample::drawWavelet},
};

seqPredictSample::~seqPredictSample()
{
    delete[] samples;
    samples = nullptr;
}

void seqPredictSample::onCreate(void*)
{
    if (cCameraChannel* channel = DevCamera::mainChannel()) {
        auto* camera = new cXsiCamera;
        camera->position = {0.0f, 0.0f, 30.0f};
        camera->interest = {0.0f, 0.0f, 0.0f};
        const long madeSlot = channel->add(camera);
        // A refused camera still belongs to this code and is deleted; an accepted one is reached
        // later only through its slot.
        if (madeSlot < 0) {
            delete camera;
        } else {
            channel->setCurrent(madeSlot);
            cameraSlot = int32_t(madeSlot);
        }
    }
    (this->*modeDefTbl[0].init)();
}

namespace {

// The table's row of a mode; a mode past the table runs the first.
const seqPredictSample::ModeDef& modeOf(int32_t mode)
{
    constexpr int32_t kMODES = int32_t(std::size(seqPredictSample::modeDefTbl));
    return seqPredictSample::modeDefTbl[mode >= 0 && mode < kMODES ? mode : 0];
}

} // namespace

void seqPredictSample::onTick(void*)
{
    const cUi* ui = cUi::pInstance;
    if (ui && ui->checkTrg(cUi::KEY_EXIT))
        kill();
    if (DevInput::keyWentDown(kKEY_TAB))
        mode = 0;
    (this->*modeOf(mode).tick)();
}

void seqPredictSample::onDraw(void*)
{
    (this->*modeOf(mode).draw)();
    if (cCameraChannel* channel = DevCamera::mainChannel())
        if (auto* camera = dynamic_cast<cPellCamera*>(channel->getCamera(cameraSlot)))
            camera->drawInterest(0.5f);
}

void seqPredictSample::onExit(void*)
{
    (this->*modeOf(mode).term)();
    long madeSlot = cameraSlot;
    DevCamera::remove(DevCamera::mainChannel(), madeSlot);
    cameraSlot = 0;
}

void seqPredictSample::trajectory(const float (&c)[12], float* out)
{
    for (int32_t i = 0; i < kSAMPLES; ++i) {
        // t is i / 32, so the curve runs from 0 to 1.96875; point 16 lies at t = 0.5.
        const float t = float(2 * i) * 0.015625f;
        const float t2 = t * t;
        const float t3 = t2 * t;
        float* p = out + i * 3;
        // The coefficients are grouped by power, cubic first and constant last, and each group is
        // stored z, y, x. That is why x takes indices 2, 5, 8 and 11.
        p[0] = c[8] * t + c[5] * t2 + c[2] * t3 + c[11];
        p[1] = c[7] * t + c[4] * t2 + c[1] * t3 + c[10];
        p[2] = c[6] * t + c[3] * t2 + c[0] * t3 + c[9];
        for (int k = 0; k < 3; ++k)
            p[k] += _sRandom::getRandMT_F32() * kNOISE - kNOISE / 2.0f;
    }
}

void seqPredictSample::initWavelet_createSample()
{
    // Space comes back here while an array exists, so the old one goes first; on the first call
    // the pointer is null and delete[] does nothing.
    delete[] samples;
    samples = new float[kSAMPLES * 3];
    float c[12];
    // The cast to signed is what allows negative values: 0xFFFFFFFD becomes -3 and stays -3, where
    // the unsigned remainder would be 5.
    for (float& coefficient : c)
        coefficient = float(int32_t(_sRandom::getRandMT_U32()) % 8); // -7 to 7, C's remainder
    trajectory(c, samples);
}

void seqPredictSample::initWavelet()
{
    initWavelet_createSample();
    xWavelet.initialize(kSUPPORT, kSAMPLES);
    yWavelet.initialize(kSUPPORT, kSAMPLES);
    zWavelet.initialize(kSUPPORT, kSAMPLES);
}

void seqPredictSample::tickWavelet()
{
    if (DevInput::keyWentDown(kKEY_SPACE))
        initWavelet_createSample();
    if (!samples || !xWavelet.buffer || !yWavelet.buffer || !zWavelet.buffer)
        return;
    // This overwrites what the last draw synthesized, so each transform starts from the raw points
    // and not from an already smoothed curve.
    for (int32_t i = 0; i < kSAMPLES; ++i) {
        xWavelet.buffer[i] = samples[i * 3];
        yWavelet.buffer[i] = samples[i * 3 + 1];
        zWavelet.buffer[i] = samples[i * 3 + 2];
    }
    xWavelet.transform();
    yWavelet.transform();
    zWavelet.transform();
}

void seqPredictSample::drawWavelet()
{
    if (!samples || !xWavelet.buffer || !yWavelet.buffer || !zWavelet.buffer)
        return;
    strip(samples, _sSerial::_sColor8::red);
    xWavelet.synthesize();
    yWavelet.synthesize();
    zWavelet.synthesize();
    for (int32_t i = 0; i < kSAMPLES; ++i) {
        smooth[i * 3] = xWavelet.buffer[i];
        smooth[i * 3 + 1] = yWavelet.buffer[i];
        smooth[i * 3 + 2] = zWavelet.buffer[i];
    }
    strip(smooth, _sSerial::_sColor8::yellow);
}

void seqPredictSample::termWavelet()
{
    delete[] samples;
    // The destructor deletes samples as well, so the null prevents a second free; tick and draw
    // also test it.
    samples = nullptr;
}
