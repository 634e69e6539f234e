/*
 * Finds the on-screen message and the severity for a network error code. The table holds its texts
 * as UTF-8 literals; the Japanese ones are converted to Shift-JIS together at the first lookup and
 * kept until the program ends. searchNetworkErrorMsg copies the matching entry into the caller's
 * message and then points its Japanese lines at the converted texts. The converted texts are
 * indexed by the same entry and line numbers as the table, so the two must stay in step.
 */
#include "net/sNetworkErrorCode.h"

#include "carmodel/spec/ShiftJisText.h"
#include "player/sErrorMsg.h"

namespace {

// One row of the table: the code searched for, the severity returned for it (a value of the
// Severity enumeration) and the message with its UTF-8 texts.
struct NetworkErrorEntry
{
    sNetworkErrorCode::enumNetworkErrorCode code;
    int32_t severity;
    sErrorMsg message;
};

typedef sNetworkErrorCode E;

// Title, then the Japanese heading and message, four unused Japanese lines, the English heading
// and message, four unused English lines.
#define RC_MESSAGE(title, jaHeading, jaText, enHeading, enText)                                    \
    sErrorMsg                                                                                      \
    {                                                                                              \
        {                                                                                          \
            title, jaHeading, jaText, nullptr, nullptr, nullptr, nullptr, enHeading, enText,       \
                nullptr, nullptr, nullptr, nullptr                                                 \
        }                                                                                          \
    }
// Supplies the title that the specific errors share; the default entry has its own title and so
// uses RC_MESSAGE directly.
#define RC_NET(jaHeading, jaText, enHeading, enText)                                               \
    RC_MESSAGE("NETWORK ERROR", jaHeading, jaText, enHeading, enText)

// Searched in order; the default entry (599) ends the table.
// clang-format off
const NetworkErrorEntry kNetworkErrors[] = {
    {E::DHCP_ERROR, 2, RC_NET("ＤＨＣＰ取得エラー",
        "有効なＩＰアドレスが取得できません。\nオフライン・シングル状態で起動します。",
        "DHCP Acquisition Error",
        "IP address could not be obtained.\nResuming operation in offline single player mode.")},
    {E::IP_ADDRESS_ERROR, 2, RC_NET("ＩＰアドレスエラー",
        "有効なＩＰアドレスが設定されていません。\nオフライン・シングル状態で起動します。",
        "IP Address Error",
        "Proper IP address has not been set.\nResuming operation in offline single player mode.")},
    {E::GATEWAY_ERROR, 1, RC_NET("ＧＡＴＥＷＡＹエラー",
        "デフォルトゲートウェイの取得に失敗しました。\nこの設定では起動出来ません。",
        "Gateway Error",
        "Default gateway acquisition has failed.\nCannot operate under this setting.")},
    {E::DNS_ERROR, 1, RC_NET("ＤＮＳエラー",
        "プライマリＤＮＳの取得に失敗しました。\nこの設定では起動出来ません。",
        "DNS Error",
        "Primary DNS acquisition has failed. \nCannot operate under this setting.")},
    {E::ROUTER_ERROR, 2, RC_NET("ネットワーク回線エラー",
        "店舗ルーターが認識できません。\nオフライン状態で起動します。",
        "Network Error",
        "Store router cannot be recognized. \nResuming operation in offline mode.")},
    {E::LINE_ERROR, 1, RC_NET("ネットワーク回線エラー",
        "この通信回線では起動出来ません。\n専用回線に接続してください。",
        "Network Error",
        "Cannot operate on this communication line. \nPlease connect to a proper line.")},
    {E::HOST_RESOLVE_ERROR, 2, RC_NET("ネットワーク名前解決エラー",
        "ホストの検出に失敗しました。",
        "NETWORK HOST RESOLVE ERRORR",
        "DNS UNRESOLVE SERVER HOST.")},
    {E::ROUTER_ADDRESS_ERROR, 1, RC_NET("ＩＰアドレスエラー",
        "店舗ルータのＩＰアドレスが異常です。",
        "IP ADDRESS ERROR",
        "STORE ROUTER's IP ADDRESS OUT OF RANGE.")},
    {E::SERVER_BOX_ERROR, 2, RC_NET("サーバーボックス認識エラー",
        "サーバーボックスとの接続が確認できません。\nオフライン・シングル設定状態で起動します。",
        "Server Box Recognition Error",
        "Cannot confirm connection to server box. \nResuming operation in offline mode.")},
    {E::SEAT_NUMBER_ERROR, 1, RC_NET("SEAT NUMBER 設定エラー",
        "SEAT NUMBER の設定が他の筐体と重なっています。\n設定をご確認ください。",
        "SEAT NUMBER Setting Error",
        "SEAT NUMBER setting is conflicting. \nPlease confirm setting.")},
    {E::PAIR_MACHINE_ERROR, 2, RC_NET("ペア筐体認識エラー",
        "ペア筐体との接続が確認できません\nシングル設定状態として起動します。",
        "Pair-Machine Recognition Error",
        "Cannot confirm connection to pair-machine.\nResuming operation in single setting mode.")},
    {E::CARRIER_DOWN, 2, RC_NET("オフライン状態",
        "ネットワークの接続が確認できません\nシングル設定状態として起動します。",
        "NETWORK CARRIER IS DOWN",
        "STARTUP GAME WITH STANDALONE MODE.")},
    {E::VERSION_MISMATCH, 1, RC_NET("バージョンエラー",
        "ペア筐体のプログラムバージョンが違います。\nバージョンを確認して再起動してください。。",
        "CABINET VERSION MISMATCH",
        "PAIR CABINET IS MAYBE OLDER VERSION.\n STARTUP GAME WITH STANDALONE MODE.")},
    {E::NETWORK_DATA_ERROR, 2, RC_NET("ネットワークデータエラーです",
        "オフラインプレイとなります。",
        "A network error has occurred.",
        "Switching to offline play.")},
    {E::SAVED_TO_LICENSE_ONLY, 2, RC_NET("免許証のみへのデータ保存となります",
        "次回オンラインプレイ時に、Torvane.NETに反映されます。",
        "Data will only be saved to the license.",
        "It will be on Torvane.NET the next time you play online.")},
    {E::ONLINE_BATTLE_UNAVAILABLE, 2, RC_NET("ネットワークエラーです",
        "現在、全国対戦を続けてプレイ出来ません。",
        "A network error has occurred.",
        "Cannot continue Online Battle at the moment.")},
    {E::UNKNOWN_ERROR, 0, RC_MESSAGE("UNKNOWN ERROR", "ネットワークエラー",
        "店員をお呼びください。",
        "A network error has occurred.",
        "Please call an attendant for assistance.")},
};
// clang-format on
static_assert(sizeof(kNetworkErrors) / sizeof(kNetworkErrors[0]) == 17, "the table has 17 entries");

#undef RC_NET
#undef RC_MESSAGE

// Also sizes the array of converted texts, which therefore grows with the table. A new entry must
// stand before the default one, where the search stops, and the count asserted above must be
// raised with it.
constexpr int kENTRY_COUNT = int(sizeof(kNetworkErrors) / sizeof(kNetworkErrors[0]));
// The longest Japanese text is well under 128 characters; Shift-JIS takes two bytes each.
constexpr int kSJIS_CAPACITY = 256;

// The Shift-JIS forms of the Japanese texts, the code the error windows draw, made once.
struct SjisTexts
{
    // The capacity is in bytes and includes the terminator, so a text of 100 double-byte
    // characters takes 201 of the 256.
    char text[kENTRY_COUNT][sErrorMsg::kBLOCK_SIZE][kSJIS_CAPACITY];
};

// Converts the Japanese lines of all entries in one pass, writing each to the slot with the same
// entry and line number.
SjisTexts makeSjisTexts()
{
    // The braces zero the whole array, so a slot that gets no text below holds an empty string.
    SjisTexts made{};
    for (int e = 0; e < kENTRY_COUNT; ++e) {
        for (int line = 0; line < sErrorMsg::kBLOCK_SIZE; ++line) {
            const char* utf8 = kNetworkErrors[e].message.japanese(line);
            if (utf8 != nullptr)
                shiftjis::fromUtf8(made.text[e][line], kSJIS_CAPACITY, utf8);
        }
    }
    return made;
}

// Hands out the one shared set of converted texts. Messages keep pointers into it, so it must
// outlive them and never be rebuilt or moved.
const SjisTexts& sjisTexts()
{
    // A local static is built at the first call, and the language makes concurrent first calls
    // wait for that one build.
    static const SjisTexts texts = makeSjisTexts();
    return texts;
}

} // namespace

// Walks the table from the front, and the first match wins. Code 6002 stops at the pair-machine
// entry and returns 2; code 700 matches no entry, runs on to the default one and returns 0.
int32_t searchNetworkErrorMsg(sErrorMsg& message, sNetworkErrorCode::enumNetworkErrorCode code)
{
    for (int e = 0; e < kENTRY_COUNT; ++e) {
        const NetworkErrorEntry& entry = kNetworkErrors[e];
        // The second test makes the default entry match any code, which is why it has to be last:
        // entries behind it would never be reached.
        if (entry.code == code || entry.code == E::UNKNOWN_ERROR) {
            // Copies the title and the English lines as they are; the Japanese lines still point
            // at UTF-8 until the loop below replaces them.
            message = entry.message;
            // Lines without Japanese text stay null instead of pointing at an empty string, so
            // null still marks an unused line.
            for (int line = 0; line < sErrorMsg::kBLOCK_SIZE; ++line)
                if (entry.message.japanese(line) != nullptr)
                    message.texts[sErrorMsg::kJAPANESE + line] = sjisTexts().text[e][line];
            return entry.severity;
        }
    }
    return 0; // not reached: the default entry ends the table
}
