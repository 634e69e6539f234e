// The engine's matrix products, affine inverse and quaternion slerp against the same operations
// written plainly in scalar C++, on the same operands in the same binary: the ratio of each
// pair is the figure that holds on a noisy machine.

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "engine/scene/math/sMatrix34.h"
#include "engine/scene/math/sMatrix44.h"
#include "engine/scene/math/sQuaternion.h"

using _sSerial::_sMatrix34;
using _sSerial::_sMatrix44;
using _sSerial::_sQuaternion;

namespace {

constexpr int kCount = 256; // operands per pass: 24 KiB of 3x4 matrices, cache-resident

// ---- Plain scalar references -------------------------------------------------------------

void plainMul34(_sMatrix34& r, const _sMatrix34& a, const _sMatrix34& b)
{
    _sMatrix34 t;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 4; ++j) {
            float sum = 0.0f;
            for (int k = 0; k < 3; ++k)
                sum += a.m[i][k] * b.m[k][j];
            t.m[i][j] = j == 3 ? sum + a.m[i][3] : sum;
        }
    }
    r = t;
}

void plainMul44(_sMatrix44& r, const _sMatrix44& a, const _sMatrix44& b)
{
    _sMatrix44 t;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a.m[i][k] * b.m[k][j];
            t.m[i][j] = sum;
        }
    r = t;
}

// Cofactors over the determinant, translation -R^-1 t; identity for a singular linear part.
void plainInverse34(_sMatrix34& r, const _sMatrix34& s)
{
    const auto& m = s.m;
    const float det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1])
                      - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0])
                      + m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    _sMatrix34 t = _sMatrix34::unit;
    if (std::fabs(det) > 1.0f / 8388608.0f) {
        t.m[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) / det;
        t.m[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) / det;
        t.m[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / det;
        t.m[1][0] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) / det;
        t.m[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / det;
        t.m[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / det;
        t.m[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) / det;
        t.m[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / det;
        t.m[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / det;
    }
    for (int i = 0; i < 3; ++i)
        t.m[i][3] = -(t.m[i][0] * m[0][3] + t.m[i][1] * m[1][3] + t.m[i][2] * m[2][3]);
    r = t;
}

_sQuaternion plainSlerp(const _sQuaternion& a, const _sQuaternion& b, float t)
{
    float c = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    float sign = 1.0f;
    if (c < 0.0f) {
        c = -c;
        sign = -1.0f;
    }
    float wa = 1.0f - t, wb = t;
    if (1.0f - c >= 1.0f / 8388608.0f) {
        const float omega = std::acos(c);
        const float s = std::sin(omega);
        wa = std::sin((1.0f - t) * omega) / s;
        wb = std::sin(t * omega) / s;
    }
    wb *= sign;
    return {wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z, wa * a.w + wb * b.w};
}

// ---- Operands ----------------------------------------------------------------------------

struct Operands
{
    std::vector<_sMatrix34> a34, b34, r34;
    std::vector<_sMatrix44> a44, b44, r44;
    std::vector<_sQuaternion> qa, qb, qr;
    std::vector<float> t;

    Operands()
    {
        std::mt19937 gen(7);
        std::uniform_real_distribution<float> u(-1.0f, 1.0f);
        for (int i = 0; i < kCount; ++i) {
            _sQuaternion q1{u(gen), u(gen), u(gen), u(gen)}, q2{u(gen), u(gen), u(gen), u(gen)};
            const float l1 = std::sqrt(q1.dot(q1)), l2 = std::sqrt(q2.dot(q2));
            q1 = {q1.x / l1, q1.y / l1, q1.z / l1, q1.w / l1};
            q2 = {q2.x / l2, q2.y / l2, q2.z / l2, q2.w / l2};
            qa.push_back(q1);
            qb.push_back(q2);
            t.push_back(0.5f * (u(gen) + 1.0f));
            _sMatrix34 m1, m2;
            m1.setTransform({u(gen), u(gen), u(gen)}, q1, {1.5f, 0.5f, 2.0f});
            m2.setTransform({u(gen), u(gen), u(gen)}, q2, {1.0f, 1.0f, 1.0f});
            a34.push_back(m1);
            b34.push_back(m2);
            _sMatrix44 p1, p2;
            p1.set(m1);
            p2.set(m2);
            p1.m[3][2] = -1.0f; // a projective row
            a44.push_back(p1);
            b44.push_back(p2);
        }
        r34.resize(kCount);
        r44.resize(kCount);
        qr.resize(kCount);
    }
};

Operands& operands()
{
    static Operands o;
    return o;
}

template <class F>
void run(benchmark::State& state, F&& body)
{
    for (auto _ : state) {
        for (int i = 0; i < kCount; ++i)
            body(i);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

// ---- Benchmarks --------------------------------------------------------------------------

void BM_Mul34_Engine(benchmark::State& state)
{
    Operands& o = operands();
    run(state, [&](int i) { o.r34[i].setMul(o.a34[i], o.b34[i]); });
}

void BM_Mul34_Plain(benchmark::State& state)
{
    Operands& o = operands();
    run(state, [&](int i) { plainMul34(o.r34[i], o.a34[i], o.b34[i]); });
}

void BM_Mul44_Engine(benchmark::State& state)
{
    Operands& o = operands();
    run(state, [&](int i) { o.r44[i].setMul(o.a44[i], o.b44[i]); });
}

void BM_Mul44_Plain(benchmark::State& state)
{
    Operands& o = operands();
    run(state, [&](int i) { plainMul44(o.r44[i], o.a44[i], o.b44[i]); });
}

void BM_AffineInverse_Engine(benchmark::State& state)
{
    Operands& o = operands();
    run(state, [&](int i) { o.r34[i].setInverse(o.a34[i]); });
}

void BM_AffineInverse_Plain(benchmark::State& state)
{
    Operands& o = operands();
    run(state, [&](int i) { plainInverse34(o.r34[i], o.a34[i]); });
}

void BM_Slerp_Engine(benchmark::State& state)
{
    Operands& o = operands();
    run(state, [&](int i) { o.qr[i] = _sQuaternion::slerp(o.qa[i], o.qb[i], o.t[i]); });
}

void BM_Slerp_Plain(benchmark::State& state)
{
    Operands& o = operands();
    run(state, [&](int i) { o.qr[i] = plainSlerp(o.qa[i], o.qb[i], o.t[i]); });
}

} // namespace

BENCHMARK(BM_Mul34_Engine);
BENCHMARK(BM_Mul34_Plain);
BENCHMARK(BM_Mul44_Engine);
BENCHMARK(BM_Mul44_Plain);
BENCHMARK(BM_AffineInverse_Engine);
BENCHMARK(BM_AffineInverse_Plain);
BENCHMARK(BM_Slerp_Engine);
BENCHMARK(BM_Slerp_Plain);

BENCHMARK_MAIN();
