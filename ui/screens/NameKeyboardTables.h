#pragma once
// The name keyboard's tables of cells, apart from the keyboard so that the font generator can
// give the game's fonts every character a cell shows.

namespace name_keyboard {

inline constexpr int kTABLES_JP = 3;

// The cells, row-major, in UTF-8; shown and compared in their Shift-JIS form.
inline constexpr const char* kNAME_TABLE_EN =
    "ＡＢＣＤＥＦＧＨＩＪＫＬ"
    "ＭＮＯＰＱＲＳＴＵＶＷＸ"
    "ＹＺ１２３４５６７８９０"
    "！？（）＜＞；：／｜＾＿"
    "＋－＊＝＠■■■■■■終";
inline constexpr const char* kNAME_TABLES_JP[kTABLES_JP] = {
    "あかさたなはまやらわぁゃ片"
    "いきしちにひみゆりをぃゅ英"
    "うくすつぬふむよるんぅょ■"
    "えけせてねへめ゛れっぇ＿■"
    "おこそとのほも゜ろーぉ■終",
    "アカサタナハマヤラワァャ平"
    "イキシチニヒミユリヲィュ英"
    "ウクスツヌフムヨルンゥョ■"
    "エケセテネヘメ゛レッェ＿■"
    "オコソトノホモ゜ローォ■終",
    "ＡＢＣＤＥＦＧＨＩＪＫＬ片"
    "ＭＮＯＰＱＲＳＴＵＶＷＸ英"
    "ＹＺ１２３４５６７８９０■"
    "！？（）＜＞；：／＼＾～■"
    "＋－＊＝・×○＠＿｜■■終",
};
// The voiced and semi-voiced forms the mark keys give (from the keyboard's tables of the
// characters that take a mark, in the same order).
inline constexpr const char* kVOICED_TO =
    "がぎぐげござじずぜぞだぢづでどばびぶべぼヴガギグゲゴザジズゼゾダヂヅデドバビブベボ";
inline constexpr const char* kSEMI_TO = "ぱぴぷぺぽパピプペポ";

} // namespace name_keyboard
