// The outline text markup: the commands of every escape, the attributes they carry, malformed
// and cut arguments, limits, variables with formats, modifiers and encodings, the name look-ups,
// and the two ways of taking a text literally. The last test keeps the seeds of the fuzz target
// (fuzz/corpus/olf_markup) in step with what it makes; with RC_WRITE_OLF_MARKUP_CORPUS set it
// writes them anew.
#include "fuzz/OlfMarkupFuzz.h"
#include "text/CodeUtils.h"
#include "text/Lib_sFontDef.h"
#include "text/sOlfFontStringParser.h"
#include "tests/CorpusCheck.h"
#include "tests/text/VariantValues.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

using Parser = _sOlfFontStringParser;

namespace {

// Colours reach the renderer as 0xAARRGGBB, while the markup writes them as RRGGBBAA. The markup
// 00FF00FF therefore becomes 0xFF00FF00, an opaque green.
constexpr uint32_t kGREEN = 0xFF00FF00u;
constexpr uint32_t kBLUE = 0xFF0000FFu;

// Initial colours, all different, so that a corner that takes the wrong colour shows.
const uint32_t kInitialColors[4] = {0x11111111u, 0x22222222u, 0x33333333u, 0x44444444u};

// Initial attributes of every parse, each distinct from what the markup sets in the tests.
Parser::ParseObj baseParse()
{
    Parser::ParseObj parse;
    parse.usSlot = 1;
    parse.ulFlags = 0x20001; // anti-aliasing and the text object's vertical-forms bit
    parse.ulWidth = 32;
    // Height differs from width, as the two offsets differ from each other, so an escape that
    // restores the wrong one of a pair is caught.
    parse.ulHeight = 30;
    parse.lOffsetX = 1;
    parse.lOffsetY = 2;
    parse.pColors = kInitialColors;
    parse.lBold = -1;
    parse.ulEdge = 2;
    parse.edgeColor = 0xFF000000u;
    parse.lCharPitch = 7;
    parse.lEncoding = 1;
    return parse;
}

// A command with a copy of the colours it pointed at, which live in the parser.
struct Parsed : Parser::CmdInfo
{
    // Filled by parseAll for colour commands; for other commands it keeps whatever the last colour
    // change left there, so read it only after checking ulType.
    uint32_t aColors[4] = {};
};

// The parse settings are taken by value, so setting the text here does not alter the caller's
// object. The parser reads straight from the string's storage, and both live until the commands
// have been collected.
std::vector<Parsed> parseAll(const std::u16string& text, Parser::ParseObj parse)
{
    parse.pText = reinterpret_cast<const uint16_t*>(text.data());
    parse.ulLength = uint32_t(text.size());
    Parser parser(&parse);
    std::vector<Parsed> commands;
    // One record is reused for the whole parse, and a command writes just the fields it owns. A
    // line break after a glyph thus still carries that glyph's code, so a test must look at ulType
    // before trusting another field.
    Parsed info;
    // Far more than any text here gives: a parse that never ends fails instead of hanging.
    while (commands.size() < 100000 && parser.getNext(info)) {
        // pColors points into the parser, where the next change overwrites the four words, and the
        // parser is gone when this function returns. Without the copy, $C[FF0000FF]$C would show
        // the second set of colours for both commands.
        if (info.ulType == Parser::kCMD_COLOR)
            std::memcpy(info.aColors, info.pColors, sizeof info.aColors);
        commands.push_back(info);
    }
    EXPECT_LT(commands.size(), 100000u) << "the parse did not end";
    return commands;
}

std::vector<Parsed> parseAll(const std::u16string& text)
{
    return parseAll(text, baseParse());
}

// No leading zeros are written, so an expected colour of 0x01000000 is spelled 1000000 and
// transparent black is a single 0.
std::string hex(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%X", value);
    return text;
}

// The %g format drops needless zeros: 2.0 is written as 2 and 0.5 as 0.5, which is how the
// expected strings spell the scales.
std::string scale(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", double(value));
    return text;
}

// One word per command: a printable glyph as itself, others as U+code; "|" a line break;
// C{colours} a colour change; G(name) a gaiji; E(name,x,y) a sprite.
std::string describe(const std::vector<Parsed>& commands)
{
    std::string out;
    for (const Parsed& c : commands) {
        if (!out.empty())
            out += ' ';
        switch (c.ulType) {
        case Parser::kCMD_GLYPH:
            // A space lies outside this range and appears as U+20, because a bare blank could not
            // be told from the separator between words. A bar glyph would look the same as a line
            // break, so expected texts here avoid it.
            if (c.usCode > 0x20 && c.usCode < 0x7F)
                out += char(c.usCode);
            else
                out += "U+" + hex(c.usCode);
            break;
        case Parser::kCMD_GAIJI:
            out += std::string("G(") + c.szName + ")";
            break;
        case Parser::kCMD_COLOR:
            out += "C{" + hex(c.aColors[0]) + "," + hex(c.aColors[1]) + "," + hex(c.aColors[2])
                   + "," + hex(c.aColors[3]) + "}";
            break;
        case Parser::kCMD_NEWLINE:
            out += "|";
            break;
        case Parser::kCMD_SPRITE:
            out += std::string("E(") + c.szName + "," + scale(c.fScaleX) + "," + scale(c.fScaleY)
                   + ")";
            break;
        // A command type missing from this switch still leaves a visible mark with its number, so
        // a new type makes the comparison fail instead of vanishing from the text.
        default:
            out += "?" + std::to_string(c.ulType);
        }
    }
    return out;
}

// The glyph codes of a parse, line breaks as '|'; other commands as '?'.
template <typename Command>
std::u16string glyphs(const std::vector<Command>& commands)
{
    // The element type is a template parameter because callers pass vectors of Parsed and also of
    // plain CmdInfo. The codes are kept at full 16 bits, so full-width and half-width forms stay
    // distinct.
    std::u16string out;
    for (const Command& c : commands)
        out += c.ulType == Parser::kCMD_GLYPH     ? char16_t(c.usCode)
               : c.ulType == Parser::kCMD_NEWLINE ? u'|'
                                                  : u'?';
    return out;
}

std::string narrow(const std::u16string& text)
{
    // Used for messages and for comparing text that is mostly ASCII. Each unit from 0x80 up
    // becomes one #, so the length is kept, but two different kana look alike; where that matters
    // the wide strings are compared too.
    std::string out;
    for (char16_t c : text)
        out += c < 0x80 ? char(c) : '#';
    return out;
}

struct StructureCase
{
    const char* name;
    std::u16string text;
    std::string expected;
};

TEST(OlfMarkup, CommandsOfTextAndEscapes)
{
    // The zero is kept in a string of its own, built with a length. Inside a literal it would end
    // the text at the conversion to u16string, and the cases that need a zero in the middle would
    // silently test a shorter text.
    const std::u16string nul(1, u'\0');
    // Several cases guard against narrowing a character before testing it: U+0150 has the low byte
    // of P, and U+305D that of a closing bracket. A code keeps its low 16 bits, so 12345 gives
    // U+2345. For colours, corners left out take the first one; in the five-colour case the fourth
    // reads 4FF, that is 000004FF, and so becomes FF000004.
    const StructureCase cases[] = {
        {"two plain characters", u"ab", "a b"},
        {"empty text", u"", ""},
        {"dollar dollar is a dollar", u"a$$b", "a $ b"},
        {"unknown letter shows the dollar and the letter", u"a$Qb", "a $ Q b"},
        {"unknown character after the dollar", u"$-1", "$ - 1"},
        {"letter whose low byte is an escape is no escape", u"$\u0150x", "$ U+150 x"},
        {"full-width dollar is a glyph", u"\uFF04Px", "U+FF04 P x"},
        {"CR LF is one line break", u"a\r\nb", "a | b"},
        {"CR alone is a line break", u"a\rb", "a | b"},
        {"LF alone is a line break", u"a\nb", "a | b"},
        {"CR CR is two line breaks", u"a\r\rb", "a | | b"},
        {"LF CR is two line breaks", u"a\n\rb", "a | | b"},
        {"CR at the end", u"a\r", "a |"},
        {"N escape", u"a$Nb", "a | b"},
        {"letters in either case", u"$n$u[41]$e[i]$g[g]", "| A E(i,1,1) G(g)"},
        {"dollar before a line break", u"$\nx", "$ | x"},
        {"dollar as the last character", u"ab$", "a b"},
        {"dollar alone", u"$", ""},
        {"zero ends the text", u"a" + nul + u"b", "a"},
        {"0x1A ends the text",
         u"a\x1A"
         u"b",
         "a"},
        {"zero after a dollar ends the text", u"a$" + nul + u"b", "a $"},
        {"U gives the code", u"$U[3042]", "U+3042"},
        {"U with leading zeros", u"$U[0041]x", "A x"},
        {"U keeps the low 16 bits", u"$U[12345]", "U+2345"},
        {"U without a bracket gives nothing", u"$Ux", "x"},
        {"U with a letter of another case", u"$u[4a]", "J"},
        {"G gives a gaiji", u"a$G[star]b", "a G(star) b"},
        {"G without a bracket gives nothing", u"$Gx", "x"},
        {"G with an empty name", u"$G[]x", "G() x"},
        {"E with a name", u"$E[icon]", "E(icon,1,1)"},
        {"E with one scale", u"$E[icon:2]", "E(icon,2,1)"},
        {"E with two scales", u"$E[icon:0.5:3]", "E(icon,0.5,3)"},
        {"E with a scale that does not parse", u"$E[icon:big]", "E(icon,0,1)"},
        {"E with a scale that is not finite", u"$E[icon:inf:nan]", "E(icon,0,0)"},
        {"E without a bracket gives nothing", u"$Ex", "x"},
        {"state escapes give no command", u"$A$B$I$S$O$F$M$P$T$X$Yz", "z"},
        {"state escapes with arguments give no command",
         u"$B[1]$I[1]$O[1:FF]$F[2]$M[3]$P[4]$T[5:6]$X[7]$Y[8]z", "z"},
        {"C with one colour", u"$C[FF0000FF]", "C{FFFF0000,FFFF0000,FFFF0000,FFFF0000}"},
        {"C without a bracket gives the initial colours", u"$C[FF0000FF]$C",
         "C{FFFF0000,FFFF0000,FFFF0000,FFFF0000} C{11111111,22222222,33333333,44444444}"},
        {"C with two colours", u"$C[FF0000FF:00FF00FF]", "C{FFFF0000,FF00FF00,FFFF0000,FFFF0000}"},
        {"C with three colours", u"$C[FF0000FF:00FF00FF:0000FFFF]",
         "C{FFFF0000,FF00FF00,FF0000FF,FFFF0000}"},
        {"C with four colours", u"$C[FF0000FF:00FF00FF:0000FFFF:FFFFFF80]",
         "C{FFFF0000,FF00FF00,FF0000FF,80FFFFFF}"},
        {"C with a fifth colour: the fourth reads to the bracket", u"$C[1:2:3:4FF:5]x",
         "C{1000000,2000000,3000000,FF000004} x"},
        {"C with leading zeros left out", u"$C[FF]", "C{FF000000,FF000000,FF000000,FF000000}"},
        {"C that does not parse is transparent black", u"$C[red]", "C{0,0,0,0}"},
        {"no table: a variable inserts nothing", u"a$[0]b", "a b"},
        // Arguments cut by the end of the text: the character that uses the text up is not
        // part of them.
        {"bracket as the last character is a glyph", u"$P[", "["},
        {"escape letter as the last character", u"$P", ""},
        {"argument cut by the end", u"$U[3042", "U+304"},
        {"argument cut by a zero keeps what came before", u"$U[41" + nul + u"zz", "A"},
        {"name cut by the end", u"$G[star", "G(sta)"},
        {"argument list closed by the last character", u"$U[41]", "A"},
        {"kana with a bracket as low byte does not close a name", u"$G[\u305Dx]y", "G(]x) y"},
    };
    for (const StructureCase& c : cases)
        EXPECT_EQ(describe(parseAll(c.text)), c.expected) << c.name;
}

struct AttributeCase
{
    const char* name;
    std::u16string markup; // followed by a glyph x whose attributes are checked
    // The check gets the glyph's full attribute set, so a case can also assert what its markup
    // must leave alone, such as the height after $X.
    std::function<void(const Parser::CmdInfo&)> check;
};

TEST(OlfMarkup, AttributesOfTheFollowingGlyph)
{
    // The flag values follow from the starting 0x20001. Clearing 0x1 turns anti-aliasing off, 0x2
    // marks an edge, 0x4 and 0x10 are the italic bits for $I[1] and $I[2], 0x20 is bold and
    // 0x40000 the shadow. So $B gives 0x20021 and $I[2]$I[1] gives 0x20015. The 0x20000 bit is out
    // of the markup's reach and must survive each case.
    const AttributeCase cases[] = {
        {"initial attributes", u"",
         [](const Parser::CmdInfo& c) {
             EXPECT_EQ(c.usSlot, 1u);
             EXPECT_EQ(c.ulFlags, 0x20001u);
             EXPECT_EQ(c.ulWidth, 32u);
             EXPECT_EQ(c.ulHeight, 30u);
             EXPECT_EQ(c.lOffsetX, 1);
             EXPECT_EQ(c.lOffsetY, 2);
             EXPECT_EQ(c.lBold, -1);
             EXPECT_EQ(c.ulEdge, 2u);
             EXPECT_EQ(c.edgeColor, 0xFF000000u);
             EXPECT_EQ(c.lCharPitch, 7);
         }},
        {"P sets width and height", u"$P[24]",
         [](const Parser::CmdInfo& c) {
             EXPECT_EQ(c.ulWidth, 24u);
             EXPECT_EQ(c.ulHeight, 24u);
         }},
        {"P without a bracket restores both", u"$P[24]$P",
         [](const Parser::CmdInfo& c) {
             // A bare $P goes back to the values the parse started with, not to the values before
             // the last change, and width and height each return to their own.
             EXPECT_EQ(c.ulWidth, 32u);
             EXPECT_EQ(c.ulHeight, 30u);
         }},
        {"p in lower case", u"$p[24]", [](const Parser::CmdInfo& c) { EXPECT_EQ(c.ulWidth, 24u); }},
        {"X sets the width only", u"$X[10]",
         [](const Parser::CmdInfo& c) {
             EXPECT_EQ(c.ulWidth, 10u);
             EXPECT_EQ(c.ulHeight, 30u);
         }},
        {"X without a bracket", u"$P[5]$X",
         [](const Parser::CmdInfo& c) {
             EXPECT_EQ(c.ulWidth, 32u);
             // The height stays at the 5 set by $P, as a bare $X restores its own half of the size
             // and nothing else.
             EXPECT_EQ(c.ulHeight, 5u);
         }},
        {"Y sets the height only", u"$Y[11]",
         [](const Parser::CmdInfo& c) {
             EXPECT_EQ(c.ulWidth, 32u);
             EXPECT_EQ(c.ulHeight, 11u);
         }},
        {"Y without a bracket", u"$P[5]$Y",
         [](const Parser::CmdInfo& c) {
             EXPECT_EQ(c.ulWidth, 5u);
             EXPECT_EQ(c.ulHeight, 30u);
         }},
        {"F sets the slot", u"$F[3]", [](const Parser::CmdInfo& c) { EXPECT_EQ(c.usSlot, 3u); }},
        {"F without a bracket", u"$F[3]$F",
         [](const Parser::CmdInfo& c) { EXPECT_EQ(c.usSlot, 1u); }},
        {"M sets the pitch", u"$M[-2]",
         [](const Parser::CmdInfo& c) { EXPECT_EQ(c.lCharPitch, -2); }},
        {"M without a bracket", u"$M[5]$M",
         [](const Parser::CmdInfo& c) { EXPECT_EQ(c.lCharPitch, 7); }},
        {"T with x only takes the initial y", u"$T[5]",
         [](const Parser::CmdInfo& c) {
             EXPECT_EQ(c.lOffsetX, 5);
             // A missing second argument falls back to the initial offset, not to the current one
             // and not to 0.
             EXPECT_EQ(c.lOffsetY, 2);
         }},
        {"T with x and y", u"$T[-5:-6]",
         [](const Parser::CmdInfo& c) {
             EXPECT_EQ(c.lOffsetX, -5);
             EXPECT_EQ(c.lOffsetY, -6);
         }},
        {"T without a bracket", u"$T[5:6]$T",
         [](const Parser::CmdInfo& c) {
             EXPECT_EQ(c.lOffsetX, 1);
             EXPECT_EQ(c.lOffsetY, 2);
         }},
        {"B toggles bold", u"$B",
         [](const Parser::CmdInfo& c) {
             EXPECT_EQ(c.ulFlags, 0x20021u);
             EXPECT_EQ(c.lBold, -1);
         }},
        {"B twice is off again", u"$B$B",
         [](const Parser::CmdInfo& c) { EXPECT_EQ(c.ulFlags, 0x20001u); }},
        {"B with a strength", u"$B[3]",
         [](const Parser::CmdInfo& c) {
             EXPECT_EQ(c.ulFlags, 0x20021u);
             // Giving a strength switches bold on whatever its state, while the bare escape flips
             // it. A text that needs bold for certain therefore has to give the strength.
             EXPECT_EQ(c.lBold, 3);
         }},
        {"B with a strength sets, never toggles", u"$B[3]$B[4]",
         [](const Parser::CmdInfo& c) {
             EXPECT_EQ(c.ulFlags, 0x20021u);
             EXPECT_EQ(c.lBold, 4);
         }},
        {"O with width and colour", u"$O[3:000000FF]",
         [](const Parser::CmdInfo& c) {
             EXPECT_EQ(c.ulFlags, 0x20003u);
             EXPECT_EQ(c.ulEdge, 3u);
             EXPECT_EQ(c.edgeColor, 0xFF000000u);
         }},
        {"O with a width keeps the colour", u"$O[4]",
         [](const Parser::CmdInfo& c) {
             EXPECT_EQ(c.ulEdge, 4u);
             EXPECT_EQ(c.edgeColor, 0xFF000000u);
         }},
        {"O colour in RRGGBBAA", u"$O[1:11223344]",
         [](const Parser::CmdInfo& c) { EXPECT_EQ(c.edgeColor, 0x44112233u); }},
        {"O without a bracket after O with one clears the flag", u"$O[3:000000FF]$O",
         [](const Parser::CmdInfo& c) {
             EXPECT_EQ(c.ulFlags, 0x20001u);
             // Turning the edge off clears its flag and leaves the width at 3, so the flag decides
             // whether there is an edge, not a width of zero.
             EXPECT_EQ(c.ulEdge, 3u);
         }},
        {"I with 2", u"$I[2]", [](const Parser::CmdInfo& c) { EXPECT_EQ(c.ulFlags, 0x20011u); }},
        {"I with 1", u"$I[1]", [](const Parser::CmdInfo& c) { EXPECT_EQ(c.ulFlags, 0x20005u); }},
        {"I with another number", u"$I[7]",
         [](const Parser::CmdInfo& c) { EXPECT_EQ(c.ulFlags, 0x20005u); }},
        {"I keeps other italic bits", u"$I[2]$I[1]",
         [](const Parser::CmdInfo& c) { EXPECT_EQ(c.ulFlags, 0x20015u); }},
        {"I without a bracket clears every italic bit", u"$I[2]$I[1]$I",
         [](const Parser::CmdInfo& c) { EXPECT_EQ(c.ulFlags, 0x20001u); }},
        {"A toggles anti-aliasing", u"$A",
         [](const Parser::CmdInfo& c) { EXPECT_EQ(c.ulFlags, 0x20000u); }},
        {"S toggles the shadow", u"$S",
         [](const Parser::CmdInfo& c) { EXPECT_EQ(c.ulFlags, 0x60001u); }},
        {"S twice", u"$S$S", [](const Parser::CmdInfo& c) { EXPECT_EQ(c.ulFlags, 0x20001u); }},
        {"number that does not parse is 0", u"$P[zz]",
         [](const Parser::CmdInfo& c) { EXPECT_EQ(c.ulWidth, 0u); }},
        {"number with trailing junk", u"$P[12px]",
         [](const Parser::CmdInfo& c) { EXPECT_EQ(c.ulWidth, 12u); }},
        {"empty argument is 0", u"$M[]",
         [](const Parser::CmdInfo& c) { EXPECT_EQ(c.lCharPitch, 0); }},
        {"a second argument where one is read", u"$P[12:13]",
         [](const Parser::CmdInfo& c) { EXPECT_EQ(c.ulHeight, 12u); }},
        {"argument longer than its limit is cut and consumed",
         u"$P[" + std::u16string(40, u'0') + u"24]",
         [](const Parser::CmdInfo& c) { EXPECT_EQ(c.ulWidth, 0u); }},
        {"argument at its limit", u"$P[" + std::u16string(33, u'0') + u"24]",
         [](const Parser::CmdInfo& c) { EXPECT_EQ(c.ulWidth, 24u); }},
        {"state carries over glyphs and breaks", u"$P[20]a\n$F[2]b",
         [](const Parser::CmdInfo& c) {
             // Neither a glyph nor a line break resets anything: the size set before a still holds
             // for the glyph after the break, along with the new slot.
             EXPECT_EQ(c.ulWidth, 20u);
             EXPECT_EQ(c.usSlot, 2u);
         }},
    };
    // The two long-argument cases bracket the limit. Thirty-three zeros and 24 make 35 characters,
    // which fit and give 24; forty zeros push the 24 past the cut, leaving zeros, so the width is
    // 0. The surplus is still consumed up to the bracket, or its digits would show up as glyphs.
    for (const AttributeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Parsed> commands = parseAll(c.markup + u"x");
        // These are assertions and not expectations because back() on an empty vector is
        // undefined. Checking for the final x also shows that the markup did not swallow the
        // character after it.
        ASSERT_FALSE(commands.empty());
        ASSERT_EQ(commands.back().ulType, Parser::kCMD_GLYPH);
        ASSERT_EQ(commands.back().usCode, u'x');
        c.check(commands.back());
    }
}

TEST(OlfMarkup, ItalicOffClearsABitGivenAtTheStart)
{
    Parser::ParseObj parse = baseParse();
    parse.ulFlags = 0x8 | 0x40;
    const std::vector<Parsed> commands = parseAll(u"a$Ib", parse);
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0].ulFlags, 0x48u);
    EXPECT_EQ(commands[1].ulFlags, 0x40u);
}

