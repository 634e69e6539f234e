/*
 * Steps animated values, one call of update per frame. The ramps compute the value for the present
 * frame before moving the counter on, so a ramp at frame 0 first yields its start. The composites
 * update their sources themselves and then mix the results, so a source that is also updated
 * elsewhere moves on more than once per frame. The motion classes keep a path position or a
 * velocity instead of a frame counter.
 */
#include "app/cActionParam.h"

#include <cmath>
#include <cstdint>

#include "app/cPathUtil.h"
#include "engine/scene/math/sMath.h"

// Named, so that nothing here meets the helpers of other files built in the same batch.
namespace cactionparam {

// One frame on; a counter that runs on for ever saturates instead of overflowing.
void advance(int32_t& frame)
{
    if (frame < INT32_MAX)
        ++frame;
}

void advanceClamped(int32_t& frame, int32_t duration)
{
    advance(frame);
    if (frame > duration)
        frame = duration;
}

// Callers must rule out a duration of 0 first. The result is not limited and exceeds 1 once the
// frame passes the duration.
float ratio(int32_t frame, int32_t duration)
{
    return float(frame) / float(duration);
}

// The direction of v, or zero when v is too short to have one.
_sSerial::_sVector3d directionOf(const _sSerial::_sVector3d& v)
{
    // EPSILON bounds the squared length here. The negated test also sends a NaN length to the zero
    // vector.
    if (!(v.lengthSquared() >= _sMath::EPSILON))
        return _sSerial::_sVector3d::zero;
    return v.normalized();
}

} // namespace cactionparam

// ---- Ramps ----

void cActFloatLinear::update()
{
    if (duration <= 0) {
        value = end;
        return;
    }
    // From frame 0, a ramp from 10 to 20 over 4 frames gives 10, 12.5, 15, 17.5 and 20. Without
    // stopAtEnd it then runs on past the end to 22.5.
    value = start + cactionparam::ratio(frame, duration) * (end - start);
    cactionparam::advance(frame);
    if (stopAtEnd && frame > duration)
        frame = duration;
}

void cActVectorLinear::update()
{
    if (duration <= 0) {
        value = end;
        return;
    }
    value = start + (end - start) * cactionparam::ratio(frame, duration);
    cactionparam::advance(frame);
    if (stopAtEnd && frame > duration)
        frame = duration;
}

// The integer division truncates the change towards zero: halfway from 255 to 0, the change is
// -127 and the channel 128.
int32_t cActColor8Linear::fade(int32_t from, int32_t to, int32_t frame, int32_t duration)
{
    if (duration <= 0)
        return clampStimulus(to);
    // 64 bits: a channel difference times a long frame count overflows 32.
    return clampStimulus(int64_t(from) + (int64_t(to) - from) * frame / duration) & 0xFF;
}

_sSerial::_sColor8 cActColor8Linear::fadeColor(const _sSerial::_sColor8& from,
                                               const _sSerial::_sColor8& to, int32_t frame,
                                               int32_t duration)
{
    return _sSerial::_sColor8{uint8_t(fade(from.getR(), to.getR(), frame, duration)),
                              uint8_t(fade(from.getG(), to.getG(), frame, duration)),
                              uint8_t(fade(from.getB(), to.getB(), frame, duration)),
                              uint8_t(fade(from.getA(), to.getA(), frame, duration))};
}

void cActColor8Linear::update()
{
    if (duration < 1) {
        value = endColor;
        return;
    }
    value = fadeColor(startColor, endColor, frame, duration);
    cactionparam::advanceClamped(frame, duration);
}

void cActColor8Linear2::update()
{
    if (duration <= 0) {
        value = endColor;
        return;
    }
    // Half the time goes out and half comes back. With a duration of 10, frame 5 shows endColor,
    // and frame 10 shows startColor again and is held.
    const int32_t half = duration / 2;
    if (half == 0)
        value = endColor; // no frame to go there and back in: the turning point
    else if (frame < half)
        value = fadeColor(startColor, endColor, frame, half);
    else
        value = fadeColor(endColor, startColor, frame - half, half);
    cactionparam::advanceClamped(frame, duration);
}

void cActFloatRationalHoming::update()
{
    // Computed from start, not from the previous value, so repeated updates give the same result
    // until a field changes: start 0, target 10 and rate 0.25 give 2.5 each time.
    value = start + (target - start) * rate;
}

void cActFloatStrip::create(int32_t count)
{
    destroy();
    if (count <= 0)
        return;
    nodes = std::make_unique<Node[]>(size_t(count));
    nodeCount = count;
}

// Nodes must be set in rising frame order, since update compares neighbours and does not sort. An
// index outside the strip is ignored.
void cActFloatStrip::setNode(int32_t index, int32_t nodeFrame, float nodeValue)
{
    if (!nodes || index < 0 || index >= nodeCount)
        return;
    nodes[size_t(index)] = {nodeFrame, nodeValue};
}

void cActFloatStrip::destroy()
{
    nodes.reset();
    nodeCount = 0;
}

