/*
 * Looks up a prefecture name by zero-based home area in a fixed UTF-8 table and converts it to
 * Shift-JIS in the caller's buffer.
 */
#include "player/cPrefNameDB.h"

#include "carmodel/spec/ShiftJisText.h"

// Lookup goes by array position, not by the number field: home area 12 yields the entry numbered
// 13.
const cPrefNameDB::sPrefData cPrefNameDB::_saPrefInfoArray[kCOUNT] = {
    {1, "北海道"},   {2, "青森県"},   {3, "岩手県"},   {4, "宮城県"},   {5, "秋田県"},
    {6, "山形県"},   {7, "福島県"},   {8, "茨城県"},   {9, "栃木県"},   {10, "群馬県"},
    {11, "埼玉県"},  {12, "千葉県"},  {13, "東京都"},  {14, "神奈川県"}, {15, "新潟県"},
    {16, "富山県"},  {17, "石川県"},  {18, "福井県"},  {19, "山梨県"},  {20, "長野県"},
    {21, "岐阜県"},  {22, "静岡県"},  {23, "愛知県"},  {24, "三重県"},  {25, "滋賀県"},
    {26, "京都府"},  {27, "大阪府"},  {28, "兵庫県"},  {29, "奈良県"},  {30, "和歌山県"},
    {31, "鳥取県"},  {32, "島根県"},  {33, "岡山県"},  {34, "広島県"},  {35, "山口県"},
    {36, "徳島県"},  {37, "香川県"},  {38, "愛媛県"},  {39, "高知県"},  {40, "福岡県"},
    {41, "佐賀県"},  {42, "長崎県"},  {43, "熊本県"},  {44, "大分県"},  {45, "宮崎県"},
    {46, "鹿児島県"}, {47, "沖縄県"},
};

bool cPrefNameDB::getName(int32_t homeArea, char* out, size_t size)
{
    if (out == nullptr || size == 0)
        return false;
    // Emptied before the range checks, so a rejected index still leaves a terminated string.
    out[0] = '\0';
    // The size limit keeps the cast to int below from overflowing.
    if (homeArea < 0 || homeArea >= kCOUNT || size > size_t(INT32_MAX))
        return false;
    return shiftjis::fromUtf8(out, int(size), _saPrefInfoArray[homeArea].name) >= 0;
}