TEST(OlfMarkup, NullColoursAreWhiteAndColourChangesPointAtFourWords)
{
    Parser::ParseObj parse = baseParse();
    parse.pColors = nullptr;
    EXPECT_EQ(describe(parseAll(u"$C", parse)), "C{FFFFFFFF,FFFFFFFF,FFFFFFFF,FFFFFFFF}");
    // A change points at the parser's current colours, which hold until its next change.
    Parser::ParseObj text = baseParse();
    const std::u16string markup = u"$C[00FF00FF]a$C[0000FFFF]";
    text.pText = reinterpret_cast<const uint16_t*>(markup.data());
    text.ulLength = uint32_t(markup.size());
    // The parser is driven by hand here because the pointers are looked at while it is alive;
    // parseAll would return after it has gone.
    Parser parser(&text);
    Parser::CmdInfo info;
    ASSERT_TRUE(parser.getNext(info));
    ASSERT_EQ(info.ulType, Parser::kCMD_COLOR);
    EXPECT_EQ(info.pColors[0], kGREEN);
    EXPECT_EQ(info.pColors[3], kGREEN);
    // This call fetches the glyph a and the following one the second colour change, so the blue
    // below comes from the later command.
    ASSERT_TRUE(parser.getNext(info));
    ASSERT_TRUE(parser.getNext(info));
    EXPECT_EQ(info.pColors[0], kBLUE);
    EXPECT_FALSE(parser.getNext(info));
}

