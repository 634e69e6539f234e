// The guide paths of a course: the record line resampled densely in each direction of travel,
// with heading, steering recording and seconds per point, as the car path file holds them.
#include "tools/coursegen/CourseGen.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "core/nuvoset/ByteOrder.h"
#include "tools/gamedbgen/GameDbGen.h"

namespace coursegen {
namespace {

constexpr double kGUIDE_PI = 3.14159265358979323846;
constexpr int kSTART_POINTS = 50;        // behind the grid: a car starts at index 50
constexpr int kSAMPLES_PER_ROW = 32;     // of the spline, for its arc length
constexpr int kCURVE_SMOOTHING = 8;      // points on either side
constexpr double kLATERAL_ACCEL = 12.0;  // m/s^2 in a curve
constexpr double kACCEL = 6.0;           // m/s^2
constexpr double kBRAKE = 12.0;          // m/s^2
constexpr double kMIN_SPEED = 5.0;       // m/s, so that no point takes for ever
constexpr double kSTEER_SCALE = kGUIDE_PI * 0.235; // steering 1 is this front wheel angle

struct P3
{
    double x, y, z;
};

double wrapAngle(double a)
{
    return std::remainder(a, 2.0 * kGUIDE_PI);
}

// Catmull-Rom through the record points, at a continuous row parameter (wrapped on a circuit,
// held at the ends of an open road).
P3 along(const std::vector<PATH_POINT>& rows, bool closed, double t)
{
    const int n = int(rows.size());
    auto at = [&](int i) -> P3 {
        const int k = closed ? ((i % n) + n) % n : std::clamp(i, 0, n - 1);
        const PATH_POINT& p = rows[size_t(k)];
        return {p.x, p.y, p.z};
    };
    const int i = int(std::floor(t));
    const double u = t - i;
    const P3 p0 = at(i - 1), p1 = at(i), p2 = at(i + 1), p3 = at(i + 2);
    auto cr = [&](double a, double b, double c, double d) {
        return 0.5 * (2 * b + (-a + c) * u + (2 * a - 5 * b + 4 * c - d) * u * u
                      + (-a + 3 * b - 3 * c + d) * u * u * u);
    };
    return {cr(p0.x, p1.x, p2.x, p3.x), cr(p0.y, p1.y, p2.y, p3.y), cr(p0.z, p1.z, p2.z, p3.z)};
}

// The points kGUIDE_SPACING apart along the spline from row parameter t0 to t1 (either way).
std::vector<P3> resample(const std::vector<PATH_POINT>& rows, bool closed, double t0, double t1,
                         size_t limit)
{
    std::vector<P3> out;
    const double span = t1 - t0;
    const int samples = std::max(1, int(std::fabs(span) * kSAMPLES_PER_ROW));
    P3 previous = along(rows, closed, t0);
    out.push_back(previous);
    double carried = 0.0; // arc length since the last point
    for (int k = 1; k <= samples && out.size() < limit; ++k) {
        const P3 next = along(rows, closed, t0 + span * k / samples);
        double piece = std::hypot(next.x - previous.x, next.z - previous.z);
        // Points within this piece, by linear interpolation over it.
        while (carried + piece >= kGUIDE_SPACING && out.size() < limit) {
            const double f = (kGUIDE_SPACING - carried) / piece;
            const P3 p = {previous.x + (next.x - previous.x) * f, previous.y + (next.y - previous.y) * f,
                          previous.z + (next.z - previous.z) * f};
            out.push_back(p);
            piece -= kGUIDE_SPACING - carried;
            previous = p;
            carried = 0.0;
        }
        carried += piece;
        previous = next;
    }
    return out;
}

std::vector<OtherCarPath> annotate(const std::vector<P3>& points)
{
    const size_t n = points.size();
    std::vector<OtherCarPath> out(n);
    std::vector<double> heading(n, 0.0);
    for (size_t i = 0; i + 1 < n; ++i)
        heading[i] = std::atan2(-(points[i + 1].x - points[i].x), -(points[i + 1].z - points[i].z));
    if (n >= 2)
        heading[n - 1] = heading[n - 2];
    // Curvature by heading change, positive turning left (the heading grows to the left).
    std::vector<double> raw(n, 0.0), curve(n, 0.0);
    for (size_t i = 1; i + 1 < n; ++i)
        raw[i] = wrapAngle(heading[i + 1] - heading[i - 1]) / (2.0 * kGUIDE_SPACING);
    for (size_t i = 0; i < n; ++i) {
        double sum = 0.0;
        int count = 0;
        for (int k = -kCURVE_SMOOTHING; k <= kCURVE_SMOOTHING; ++k) {
            const long j = long(i) + k;
            if (j >= 0 && j < long(n)) {
                sum += raw[size_t(j)];
                ++count;
            }
        }
        curve[i] = sum / count;
    }
    std::vector<double> speed(n);
    for (size_t i = 0; i < n; ++i)
        speed[i] = std::clamp(std::sqrt(kLATERAL_ACCEL / std::max(std::fabs(curve[i]), 1e-6)),
                              kMIN_SPEED, double(kGUIDE_TOP_SPEED));
    for (size_t i = 1; i < n; ++i)
        speed[i] = std::min(speed[i], std::sqrt(speed[i - 1] * speed[i - 1] + 2 * kACCEL * kGUIDE_SPACING));
    for (size_t i = n - 1; i-- > 0;)
        speed[i] = std::min(speed[i], std::sqrt(speed[i + 1] * speed[i + 1] + 2 * kBRAKE * kGUIDE_SPACING));
    for (size_t i = 0; i < n; ++i) {
        const double steer = std::atan(kGUIDE_WHEELBASE * curve[i]) / kSTEER_SCALE;
        out[i] = {float(points[i].x),      float(points[i].y), float(points[i].z),
                  float(heading[i]),       float(std::clamp(steer, -1.0, 1.0)), 0.0f,
                  float(kGUIDE_SPACING / speed[i])};
    }
    return out;
}

} // namespace

std::vector<GuidePath> guidePaths(const Course& course, int courseIndex)
{
    std::vector<GuidePath> out;
    const int n = int(course.record.size());
    if (courseIndex < 0 || courseIndex * 2 + 1 >= kFILE_TABLE_ENTRIES || course.checkpoints.size() < 2
        || n < 4)
        return out;
    const bool closed = course.description.closed;
    const double back = kSTART_POINTS * kGUIDE_SPACING / kSTEP; // rows behind the grid
    for (int forward = 0; forward < 2; ++forward) {
        // The grid's row as the course puts it: before checkpoint 0 forward, after the last one
        // in reverse.
        const double grid = forward ? std::trunc(course.checkpoints.front()) - 1.0
                                    : std::trunc(course.checkpoints.back()) + 1.0;
        double t0 = forward ? grid - back : grid + back;
        double t1 = forward ? double(n - 1) : 0.0;
        if (!closed)
            t0 = std::clamp(t0, 0.0, double(n - 1));
        size_t limit = size_t(kGUIDE_MAX_POINTS);
        if (closed) {
            // Whole laps (a lap's length in points from the centre line's rows, less one lap of
            // spare) as many as fit.
            const double lapPoints = double(n) * kSTEP / kGUIDE_SPACING;
            const int laps = std::max(1, int((kGUIDE_MAX_POINTS - kSTART_POINTS) / (lapPoints * 1.05)));
            t1 = forward ? t0 + double(laps) * n : t0 - double(laps) * n;
        }
        GuidePath path;
        path.courseDirection = courseIndex * 2 + forward;
        path.name = FileTableH[path.courseDirection];
        path.points = annotate(resample(course.record, closed, t0, t1, limit));
        out.push_back(std::move(path));
    }
    return out;
}

std::string guidePathFile(const std::vector<OtherCarPath>& points)
{
    std::string out(kOTHER_CAR_PATH_BYTES, '\0');
    const size_t count = std::min(points.size(), size_t(kOTHER_CAR_PATH_POINTS));
    for (size_t i = 0; i < count; ++i) {
        const float* f = &points[i].x;
        for (size_t k = 0; k < 7; ++k)
            nuvo::storeLE<uint32_t>(&out[i * kOTHER_CAR_PATH_RECORD + 4 * k], std::bit_cast<uint32_t>(f[k]));
    }
    return out;
}

} // namespace coursegen