void cActFloatStrip::update()
{
    // The first pair of neighbours enclosing the frame decides the value. With nodes of value 0 at
    // frame 0 and value 5 at frame 10, frame 4 gives 2. Outside the strip, or with fewer than two
    // nodes, the value stays as it was while the frame still advances.
    for (int32_t k = 1; nodes && k < nodeCount; ++k) {
        const Node& a = nodes[size_t(k - 1)];
        const Node& b = nodes[size_t(k)];
        if (a.frame > frame || frame > b.frame)
            continue;
        if (a.frame == b.frame) {
            value = b.value; // 0/0 otherwise
        } else {
            // The frame differences in 64 bits: nodes far apart overflow 32.
            const float done = float(int64_t(frame) - a.frame);
            const float span = float(int64_t(b.frame) - a.frame);
            value = a.value + (b.value - a.value) * done / span;
        }
        break;
    }
    cactionparam::advance(frame);
}

// ---- Composites ----

void cActFloatDamper::update()
{
    if (!source)
        return;
    source->update();
    // The first update takes the source's value whole, so the damper does not glide in from an
    // unrelated old one. After that it closes a fixed share of the gap: at factor 0.25, from 0
    // towards a steady 8, it gives 2 and then 3.5.
    if (firstUpdate) {
        value = source->value;
        firstUpdate = false;
        return;
    }
    value += (source->value - value) * factor;
}

void cActVectorDamper::update()
{
    if (!source)
        return;
    source->update();
    if (firstUpdate) {
        value = source->value;
        firstUpdate = false;
        return;
    }
    value += (source->value - value) * factor;
}

void cActFloatInterpolate::update()
{
    if (!from || !to)
        return;
    // With no time to blend in, only the target is updated; the other source stands still.
    if (duration <= 0) {
        to->update();
        value = to->value;
        return;
    }
    from->update();
    to->update();
    // Both sources keep moving during the blend. Frame 0 gives purely the first, and from the full
    // duration onwards the result is purely the second.
    value = from->value + cactionparam::ratio(frame, duration) * (to->value - from->value);
    cactionparam::advanceClamped(frame, duration);
}

void cActVectorInterpolate::update()
{
    if (!from || !to)
        return;
    if (duration <= 0) {
        to->update();
        value = to->value;
        return;
    }
    from->update();
    to->update();
    value = from->value + (to->value - from->value) * cactionparam::ratio(frame, duration);
    cactionparam::advanceClamped(frame, duration);
}

void cActVectorBlend::update()
{
    if (!first || !second)
        return;
    first->update();
    second->update();
    // The weight is the factor as it stands, with no frame counter: 0 gives the first source and 1
    // the second.
    value = first->value + (second->value - first->value) * factor;
}

// ---- Motion ----

void cActVectorPath::update()
{
    // The tangent needs two points, and positions are normalised by the count.
    if (!path || path->pointCount < 2)
        return;
    const int32_t n = path->pointCount;
    const _sSerial::_sVector3d p = path->getPointEx(position);
    // The tangent looks one point ahead in the direction of travel, so it turns round with a
    // negative step, and the side offset changes sides with it. Where the look-ahead would leave
    // the path, the end segment serves instead: with 5 points and position 3.5 going forward, 4.5
    // is past the end and points 3 and 4 are used.
    const float ahead = step >= 0.0f ? position + 1.0f : position - 1.0f;
    _sSerial::_sVector3d t;
    if (ahead < 0.0f)
        t = path->getPointEx(0.0f) - path->getPointEx(1.0f);
    else if (ahead > float(n - 1))
        t = path->getPointEx(float(n - 1)) - path->getPointEx(float(n - 2));
    else
        t = path->getPointEx(ahead) - p;
    // Two points on one spot have no tangent: the side and along offsets then stay unused.
    t = cactionparam::directionOf(t);
    // The tangent turned a quarter in the horizontal plane: (0, 0, 1) gives (-1, 0, 0). On a
    // sloping path it is shorter than 1, which shrinks the side offset.
    const _sSerial::_sVector3d side{-t.z, 0.0f, t.x};
    value = p + side * offset.x + _sSerial::_sVector3d::unitPY * offset.y + t * offset.z;

    position += step;
    if (position < 0.0f)
        position = 0.0f;
    else if (std::floor(position) > float(n - 1))
        position = float(n - 1);
}

void cActVectorShoot::initialize(float x0, float y0, float z0, float x1, float y1, float z1,
                                 float speed, float decayFactor)
{
    value = {x0, y0, z0};
    // Needs value to hold the start point already. A target on the start point gives a zero
    // velocity, so the shot stays where it is.
    velocity = cactionparam::directionOf(_sSerial::_sVector3d{x1, y1, z1} - value) * speed;
    decay = decayFactor;
}

void cActVectorShoot::update()
{
    // Moves before decaying, so the first step has the full speed: speed 10 and decay 0.5 give
    // steps of 10, 5 and 2.5.
    value += velocity;
    velocity *= decay;
}
