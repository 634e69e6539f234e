/*
 * Protects a card image with five CRCs, brings the card unit to its ready state, and turns the
 * unit's return codes into error texts. CalcAllCRC writes the checksums that CheckAllCRC compares,
 * and both work through blockCrc, so they share one block table and one way of counting bytes.
 * initPolling is meant to be called repeatedly and keeps its place in pollingStep and pollingJob.
 * Errors take their own path: translateCardErrorCode makes a number from the unit's byte, and
 * searchCardErrorMsg looks it up and fills an sErrorMsg with pointers to static text.
 */
#include "player/cCardIF.h"

#include "carmodel/spec/ShiftJisText.h"
#include "player/sErrorMsg.h"

std::atomic<int32_t> cCardIF::_printer_progress{0};

// CRC-16 over the reflected polynomial 0x8408.
const uint16_t cCardIF::crctable[256] = {
    0x0000, 0x1189, 0x2312, 0x329B, 0x4624, 0x57AD, 0x6536, 0x74BF, 0x8C48, 0x9DC1, 0xAF5A, 0xBED3,
    0xCA6C, 0xDBE5, 0xE97E, 0xF8F7, 0x1081, 0x0108, 0x3393, 0x221A, 0x56A5, 0x472C, 0x75B7, 0x643E,
    0x9CC9, 0x8D40, 0xBFDB, 0xAE52, 0xDAED, 0xCB64, 0xF9FF, 0xE876, 0x2102, 0x308B, 0x0210, 0x1399,
    0x6726, 0x76AF, 0x4434, 0x55BD, 0xAD4A, 0xBCC3, 0x8E58, 0x9FD1, 0xEB6E, 0xFAE7, 0xC87C, 0xD9F5,
    0x3183, 0x200A, 0x1291, 0x0318, 0x77A7, 0x662E, 0x54B5, 0x453C, 0xBDCB, 0xAC42, 0x9ED9, 0x8F50,
    0xFBEF, 0xEA66, 0xD8FD, 0xC974, 0x4204, 0x538D, 0x6116, 0x709F, 0x0420, 0x15A9, 0x2732, 0x36BB,
    0xCE4C, 0xDFC5, 0xED5E, 0xFCD7, 0x8868, 0x99E1, 0xAB7A, 0xBAF3, 0x5285, 0x430C, 0x7197, 0x601E,
    0x14A1, 0x0528, 0x37B3, 0x263A, 0xDECD, 0xCF44, 0xFDDF, 0xEC56, 0x98E9, 0x8960, 0xBBFB, 0xAA72,
    0x6306, 0x728F, 0x4014, 0x519D, 0x2522, 0x34AB, 0x0630, 0x17B9, 0xEF4E, 0xFEC7, 0xCC5C, 0xDDD5,
    0xA96A, 0xB8E3, 0x8A78, 0x9BF1, 0x7387, 0x620E, 0x5095, 0x411C, 0x35A3, 0x242A, 0x16B1, 0x0738,
    0xFFCF, 0xEE46, 0xDCDD, 0xCD54, 0xB9EB, 0xA862, 0x9AF9, 0x8B70, 0x8408, 0x9581, 0xA71A, 0xB693,
    0xC22C, 0xD3A5, 0xE13E, 0xF0B7, 0x0840, 0x19C9, 0x2B52, 0x3ADB, 0x4E64, 0x5FED, 0x6D76, 0x7CFF,
    0x9489, 0x8500, 0xB79B, 0xA612, 0xD2AD, 0xC324, 0xF1BF, 0xE036, 0x18C1, 0x0948, 0x3BD3, 0x2A5A,
    0x5EE5, 0x4F6C, 0x7DF7, 0x6C7E, 0xA50A, 0xB483, 0x8618, 0x9791, 0xE32E, 0xF2A7, 0xC03C, 0xD1B5,
    0x2942, 0x38CB, 0x0A50, 0x1BD9, 0x6F66, 0x7EEF, 0x4C74, 0x5DFD, 0xB58B, 0xA402, 0x9699, 0x8710,
    0xF3AF, 0xE226, 0xD0BD, 0xC134, 0x39C3, 0x284A, 0x1AD1, 0x0B58, 0x7FE7, 0x6E6E, 0x5CF5, 0x4D7C,
    0xC60C, 0xD785, 0xE51E, 0xF497, 0x8028, 0x91A1, 0xA33A, 0xB2B3, 0x4A44, 0x5BCD, 0x6956, 0x78DF,
    0x0C60, 0x1DE9, 0x2F72, 0x3EFB, 0xD68D, 0xC704, 0xF59F, 0xE416, 0x90A9, 0x8120, 0xB3BB, 0xA232,
    0x5AC5, 0x4B4C, 0x79D7, 0x685E, 0x1CE1, 0x0D68, 0x3FF3, 0x2E7A, 0xE70E, 0xF687, 0xC41C, 0xD595,
    0xA12A, 0xB0A3, 0x8238, 0x93B1, 0x6B46, 0x7ACF, 0x4854, 0x59DD, 0x2D62, 0x3CEB, 0x0E70, 0x1FF9,
    0xF78F, 0xE606, 0xD49D, 0xC514, 0xB1AB, 0xA022, 0x92B9, 0x8330, 0x7BC7, 0x6A4E, 0x58D5, 0x495C,
    0x3DE3, 0x2C6A, 0x1EF1, 0x0F78,
};

