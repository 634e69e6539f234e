#pragma once
// Which numbered stretch of the course geometry a centre-path point lies in, and how far through
// it: the course model asks each frame it draws, with the camera's point on the centre path, and
// hands both answers to the course object's draw.
//
// Model index file: plain text, the centre-path indices at which the stretches begin, one per
// line, either ascending (stretch 0 at the start of the path) or descending (stretch 0 at its
// end), strictly in either case:
//     0
//     120
//     300
// Lines are taken in pieces of at most kPIECE_BYTES bytes (each piece counts as a line, a piece
// ending after its '\n'). A piece holding at least one decimal digit gives one number: all its
// digits in order read as one decimal number, unsigned 32-bit with wrap-around; every other byte
// is ignored ("Piece 1 = 120" reads 1120). Pieces without digits are skipped.
//
// From numbers a(0) .. a(n-1), stretch i (i < n - 1) covers a(i) .. a(i+1) - 1 (ascending) or
// a(i+1) .. a(i) - 1 (descending). When the stretches end before the path's last point, the tail
// up to it belongs to stretch n - 1 (ascending) or stretch 0 (descending). Numbers that are not
// strictly monotonic, fewer than 2 numbers, more than kMAX_NUMBERS of them or a file above
// kMAX_FILE_BYTES give no stretches (logged); a point in no stretch reads stretch 0, position 0.
//
// Main thread only.
#include <cstddef>
#include <cstdint>
#include <vector>

class cPathModelIndexer
{
public:
    struct Block
    {
        uint32_t modelIndex; // the stretch number
        uint32_t first;      // first path index
        uint32_t last;       // last path index, inclusive; never below first
    };

    static constexpr size_t kPIECE_BYTES = 63;
    // A course has a few dozen stretches; beyond these the file is damaged.
    static constexpr size_t kMAX_NUMBERS = 65536;
    static constexpr size_t kMAX_FILE_BYTES = 1 << 20;

    cPathModelIndexer() = default;
    cPathModelIndexer(const cPathModelIndexer&) = delete;
    cPathModelIndexer& operator=(const cPathModelIndexer&) = delete;
    virtual ~cPathModelIndexer();

    // Reads the file and adds its stretches for a centre path of pointCount points; earlier
    // stretches stay. False (logged, nothing added) when the file cannot be read or gives no
    // stretches.
    bool initialize(unsigned long pointCount, const char* fileName);
    // The same from the text of a file; `what` names the source in the log.
    bool initializeFromMemory(unsigned long pointCount, const char* text, size_t size,
                              const char* what = "memory");
    // The stretch holding pathIndex and the position in it: 0 at its start, rising toward 1 (or
    // falling from 1 toward 0 for a descending file). Stretch 0, position 0 when no stretch holds
    // pathIndex.
    void getModelIndex(unsigned long pathIndex, unsigned long& modelIndex, float& position) const;
    // Drops every stretch; the direction stays.
    void destroy();

    const std::vector<Block>& getBlocks() const { return _blocks; }
    bool isReversed() const { return _bReversed; }

    // The numbers of a model index file's text, as described above.
    static std::vector<uint32_t> readNumbers(const char* text, size_t size);
    // Ascending first path index.
    static bool sortWithPathIndex(const Block& a, const Block& b) { return a.first < b.first; }

private:
    std::vector<Block> _blocks; // sorted by first path index
    bool _bReversed = false;    // the file's numbers run backward
};