TEST(OlfMarkup, CommandsFillOnlyTheirOwnFields)
{
    Parser::ParseObj parse = baseParse();
    const std::u16string text = u"\n$C$E[icon:2:3]$G[g]";
    parse.pText = reinterpret_cast<const uint16_t*>(text.data());
    parse.ulLength = uint32_t(text.size());
    Parser parser(&parse);

    Parser::CmdInfo info;
    // The marker values tell a field that was left alone from one that was written with a default.
    // They are set once and carried through the four commands, so a stray write by an early
    // command would still show later.
    info.usCode = 0x1234;
    info.ulWidth = 999;
    std::strcpy(info.szName, "keep");
    ASSERT_TRUE(parser.getNext(info)); // line break
    EXPECT_EQ(info.ulType, Parser::kCMD_NEWLINE);
    EXPECT_EQ(info.usCode, 0x1234u);
    EXPECT_EQ(info.ulWidth, 999u);
    EXPECT_STREQ(info.szName, "keep");
    EXPECT_EQ(info.pColors, nullptr);

    ASSERT_TRUE(parser.getNext(info)); // colour change
    EXPECT_EQ(info.ulType, Parser::kCMD_COLOR);
    EXPECT_NE(info.pColors, nullptr);
    EXPECT_EQ(info.ulWidth, 999u);
    EXPECT_STREQ(info.szName, "keep");

    ASSERT_TRUE(parser.getNext(info)); // sprite: no size, bold or edge
    EXPECT_EQ(info.ulType, Parser::kCMD_SPRITE);
    EXPECT_STREQ(info.szName, "icon");
    EXPECT_EQ(info.fScaleX, 2.0f);
    EXPECT_EQ(info.fScaleY, 3.0f);
    EXPECT_EQ(info.usSlot, 1u);
    EXPECT_EQ(info.ulFlags, 0x20001u);
    EXPECT_EQ(info.lOffsetX, 1);
    EXPECT_EQ(info.lOffsetY, 2);
    EXPECT_EQ(info.lCharPitch, 7);
    // A sprite command carries slot, flags, offsets and pitch but no size, so the marker is still
    // there. The gaiji that follows does own a size and replaces the 999 with the initial 32.
    EXPECT_EQ(info.ulWidth, 999u);
    EXPECT_EQ(info.usCode, 0x1234u);
    EXPECT_EQ(info.pSprite, nullptr);

    ASSERT_TRUE(parser.getNext(info)); // gaiji without a look-up: the code stays
    EXPECT_EQ(info.ulType, Parser::kCMD_GAIJI);
    EXPECT_STREQ(info.szName, "g");
    EXPECT_EQ(info.ulWidth, 32u);
    EXPECT_EQ(info.lBold, -1);
    EXPECT_EQ(info.usCode, 0x1234u);
    EXPECT_FALSE(parser.getNext(info));
}

