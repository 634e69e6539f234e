/*
 * Works out, for each stretch of the centre path, which candidate objects can be seen from it, and
 * keeps the result in a file so that it need not be computed again. initialize either loads that
 * file or calls create, which samples the path, gathers the occluders and queues the manager in
 * createReq. Repeated calls of updated then process a few points at a time, and the last one runs
 * finish, which merges, sorts and writes the lists. At run time selectSegment finds the stretch
 * nearest the eye and turns its list into abFlag. uCursor equal to the number of points means
 * there is nothing left to compute.
 */
#include "course/model/cVisibleManager.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "app/base/cFileUtil.h"
#include "app/cPathUtil.h"
#include "core/nuvoset/ByteOrder.h"
#include "core/nuvoset/HostFile.h"
#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/sBone.h"
#include "engine/database/sSkeleton.h"
#include "engine/render/gl/sRender.h"
#include "engine/render/gl/sShaderManager.h"
#include "render/cRenderer.h"

using _sSerial::_sMatrix34;
using _sSerial::_sVector3d;

// Shared by all managers and holds plain pointers without owning them.
std::vector<cVisibleManager*> cVisibleManager::createReq;

namespace {

// The modification time of a host file, in seconds; false when it is missing.
bool modificationTime(const std::string& path, long long* seconds)
{
    // On failure the output is left untouched, so callers must test the result before using the
    // time.
    struct stat info;
    if (path.empty() || stat(path.c_str(), &info) != 0)
        return false;
    *seconds = static_cast<long long>(info.st_mtim.tv_sec);
    return true;
}

// Squared distance in all three axes, despite the name. Heights are measured from 3 units below
// the eye: an eye at y = 10 and a point at y = 7 have no height difference.
float flat3(const _sVector3d& eye, const _sVector3d& p)
{
    const float dx = eye.x - p.x, dy = eye.y - 3.0f - p.y, dz = eye.z - p.z;
    return dx * dx + dy * dy + dz * dz;
}

// Reads little-endian values from a buffer it does not own. m_at advances only after the size
// check, so it never passes m_size and the unsigned subtraction cannot wrap. A failed read
// consumes nothing.
class Reader
{
public:
    Reader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool u32(uint32_t* out)
    {
        if (m_size - m_at < 4)
            return false;
        *out = nuvo::loadLE<uint32_t>(m_data + m_at);
        m_at += 4;
        return true;
    }
    bool f32(float* out)
    {
        uint32_t bits = 0;
        if (!u32(&bits))
            return false;
        // Copies the bit pattern, so a float comes back exactly as build stored it.
        std::memcpy(out, &bits, 4);
        return true;
    }
    bool u16(uint16_t* out)
    {
        if (m_size - m_at < 2)
            return false;
        *out = nuvo::loadLE<uint16_t>(m_data + m_at);
        m_at += 2;
        return true;
    }
    size_t left() const { return m_size - m_at; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

void putU32(std::string& out, uint32_t value)
{
    char bytes[4];
    nuvo::storeLE<uint32_t>(bytes, value);
    out.append(bytes, 4);
}

} // namespace

cVisibleManager::~cVisibleManager()
{
    // createReq would otherwise keep a pointer to a destroyed manager.
    leaveRequests();
    delete pWall;
    pWall = nullptr;
}

void cVisibleManager::leaveRequests()
{
    createReq.erase(std::remove(createReq.begin(), createReq.end(), this), createReq.end());
}

bool cVisibleManager::isPending() const
{
    return std::find(createReq.begin(), createReq.end(), this) != createReq.end();
}

// ---- The file ----

bool cVisibleManager::parse(const uint8_t* data, size_t size, uint32_t key, size_t candidates,
                            std::vector<_sVector3d>* points, Lists* lists)
{
    if (!data)
        return false;
    // The layout is key, point count n, n points of three floats, list count m, then per list a
    // point index, an id count k and k 16-bit ids. With n = 2 and one list of 3 ids that makes 4 +
    // 4 + 24 + 4 + 8 + 6 = 50 bytes.
    Reader in(data, size);
    uint32_t word = 0, n = 0, m = 0;
    if (!in.u32(&word) || word != key || !in.u32(&n))
        return false;
    // Each point takes 12 bytes and the list count 4 more: a count the file cannot hold is
    // refused before anything is sized by it.
    if (uint64_t(n) * 12u + 4u > in.left())
        return false;
    std::vector<_sVector3d> readPoints(n);
    for (_sVector3d& p : readPoints)
        if (!in.f32(&p.x) || !in.f32(&p.y) || !in.f32(&p.z))
            return false;
    // Even an empty list takes 8 bytes for its index and id count, which bounds m by what is left.
    if (!in.u32(&m) || uint64_t(m) * 8u > in.left())
        return false;
    Lists readLists;
    for (uint32_t i = 0; i < m; ++i) {
        uint32_t index = 0, k = 0;
        // The id count is checked against the remaining bytes before the vector is sized by it.
        // The products are taken in 64 bits so that a large count cannot wrap and pass.
        if (!in.u32(&index) || !in.u32(&k) || index >= n || uint64_t(k) * 2u > in.left())
            return false;
        std::vector<uint16_t> ids(k);
        // Ids are indices into the candidates, so one at or beyond their number refuses the whole
        // file.
        for (uint16_t& id : ids)
            if (!in.u16(&id) || id >= candidates)
                return false;
        // A list whose index came before keeps the first.
        readLists.emplace(index, std::move(ids));
    }
    // Leftover bytes mean the counts do not describe this file, so it is refused as well.
    if (in.left() != 0)
        return false;
    // The outputs are swapped in only after everything has been read, so a refused file leaves the
    // caller's data as it was.
    if (points)
        points->swap(readPoints);
    if (lists)
        lists->swap(readLists);
    return true;
}

std::string cVisibleManager::build(uint32_t key, const std::vector<_sVector3d>& points,
                                   const Lists& lists)
{
    // Writes exactly the layout parse reads; the two must be changed together.
    std::string out;
    putU32(out, key);
    putU32(out, uint32_t(points.size()));
    for (const _sVector3d& p : points)
        for (float f : {p.x, p.y, p.z}) {
            uint32_t bits;
            std::memcpy(&bits, &f, 4);
            putU32(out, bits);
        }
    putU32(out, uint32_t(lists.size()));
    for (const auto& [index, ids] : lists) {
        putU32(out, index);
        putU32(out, uint32_t(ids.size()));
        for (uint16_t id : ids) {
            char bytes[2];
            nuvo::storeLE<uint16_t>(bytes, id);
            out.append(bytes, 2);
        }
    }
    return out;
}

bool cVisibleManager::loadFile(const char* path, uint32_t key)
{
    std::string bytes;
    if (!path || cFileUtil::readFile(path, kMaxFileBytes, &bytes) != cFileUtil::READ_OK)
        return false;
    // abFlag.size() serves as the number of candidates, so abFlag must have its size before a file
    // is loaded.
    if (!parse(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), key, abFlag.size(),
               &avPoint, &mapList)) {
        cRenderer::outputDebugString("visibility: \"%s\" refused\n", path);
        return false;
    }
    return true;
}

// ---- Set-up ----

void cVisibleManager::initialize(const Args& args,
                                 const std::vector<cOcclusionRender::Geometry>& candidates,
                                 const std::string& suffix, uint32_t step, bool fullOcclude)
{
    if (!args.pCentrePath || !args.apDatabase[0])
        return;
    // The key depends on step, and parse refuses a file with a different key. Where the scene file
    // exists, that refusal leads to a new computation.
    uKey = keyOf(step);
    abFlag.resize(candidates.size(), 0);
    strPath = args.strPath + suffix;
    long long sceneTime = 0, fileTime = 0;
    if (modificationTime(args.strPath, &sceneTime)) {
        // The file is computed anew when it is missing or more than kStaleSeconds older than the
        // scene. A file older by exactly that amount is still loaded, since the comparison is
        // strict.
        if (!modificationTime(strPath, &fileTime) || fileTime + kStaleSeconds < sceneTime) {
            create(candidates, args.pCentrePath, args.ppSidePath, args.apDatabase, step,
                   fullOcclude);
            return;
        }
        // Putting the cursor at the end marks the loaded data as complete, so updated has nothing
        // to do.
        if (loadFile(strPath.c_str(), uKey))
            uCursor = uint32_t(avPoint.size());
        else
            create(candidates, args.pCentrePath, args.ppSidePath, args.apDatabase, step,
                   fullOcclude);
        return;
    }
    // Without a scene file there is no time to compare with, so an existing result is taken if it
    // parses and nothing is computed otherwise.
    if (loadFile(strPath.c_str(), uKey))
        uCursor = uint32_t(avPoint.size());
}

void cVisibleManager::create(const std::vector<cOcclusionRender::Geometry>& candidates,
                             cPathUtil* centrePath, cPathUtil** sidePaths,
                             _sSerial::_sSceneDatabase* const databases[2], uint32_t step,
                             bool fullOcclude)
{
    avPoint.clear();
    mapList.clear();
    mapWork.clear();
    const long count = centrePath ? centrePath->pointCount : 0;
    // Leaves out the first and last path points. With 10 points and a step of 3 it takes points 1,
    // 4 and 7. A step of 0 takes none, where the loop would otherwise never advance.
    for (long i = 1; step > 0 && i < count - 1; i += long(step))
        avPoint.push_back(centrePath->getPoint(i));

    if (!render.setUp(candidates, fullOcclude))
        cRenderer::outputDebugString("visibility: \"%s\" cannot be computed\n", strPath.c_str());
    for (int k = 0; k < 2; ++k) {
        cSceneDatabasePtr& pointer = aDatabase[k];
        // Cloning and texture caching happen only while no database is set, so a repeated create
        // uses the clones already made.
        if (!pointer.pDatabase) {
            pointer.pDatabase = databases[k];
            if (pointer.pDatabase) {
                pointer.createClones(pointer.pDatabase);
                for (int t = 0; t < pointer.pDatabase->texture.getSize(); ++t)
                    cRenderer::cacheTexture(pointer.pDatabase->texture[t]);
            }
        }
        // The occluders refer to the headers of the cloned skeletons, which aDatabase owns, so
        // those clones must outlive their use by render.
        for (_sSerial::_sSkeleton* skeleton : pointer.aCloneSkeleton)
            for (int b = 0; skeleton && b < skeleton->bone.getSize(); ++b) {
                const _sSerial::_sBone* bone = skeleton->bone[b];
                if (bone && bone->shapeHeader)
                    render.aOccluder.push_back(
                        {bone->shapeHeader, inverseDefaultMatrix(bone->mtxDefault)});
            }
    }
    if (sidePaths) {
        if (!pWall)
            pWall = new cPathWall();
        if (centrePath) {
            std::vector<_sVector3d> centre, side;
            for (long i = 0; i < centrePath->pointCount; ++i)
                centre.push_back(centrePath->getPoint(i));
            // Both side paths go into one list. cPathWall assigns each point to a side by its
            // position relative to the centre path, not by the path it came from.
            for (int s = 0; s < 2; ++s)
                for (long i = 0; sidePaths[s] && i < sidePaths[s]->pointCount; ++i)
                    side.push_back(sidePaths[s]->getPoint(i));
            pWall->create(side, centre);
        }
        // Vertices can exist without a shape when building it failed, so both are checked.
        if (!pWall->aVertex.empty() && pWall->pShapeHeader)
            render.aOccluder.push_back({pWall->pShapeHeader, _sMatrix34::unit});
    }
    uCursor = 0;
    if (!render.isReady()) {
        // Nothing can be computed: the manager keeps no data and counts as complete.
        avPoint.clear();
        return;
    }
    // Removing the manager before adding it keeps it in the queue once, at the end, when create
    // runs again.
    leaveRequests();
    createReq.push_back(this);
}

// ---- Computation ----

bool cVisibleManager::updated()
{
    // Returns true only when there is nothing to do. The call that computes the last points and
    // runs finish still returns false, and the next one returns true.
    const uint32_t n = uint32_t(avPoint.size());
    if (uCursor == n || !isPending())
        return true;
    cOcclusionRender::cSceneFrameBuffer* map = cOcclusionRender::occlusionMap();
    _sRender::setRenderTarget(map, true, true);
    if (map)
        _sRender::setViewport(0, 0, map->getWidth(), map->getHeight());
    _sRender::loadShader(render.pShader, 0);
    _sRender::setEnablePunchThrough(false, 0);
    _sRender::setEnableAlphaBlend(false);
    // The colour mask is saved here and put back after the loop, as colour writes are off while
    // visibility is computed. The other render states set here are not restored by this method.
    bool* mask = render.abColorMask;
    _sRender::getColorMask(&mask[0], &mask[1], &mask[2], &mask[3]);
    _sRender::setColorMask(false, false, false, false);
    _sRender::setEnableMultiSample(false);
    _sRender::setEnableScissorTest(false);

    const uint32_t end = std::min(uCursor + kPointsPerCall, n);
    // Each point is computed together with the next, and the last is paired with the first, so the
    // course is treated as closed. uCursor moves along with b and lets the next call go on where
    // this one stopped.
    for (uint32_t b = uCursor; b < end; ++b, ++uCursor)
        render.calcVisibleArray(mapWork[b], avPoint[b], avPoint[(b + 1) % n]);

    _sRender::setColorMask(mask[0], mask[1], mask[2], mask[3]);
    // finish indexes the first and last entries, so it must not run with zero points.
    if (n == 0 || uCursor < n)
        return false;
    finish();
    return false;
}

void cVisibleManager::finish()
{
    const uint32_t n = uint32_t(avPoint.size());
    // Each stretch also takes the ids of the one after it. The first set is copied because the
    // loop changes it before the last one needs it: {1}, {2}, {3} become {1,2}, {2,3}, {3,1},
    // where without the copy the last would also gain 2. Going upwards means each next set is
    // still unmerged when it is read.
    const std::set<uint16_t> first = mapWork[0];
    for (uint32_t i = 0; i + 1 < n; ++i) {
        const std::set<uint16_t>& next = mapWork[i + 1];
        mapWork[i].insert(next.begin(), next.end());
    }
    mapWork[n - 1].insert(first.begin(), first.end());
    for (uint32_t j = 0; j < n; ++j) {
        const _sVector3d& p = avPoint[j];
        std::vector<uint16_t> ids(mapWork[j].begin(), mapWork[j].end());
        // Squared horizontal distance from the path point to the centre of the candidate's box;
        // height is ignored. The root is not needed for ordering.
        const auto distance = [&](uint16_t id) {
            if (id >= render.aGeometry.size())
                return 0.0f;
            const _sVector3d& c = render.aGeometry[id].box.vCenter;
            return (c.x - p.x) * (c.x - p.x) + (c.z - p.z) * (c.z - p.z);
        };
        // Ids come in increasing order; the stable sort keeps it among equal distances.
        std::stable_sort(ids.begin(), ids.end(),
                         [&](uint16_t a, uint16_t b) { return distance(a) < distance(b); });
        mapList[j] = std::move(ids);
    }
    mapWork.clear();
    const std::string bytes = build(uKey, avPoint, mapList);
    // A failed write is only logged. The lists in memory stay usable for this run.
    if (nuvo::HostFile::replace(strPath.c_str(), bytes.data(), bytes.size(), false) !=
        nuvo::HostFile::RESULT_OK)
        cRenderer::outputDebugString("visibility: \"%s\" not written\n", strPath.c_str());
    leaveRequests();
}

// ---- Segments ----

uint32_t cVisibleManager::segmentOf(const std::vector<_sVector3d>& points, const _sVector3d& eye)
{
    const uint32_t n = uint32_t(points.size());
    if (n == 0)
        return 0;
    // Points above the eye are passed over, so a road crossing overhead is not chosen as nearest.
    // If every point is above, index 0 stands in. On equal distances the lower index wins.
    uint32_t nearest = 0;
    bool found = false;
    float best = 0.0f;
    for (uint32_t i = 0; i < n; ++i) {
        if (points[i].y > eye.y)
            continue;
        const float d = flat3(eye, points[i]);
        if (!found || d < best) {
            found = true;
            best = d;
            nearest = i;
        }
    }
    // Segment i runs from point i to the next, so the nearer neighbour decides which side of the
    // nearest point the eye is on. With points at x = 0, 10, 20, 30 and y = 0, an eye at x = 12, y
    // = 3 gives segment 1, and one at x = 8 gives segment 0. The modulo closes the path at both
    // ends.
    const uint32_t next = (nearest + 1) % n, prev = (nearest + n - 1) % n;
    return flat3(eye, points[next]) > flat3(eye, points[prev]) ? prev : nearest;
}

int32_t cVisibleManager::selectSegment(const _sVector3d& eye, size_t bound)
{
    // With no points the flags keep their previous values, and -1 tells the caller that no segment
    // was chosen.
    if (avPoint.empty())
        return -1;
    const uint32_t segment = segmentOf(avPoint, eye);
    // A segment without a list gets an empty one here, so every flag ends up 0. This also holds
    // between create and finish, while mapList is still empty.
    const std::vector<uint16_t>& ids = mapList[segment];
    std::fill(abFlag.begin(), abFlag.end(), uint8_t(0));
    // Ids at or above bound are skipped, so a caller can limit the selection to the first
    // candidates.
    for (uint16_t id : ids)
        if (id < bound && id < abFlag.size())
            abFlag[id] = 1;
    return int32_t(segment);
}