namespace {

// A stretch of the image and the place of its checksum, counted in 16-bit words from the image
// start; the code doubles these numbers to get byte offsets.
struct CrcBlock
{
    uint32_t firstWord; // first word covered
    uint32_t crcWord;   // the word after the block, holding its CRC
    // The bit CheckAllCRC sets in its result when this block does not match.
    uint32_t badBit;
};

// The first entry covers words 40 to 86, bytes 80 to 173, and keeps its CRC in word 87, bytes 174
// and 175. Each later block begins right after the CRC word before it, so no checksum is itself
// covered by another and the blocks can be handled in any order. Words 0 to 39 belong to none of
// them.
constexpr CrcBlock kCRC_BLOCKS[] = {
    {40, 87, 0x02}, {88, 328, 0x04}, {329, 567, 0x08}, {568, 620, 0x10}, {621, 863, 0x20},
};

// The CRC word serves as the exclusive end of the range, so a stored checksum never enters its own
// calculation.
uint16_t blockCrc(const uint8_t* image, const CrcBlock& block)
{
    return cCardIF::CalcCRC(image + 2 * block.firstWord, image + 2 * block.crcWord);
}

} // namespace

// REGION_BASIC_CHECK covers the same bytes as REGION_BASIC; a value outside the enumeration has
// size 0.
uint32_t cCardIF::getDataSize(DATA_ACCESS_REGION region)
{
    switch (region) {
    case REGION_BASIC:
    case REGION_BASIC_CHECK:
        return kBASIC_SIZE;
    case REGION_EXTRA:
        return kEXTRA_SIZE;
    case REGION_ALL:
        return kIMAGE_SIZE;
    }
    return 0;
}

// The extra region lies directly behind the basic one; the other regions start at the beginning of
// the image.
uint32_t cCardIF::getDataOffset(DATA_ACCESS_REGION region)
{
    return region == REGION_EXTRA ? kBASIC_SIZE : 0;
}

// Takes the range from first up to but not including last. An empty range gives the start value
// 0xFFFF, and an odd byte at the end is ignored. For a single word with low byte 0x00 the table
// index is 0xFF, its entry is 0x0F78, and the result is 0x00FF ^ 0x0F78 = 0x0F87.
uint16_t cCardIF::CalcCRC(const void* first, const void* last)
{
    const uint8_t* p = static_cast<const uint8_t*>(first);
    const uint8_t* end = static_cast<const uint8_t*>(last);
    uint16_t crc = 0xFFFF;
    // Only the low (first, little-endian) byte of each word enters the CRC.
    for (; p + 2 <= end; p += 2)
        crc = uint16_t((crc >> 8) ^ crctable[(crc ^ p[0]) & 0xFF]);
    return crc;
}