// Stands in for the owner of gaiji and sprite names and logs each question, so a test can check
// which names were asked for and in what order.
struct FakeManager
{
    std::map<std::string, uint16_t> gaiji;
    std::map<std::string, int> sprites;
    std::vector<std::string> asked;

    Parser::NameLookup lookup()
    {
        Parser::NameLookup l;
        // The look-up holds a bare pointer to this object, so the object must stay in place and
        // alive for as long as the look-up is used.
        l.pContext = this;
        // A lambda converts to a plain function pointer only when it captures nothing, so the
        // object comes back through the context argument.
        l.pGetGaijiCode = [](void* context, const char* name) -> uint16_t {
            auto* self = static_cast<FakeManager*>(context);
            self->asked.push_back(std::string("G:") + name);
            auto it = self->gaiji.find(name);
            return it == self->gaiji.end() ? 0 : it->second;
        };
        l.pGetEmbeddedSprite = [](void* context, const char* name) -> void* {
            auto* self = static_cast<FakeManager*>(context);
            self->asked.push_back(std::string("E:") + name);
            auto it = self->sprites.find(name);
            // A null answer means the name is unknown. Otherwise the address of the map's own
            // element is returned, which std::map keeps valid when other names are added, so the
            // test can compare it later.
            return it == self->sprites.end() ? nullptr : &it->second;
        };
        return l;
    }
};

