#pragma once
// Encoder of the LZSS data that follows the "YS" 1 header (see LzssDecoder.h for the format):
// a 4096-byte ring, matches of 3 to 18 bytes found with one binary search tree per first byte.
// It takes input in pieces of any size and gives exactly the same data as for the whole input
// in one piece.

#include <cstdint>

namespace morvane {

class LzssEncoder
{
public:
    static constexpr int kWINDOW_SIZE = 4096;
    static constexpr int kLONGEST_MATCH = 18;
    static constexpr int kLITERAL_LIMIT = 2; // matches this short are sent as literals
    static constexpr int kNIL = kWINDOW_SIZE;
    static constexpr int kFIRST_POSITION = kWINDOW_SIZE - kLONGEST_MATCH; // 4078
    // A group: one flag byte and up to 8 items of 1 or 2 bytes.
    static constexpr unsigned kGROUP_BYTES = 17;

    LzssEncoder() = default;
    ~LzssEncoder();
    LzssEncoder(const LzssEncoder&) = delete;
    LzssEncoder& operator=(const LzssEncoder&) = delete;

    // Allocates the window and the tree links when missing; false when the heap is short.
    bool allocate();
    void release();
    bool isAllocated() const { return _pWindow != nullptr; }

    // Starts new data: zero window, empty trees, empty group.
    void reset();

    // Takes `*consumed` of the `inputSize` bytes at `input` and writes every group completed
    // on the way to `output`. Stops early only when fewer than kGROUP_BYTES bytes of `capacity`
    // are left. Returns the bytes written.
    unsigned encode(const uint8_t* input, unsigned inputSize, unsigned* consumed, uint8_t* output,
                    unsigned capacity);

    // Ends the data: codes the look-ahead that is left and writes the last group. Writes at
    // most `capacity` bytes (at least kGROUP_BYTES are needed to move on) and returns true once
    // everything is written; call again with fresh room while it returns false.
    bool finish(uint8_t* output, unsigned capacity, unsigned* written);

private:
    enum PHASE { PHASE_GATHERING, PHASE_EMITTING, PHASE_TAKING, PHASE_LAST_GROUP, PHASE_ENDED };

    // Tree operations over window positions, each standing for the 18 bytes that start there.
    // Insertion leaves the longest match in _matchPosition and _matchLength; of equally long
    // ones, the first met on the search path.
    void _initializeTree();
    void _insertNode(int r);
    void _deleteNode(int p);

    void startCoding();
    unsigned emitItem(uint8_t* output);
    void skipAtEnd(int count);

    uint8_t* _pWindow = nullptr; // 4096-byte ring and 17 bytes mirroring positions 0 to 16
    int32_t* _pParent = nullptr; // 4097
    int32_t* _pLeft = nullptr;   // 4097
    int32_t* _pRight = nullptr;  // 4353: 4097 to 4352 are the roots, one per first byte

    int _matchPosition = 0;
    int _matchLength = 0;
    int _r = kFIRST_POSITION; // start of the look-ahead
    int _s = 0;               // next position to be overwritten
    int _lookahead = 0;
    int _lastMatchLength = 0;
    PHASE _phase = PHASE_GATHERING;
    bool _ending = false;
    int _gathered = 0;
    int _toTake = 0;
    int _taken = 0;
    uint8_t _group[kGROUP_BYTES] = {};
    unsigned _groupLength = 1;
    uint8_t _mask = 1;
};

} // namespace morvane