// Returns 0 when the five blocks match, otherwise the bad bits of those that do not: mismatches in
// the second and fourth blocks give 0x04 | 0x10 = 0x14. The last CRC sits in word 863, so the
// image must be at least 1728 bytes long.
uint32_t cCardIF::CheckAllCRC(const void* image)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(image);
    uint32_t bad = 0;
    for (const CrcBlock& block : kCRC_BLOCKS) {
        // Low byte first, as CalcAllCRC stores it: bytes 0x87, 0x0F read as 0x0F87. Reading by
        // bytes also spares the image any alignment demand.
        const uint16_t stored =
            uint16_t(bytes[2 * block.crcWord] | (bytes[2 * block.crcWord + 1] << 8));
        if (blockCrc(bytes, block) != stored)
            bad |= block.badBit;
    }
    return bad;
}

// Has to run after the last change to the covered words, since a later edit would leave a stale
// checksum for CheckAllCRC to report. It changes nothing but the five CRC words and needs the same
// minimum image size.
void cCardIF::CalcAllCRC(void* image)
{
    uint8_t* bytes = static_cast<uint8_t*>(image);
    for (const CrcBlock& block : kCRC_BLOCKS) {
        const uint16_t crc = blockCrc(bytes, block);
        bytes[2 * block.crcWord] = uint8_t(crc);
        bytes[2 * block.crcWord + 1] = uint8_t(crc >> 8);
    }
}

// The count is a bit field inside flagWord, raised by adding one at the field's lowest bit. It
// stops once the field is full, because a further add would carry into the bits above it; a
// two-bit field, for instance, would count 0, 1, 2, 3 and stay at 3.
void cCardIF::incCheatConviction()
{
    if ((flagWord & FLAG_CONVICTION_MASK) != FLAG_CONVICTION_MASK)
        flagWord += 1u << FLAG_CONVICTION_SHIFT;
}

// Does at most one step per call and never waits: 0 means call again, 1 means the start-up is
// over. The sequence is initialise, then eject, then finished. The argument is not used.
int cCardIF::initPolling(long)
{
    // A cancelled job counts as finished too, and the job's result is not looked at, so the
    // sequence moves on to the eject even if the initialisation did not succeed.
    const bool jobDone = pollingJob.getState() == cJobDesc::STATE_DONE
                         || pollingJob.getState() == cJobDesc::STATE_CANCELLED;
    switch (pollingStep) {
    case POLL_START:
        pollingJob.reset();
        pollingJob.buffer = nullptr;
        setJobResult(&pollingJob, RESULT_OK);
        reqInitialize(&pollingJob);
        // The step moves on in the same call that makes the request, so later calls only check the
        // job and do not request it again.
        pollingStep = POLL_INITIALIZING;
        return 0;
    case POLL_INITIALIZING:
        // An interface whose reqInitialize queued nothing leaves the job idle: nothing to wait for.
        if (!jobDone && pollingJob.getState() != cJobDesc::STATE_IDLE)
            return 0;
        // One job object serves both requests, so the finished state of the initialisation is
        // cleared before the eject uses it.
        pollingJob.reset();
        reqEject(&pollingJob);
        unitState = UNIT_READY;
        pollingStep = POLL_EJECTING;
        return 0;
    case POLL_EJECTING:
        if (!jobDone && pollingJob.getState() != cJobDesc::STATE_IDLE)
            return 0;
        // The step stays at POLL_EJECTING, so a further call looks at the same job again and
        // returns 1 while it is still finished or idle.
        unitState = UNIT_READY;
        return 1;
    default:
        unitState = UNIT_READY;
        return 1;
    }
}

// Maps the unit's return byte to a number of the card error table. Bytes below 0x80 are no error
// and give 0; 0x93, for example, gives 407, the NOT NEW CARD record.
int translateCardErrorCode(unsigned char returnCode)
{
    if ((returnCode & 0x80) == 0)
        return 0;
    switch (returnCode) {
    case 0x80:
        return 420;
    case 0x81:
        return 403;
    case 0x82:
        return 416;
    case 0x83:
        return 404;
    case 0x84:
    case 0x85:
    case 0x87:
        return 419;
    case 0x88:
    case 0x89:
    case 0x8A:
    case 0x8B:
    case 0x8C:
    case 0x8D:
        return 418;
    case 0x8E:
        return 415;
    case 0x8F:
        return 405;
    case 0x90:
        return 406;
    case 0x91:
        return 408;
    case 0x92:
        return 422;
    case 0x93:
        return 407;
    case 0x94:
        return 401;
    // Reached by 0x86 and by 0x95 to 0xFF. The table has no record 400, so searchCardErrorMsg
    // answers it with the closing UNKNOWN ERROR record.
    default:
        return 400;
    }
}