TEST(OlfMarkup, NameLookUpsGiveGaijiCodesAndSpriteRecords)
{
    FakeManager manager;
    manager.gaiji["star"] = 0xE000;
    manager.sprites["icon"] = 5;
    const Parser::NameLookup lookup = manager.lookup();
    Parser::ParseObj parse = baseParse();
    parse.pLookup = &lookup;

    const std::vector<Parsed> commands = parseAll(u"$G[star]$G[moon]a$E[icon:2]$E[none]b", parse);
    // Unknown names are handled differently: the gaiji moon still gives a command, with code 0,
    // while the sprite none gives no command at all. The letters a and b around them show that the
    // text goes on normally.
    EXPECT_EQ(describe(commands), "G(star) G(moon) a E(icon,2,1) b");
    ASSERT_EQ(commands.size(), 5u);
    EXPECT_EQ(commands[0].usCode, 0xE000u);
    EXPECT_EQ(commands[1].usCode, 0u) << "an unknown gaiji is code 0";
    EXPECT_EQ(commands[3].pSprite, &manager.sprites["icon"]);
    const std::vector<std::string> asked = {"G:star", "G:moon", "E:icon", "E:none"};
    EXPECT_EQ(manager.asked, asked);

    // Either look-up may be missing.
    Parser::NameLookup gaijiOnly = lookup;
    gaijiOnly.pGetEmbeddedSprite = nullptr;
    parse.pLookup = &gaijiOnly;
    // With no function to ask, the parser cannot tell that none is unknown, so the sprite command
    // comes out after all.
    EXPECT_EQ(describe(parseAll(u"$E[none]$G[star]", parse)), "E(none,1,1) G(star)");
}

TEST(OlfMarkup, NamesAreCutToTheirLimitAndTheRestIsConsumed)
{
    // Sixty-three characters are the longest name kept, and one more unit holds the terminating
    // zero.
    const std::string name63(63, 'n');
    const std::u16string wide63(63, u'n');
    const std::vector<Parsed> whole = parseAll(u"$G[" + wide63 + u"]x");
    ASSERT_EQ(whole.size(), 2u);
    EXPECT_EQ(whole[0].szName, name63);

    const std::vector<Parsed> cut =
        parseAll(u"$E[" + wide63 + u"abcdefgh:2]x" + std::u16string(u"$G[") + wide63 + u"zz]y");
    // The eight surplus letters disappear, but the scale after the colon is still read as 2. The
    // cut thus limits what is stored, not how far the parser looks for the end of the name.
    ASSERT_EQ(describe(cut), "E(" + name63 + ",2,1) x G(" + name63 + ") y");
}

TEST(OlfMarkup, LengthLimitsTheTextAndStartingOverResetsTheState)
{
    const std::u16string text = u"$P[9]abc";
    Parser::ParseObj parse = baseParse();
    parse.pText = reinterpret_cast<const uint16_t*>(text.data());
    // Six units are the five of $P[9] and the letter a, so b and c lie beyond the length and must
    // not be read although the string holds them.
    parse.ulLength = 6;
    Parser parser(&parse);
    Parser::CmdInfo info;
    ASSERT_TRUE(parser.getNext(info));
    EXPECT_EQ(info.usCode, u'a');
    EXPECT_EQ(info.ulWidth, 9u);
    EXPECT_FALSE(parser.getNext(info));
    EXPECT_FALSE(parser.getNext(info)) << "the end stays the end";

    const std::u16string next = u"b";
    parse.pText = reinterpret_cast<const uint16_t*>(next.data());
    parse.ulLength = 1;
    EXPECT_TRUE(parser.setWideString(&parse));
    ASSERT_TRUE(parser.getNext(info));
    EXPECT_EQ(info.usCode, u'b');
    EXPECT_EQ(info.ulWidth, 32u) << "a new text starts from its own attributes";

    parse.ulLength = 0;
    // An unusable text is reported and also drops the earlier one: after each of these calls the
    // parser has nothing left to give, instead of carrying on where it was.
    EXPECT_FALSE(parser.setWideString(&parse));
    EXPECT_FALSE(parser.getNext(info));
    parse.pText = nullptr;
    parse.ulLength = 5;
    EXPECT_FALSE(parser.setWideString(&parse));
    EXPECT_FALSE(parser.getNext(info));
    EXPECT_FALSE(parser.setWideString(nullptr));
    EXPECT_FALSE(parser.getNext(info));

    Parser empty(nullptr);
    EXPECT_FALSE(empty.getNext(info));
}

TEST(OlfMarkup, ArgumentReadersReturnTheirStop)
{
    // The readers share the parser's position, so each call takes up the text just behind the
    // previous stop. Reordering the calls, or adding one, shifts what all later ones see.
    const std::u16string text = u"12:ff]1.5]inf]abcdefgh]tail";
    Parser::ParseObj parse = baseParse();
    parse.pText = reinterpret_cast<const uint16_t*>(text.data());
    parse.ulLength = uint32_t(text.size());
    Parser parser(&parse);
    uint32_t number = 0;
    EXPECT_EQ(parser.getNumber(":]", 2, &number, 10), ':');
    EXPECT_EQ(number, 12u);
    EXPECT_EQ(parser.getNumber("]", 1, &number, 16), ']');
    EXPECT_EQ(number, 0xFFu);
    float value = 0;
    EXPECT_EQ(parser.getFloat("]", 1, &value), ']');
    EXPECT_EQ(value, 1.5f);
    EXPECT_EQ(parser.getFloat("]", 1, &value), ']');
    // The word inf does parse as a float, but a value that is not finite is replaced by 0, so no
    // infinite scale reaches a sprite.
    EXPECT_EQ(value, 0.0f);
    // Four bytes hold three characters and the terminator. The letters defgh are dropped but
    // consumed, which is why the next read starts at tail.
    char out[4];
    EXPECT_EQ(parser.getString("]", 1, out, sizeof out), ']');
    EXPECT_STREQ(out, "abc");
    // Only the first stopCount characters of stops count; the end gives 0.
    char rest[8];
    EXPECT_EQ(parser.getString("]x", 1, rest, sizeof rest), 0);
    EXPECT_STREQ(rest, "tai") << "the character that uses the text up is not part of it";
    Parser::CmdInfo info;
    EXPECT_FALSE(parser.getNext(info));
}

struct VariableCase
{
    const char* name;
    std::u16string text;
    std::u16string expected;
};

using varianttest::floatVariant;
using varianttest::signedVariant;
using varianttest::stringVariant;
using varianttest::unsignedVariant;

