// The replay cameras' courses: a ring with side camera paths and a table of corners of chosen
// lengths, written as the course files the director reads.
#include "tools/coursegen/CourseGen.h"

#include <cmath>

namespace coursegen {

const char* const kCAMERA_COURSE_SECTIONS[2] = {"Wenrozaka", "BorunLake"};

// side, start, end, apex. Lengths (end - start) 12, 31, 32 and 64 for the pick's length rule,
// corners of 15 points or fewer that the search passes over, and corners over the forbidden zones
// of both names (1653 to 1675 for the inner fixed camera; 0 to 64 and 1428 to 1492 for the path
// shots).
const Corner kCAMERA_CORNERS[] = {
    {0, 40, 70, 55},      // 30 points, over the start zone
    {0, 100, 112, 106},   // 12
    {1, 300, 331, 315},   // 31
    {0, 600, 632, 616},   // 32
    {1, 1000, 1064, 1032}, // 64
    {0, 1420, 1460, 1440}, // 40, over the forward zone
    {1, 1650, 1680, 1665}, // 30, over the first inner-camera zone
    {0, 2100, 2108, 2104}, // 8: passed over
    {1, 2112, 2122, 2117}, // 10: passed over
    {0, 2130, 2170, 2150}, // 40
};
const int kCAMERA_CORNER_COUNT = int(sizeof(kCAMERA_CORNERS) / sizeof(kCAMERA_CORNERS[0]));

CameraCourse cameraCourse(const std::string& section)
{
    CameraCourse out;
    out.section = section;
    const int n = kCAMERA_COURSE_POINTS;
    const double radius = double(kSTEP) * n / (2.0 * 3.141592653589793);
    // Round with rising angle: the right of a heading (fx, fz) being (-fz, fx), the right side
    // path runs inside, the left one outside.
    for (int i = 0; i < n; ++i) {
        const double a = 2.0 * 3.141592653589793 * i / n;
        const double c = std::cos(a), s = std::sin(a);
        const float y = float(3.0 * std::sin(3.0 * a)); // gentle waves
        out.centre.push_back({float(radius * c), y, float(radius * s), 0.0f});
        const double inner = radius - kWALL_LINE, outer = radius + kWALL_LINE;
        out.sideLeft.push_back({float(outer * c), y, float(outer * s), 0.0f});
        out.sideRight.push_back({float(inner * c), y, float(inner * s), 0.0f});
    }
    out.corners.assign(kCAMERA_CORNERS, kCAMERA_CORNERS + kCAMERA_CORNER_COUNT);
    return out;
}

std::vector<NamedBytes> cameraCourseFiles(const CameraCourse& course)
{
    return {
        {"center.pth", pathFile(course.centre)},
        {"side_l.pth", pathFile(course.sideLeft)},
        {"side_r.pth", pathFile(course.sideRight)},
        {"corner.seg", cornerFile(course.corners)},
    };
}

bool writeCameraCourses(const std::string& folder, std::string* error)
{
    for (const char* section : kCAMERA_COURSE_SECTIONS) {
        const std::string dir = folder + "/COURSE/" + section + "/";
        for (const NamedBytes& file : cameraCourseFiles(cameraCourse(section)))
            if (!writeWhole(dir + file.name, file.bytes, error))
                return false;
    }
    return true;
}

} // namespace coursegen