namespace {

// One record of the card error table. The texts are written in UTF-8 and handed out in Shift-JIS
// (converted once, on the first search).
struct CardErrorRecord
{
    int number; // -1 ends the table
    int kind;   // CARD_ERROR_RECOVERY
    const char* name;
    // Lines a record does not give are null, and the search passes that null on to the message.
    const char* japanese[6]; // heading and up to five lines
    const char* english[6];
};

// These macros expand to several strings separated by commas, each filling one line of a record.
// This one takes four of the six lines, so at most two more may follow it.
#define JA_READ_FAILED                                                                             \
    "免許証が認識できませんでした", "Torvane専用の免許証が挿入されていることを確認してください。", \
        "専用の免許証の場合にはデータが破損しています。",                                          \
        "Torvane.NETに会員登録済みであれば再発行申請ができます。"
// Fills the first three lines; the records using it add two more of their own.
#define EN_NOT_RECOGNISED_HEAD                                                                     \
    "$p[20]Your Torvane license was not recognized.$p",                                            \
        "$x[13]Check Torvane Proprietary Licence Card inserted.$x", "$x[13]Or Data broken.$x"
#define JA_ACCESS                                                                                  \
    "アクセスエラー", "免許アクセス時にエラーが発生しました。", "店員をお呼びください。"
#define EN_ACCESS_LOWER                                                                            \
    "Card Access Error", "An error has occurred while accessing license.",                         \
        "Please call an attendant for assistance."
#define JA_UNIT                                                                                    \
    "ユニットエラー", "カードリーダライタからの応答がありません。", "店員をお呼びください"
#define EN_UNIT                                                                                    \
    "CARD UNIT ERROR", "The card reader/writer is not responding.",                                \
        "Please call an attendant for assistance."

// clang-format off
const CardErrorRecord kCARD_ERRORS[] = {
    {401, 3, "READ ERROR",
     {"読み込みエラー", "免許証の読み込みに失敗しました"},
     {"CARD ERROR", "READ FAILED."}},
    {402, 2, "WRITE ERROR",
     {"免許証の書き込みに失敗しました", "今回のプレイは免許証に記録されません。"},
     {"Write Data Failure", "This play will be not recorded."}},
    {403, 1, "CARD JAM",
     {"免許証が詰まりました", "スタートボタンとビューチェンジボタンを押してください。",
      "免許証が排出されない場合には店員をお呼びください。"},
     {"Your Torvane license is jammed.", "$x[10]Please press the Start and View Change buttons.$x",
      "$x[10]If you cannot eject your license, please call an attendant for assistance.$x"}},
    {404, 2, "SHUTTER ERROR",
     {"シャッターエラーです", "差込口に免許証があれば取り除いて",
      "スタートボタンとビューチェンジボタンを押してください。",
      "免許証が取り出せない場合には店員をお呼びください。"},
     {"A shutter error has occurred.",
      "$x[12]If your license is in the slot, please remove it and press$x",
      "$x[12]the Start and View Change buttons. If you cannot remove$x",
      "$x[12]your license, please call an attendant for assistance.$x"}},
    {405, 2, "VERIFY ERROR",
     {"免許証の書き込みに失敗しました", "今回のプレイは免許証に記録されません。"},
     {"Verify Data Failure", "This play will be not recorded."}},
    {406, 3, "UNKNOWN CARD",
     {"カードエラー", "Torvaneの免許証ではありません"},
     {"CARD ERROR", "UNKNOWN CARD"}},
    {407, 0, "NOT NEW CARD",
     {"カードエラー", "店員をお呼びください"},
     {"CARD ERROR", "Please call an attendant for assistance."}},
    {408, 3, "DELETE CARD",
     {"カードエラー", "この免許証は使用済みです。"},
     {"CARD ERROR", "This Torvane license can no longer be used."}},
    {409, 3, "CARD INSERTED WRONG SIDE",
     {"免許証の向きは正しいですか？", "Torvane専用免許証が正しく挿入されているかを確認してください。",
      "正しく挿入されている場合にはデータが破損しています。",
      "Torvane.NETに会員登録済みであれば再発行申請ができます。"},
     {"$p[20]Is the license positioned correctly?$p",
      "$x[12]Please confirm that your Torvane license has been inserted$x",
      "$x[12]correctly. If inserted correctly, data is damaged.$x",
      "$x[12]If you are already a member of Torvane.NET, you can apply$x", "$x[12]for a reissue.$x"}},
    {410, 3, "INTERRUPTED CARD",
     {JA_READ_FAILED},
     {EN_NOT_RECOGNISED_HEAD, "$x[12]If you are already a member of Torvane.NET, you can apply$x",
      "$x[12]for a reissue.$x"}},
    {411, 3, "MERGE FAILED",
     {JA_READ_FAILED},
     {EN_NOT_RECOGNISED_HEAD, "$x[13]If you are already a member of Torvane.NET,$x",
      "$x[13]you can apply for a reissue.$x"}},
    {412, 3, "UNKNOWN ID",
     {JA_READ_FAILED},
     {EN_NOT_RECOGNISED_HEAD, "$x[13]If you are already a member of Torvane.NET,$x",
      "$x[13]you can apply for a reissue.$x"}},
    {413, 3, "UNKNOWN VERSION",
     {"$p[17]免許証のフォーマットバージョンが違います$p",
      "挿入された免許証と本ゲームのバージョンが異なるため、", "プレイすることができません。"},
     {"$p[17]The license's format version is incorrect$p",
      "You cannot play because the inserted license", "is a different version from this game."}},
    {430, 3, "NOT LOC TEST CARD",
     {"本バージョンはロケテスト版です。", "通常お使い頂いているTorvane免許証は使用できません。",
      "免許証は本ロケテスト専用にご購入頂く必要があります。",
      "(免許証購入画面はこの後ゲーム中に表示されます。)"},
     {"This game is Location Test Version", "You cannot play with your license for Ver.4",
      "Please purchase a LocationTest-licence card."}},
    {414, 3, "NEW CARD",
     {"免許証の認識ができませんでした", "免許証を確認してください。"},
     {"$p[20]Your Torvane license was not recognized.$p", "Please check your license."}},
    {415, 0, "CARD CHANGED",
     {"アクセスエラー", "免許証の書き込み時に異常が発生しました。店員をお呼びください。"},
     {"CARD ACCESS ERROR", "An error has occurred while writing license.",
      "Please call an attendant for assistance."}},
    {416, 0, "PRINTER ERROR",
     {"印刷エラーです", "店員をお呼びください。"},
     {"A print error has occurred.", "Please call an attendant for assistance."}},
    {417, 0, "UNIT ERROR", {JA_UNIT}, {EN_UNIT}},
    {418, 0, "UNIT ERROR",
     {JA_ACCESS},
     {"CARD ACCESS ERROR", "An error has occurred while accessing license.",
      "Please call an attendant for assistance."}},
    {419, 0, "UNIT ERROR", {JA_ACCESS}, {EN_ACCESS_LOWER}},
    {420, 0, "UNIT ERROR", {JA_ACCESS}, {EN_ACCESS_LOWER}},
    {421, 0, "UNIT STATUS INCOSISTENT", {JA_ACCESS}, {EN_ACCESS_LOWER}},
    {422, 0, "INTERRUPTED CARD",
     {"$p[15]前回のプレイで正常にデータが記録されませんでした$p",
      "データ復旧ができる場合があります。店員をお呼びください。"},
     {"$p[15]Data was not saved properly last time.$p",
      "You may be able to recover lost data. Please call an attendant for assistance."}},
    {424, 3, "UNKNOWN CARD",
     {"カードエラー", "この免許証は再申請を行っているため使用できません。"},
     {"CARD ACCESS ERROR", "This card is already reissued."}},
    {425, 3, "DISPARITY ID ERROR",
     {"カードエラー", "無効な免許証です"},
     {"CARD ACCESS ERROR", "INVALID CARD."}},
    {426, 0, "CARD EMPTY",
     {"カードエラー", "免許証の在庫がありません。"},
     {"CARD ERROR", "There are no license cards in stock."}},
    {423, 0, "DEAD CARD API", {JA_UNIT}, {EN_UNIT}},
    {429, 3, "UNKNOWN CARD ERROR",
     {"不明なカードエラー", "予期しないカードエラーが発生しました。", "このカードは使用できません。"},
     {"UNKNOWN CARD ERROR", "Unexpected card error occured.", "This card can't be used."}},
    {-1, 0, "UNKNOWN ERROR",
     {"アクセスエラー", "免許証のアクセス時に異常が発生しました。店員をお呼びください。"},
     {"CARD ACCESS ERROR", "An Error has occured while accessing license.",
      "Please call an attendant for assistance."}},
};
// clang-format on

#undef JA_READ_FAILED
#undef EN_NOT_RECOGNISED_HEAD
#undef JA_ACCESS
#undef EN_ACCESS_LOWER
#undef JA_UNIT
#undef EN_UNIT

// Counts the closing record as well, because the search can return it and its Japanese text must
// be converted too.
constexpr int kCARD_ERROR_COUNT = int(sizeof(kCARD_ERRORS) / sizeof(kCARD_ERRORS[0]));
// The longest Japanese line is well under 128 characters; Shift-JIS takes two bytes each.
constexpr int kSJIS_CAPACITY = 256;

// The Shift-JIS forms of the Japanese texts, made once.
struct SjisTexts
{
    // Indexed by the same record and line numbers as kCARD_ERRORS, so both tables stay in step
    // when records are added or moved.
    char text[kCARD_ERROR_COUNT][6][kSJIS_CAPACITY];
};

SjisTexts makeSjisTexts()
{
    // Zeroed first, so a line without a text is an empty string here.
    SjisTexts made{};
    for (int r = 0; r < kCARD_ERROR_COUNT; ++r) {
        for (int line = 0; line < 6; ++line) {
            const char* utf8 = kCARD_ERRORS[r].japanese[line];
            if (utf8 != nullptr)
                shiftjis::fromUtf8(made.text[r][line], kSJIS_CAPACITY, utf8);
        }
    }
    return made;
}

// The table is built on the first call, and the language guarantees that this happens once even if
// threads arrive together. It then lives until the program ends, which is why messages can hold
// plain pointers into it.
const SjisTexts& sjisTexts()
{
    static const SjisTexts texts = makeSjisTexts();
    return texts;
}

} // namespace