TEST(OlfMarkup, VariablesFormatted)
{
    // The cases refer to these values by position, so a new value goes at the end. Index 15 must
    // remain one past the table, or the out-of-range case would start to insert something.
    const _sFontDef::Variant table[] = {
        signedVariant(1234567),         // 0
        signedVariant(42),              // 1
        signedVariant(-1234),           // 2
        unsignedVariant(4000000000u),   // 3
        floatVariant(3.14159f),         // 4
        floatVariant(1234567.5f),       // 5
        stringVariant("AbC"),           // 6
        stringVariant("a-b,c.d+1"),     // 7
        stringVariant(nullptr),         // 8
        signedVariant(0),               // 9
        floatVariant(-2.5f),            // 10
        signedVariant(-2147483647 - 1), // 11
        stringVariant("x$Cy"),          // 12
        stringVariant("$[12]"),         // 13
        signedVariant(-123),            // 14
    };
    Parser::ParseObj parse = baseParse();
    parse.pVariables = table;
    // The count is taken from the array itself, as the parser has nothing but this number to bound
    // an index read from the text.
    parse.ulVariableNum = uint32_t(std::size(table));

    // The parts are index, format and modifiers. The format works as in printf, limited to flags,
    // width and precision; anything else, such as d, * or %n, falls back to plain output.
    // Modifiers work on the formatted text: -1234 with width 8 becomes three blanks and -1234, and
    // the comma then makes it nine characters long. Case is changed before widening, whatever the
    // order of the letters, and upper before lower, so LU ends in lower case.
    const VariableCase cases[] = {
        {"signed alone", u"$[1]", u"42"},
        {"text that ends with an insertion shows it whole", u"ab$[1]", u"ab42"},
        {"insertion between characters", u"<$[1]>", u"<42>"},
        {"grouped seven digits with a width", u"$[0:5:C]", u"1,234,567"},
        {"grouped in lower case", u"$[0::c]", u"1,234,567"},
        {"grouping keeps blanks and sign in front", u"$[2:8:C]", u"   -1,234"},
        {"grouping with a plus", u"$[0:+:C]", u"+1,234,567"},
        {"three digits stay ungrouped", u"$[14::C]", u"-123"},
        {"four digits get one comma", u"$[2::C]", u"-1,234"},
        {"full-width digits", u"$[1::Z]", u"\uFF14\uFF12"},
        {"zero padded", u"$[1:05]", u"00042"},
        {"left aligned", u"$[1:-5]x", u"42   x"},
        {"blank flag", u"$[1: ]", u" 42"},
        {"precision on an integer", u"$[1:.4]", u"0042"},
        {"precision 0 on a zero", u"$[9:.0]|", u"|"},
        {"smallest signed", u"$[11:,]", u"-2147483648"},
        {"unsigned", u"$[3]", u"4000000000"},
        {"unsigned grouped", u"$[3::C]", u"4,000,000,000"},
        {"float", u"$[4]", u"3.141590"},
        {"float with a precision", u"$[4:.2]", u"3.14"},
        {"float with a width", u"$[10:8.1]", u"    -2.5"},
        {"float zero padded", u"$[10:08.1]", u"-00002.5"},
        {"float with the alternate flag", u"$[4:#.0]", u"3."},
        {"grouped float keeps its fraction", u"$[5:.1:C]", u"1,234,567.5"},
        {"string", u"$[6]", u"AbC"},
        {"string upper case", u"$[6::U]", u"ABC"},
        {"string lower case", u"$[6::l]", u"abc"},
        {"upper before lower", u"$[6::LU]", u"abc"},
        {"string with a width", u"$[6:5]", u"  AbC"},
        {"string with a precision", u"$[6:.2]", u"Ab"},
        {"zero flag on a string is dropped", u"$[6:05]", u"  AbC"},
        {"full-width after upper case", u"$[7::ZU]",
         u"\uFF21\uFF0D\uFF22\uFF0C\uFF23\uFF0E\uFF24\uFF0B\uFF11"},
        {"other modifier letters are ignored", u"$[1::QxC]", u"42"},
        {"null string is empty", u"a$[8]b", u"ab"},
        {"index out of range inserts nothing", u"a$[15]b", u"ab"},
        {"huge index", u"a$[99999999999]b", u"ab"},
        {"format with a conversion formats plainly", u"$[1:d]", u"42"},
        {"format with a percent formats plainly", u"$[6:%n%s]", u"AbC"},
        {"format with a star formats plainly", u"$[1:*]", u"42"},
        {"format with a length modifier formats plainly", u"$[1:ld]", u"42"},
        {"markup in a value is read", u"$[12]", u"x?y"},
        {"a value does not insert values", u"a$[13]b", u"ab"},
        {"variable list cut by the end still inserts", u"a$[1:5", u"a42"},
    };
    for (const VariableCase& c : cases) {
        std::u16string got = glyphs(parseAll(c.text, parse));
        // Long outputs are summarised by their length.
        if (got.size() > 100)
            got = u"?";
        // The first check prints readable ASCII when it fails, and the second decides exactly,
        // since full-width digits and other wide characters are all # in the first.
        EXPECT_EQ(narrow(got), narrow(c.expected)) << c.name;
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

TEST(OlfMarkup, WidthsBeyondTheBufferAreCutToIt)
{
    const _sFontDef::Variant table[] = {signedVariant(42), stringVariant("")};
    Parser::ParseObj parse = baseParse();
    parse.pVariables = table;
    parse.ulVariableNum = 2;
    const std::u16string padded = glyphs(parseAll(u"$[0:99999]", parse));
    // The formatting buffer has 1024 bytes, one of them for the terminator. A width of 99999 is
    // cut to 1023, that is 1021 blanks and then 42, so the digits survive at the end.
    ASSERT_EQ(padded.size(), 1023u);
    EXPECT_EQ(padded.substr(1021), u"42");
    const std::u16string left = glyphs(parseAll(u"$[0:-1023]!", parse));
    // The value fills the buffer by itself and the exclamation mark still follows, which gives
    // 1024 glyphs: an insertion takes no room away from the text around it.
    ASSERT_EQ(left.size(), 1024u);
    EXPECT_EQ(left.substr(0, 3), u"42 ");
    EXPECT_EQ(left.back(), u'!');
    // Format text of 70 digits: cut to its 59 characters, saturated to the buffer.
    EXPECT_EQ(glyphs(parseAll(u"$[1:" + std::u16string(70, u'9') + u"]", parse)).size(), 1023u);
}

TEST(OlfMarkup, LongValuesAreCutToTheBuffers)
{
    // The table stores just the c_str pointers, so these strings have to live, unchanged, until
    // the last parse below.
    const std::string longText(2000, 'a');
    const std::string digits(1023, '9');
    const std::string fitsGrouped(700, '1');
    const _sFontDef::Variant table[] = {stringVariant(longText.c_str()),
                                        stringVariant(digits.c_str()),
                                        stringVariant(fitsGrouped.c_str())};
    Parser::ParseObj parse = baseParse();
    parse.pVariables = table;
    parse.ulVariableNum = 3;
    parse.lEncoding = 1;
    EXPECT_EQ(glyphs(parseAll(u"$[0]", parse)).size(), 1023u) << "formatted in 1024 bytes";
    // Grouping 1023 digits needs 340 commas, or 1363 characters, more than the buffer holds. The
    // value is then left ungrouped, not cut in the middle.
    EXPECT_EQ(glyphs(parseAll(u"$[1::C]", parse)).size(), 1023u)
        << "grouping that does not fit leaves the value as it is";
    // Seven hundred digits take a comma before each full group of three except the leading digit:
    // 699 / 3 = 233, and the 933 characters fit. Grouping goes by the characters of the text, so
    // it works on a string value too.
    EXPECT_EQ(glyphs(parseAll(u"$[2::C]", parse)).size(), 700u + 233u);
    parse.lEncoding = 0;
    EXPECT_EQ(glyphs(parseAll(u"$[0]", parse)).size(), 512u) << "UTF-8 into 1024 bytes of UCS-2";
    parse.lEncoding = 2;
    EXPECT_EQ(glyphs(parseAll(u"$[0]", parse)).size(), 1023u);
}

TEST(OlfMarkup, StringValuesAreConvertedByTheEncoding)
{
    struct EncodingCase
    {
        const char* name;
        int32_t encoding;
        const char* bytes;
        std::u16string expected;
    };
    // The first three rows spell the same two characters in different encodings. In the cut-off
    // row the lead byte stands right before the terminator and must be dropped without reading
    // past it. The byte 0xFF never occurs in UTF-8, so conversion ends there: the a is kept and
    // the z is lost.
    const EncodingCase cases[] = {
        {"UTF-8", 0, "\xE3\x81\x82z", u"\u3042z"},
        {"Shift-JIS", 1, "\x82\xA0z", u"\u3042z"},
        {"EUC-JP", 2, "\xA4\xA2z", u"\u3042z"},
        {"unknown encoding inserts nothing", 7, "abc", u""},
        {"Shift-JIS lead byte cut off", 1, "a\x82", u"a"},
        {"invalid UTF-8 stops there", 0, "a\xFFz", u"a"},
    };
    for (const EncodingCase& c : cases) {
        const _sFontDef::Variant table[] = {stringVariant(c.bytes)};
        Parser::ParseObj parse = baseParse();
        parse.pVariables = table;
        parse.ulVariableNum = 1;
        parse.lEncoding = c.encoding;
        EXPECT_EQ(glyphs(parseAll(u"$[0]", parse)), c.expected) << c.name;
    }
    // A type the table does not know inserts nothing.
    _sFontDef::Variant odd = signedVariant(5);
    // The tag is set one past the valid types while the value stays filled in, so a parser that
    // ignored the tag would show a 5.
    odd.type = _sFontDef::kTYPE_MAX;
    Parser::ParseObj parse = baseParse();
    parse.pVariables = &odd;
    parse.ulVariableNum = 1;
    EXPECT_EQ(glyphs(parseAll(u"a$[0]b", parse)), u"ab");
}

TEST(OlfMarkup, ValuesCarryMarkupUnlessTakenLiterally)
{
    // The literal is split after the escape because B is a hexadecimal digit and would otherwise
    // be read as part of the character code.
    const _sFontDef::Variant table[] = {stringVariant("$C[FF0000FF]$P[20]A\x1A"
                                                      "B$"),
                                        stringVariant("$P[2"), stringVariant("$[0]")};
    Parser::ParseObj parse = baseParse();
    parse.pVariables = table;
    parse.ulVariableNum = 3;
    EXPECT_EQ(describe(parseAll(u"$[0]z", parse)), "C{FFFF0000,FFFF0000,FFFF0000,FFFF0000} A")
        << "0x1A in a value ends the text";
    // A value's markup may run on into the text.
    const std::vector<Parsed> spanning = parseAll(u"$[1]4]x", parse);
    ASSERT_EQ(describe(spanning), "x");
    // The value ends in the middle of an argument, and the parser reads on into the text as if the
    // two were one string: $P[2 and 4] join to $P[24]. So a value can change how the text after it
    // is read.
    EXPECT_EQ(spanning[0].ulWidth, 24u);
    EXPECT_EQ(describe(parseAll(u"$[2]", parse)), "") << "no value inserts another";

    parse.ulOptions = Parser::kOPTION_LITERAL_VALUES;
    const std::vector<Parsed> literal = parseAll(u"$[0]$P[9]z", parse);
    EXPECT_EQ(narrow(glyphs(literal)), "$C[FF0000FF]$P[20]A\x1A"
                                       "B$z");
    EXPECT_EQ(literal.back().ulWidth, 9u) << "the text's own markup is still read";
    // The value contains $P[20], yet its first character still has the initial width. The escape
    // was shown as characters and had no effect, and 0x1A did not end the text either.
    EXPECT_EQ(literal.front().ulWidth, 32u);
    EXPECT_EQ(narrow(glyphs(parseAll(u"$[2]", parse))), "$[0]");
}

TEST(OlfMarkup, EmbeddingAVariableDirectly)
{
    const _sFontDef::Variant table[] = {signedVariant(1234)};
    Parser::ParseObj parse = baseParse();
    parse.pVariables = table;
    parse.ulVariableNum = 1;
    const std::u16string text = u"!";
    parse.pText = reinterpret_cast<const uint16_t*>(text.data());
    parse.ulLength = 1;
    Parser parser(&parse);
    // Called before the first getNext, so the value comes out ahead of the text. Width 6 gives two
    // blanks and 1234, c adds the comma and z widens the result, leaving the blanks as they are.
    parser.embedTableVariable(0, "6", "cz");
    parser.embedTableVariable(1, nullptr, nullptr); // out of range: the first value stays
    std::vector<Parser::CmdInfo> commands;
    Parser::CmdInfo info;
    while (parser.getNext(info))
        commands.push_back(info);
    EXPECT_EQ(glyphs(commands), u"  \uFF11\uFF0C\uFF12\uFF13\uFF14!");

    Parser bare(&parse);
    // Null for both format and modifiers means plain output, so callers without either need not
    // pass empty strings.
    bare.embedTableVariable(0, nullptr, nullptr);
    ASSERT_TRUE(bare.getNext(info));
    EXPECT_EQ(info.usCode, u'1');
}

struct EscapeCase
{
    const char* name;
    std::u16string text;
    // Counted in 16-bit units, with room for the terminating zero included.
    int capacity;
    // The number of units written, without the terminator, or -1 when the text did not fit.
    int expectedCount;
    std::u16string expected;
};

TEST(OlfMarkup, EscapeMakesTextLiteral)
{
    // A dollar grows to two units and 0x1A to the six of $U[1A]. So a$ needs three units and a
    // terminator and fits a capacity of exactly 4. With 3 the pair no longer fits, and the output
    // stops after a: half an escape would make the next character part of the markup.
    const EscapeCase cases[] = {
        {"plain text", u"abc", 16, 3, u"abc"},
        {"empty", u"", 1, 0, u""},
        {"dollar doubled", u"a$b", 16, 4, u"a$$b"},
        {"dollars only", u"$$", 16, 4, u"$$$$"},
        {"0x1A by its code", u"a\x1A", 16, 7, u"a$U[1A]"},
        {"line breaks stay", u"a\r\nb", 16, 4, u"a\r\nb"},
        {"exact fit", u"a$", 4, 3, u"a$$"},
        {"an escape is never split", u"a$", 3, -1, u"a"},
        {"code escape is never split", u"\x1A", 6, -1, u""},
        {"one unit of room", u"abc", 1, -1, u""},
    };
    for (const EscapeCase& c : cases) {
        std::vector<uint16_t> src(c.text.begin(), c.text.end());
        src.push_back(0);
        // Four units beyond the stated capacity are filled with a pattern, and the loop below
        // checks that they are unchanged.
        std::vector<uint16_t> out(size_t(c.capacity) + 4, 0x5A5A);
        EXPECT_EQ(Parser::escapeWideString(out.data(), src.data(), c.capacity), c.expectedCount)
            << c.name;
        // The length is found through the terminator, so this also shows that the output is
        // terminated when the call returned -1.
        EXPECT_EQ(std::u16string(out.begin(), out.begin() + sarith::CodeUtils::wstrlen(out.data())),
                  c.expected)
            << c.name;
        for (size_t i = size_t(c.capacity); i < out.size(); ++i)
            EXPECT_EQ(out[i], 0x5A5A) << c.name << ": written past the capacity";
    }
    uint16_t out[4] = {0x5A5A, 0x5A5A, 0x5A5A, 0x5A5A};
    // A null source counts as empty text and still writes the terminator, whereas no room or no
    // destination is an error.
    EXPECT_EQ(Parser::escapeWideString(out, nullptr, 4), 0);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(Parser::escapeWideString(out, out, 0), -1);
    EXPECT_EQ(Parser::escapeWideString(nullptr, out, 4), -1);
}

TEST(OlfMarkup, HostileTextReadsAsItsCharactersWhenEscapedOrLiteral)
{
    const _sFontDef::Variant table[] = {signedVariant(42)};
    const std::u16string hostile[] = {
        u"$C[FF0000FF]red",
        u"$[0]",
        u"$",
        u"$$$",
        u"100$",
        u"\x1A"
        u"after",
        u"$U[1A]",
        u"$E[x:1e30]$G[y]",
        u"$P[999999]",
        u"a\r\n$Nb",
        u"$[0:%n%n:CZ]",
    };
    for (const std::u16string& text : hostile) {
        SCOPED_TRACE(narrow(text));
        Parser::ParseObj parse = baseParse();
        parse.pVariables = table;
        parse.ulVariableNum = 1;

        std::u16string expected;
        for (size_t i = 0; i < text.size(); ++i) {
            // The carriage return of a CR LF pair is skipped and the line feed then adds the
            // single bar, matching the one line break that the parser gives for the pair.
            if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                continue;
            expected += text[i] == u'\r' || text[i] == u'\n' ? u'|' : text[i];
        }

        Parser::ParseObj literal = parse;
        literal.ulOptions = Parser::kOPTION_LITERAL;
        const std::vector<Parsed> literalCommands = parseAll(text, literal);
        EXPECT_EQ(glyphs(literalCommands), expected);
        // If $P[999999] had been obeyed, the width would no longer be 32, so this catches an
        // escape that was shown and also carried out.
        for (const Parser::CmdInfo& c : literalCommands)
            EXPECT_EQ(c.ulWidth, 32u);

        std::vector<uint16_t> src(text.begin(), text.end());
        src.push_back(0);
        // No character grows to more than six units, so six times the length always suffices. For
        // 100$ that is 31 units, counting its terminator as a fifth character, while 6 are needed.
        std::vector<uint16_t> escaped(src.size() * 6 + 1);
        const int count = Parser::escapeWideString(escaped.data(), src.data(), int(escaped.size()));
        // A -1 would put the end of the range below its beginning, so the test stops here instead
        // of building a string from it.
        ASSERT_GT(count, 0);
        // The escaped text is parsed in the normal mode with the variable table attached, so a
        // $[0] that slipped through would show as 42.
        EXPECT_EQ(glyphs(parseAll(std::u16string(escaped.begin(), escaped.begin() + count), parse)),
                  expected);
    }
}

// Seeds of the fuzz target, one per kind of input it takes.
std::map<std::string, std::vector<uint8_t>> markupSeeds()
{
    using olfmarkupfuzz::seed;
    // The encoding numbers are those of lEncoding above, moved to their place in the option byte:
    // 1 is Shift-JIS and 2 is EUC-JP.
    const uint8_t sjis = 1 << olfmarkupfuzz::kENCODING_SHIFT;
    const uint8_t euc = 2 << olfmarkupfuzz::kENCODING_SHIFT;
    const uint8_t oddType = 5 << olfmarkupfuzz::kTYPE_SHIFT;
    return {
        {"plain", seed(0, "", u"Race 1 \u3088\u3046\u3053\u305D\r\nend\n")},
        {"attributes", seed(0, "", u"$P[24]a$X[10]$Y[12]b$F[2]$M[-3]$T[5:-6]c$T[7]$P$X$Y$F$M$Td")},
        {"flags", seed(0, "", u"$A$B$B[3]$I[2]$I[1]$I$O$O[3:000000FF]$S$$x$Qy")},
        {"colours", seed(0, "", u"$C[FF0000FF]a$C[FF0000FF:00FF00FF]b$C[1:2:3]$C[1:2:3:4:5]$C")},
        {"names", seed(olfmarkupfuzz::kLOOKUP, "",
                       u"$G[star]$G[moon]$E[icon:2]$E[icon:0.5:3]$E[none]$U[3042]$Gx$Ey$Uz")},
        {"variables",
         seed(0, "Name", u"$[0:5:C]|$[1::Z]|$[2:.2:C]|$[3:-8:U]|$[3::LZ]|$[4]|$[9]|$[0:%n]")},
        {"variable_sjis", seed(sjis, "\x82\xA0\x82\xA2$C[FF]", u"<$[3]>")},
        {"variable_euc", seed(euc, "\xA4\xA2\xA4\xA4", u"<$[3:6]>")},
        {"variable_unknown_type", seed(oddType, "abc", u"<$[4]>")},
        {"literal", seed(olfmarkupfuzz::kLITERAL, "", u"$C[FF0000FF]$[0]$\x1A$")},
        {"literal_values", seed(olfmarkupfuzz::kLITERAL_VALUES, "$P[20]x\x1Ay$[3]", u"$[3]$P[9]z")},
        {"value_markup", seed(0, "$P[2", u"$[3]4]x$[3")},
        {"truncated", seed(0, "", u"$P[24")},
        {"long_argument",
         seed(0, "",
              u"$P[" + std::u16string(50, u'1') + u"]$G[" + std::u16string(80, u'n') + u"]")},
    };
}

TEST(OlfMarkupCorpus, CheckedInSeedsAreWhatTheTestMakes)
{
    // A changed, added or renamed seed has to be matched by the stored files, so editing the map
    // above goes together with writing the corpus anew.
    corpustest::expectCorpus(corpustest::fuzzCorpus("olf_markup"), markupSeeds(),
                             {.rewriteVariable = "RC_WRITE_OLF_MARKUP_CORPUS"});
}

} // namespace
