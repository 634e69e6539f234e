#pragma once
// Course records for the course's tests: a course database of the test's own, installed as the
// singleton for the lifetime of the object, with records whose paths are files the test writes
// (a straight centre line along +x, points 2 m apart, or a closed ring), and a course created
// over one of them.
#include "app/cPathUtil.h"
#include "course/cCourse.h"
#include "player/database/cCourseDB.h"
#include "tests/app/PathFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace course_records {

// Points of a straight road along +x at y = 0, z = 0, 2 m apart.
inline std::vector<PATH_VERTEX> straight(int count)
{
    std::vector<PATH_VERTEX> out;
    for (int i = 0; i < count; ++i)
        out.push_back(path_files::vertex(2.0f * float(i), 0.0f, 0.0f));
    return out;
}

// A circle of the given number of points, 2 m apart, counter-clockwise seen from above.
inline std::vector<PATH_VERTEX> ring(int count)
{
    const double radius = 2.0 * count / 6.283185307179586;
    std::vector<PATH_VERTEX> out;
    for (int i = 0; i < count; ++i) {
        const double a = 6.283185307179586 * i / count;
        out.push_back(
            path_files::vertex(float(radius * std::cos(a)), 0.0f, float(radius * std::sin(a))));
    }
    return out;
}

inline void setName(char (&field)[128], const std::string& name)
{
    std::snprintf(field, sizeof(field), "%s", name.c_str());
}

// A course database of the test's own as cCourseDB::_pInstance; the one before comes back at the
// end, and the files written go.
class TestCourseDB
{
public:
    TestCourseDB() : _previous(cCourseDB::_pInstance) { cCourseDB::_pInstance = &db; }
    ~TestCourseDB()
    {
        cCourseDB::_pInstance = _previous;
        for (const std::string& file : _files)
            std::remove(file.c_str());
    }
    TestCourseDB(const TestCourseDB&) = delete;
    TestCourseDB& operator=(const TestCourseDB&) = delete;

    // A path file of the records; its name (kept for removal), empty when not written.
    std::string writePath(const std::vector<PATH_VERTEX>& points)
    {
        return keep(path_files::writeTemporary(path_files::pathFile('P', points), "course_path"));
    }
    std::string writeBytes(const std::string& bytes, const char* stem)
    {
        return keep(
            path_files::writeTemporary(path_files::Bytes(bytes.begin(), bytes.end()), stem));
    }

    // A new record at the end: the section name, a centre and a record path of the points, the
    // checkpoints and, on a circuit, the laps. Its index in the database.
    int32_t add(const char* section, const std::vector<PATH_VERTEX>& centre,
                const std::vector<float>& checkpoints, int32_t laps = 0)
    {
        cCourseData record;
        record.number = int32_t(db.records.size());
        std::snprintf(record.sectionName, sizeof(record.sectionName), "%s", section);
        record.courseType = laps > 0 ? cCourseData::kCOURSE_TYPE_LAPS : 0;
        record.lapCount = laps;
        const std::string path = writePath(centre);
        setName(record.centerPath, path);
        setName(record.recordPath, path);
        record.checkpointCount = int32_t(checkpoints.size());
        for (size_t i = 0; i < checkpoints.size() && i < cCourseData::kMAX_CHECKPOINTS; ++i)
            record.checkpoints[i] = checkpoints[i];
        db.records.push_back(record);
        db.count = int32_t(db.records.size());
        return record.number;
    }

    // The record for changes before a course is created over it (the vector may move on add).
    cCourseData& at(int32_t index) { return db.records[size_t(index)]; }

    cCourseDB db;

private:
    std::string keep(const std::string& name)
    {
        if (!name.empty())
            _files.push_back(name);
        return name;
    }

    cCourseDB* _previous;
    std::vector<std::string> _files;
};

// The course code of an index with a direction (0 forward, 1 reverse).
inline unsigned long code(int32_t index, uint32_t direction = 0)
{
    return (unsigned long)(uint32_t(index) | (direction << 28));
}

} // namespace course_records