// Fills the message with the record of the given number and returns that record's kind. For 407
// the scan stops at index 6 and returns 0. The message receives pointers, not copies, so its texts
// must not be freed or written to.
int searchCardErrorMsg(sErrorMsg& message, int number)
{
    const SjisTexts& sjis = sjisTexts();
    int r = 0;
    // Scans from the front, since the numbers are not in order (430 stands between 413 and 414).
    // The first record whose number is not positive ends the scan, so a new record needs a
    // positive number and a place before the closing one. Unknown numbers, 0 included, end at that
    // closing record.
    while (kCARD_ERRORS[r].number > 0 && kCARD_ERRORS[r].number != number)
        ++r;
    const CardErrorRecord& record = kCARD_ERRORS[r];
    message.texts[sErrorMsg::kNAME] = record.name;
    // Both language arrays have six entries, so kBLOCK_SIZE must not be greater than 6.
    for (int line = 0; line < sErrorMsg::kBLOCK_SIZE; ++line) {
        // A missing line is handed out as null rather than as the empty converted string, so both
        // languages mark unused lines the same way.
        message.texts[sErrorMsg::kJAPANESE + line] =
            record.japanese[line] != nullptr ? sjis.text[r][line] : nullptr;
        message.texts[sErrorMsg::kENGLISH + line] = record.english[line];
    }
    return record.kind;
}
