// The text box without GL: line breaking by the line-break sets (overhanging line-head
// characters, line-end characters moved down, non-breaking runs), breaks at spaces, shrink to
// fit, alignment of lines and block, 2D and 3D, vertical columns, the palette, shadows and the
// box transform; then the markup, the variables with their formats and flags, the encodings and
// the limits of every buffer. What a layout places is read back from the manager: the string
// buffer holds every placed character in order, the draw items their quads.
#include "text/CodeUtils.h"
#include "text/Lib_sFontDef.h"
#include "text/sFontGlyph.h"
#include "text/sFontManager.h"
#include "text/sFontTextBox.h"
#include "tests/text/FontTestSupport.h"
#include "tests/CorpusCheck.h"
#include "tests/text/VariantValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace textboxtest {
namespace {

using fonttest::OfflineFont;

// Lays out short texts and compares the outcome with positions that can be worked out by hand.
// boxFont gives round metrics, put runs one layout, placed pairs the manager's string buffer with
// its draw items, and lines turns changes of height into bars. Layouts add up in the manager until
// rebind starts a fresh one, so a test that counts from zero calls it between cases. The markup
// and variable tests need no font: they look at the output of expandText, which expandedOf makes
// readable. The last part builds the seeds of the fuzz target and compares them with the stored
// ones.
constexpr char16_t kFullStop = u'\u3002'; // line head
constexpr char16_t kComma = u'\u3001';    // line head
constexpr char16_t kOpen = u'\u300C';     // line end
constexpr char16_t kClose = u'\u300D';    // line head
constexpr char16_t kBlank = u'\u3000';    // a glyph without image
constexpr char16_t kParen = u'(';         // line end

// Every glyph advances 10 with an 8 x 10 image whose top is one pixel below the ascent: with its
// border it is a 10 x 12 quad whose left-top corner is the pen. 'W' advances 30.
// Line height 12. The pair A V kerns by -3.
fontgen::FontSpec boxFont()
{
    fontgen::FontSpec spec;
    spec.maxAscent = 10;
    spec.maxDescent = 2;
    spec.lineHeight = 12;
    spec.glyphMargin = 1;
    spec.pageSize = 128;
    // The ordinary space gets an image here like the letters do, so its pen can be read from a
    // quad. Of the listed characters only kBlank has none.
    for (char16_t c : std::u16string(u"ABCDV $\"") + kFullStop + kComma + kOpen + kClose + kParen)
        spec.glyphs.push_back(fonttest::block(uint16_t(c), 8, 10, 10, 1, 9));
    // An image 28 wide plus a border of 1 on either side fills the advance of 30, so the quad of W
    // starts at its pen like the others.
    spec.glyphs.push_back(fonttest::block('W', 28, 10, 30, 1, 9));
    spec.glyphs.push_back(fonttest::blank(uint16_t(kBlank), 10));
    for (fontgen::GlyphSpec& g : spec.glyphs)
        if (g.code == 'A')
            g.kerning = {{'V', -3}};
    return spec;
}

std::vector<uint16_t> units(const std::u16string& text)
{
    // The layout calls take zero-ended UCS-2, so the terminator is added here and counts in the
    // vector's size.
    std::vector<uint16_t> out(text.begin(), text.end());
    out.push_back(0);
    return out;
}

// One placed character: its code, pen and left-top colour (blanks have no quad: no colour).
struct Placed
{
    char16_t code;
    // Both are NaN for a character without a quad, which the readers below detect by comparing the
    // value with itself.
    float x, y;
    uint32_t colour;
};

class TextBox : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so the tests may use the font
        // without checking it.
        ASSERT_TRUE(m_font.ready());
        rebind(4096);
        m_box.pFontManager = &m_manager;
        m_box.ulSlot = 1;
        m_box.fWidth = 100;
        m_box.fHeight = 100;
        // The encoding is static and shared by all boxes. A test may change it, so TearDown puts
        // it back for the tests that follow.
        m_savedEncoding = _sFont::_idEncoding;
    }
    void TearDown() override { _sFont::_idEncoding = m_savedEncoding; }

    // A fresh manager of `characters` a frame with the font in slot 1.
    void rebind(unsigned long characters)
    {
        // Two slots, with the font in the second, so a box that ignored ulSlot would find no font.
        m_manager.initialize(2, characters);
        m_manager.setDatabase(1, &m_font.font, nullptr);
    }

    // The temporary vector lives until the end of the full expression, so the pointer is valid for
    // the whole call but not after it.
    void put(const std::u16string& text) { m_box.putTextCore(units(text).data()); }

    // Asks the font itself whether a code has a glyph with an image, so that placed knows which
    // characters have a draw item to pair with.
    bool hasQuad(uint16_t code) const
    {
        _sFontGlyph glyph(&m_font.font);
        return glyph.setCharByUNICODE(code) && glyph.pTexture;
    }

    const std::vector<_sFontManager::DrawItem>& items() const
    {
        return m_manager.pSlots[1].drawItems;
    }

    // The characters placed since the last rewind, with their pens.
    std::vector<Placed> placed() const
    {
        // Walks two lists side by side: the string buffer has an entry for a blank, the draw items
        // do not. The pairing works only if bShadow has not changed since the last rebind, as the
        // shadow's item is skipped by that flag.
        std::vector<Placed> out;
        size_t item = 0;
        for (const uint16_t* c = m_manager.pStringBuffer; c < m_manager.pStringCur; ++c) {
            // The item index stays where it is, or all later characters would be paired with their
            // neighbour's quad.
            if (!hasQuad(*c)) {
                out.push_back({char16_t(*c), NAN, NAN, 0});
                continue;
            }
            // A shadow's quad comes before its glyph's quad, so the first of the two is passed
            // over.
            if (m_box.bShadow)
                ++item;
            if (item >= items().size()) {
                ADD_FAILURE() << "no quad for character " << *c;
                break;
            }
            // Vertex 1 is the left-top corner, which in this font coincides with the pen when the
            // text runs horizontally.
            const _sSerial::_sVertexPCT& leftTop = items()[item++].pVertices[1];
            out.push_back({char16_t(*c), leftTop.position.x, leftTop.position.y, leftTop.color});
        }
        // Catches quads left over at the end, for example from a shadow or a blank that should not
        // have drawn one.
        EXPECT_EQ(item, items().size()) << "every quad belongs to a placed character";
        return out;
    }

    // The placed text with a "|" wherever the pen's y changes.
    std::u16string lines() const
    {
        std::u16string out;
        float y = NAN;
        for (const Placed& p : placed()) {
            // NaN is unequal to itself, so a character without a quad never starts a line here and
            // leaves the remembered height alone. The first character gets no bar because the text
            // is still empty.
            if (!out.empty() && p.y == p.y && p.y != y)
                out += u'|';
            if (p.y == p.y)
                y = p.y;
            out += p.code;
        }
        return out;
    }

    // Declared before the manager and the box, so it is destroyed after them: the manager holds a
    // pointer to this font.
    OfflineFont m_font{boxFont()};
    _sFontManager m_manager;
    _sFontTextBox m_box;
    int m_savedEncoding = 0;
};

std::string narrow(const std::u16string& text)
{
    // Keeps ASCII and writes other units as their code, for example <U+3002>, so that a failure
    // message can be read on any terminal. The longest form takes 8 characters and a terminator.
    std::string out;
    for (char16_t c : text) {
        if (c < 0x80) {
            out += char(c);
        } else {
            char hex[12];
            std::snprintf(hex, sizeof hex, "<U+%04X>", unsigned(c));
            out += hex;
        }
    }
    return out;
}

TEST(TextBoxKinsoku, TheSetsHoldExactlyTheirCodes)
{
    const std::u16string head =
        u")\u002C.\u2019\u201D\u2025\u2026\u226B\u3001\u3002\u3009\u300B\u300D\u300F\u3011\u3015"
        u"\u3041\u3043\u3045\u3047\u3049\u3063\u3083\u3085\u3087\u309B\u309C\u30A1\u30A3\u30A5"
        u"\u30A7\u30A9\u30C3\u30E3\u30E5\u30E7\u30FC\uFF01\uFF09\uFF0C\uFF0E\uFF1F\uFF3D\uFF5D"
        u"\uFF5E";
    const std::u16string end = u"%(\u2018\u201C\u226A\u3008\u300A\u300C\u300E\u3010\u3014\uFF08"
                               u"\uFF3B\uFF5B";
    // The sizes guard the two typed lists themselves, before they serve as the reference.
    ASSERT_EQ(head.size(), 45u);
    ASSERT_EQ(end.size(), 14u);
    int heads = 0, ends = 0;
    // The counter is wider than 16 bits so that the loop can end after 0xFFFF.
    for (uint32_t code = 0; code <= 0xFFFF; ++code) {
        const bool inHead = head.find(char16_t(code)) != std::u16string::npos;
        const bool inEnd = end.find(char16_t(code)) != std::u16string::npos;
        EXPECT_EQ(_sFontTextBox::isKinsokuLineHead(uint16_t(code)), inHead) << std::hex << code;
        EXPECT_EQ(_sFontTextBox::isKinsokuLineEnd(uint16_t(code)), inEnd) << std::hex << code;
        // Counts codes found in the typed lists, not answers of the text box. A code typed twice
        // would be counted once, so totals of 45 and 14 prove the lists free of duplicates.
        heads += inHead;
        ends += inEnd;
    }
    EXPECT_EQ(heads, 45);
    EXPECT_EQ(ends, 14);
    // The last line-head code and its successor, a check at the edge of the set. '%' and '$' do
    // the same at the start of the line-end set.
    EXPECT_TRUE(_sFontTextBox::isKinsokuLineHead(0xFF5E));
    EXPECT_FALSE(_sFontTextBox::isKinsokuLineHead(0xFF5F));
    EXPECT_TRUE(_sFontTextBox::isKinsokuLineEnd('%'));
    EXPECT_FALSE(_sFontTextBox::isKinsokuLineEnd('$'));
}

struct BreakCase
{
    const char* name;
    std::u16string text;
    uint8_t flags;
    // Becomes fWidth. As most glyphs advance by 10, a width of 30 means three characters.
    float width;
    std::u16string expected; // visual lines separated by "|"
};

TEST_F(TextBox, LinesBreakByTheRules)
{
    const uint8_t K = _sFontTextBox::FLAG_KINSOKU, S = _sFontTextBox::FLAG_SPACE_BREAK;
    const std::u16string stop(1, kFullStop), open(1, kOpen);
    // Some rows traced. Width 10 with two full stops: A fills the line, the first stop overhangs
    // to 20, the second has to start a new line. Width 30 with AA, an opening bracket and BC: the
    // bracket still fits, B does not, so the bracket goes down with it. A bracket alone on its
    // line stays, since moving it would gain nothing. Width 40 with "AA BBB": the second B
    // overflows and the break goes back to just after the space. W needs 30, so in a width of 20
    // no new line can help and the text ends.
    const BreakCase cases[] = {
        {"fits exactly", u"AAA", K, 30, u"AAA"},
        {"overflow breaks before the character", u"AAAA", K, 30, u"AAA|A"},
        {"several visual lines", u"AAAAAAA", 0, 20, u"AA|AA|AA|A"},
        {"source lines", u"AB\nCD", K, 100, u"AB|CD"},
        {"line head overhangs", u"AA" + stop, K, 20, u"AA" + stop},
        {"one overhang per line", u"A" + stop + stop, K, 10, u"A" + stop + u"|" + stop},
        {"overhang then more text", u"AA" + stop + u"BB", K, 20, u"AA" + stop + u"|BB"},
        {"no overhang without the flag", u"AA" + stop, 0, 20, u"AA|" + stop},
        {"closing bracket overhangs", u"AB" + std::u16string(1, kClose), K, 20,
         u"AB" + std::u16string(1, kClose)},
        {"line end moves down", u"A" + open + u"B", K, 20, u"A|" + open + u"B"},
        {"line end moves with what follows", u"AA" + open + u"BC", K, 30, u"AA|" + open + u"BC"},
        {"parenthesis moves down", u"AB(C", K, 30, u"AB|(C"},
        {"line end stays without the flag", u"A" + open + u"B", 0, 20, u"A" + open + u"|B"},
        {"a line end alone on its line stays", open + u"AB", K, 10, open + u"|A|B"},
        {"space break after the last fitting space", u"AA BBB", S, 40, u"AA |BBB"},
        {"space break keeps the later space", u"A B CD", S, 40, u"A B |CD"},
        {"space break without a space", u"AAAAA", S, 30, u"AAA|AA"},
        {"no space break without the flag", u"AA BBB", 0, 40, u"AA B|BB"},
        {"a character wider than the box ends the text", u"AW", K, 20, u"A"},
        {"the wide character fits a wide box", u"AW", K, 40, u"AW"},
    };
    for (const BreakCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case with an empty manager, otherwise lines would still show the text of the
        // cases before.
        rebind(4096);
        m_box.ucFlags = c.flags;
        m_box.fWidth = c.width;
        put(c.text);
        EXPECT_EQ(narrow(lines()), narrow(c.expected));
    }
}

TEST_F(TextBox, PensFollowTheLineSteps)
{
    m_box.fLinePitch = 2;
    m_box.fCharPitch = 1;
    put(u"AB\n\nC");
    const std::vector<Placed> p = placed();
    // The two line ends are not placed as characters, so only A, B and C remain.
    ASSERT_EQ(p.size(), 3u);
    EXPECT_FLOAT_EQ(p[0].x, 0);
    EXPECT_FLOAT_EQ(p[1].x, 11) << "advance and character pitch";
    // Two steps of 14: one ends the line AB, the other is the empty line.
    EXPECT_FLOAT_EQ(p[0].y, 0);
    EXPECT_FLOAT_EQ(p[2].y, 28) << "an empty line takes a full step of 12 + 2";
    EXPECT_EQ(m_manager.ulStringUsed, 3u) << "each placed character is counted";
    for (const _sFontManager::DrawItem& item : items()) {
        EXPECT_EQ(item.ulQuadNum, 1u);
        EXPECT_EQ(item.ulPage, 0u);
    }
}

TEST_F(TextBox, KerningMovesThePlacedCharacterButNotTheFitTest)
{
    put(u"AV");
    std::vector<Placed> p = placed();
    ASSERT_EQ(p.size(), 2u);
    // 10 for the advance of A less 3 for the pair.
    EXPECT_FLOAT_EQ(p[1].x, 7);
    // The fit test takes the kerning against 0: 20 does not fit 19 although A V is 17 wide.
    rebind(4096);
    m_box.fWidth = 19;
    put(u"AV");
    EXPECT_EQ(narrow(lines()), "A|V");
}

struct AlignCase
{
    const char* name;
    // Line alignment plus three times block alignment, both counted as 0 start, 1 centre, 2 end.
    // So 4 centres lines and block, 8 puts both at the end, and 3 centres the block with its lines
    // at the start.
    int32_t mode;
    uint8_t flags;
    std::u16string text;
    std::vector<float> lineX; // pen x of each visual line's first character
    float firstY;
};

TEST_F(TextBox, LinesAndBlockAlign)
{
    const uint8_t S = _sFontTextBox::FLAG_SPACE_BREAK | _sFontTextBox::FLAG_KINSOKU;
    // AB is 20 wide, so it starts at (100 - 20) / 2 = 40 when centred and at 80 at the end; C
    // alone gives 45 and 90. In the last row the text would take 120. It breaks after the space,
    // and the first line is aligned by its seven letters: 100 - 70 = 30, then 100 - 40 = 60 for
    // the second.
    const AlignCase cases[] = {
        {"start", 0, 0, u"AB\nC", {0, 0}, 0},
        {"centre", 1, 0, u"AB\nC", {40, 45}, 0},
        {"end", 2, 0, u"AB\nC", {80, 90}, 0},
        // Three lines of 12: (100 - 36) / 2.
        {"centred block", 4, 0, u"A\nB\nC", {45, 45, 45}, 32},
        {"end block", 8, 0, u"A\nB\nC", {90, 90, 90}, 64},
        {"centred block, start lines", 3, 0, u"AB", {0}, 44},
        // A final line end adds an empty line that counts: (100 - 24) / 2.
        {"trailing line end counts", 3, 0, u"A\n", {0}, 38},
        // The space ends the first line but is not part of its alignment width.
        {"space break aligned by the word", 2, S, u"AAAAAAA BBBB", {30, 60}, 0},
    };
    for (const AlignCase& c : cases) {
        SCOPED_TRACE(c.name);
        rebind(4096);
        m_box.lLayoutMode = c.mode;
        m_box.ucFlags = c.flags;
        put(c.text);
        const std::vector<Placed> p = placed();
        std::vector<float> xs;
        // NaN differs from any height, so the first character always opens a line.
        float y = NAN;
        for (const Placed& q : p) {
            if (q.y != y)
                xs.push_back(q.x);
            y = q.y;
        }
        EXPECT_EQ(xs, c.lineX);
        ASSERT_FALSE(p.empty());
        EXPECT_FLOAT_EQ(p[0].y, c.firstY);
    }
}

TEST_F(TextBox, AnOverhangCountsInItsLinesWidth)
{
    m_box.lLayoutMode = 2;
    m_box.fPosX = 50; // the line sticks out left of the box
    put(u"AAAAAAAAAA" + std::u16string(1, kFullStop) + u"B");
    const std::vector<Placed> p = placed();
    ASSERT_EQ(p.size(), 12u);
    // Ten letters and the overhanging stop make 110, ten more than the box, so the line starts at
    // -10 within the box and at 40 after fPosX.
    EXPECT_FLOAT_EQ(p[0].x, 50 + 100 - 110);
    EXPECT_FLOAT_EQ(p[11].x, 50 + 90) << "the next line, aligned by its own width";
}

TEST_F(TextBox, CentredBlockOfThreeLinesWithPitch)
{
    m_box.lLayoutMode = 4;
    m_box.fLinePitch = 3;
    m_box.fScaleY = 2; // line step 12 * 2 + 3 * 2 = 30
    put(u"A\nB\nC");
    ASSERT_EQ(items().size(), 3u);
    // Block offset (100 - 3 * 30) / 2.
    EXPECT_FLOAT_EQ(items()[0].pVertices[1].position.y, (100 - 3 * 30) * 0.5f);
    // Two line steps of 30, from the first line to the third.
    EXPECT_FLOAT_EQ(items()[2].pVertices[1].position.y - items()[0].pVertices[1].position.y, 60);
}

TEST_F(TextBox, AFullBoxEndsTheTextAndPlacesFromTheStart)
{
    // Two lines reach 24, and a third would reach 36.
    m_box.fHeight = 30; // room for two lines of 12
    put(u"A\nB\nC");
    EXPECT_EQ(narrow(lines()), "A|B");
    // Centred, the measuring pass finds the box full: the block is placed from the top.
    rebind(4096);
    m_box.lLayoutMode = 4;
    put(u"A\nB\nC");
    const std::vector<Placed> p = placed();
    ASSERT_EQ(p.size(), 2u);
    // Not 3, which centring the two visible lines would give. The alignment across the line is not
    // affected, so x is 45 all the same.
    EXPECT_FLOAT_EQ(p[0].y, 0);
    EXPECT_FLOAT_EQ(p[0].x, 45);
}

TEST_F(TextBox, LayoutsWithoutProgressOrLineStepEnd)
{
    // A line step of 0 never fills the box; a character wider than the box, or a text of
    // many lines, still ends.
    m_box.fLinePitch = -12;
    // W is 30 wide and fits no line of this box, so the layout must end with nothing placed and
    // not keep trying new lines.
    m_box.fWidth = 20;
    put(u"W");
    EXPECT_TRUE(placed().empty());
    put(u"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA\nB");
    // The long row of letters breaks into pairs that all lie at y 0. Nothing was placed for W, so
    // the count starts from zero.
    EXPECT_EQ(placed().size(), 43u) << "every line at y 0, none lost";
    // In the vertical layout that follows, this is added after every character: 10 - 100 = -90, so
    // the pen moves up and never reaches the bottom edge. The character pitch of -12 cancels the
    // column width of 12, so columns do not advance either.
    m_box.fLinePitch = -100; // negative steps
    m_box.bVertical = true;
    m_box.fCharPitch = -12;
    put(u"AAAAAAAAAAAAAAA\nW");
    // Nothing was rewound, so the 43 characters placed before are still in the buffer, and fifteen
    // letters and W are added.
    EXPECT_EQ(placed().size(), 43u + 16u);
}

TEST_F(TextBox, FitWidthShrinksForOneCall)
{
    // At this scale a glyph advances by 1000, so four letters need 4000 in a box of 2000.
    m_box.fScaleX = m_box.fScaleY = 100;
    m_box.fWidth = 2000;
    m_box.fHeight = 5000;
    m_box.ucFlags = _sFontTextBox::FLAG_FIT_WIDTH;
    // The second line is four times the width of the box. The scale is fitted to the first line
    // only, so the second must still break into two lines of four, 12 characters in all.
    put(u"AAAA\nAAAAAAAA"); // the first line is twice the width
    std::vector<Placed> p = placed();
    ASSERT_EQ(p.size(), 12u);
    EXPECT_NEAR(p[2].x, 2 * 10 * 100 * 0.4995f, 1.0f) << "fScaleX 0.4995 of its value";
    EXPECT_EQ(p[0].y, p[3].y) << "the first line fits";
    EXPECT_NE(p[3].y, p[4].y);
    const _sSerial::_sVertexPCT* quad = items()[0].pVertices;
    // Vertices 1 and 3 are left-top and right-bottom, so their difference in y is the height of
    // the quad.
    EXPECT_NEAR(quad[3].position.y - quad[1].position.y, 12 * 100, 1.0f) << "fScaleY kept";
    // The shrunk scale must not leak out of the call, or repeated calls would shrink the text
    // further and further.
    EXPECT_FLOAT_EQ(m_box.fScaleX, 100) << "put back";
    EXPECT_EQ(narrow(lines()), "AAAA|AAAA|AAAA") << "later lines may still break";

    rebind(4096);
    m_box.ucFlags = _sFontTextBox::FLAG_FIT_WIDTH | _sFontTextBox::FLAG_KEEP_ASPECT;
    put(u"AAAA");
    quad = items()[0].pVertices;
    // 1200 * 0.4995 is about 599: with the aspect flag the height shrinks by the same factor as
    // the width.
    EXPECT_NEAR(quad[3].position.y - quad[1].position.y, 12 * 100 * 0.4995f, 2.0f)
        << "fScaleY follows";
    EXPECT_FLOAT_EQ(m_box.fScaleX, 100);
    EXPECT_FLOAT_EQ(m_box.fScaleY, 100);

    rebind(4096);
    // Four letters need 4000 and now fit, so the flags are set but nothing is scaled and the
    // second letter starts at 1000.
    m_box.fWidth = 5000;
    put(u"AAAA");
    EXPECT_NEAR(placed()[1].x, 1000, 0.5f) << "a fitting line keeps its scale";
}

TEST_F(TextBox, ColoursComeFromThePaletteAndCarryOverBreaks)
{
    // Colours that name their origin: the entry number stands in the second byte and the corner in
    // the lowest. Entry 3 gives 0xFF000300 at corner 0, entry 11 gives 0xFF000B03 at corner 3.
    for (uint32_t i = 0; i < 16; ++i)
        for (uint32_t k = 0; k < 4; ++k)
            m_box.aPalette[i][k] = 0xFF000000u | i << 8 | k;
    // A value that no palette entry has, so it would stand out if it reached a vertex.
    m_box.aColor[0] = 0x12345678u; // replaced by entry 0 at the start
    m_box.fWidth = 20;
    // Each colour code lies just before a break: it ends its line and is met again at the start
    // of the next.
    put(u"AA$C3BB$CbA");
    EXPECT_EQ(narrow(lines()), "AA|BB|A");
    const std::vector<Placed> p = placed();
    // The colour codes are not placed as characters, so only the five letters count.
    ASSERT_EQ(p.size(), 5u);
    EXPECT_EQ(p[0].colour, 0xFF000000u);
    EXPECT_EQ(p[1].colour, 0xFF000000u);
    EXPECT_EQ(p[2].colour, 0xFF000300u) << "carried over the break";
    EXPECT_EQ(p[3].colour, 0xFF000300u);
    // The digit is hexadecimal: b selects entry 11.
    EXPECT_EQ(p[4].colour, 0xFF000B00u);
    // Corners by vertex: right-top, left-top, left-bottom, right-bottom, right-top, left-bottom.
    const uint32_t corner[6] = {1, 0, 2, 3, 1, 2};
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(items()[4].pVertices[k].color, 0xFF000B00u | corner[k]) << k;
    EXPECT_EQ(m_box.aColor[3], 0xFF000B03u) << "the last colour stays";
}

TEST_F(TextBox, ShadowsComeFirstAndBlanksPlaceNoQuad)
{
    m_box.bShadow = true;
    // A red, half transparent left-bottom corner. The shadow has to keep its alpha and lose its
    // red, which gives 0x80000000 at vertex 2.
    m_box.aPalette[0][2] = 0x80FF0000u;
    const std::u16string text = u"A" + std::u16string(1, kBlank) + u"B";
    put(text);
    // Two letters with their shadows. The blank adds neither, yet it counts among the three
    // characters of the string buffer.
    ASSERT_EQ(items().size(), 4u);
    EXPECT_EQ(m_manager.ulStringUsed, 3u);
    // Items 2 and 3 are the shadow and the glyph of B, which stands after the blank.
    const _sSerial::_sVertexPCT* shadow = items()[2].pVertices;
    const _sSerial::_sVertexPCT* glyph = items()[3].pVertices;
    EXPECT_FLOAT_EQ(glyph[1].position.x, 20) << "the blank advances";
    for (int k = 0; k < 6; ++k) {
        EXPECT_FLOAT_EQ(shadow[k].position.x, glyph[k].position.x + 2);
        EXPECT_FLOAT_EQ(shadow[k].position.y, glyph[k].position.y + 2);
        EXPECT_FLOAT_EQ(shadow[k].position.z, glyph[k].position.z + 0.01f);
        EXPECT_EQ(shadow[k].color, glyph[k].color & 0xFF000000u);
    }
    EXPECT_EQ(shadow[2].color, 0x80000000u);

    rebind(4096);
    // Switches the manager to 3D, where y points up. The shadow still falls below the glyph, so
    // its offset in y changes sign to -2.
    m_manager.lMatrixMode = 0;
    m_box.fDepth = 5;
    m_box.fPosY = 50; // positive coordinates: the manager's snapping rounds negative ones up
    put(u"A");
    ASSERT_EQ(items().size(), 2u);
    for (int k = 0; k < 6; ++k) {
        EXPECT_FLOAT_EQ(items()[0].pVertices[k].position.y, items()[1].pVertices[k].position.y - 2);
        EXPECT_FLOAT_EQ(items()[0].pVertices[k].position.z, 4) << "a full unit behind in 3D";
        EXPECT_FLOAT_EQ(items()[1].pVertices[k].position.z, 5) << "fDepth";
    }
}

TEST_F(TextBox, ThreeDLinesGrowDownwardsFromTheTop)
{
    m_manager.lMatrixMode = 0;
    m_box.lLayoutMode = 4;
    m_box.fPosX = 7;
    m_box.fPosY = 100;
    put(u"A\nB\nC");
    const std::vector<Placed> p = placed();
    ASSERT_EQ(p.size(), 3u);
    // Lines at y 0, -12, -24; block offset (-36 + 100) * -0.5 = -32; pen moved by the position.
    EXPECT_FLOAT_EQ(p[0].y, -32 + 100);
    EXPECT_FLOAT_EQ(p[1].y, -44 + 100);
    // Centred as in 2D, (100 - 10) / 2 = 45, and then moved by fPosX.
    EXPECT_FLOAT_EQ(p[0].x, 45 + 7);
    // y up: the quad's bottom lies below its top.
    EXPECT_LT(items()[0].pVertices[3].position.y, items()[0].pVertices[1].position.y);
    rebind(4096);
    m_box.lLayoutMode = 6;
    put(u"A\nB\nC");
    // The lines end at -36, so the offset is -(-36 + 100) = -64.
    EXPECT_FLOAT_EQ(placed()[0].y, -64 + 100) << "end block: -(y + fHeight)";
}

TEST_F(TextBox, TheMatrixTurnsAboutTheBoxCentre)
{
    // Half a turn about z: a glyph at the top-left corner lands at the bottom-right.
    m_box.mtxLocal = {{{-1, 0, 0, 0}, {0, -1, 0, 0}, {0, 0, 1, 0}}};
    m_box.fPosX = 10;
    m_box.fPosY = 20;
    put(u"A");
    ASSERT_EQ(items().size(), 1u);
    const _sSerial::_sVertexPCT* quad = items()[0].pVertices;
    // Local left-top (0, 0) and right-bottom (10, 12) about the centre (50, 50), then moved.
    EXPECT_FLOAT_EQ(quad[1].position.x, 100 + 10);
    EXPECT_FLOAT_EQ(quad[1].position.y, 100 + 20);
    EXPECT_FLOAT_EQ(quad[3].position.x, 90 + 10);
    EXPECT_FLOAT_EQ(quad[3].position.y, 88 + 20);

    rebind(4096);
    // Doubles x and y and moves z by 3, so scaling and translation can be told apart.
    m_box.mtxLocal = {{{2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 1, 3}}};
    // Large enough that the scaled corner stays positive: B has its left-top at 70 and 50.
    m_box.fPosX = m_box.fPosY = 100;
    put(u"AB");
    const _sSerial::_sVertexPCT* b = items()[1].pVertices;
    EXPECT_FLOAT_EQ(b[1].position.x, 100 + 50 + 2 * (10 - 50)) << "scaled about the centre";
    EXPECT_FLOAT_EQ(b[1].position.y, 100 + 50 + 2 * (0 - 50));
    EXPECT_FLOAT_EQ(b[1].position.z, 3) << "the matrix's translation";
}

TEST_F(TextBox, VerticalColumnsRunRightToLeft)
{
    // The pitches change their roles with the direction: columns are 12 + 2 = 14 apart and
    // characters within a column 10 + 1 = 11.
    m_box.bVertical = true;
    m_box.fCharPitch = 2; // between columns
    m_box.fLinePitch = 1; // after every character
    put(u"AB\nC");
    ASSERT_EQ(items().size(), 3u);
    // The image turned clockwise: the quad is 12 wide, 10 high, hanging left of the pen; its
    // top at the pen.
    const _sSerial::_sVertexPCT* a = items()[0].pVertices;
    EXPECT_FLOAT_EQ(a[1].position.x, 100 - 12);
    EXPECT_FLOAT_EQ(a[3].position.x, 100);
    EXPECT_FLOAT_EQ(a[1].position.y, 0);
    EXPECT_FLOAT_EQ(a[3].position.y, 10);
    EXPECT_FLOAT_EQ(items()[1].pVertices[1].position.y, 11) << "advance and line pitch";
    // The pen of the second column is at 86, and its quad hangs 12 to the left of that, at 74.
    EXPECT_FLOAT_EQ(items()[2].pVertices[1].position.x, 100 - 14 - 12) << "next column";
    // The texture turned: left-top takes (u, v + th), right-top (u, v).
    EXPECT_FLOAT_EQ(a[0].texCoord0.x, a[1].texCoord0.x);
    // A greater v at the left-top than at the right-top, with equal u, shows that the image was
    // turned and not merely moved.
    EXPECT_GT(a[1].texCoord0.y, a[0].texCoord0.y);
}

struct ColumnCase
{
    const char* name;
    int32_t mode;
    float height;
    std::u16string text;
    // The pen is the right edge of a column, so the first column of an unaligned text has 100, the
    // width of the box, and the next one 88.
    std::vector<float> columnX; // pen x of each column's first character
    std::vector<float> columnY; // pen y of each column's first character
};

TEST_F(TextBox, VerticalColumnsBreakAndAlign)
{
    const std::u16string stop(1, kFullStop), open(1, kOpen);
    // A height of 20 holds two characters and one of 30 three. In the second row the stop hangs
    // below the full column, as it would overhang a line, and the next letter opens column two. In
    // the third the bracket would fit but leaves with the letter after it. For the centred block
    // half of 76 is 38, so the pens are 100 - 38 = 62 and 50; at the end the whole 76 is taken,
    // which gives 24 and 12.
    const ColumnCase cases[] = {
        {"break at the bottom", 0, 20, u"AAA", {100, 88}, {0, 0}},
        {"line head hangs below", 0, 20, u"AA" + stop + u"A", {100, 88}, {0, 0}},
        {"line end moves to the next column", 0, 30, u"AA" + open + u"A", {100, 88}, {0, 0}},
        {"centred in the column", 1, 100, u"AB\nC", {100, 88}, {40, 45}},
        {"end of the column", 2, 100, u"AB", {100}, {80}},
        // Two columns take 24: the block moves left by half the 76 left free.
        {"centred block", 3, 100, u"A\nB", {62, 50}, {0, 0}},
        {"end block", 6, 100, u"A\nB", {24, 12}, {0, 0}},
    };
    for (const ColumnCase& c : cases) {
        SCOPED_TRACE(c.name);
        rebind(4096);
        m_box.bVertical = true;
        m_box.lLayoutMode = c.mode;
        m_box.fHeight = c.height;
        put(c.text);
        std::vector<float> xs, ys;
        float x = NAN;
        for (const _sFontManager::DrawItem& item : items()) {
            // The quad is 12 wide and hangs left of the pen, so the pen is found by adding the
            // width again.
            const float penX = item.pVertices[1].position.x + 12;
            if (penX != x) {
                xs.push_back(penX);
                ys.push_back(item.pVertices[1].position.y);
            }
            x = penX;
        }
        EXPECT_EQ(xs, c.columnX);
        EXPECT_EQ(ys, c.columnY);
    }
}

TEST_F(TextBox, VerticalColumnsStopAtTheLeftEdge)
{
    m_box.bVertical = true;
    // Two columns take 24, and a third would need 36.
    m_box.fWidth = 30; // two columns of 12
    m_box.lLayoutMode = 3;
    put(u"A\nB\nC");
    ASSERT_EQ(items().size(), 2u);
    // Centring the two visible columns would start at 27. As the measuring pass found the box
    // full, no block offset is applied.
    EXPECT_FLOAT_EQ(items()[0].pVertices[1].position.x + 12, 30) << "placed from the right edge";
}

TEST_F(TextBox, AnEmptyTableOrTextPlacesNothing)
{
    m_box.aPalette[0][0] = 0xFF0000FFu;
    // A line count of 0 makes the null table legal, as there is nothing to read from it.
    m_box.drawText_Horizontal(nullptr, 0);
    m_box.drawText_Vertical(nullptr, 0);
    EXPECT_EQ(m_box.aColor[0], 0xFF0000FFu) << "the colour is set all the same";
    put(u"");
    m_box.putTextCore(nullptr);
    m_box.putText(nullptr);
    EXPECT_EQ(m_manager.ulStringUsed, 0u);
    EXPECT_TRUE(items().empty());
    // A box with no manager must return without placing anything. The same box then gets a manager
    // but a slot number beyond the two that exist.
    _sFontTextBox unbound;
    unbound.putText("A");
    unbound.pFontManager = &m_manager;
    unbound.ulSlot = 9;
    unbound.putText("AB");
    EXPECT_TRUE(items().empty()) << "no font in that slot";
}

TEST_F(TextBox, TheManagersBuffersBoundAFrame)
{
    // Room for five of the eight characters.
    rebind(5);
    // Wide enough for the whole text on one line, so the buffer and not a line break decides what
    // is lost.
    m_box.fWidth = 1000;
    put(u"AAAAAAAA");
    EXPECT_EQ(m_manager.ulStringUsed, 5u) << "no character past the string buffer";
    EXPECT_EQ(m_manager.pStringCur, m_manager.pStringEnd);
    EXPECT_EQ(items().size(), 5u);
    // With 6 of the 16 quads left, three glyphs with their shadows fit; the rest find no room.
    rebind(8);
    // Takes 10 quads straight from the buffer. There are two for each character, glyph and shadow,
    // hence 16 for a manager of 8.
    ASSERT_NE(m_manager.getVerticesPtr(1, 10), nullptr);
    m_box.bShadow = true;
    put(u"AAAAAAAA");
    // Three glyphs with their shadows use up the six quads that were left, and the vertex pointer
    // stops exactly at the end.
    EXPECT_EQ(items().size(), 6u) << "nothing past the quad buffer";
    EXPECT_EQ(m_manager.pVertexCur, m_manager.pVertexEnd);
}

// --- markup and variables ------------------------------------------------------------------

// The expanded text with colour codes as "<n>" and line ends as "|"; checks the line table.
std::u16string expandedOf(const _sFontTextBox& box, const std::u16string& source)
{
    // A large fixed buffer owned by the caller. expandText fills both the text and the table of
    // line starts, and the two are checked against each other below.
    _sFontTextBox::ExpandedText out;
    box.expandText(units(source).data(), out);
    std::u16string text;
    uint32_t line = 0;
    const uint16_t* u = out.aText;
    EXPECT_EQ(out.apLine[0], out.aText);
    for (; *u; ++u) {
        if (*u == _sFontTextBox::kCODE_COLOR) {
            // Takes the unit after the code as the entry number and steps over it. It may be 0, as
            // for "$CGA", and would otherwise be mistaken for the end of the text.
            const std::string n = std::to_string(*++u);
            text += u'<';
            text += std::u16string(n.begin(), n.end());
            text += u'>';
        } else if (*u == _sFontTextBox::kCODE_LINE_END) {
            text += u'|';
            ++line;
            // The last line end has no line after it, so there is no table entry to compare.
            if (line < out.ulLineNum) {
                EXPECT_EQ(out.apLine[line], u + 1) << "line " << line << " starts after its end";
            }
        } else {
            text += char16_t(*u);
        }
    }
    // Holds for an empty result as well: no line end and a line count of 0.
    EXPECT_EQ(line, out.ulLineNum) << "every line ends with a line end, the table counts them";
    EXPECT_LT(u - out.aText, _sFontTextBox::kEXPANDED_UNITS);
    return text;
}

struct MarkupCase
{
    const char* name;
    std::u16string source;
    std::u16string expected;
};

TEST(TextBoxMarkup, CommandsExpand)
{
    // Neither a manager nor variables are set, since expanding plain markup needs none.
    const _sFontTextBox box;
    // Some rows that are easy to get wrong: only a CR directly before a LF joins it, so CR CR LF
    // makes two line ends. A LF at the end opens another, empty line, a CR at the end does not. A
    // colour command with a character that is no hex digit selects entry 0 and keeps that
    // character. A colour code standing raw in the source is dropped, so only the $C command can
    // produce one, and the unit after it stays as text.
    const MarkupCase cases[] = {
        {"dollar", u"X$$Y", u"X$Y|"},
        {"line end", u"X$NY", u"X|Y|"},
        {"line end, lower case", u"X$nY", u"X|Y|"},
        {"CR LF", u"X\r\nY", u"X|Y|"},
        {"CR", u"X\rY", u"X|Y|"},
        {"LF", u"X\nY", u"X|Y|"},
        {"CR CR LF", u"X\r\r\nY", u"X||Y|"},
        {"trailing LF adds an empty line", u"X\n", u"X||"},
        {"trailing CR does not", u"X\r", u"X|"},
        {"quotation mark", u"$Q$q", u"\"\"|"},
        {"unknown command drops its letter", u"X$xY", u"XY|"},
        {"dollar before a line end drops it", u"X$\nY", u"XY|"},
        {"dollar at the end", u"X$", u"X|"},
        {"colour", u"$C3A", u"<3>A|"},
        {"colour, hex letters", u"$CfA$CA", u"<15>A<10>|"},
        {"colour, other character", u"$CGA", u"<0>GA|"},
        {"colour at the end", u"A$C", u"A|"},
        {"colour codes in the text are dropped", u"A\u0001\u0005B", u"A\u0005B|"},
        {"empty text", u"", u"|"},
        {"only a line end", u"\n", u"||"},
        {"Japanese text is copied", u"\u3042\u300C\u3002", u"\u3042\u300C\u3002|"},
    };
    for (const MarkupCase& c : cases)
        EXPECT_EQ(narrow(expandedOf(box, c.source)), narrow(c.expected)) << c.name;
}

using varianttest::floatVariant;
using varianttest::signedVariant;
using varianttest::stringVariant;
using varianttest::unsignedVariant;

// Works on expandText alone, with a table of eight values that the rows below address by index, 0
// to 7.
class TextBoxVariables : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_saved = _sFont::_idEncoding;
        // String values are converted by the static encoding, so the tests start from a known one,
        // and TearDown restores what was set before.
        _sFont::_idEncoding = 0;
        m_vars = {signedVariant(1234567),       signedVariant(-1234),
                  floatVariant(3.14159f),       stringVariant("abc"),
                  unsignedVariant(4000000000u), stringVariant(""),
                  stringVariant("a$Nb\nc$n$N"), stringVariant("+1,234.5-xY z")};
        // Points into the vector, so m_vars must not grow after this.
        m_box.pVariables = m_vars.data();
        m_box.ulVariableNum = uint32_t(m_vars.size());
    }
    void TearDown() override { _sFont::_idEncoding = m_saved; }

    std::string expand(const std::u16string& source) const
    {
        return narrow(expandedOf(m_box, source));
    }

    std::vector<_sFontDef::Variant> m_vars;
    _sFontTextBox m_box;
    int m_saved = 0;
};

TEST_F(TextBoxVariables, ReferencesFormatTheirValues)
{
    // Commas are inserted after the padding: 1234567 at width 8 has one space in front and keeps
    // it, so the result is 10 units long. A number that already fills 40 units through its zeros
    // is left ungrouped. An index past the end takes the last value, 99 becoming 7. Letter flags
    // are accepted in either case and the unknown ones skipped.
    const struct
    {
        const char* name;
        // Index, format and flags are cut at 15, 14 and 15 characters. The character that breaks
        // the limit is dropped and the rest is text again. For the index of 16 digits the first 15
        // read as 3, the final 5 is lost and the bracket appears after "abc".
        std::u16string source;
        // An empty or non-digit index stops the expansion, and the line begun by then is lost:
        // "A$NB$[]C" keeps only the line of A, and "A$[:5]C" keeps nothing, not even a line end.
        std::u16string expected;
    } cases[] = {
        {"plain", u"$[0]", u"1234567|"},
        {"in a text", u"X$[0]Y", u"X1234567Y|"},
        {"grouped", u"$[0::C]", u"1,234,567|"},
        {"grouped, lower case flag", u"$[0::c]", u"1,234,567|"},
        {"width not widened by the commas", u"$[0:8:C]", u" 1,234,567|"},
        {"negative grouped", u"$[1::C]", u"-1,234|"},
        {"padded negative grouped", u"$[1:7:C]", u"  -1,234|"},
        {"plus sign kept in front", u"$[0:+:C]", u"+1,234,567|"},
        {"a precision below the digits", u"$[1:.3:C]", u"-1,234|"},
        {"a float keeps no grouping", u"$[2::C]", u"3.141590|"},
        {"float precision", u"$[2:.2]", u"3.14|"},
        {"float width and zeros", u"$[2:08.3]", u"0003.142|"},
        {"spaces only stay", u"$[5:5:C]", u"     |"},
        {"upper and full width", u"$[3::UZ]", u"\uFF21\uFF22\uFF23|"},
        {"lower case is applied last", u"$[3::UL]", u"abc|"},
        {"full width of the signs", u"$[7::Z]",
         u"\uFF0B\uFF11\uFF0C\uFF12\uFF13\uFF14\uFF0E\uFF15\uFF0D\uFF58\uFF39 \uFF5A|"},
        {"unsigned grouped", u"$[4::C]", u"4,000,000,000|"},
        {"other flags are ignored", u"$[0::xCq:]", u"1,234,567|"},
        {"line ends in a value", u"$[6]", u"a|b|c|||"},
        {"index beyond the table takes the last", u"$[99::U]", u"+1,234.5-XY Z|"},
        {"leading zeros of the index", u"$[003]", u"abc|"},
        {"empty index ends the text", u"A$NB$[]C", u"A|"},
        {"empty index, nothing ended", u"A$[:5]C", u""},
        {"non-digit index ends the text", u"A\nB$[x]", u"A|"},
        {"index cut by a letter", u"$[0x]Y", u"1234567]Y|"},
        {"index of 16 digits", u"$[0000000000000035]", u"abc]|"},
        {"format of 15 characters", u"$[3:" + std::u16string(14, u'-') + u"Q]Z", u"abc]Z|"},
        {"format cut by a wide character", u"$[0:5\u3042]", u"1234567]|"},
        {"flags of 16 characters", u"$[0::" + std::u16string(15, u'C') + u"X]", u"1,234,567]|"},
        {"text ends inside a reference", u"A$[0:9", u"A  1234567|"},
        {"grouping beyond 32 units", u"$[0:040:C]", std::u16string(33, u'0') + u"1234567|"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(expand(c.source), narrow(c.expected)) << c.name;
}

TEST_F(TextBoxVariables, FormatsFromDataAreChecked)
{
    // The format comes from the text, so it must never reach printf unchecked. A conversion
    // letter, a percent sign, a star, a length modifier or a flag that does not suit the type
    // makes the value print as if no format had been given. So do a width of 512 and a longer
    // precision, which the value buffer cannot hold. A valid format still works: "-5" pads abc to
    // five characters on the right.
    const struct
    {
        const char* name;
        std::u16string source;
        std::u16string expected;
    } cases[] = {
        {"a conversion of its own", u"$[3:n]", u"abc|"},
        {"a second conversion", u"$[0:d%s]", u"1234567|"},
        {"a percent sign", u"$[0:%]", u"1234567|"},
        {"a star", u"$[0:*]", u"1234567|"},
        {"a length modifier", u"$[0:ll]", u"1234567|"},
        {"zero flag with a string", u"$[3:05]", u"abc|"},
        {"hash with an integer", u"$[0:#]", u"1234567|"},
        {"hash with a float", u"$[2:#.0]", u"3.|"},
        {"width beyond the value buffer", u"$[0:512]", u"1234567|"},
        {"precision beyond the value buffer", u"$[0:.99999999]", u"1234567|"},
        {"left-justified string", u"$[3:-5]X", u"abc  X|"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(expand(c.source), narrow(c.expected)) << c.name;

    // A value that is not a type of the table is dropped; a null string is empty.
    std::vector<_sFontDef::Variant> odd = {stringVariant(nullptr), signedVariant(1)};
    // A type number outside the enumeration's four. The null string before it is padded to three
    // spaces, while this value leaves no trace.
    odd[1].type = static_cast<_sFontDef::VariantTypeID>(7);
    m_box.pVariables = odd.data();
    m_box.ulVariableNum = 2;
    EXPECT_EQ(expand(u"A$[0:3]B$[1]C"), "A   BC|");
    // No table: references show nothing and the text goes on.
    m_box.pVariables = nullptr;
    EXPECT_EQ(expand(u"A$[0]B"), "AB|");
    m_box.pVariables = odd.data();
    // A count of 0 must be noticed before the index is clamped to the last entry, because there is
    // no last entry.
    m_box.ulVariableNum = 0;
    EXPECT_EQ(expand(u"A$[0]B"), "AB|");
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
// The C library's printf of a format the grammar allows, as the reference.
std::string printfOf(const std::string& format, const _sFontDef::Variant& v)
{
    char out[512];
    // Adds only the percent sign; the conversion letter follows by type. The format must already
    // satisfy the grammar, as it reaches the C library as it is.
    const std::string full = "%" + format;
    switch (v.type) {
    case _sFontDef::kTYPE_SIGNED_INTEGER:
        std::snprintf(out, sizeof out, (full + "d").c_str(), v.iValue);
        break;
    case _sFontDef::kTYPE_UNSIGNED_INTEGER:
        std::snprintf(out, sizeof out, (full + "u").c_str(), v.uValue);
        break;
    case _sFontDef::kTYPE_FLOAT:
        // The cast spells out the promotion a variadic call makes anyway, and %f expects a double.
        std::snprintf(out, sizeof out, (full + "f").c_str(), double(v.fValue));
        break;
    default:
        std::snprintf(out, sizeof out, (full + "s").c_str(), v.pString);
        break;
    }
    return out;
}
#pragma GCC diagnostic pop

TEST_F(TextBoxVariables, FormattingAgreesWithPrintf)
{
    // Extremes of both integer types, a negative zero, a value that rounds to zero, infinities and
    // NaN. The smallest integer is written as a subtraction because 2147483648 does not fit an
    // int.
    const std::vector<_sFontDef::Variant> values = {
        signedVariant(0),
        signedVariant(7),
        signedVariant(-7),
        signedVariant(2147483647),
        signedVariant(-2147483647 - 1),
        unsignedVariant(0),
        unsignedVariant(4294967295u),
        floatVariant(0.0f),
        floatVariant(-0.0f),
        floatVariant(2.5f),
        floatVariant(-1234.5678f),
        floatVariant(1e-7f),
        floatVariant(3.4e38f),
        floatVariant(0.125f),
        floatVariant(INFINITY),
        floatVariant(-INFINITY),
        floatVariant(NAN),
        stringVariant("hello"),
        stringVariant(""),
        stringVariant("x y"),
    };
    // A fixed seed makes the formats the same in every run, so a failure can be repeated.
    std::mt19937 random(18108);
    // Flags are kept by type because C leaves '#' with d or u, and '0' with s, undefined. The
    // reference would have no agreed answer for them.
    const std::string intFlags = "-+ 0", floatFlags = "-+ #0", stringFlags = "-+ ";
    for (const _sFontDef::Variant& v : values) {
        m_box.pVariables = &v;
        m_box.ulVariableNum = 1;
        const std::string& flags = v.type == _sFontDef::kTYPE_FLOAT    ? floatFlags
                                   : v.type == _sFontDef::kTYPE_STRING ? stringFlags
                                                                       : intFlags;
        for (int round = 0; round < 60; ++round) {
            std::string format;
            // Up to two flags, possibly the same one twice, which printf permits.
            for (int n = int(random() % 3); n > 0; --n)
                format += flags[random() % flags.size()];
            if (random() % 2)
                format += std::to_string(1 + random() % 40);
            // In a quarter of these cases the point stands without digits, which printf reads as a
            // precision of 0.
            if (random() % 2)
                format += "." + (random() % 4 ? std::to_string(random() % 30) : std::string());
            if (format.size() > 14)
                continue;
            const std::u16string source =
                u"$[0:" + std::u16string(format.begin(), format.end()) + u"]";
            // The expansion closes the line, hence the bar after the reference text.
            EXPECT_EQ(expand(source), printfOf(format, v) + "|") << "format \"" << format << "\"";
        }
    }
}

TEST_F(TextBoxVariables, ValuesConvertByTheEncoding)
{
    // U+3042 as UTF-8, Shift-JIS and EUC-JP; the value and the text in the same encoding.
    const struct
    {
        int encoding;
        const char* text;
        const char* value;
    } cases[] = {
        {0, "\xE3\x81\x82$[0]X", "\xE3\x81\x82"},
        {1, "\x82\xA0$[0]X", "\x82\xA0"},
        {2, "\xA4\xA2$[0]X", "\xA4\xA2"},
    };
    // This fixture has no font, and putText needs a manager with one, so the test builds its own.
    OfflineFont font(boxFont());
    ASSERT_TRUE(font.ready());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.encoding);
        _sFont::_idEncoding = c.encoding;
        const _sFontDef::Variant value = stringVariant(c.value);
        _sFontManager manager;
        manager.initialize(1, 64);
        manager.setDatabase(0, &font.font, nullptr);
        _sFontTextBox box;
        box.pFontManager = &manager;
        box.pVariables = &value;
        box.ulVariableNum = 1;
        box.putText(c.text);
        // Read from the string buffer because boxFont has neither U+3042 nor X, so there are no
        // quads to look at. The first character comes from the text, the second from the variable,
        // and both must have been converted alike.
        EXPECT_EQ(std::u16string(manager.pStringBuffer, manager.pStringCur), u"\u3042\u3042X");
    }
    // The source is already UCS-2 here, so A and B are copied. Only the value needs a conversion,
    // and without one it is empty.
    _sFont::_idEncoding = 3; // no conversion: an empty text
    EXPECT_EQ(expand(u"A$[3]B"), "AB|");
}

TEST_F(TextBoxVariables, EscapedTextShowsAsItStands)
{
    const std::u16string name = u"a$Nb$[0]$C1$";
    uint16_t escaped[64];
    const int n = _sFontTextBox::escapeMarkup(escaped, units(name).data(), 64);
    // Four dollar signs are doubled, so 12 units become 16. The terminator is not part of the
    // result.
    EXPECT_EQ(n, int(name.size()) + 4);
    // The round trip: expanding the escaped text gives the original back with its commands
    // unexecuted.
    EXPECT_EQ(expand(std::u16string(escaped, escaped + n)), narrow(name) + "|");
    // Whole characters within the capacity: "$$" is never split.
    uint16_t small[8];
    // The capacity includes the terminator: a, b, two dollar signs and the zero would need 5. The
    // call reports -1 but leaves "ab" properly ended.
    EXPECT_EQ(_sFontTextBox::escapeMarkup(small, units(u"ab$c").data(), 4), -1);
    EXPECT_EQ(std::u16string(small, small + 2), u"ab");
    EXPECT_EQ(small[2], 0);
    // The exact fit, four units and the terminator. The next line is the same case one unit
    // shorter.
    EXPECT_EQ(_sFontTextBox::escapeMarkup(small, units(u"ab$").data(), 5), 4);
    EXPECT_EQ(_sFontTextBox::escapeMarkup(small, units(u"a$").data(), 4), 3);
    EXPECT_EQ(_sFontTextBox::escapeMarkup(small, nullptr, 4), 0);
    EXPECT_EQ(_sFontTextBox::escapeMarkup(small, units(u"a").data(), 0), -1);
}

TEST_F(TextBox, PlainTextIsNotReadAsMarkup)
{
    _sFont::_idEncoding = 0;
    m_box.fWidth = 1000;
    m_box.putPlainText("A$NB$C1$[0]\r\nC\x01");
    // The commands stay visible, CR LF is one line end, and the raw control code at the end is
    // dropped. Characters the font lacks have no quad but still appear, as lines reads the string
    // buffer.
    EXPECT_EQ(narrow(lines()), "A$NB$C1$[0]|C");
    const std::vector<uint16_t> text = units(u"$Q\nD");
    // Added to the same manager, so lines shows both texts. The second starts again at the top of
    // the box, and this change of height gives the bar after C.
    m_box.putPlainTextCore(text.data());
    EXPECT_EQ(narrow(lines()), "A$NB$C1$[0]|C|$Q|D");
}

TEST_F(TextBox, LongTextsAreCutAtTheLimits)
{
    // So large that neither a line break nor a full box can end the text before the buffers do.
    m_box.fWidth = 1e9f;
    m_box.fHeight = 1e9f;
    const std::string longText(3000, 'A');
    for (int encoding : {0, 1, 2}) {
        SCOPED_TRACE(encoding);
        _sFont::_idEncoding = encoding;
        rebind(4096);
        m_box.putText(longText.c_str());
        // 1023 source units; the expanded text keeps two units for its end.
        EXPECT_EQ(m_manager.ulStringUsed, 1022u);
    }
    // Line ends: the table holds 1024 lines, the last ended properly.
    _sFontTextBox::ExpandedText out;
    // More line ends than the table has entries. As the text consists of nothing else, the unit
    // before the terminator must be the last counted line end.
    const std::vector<uint16_t> many = units(std::u16string(3000, u'\n'));
    m_box.expandText(many.data(), out);
    EXPECT_LE(out.ulLineNum, uint32_t(_sFontTextBox::kLINE_STARTS));
    EXPECT_EQ(out.aText[out.ulLineNum - 1], _sFontTextBox::kCODE_LINE_END);
    EXPECT_EQ(out.aText[out.ulLineNum], 0);
    // Colour codes take two units each: the text is cut between them, never inside one.
    std::u16string colours;
    // 600 codes expand to 1200 units, more than the buffer takes.
    for (int i = 0; i < 600; ++i)
        colours += u"$C5";
    m_box.expandText(units(colours).data(), out);
    int n = 0;
    // Steps over whole codes only. Had the cut fallen inside one, the code would be met here
    // without its number and the next check would fail.
    while (out.aText[n] == _sFontTextBox::kCODE_COLOR && out.aText[n + 1] == 5)
        n += 2;
    EXPECT_EQ(out.aText[n], _sFontTextBox::kCODE_LINE_END);
    EXPECT_EQ(out.aText[n + 1], 0);
    // Values: a long string is cut to the value buffer; many values to the expanded text.
    const std::string huge(5000, 'b');
    const _sFontDef::Variant value = stringVariant(huge.c_str());
    m_box.pVariables = &value;
    m_box.ulVariableNum = 1;
    _sFont::_idEncoding = 1;
    m_box.expandText(units(u"$[0]").data(), out);
    // 511 characters of the value and the line end.
    EXPECT_EQ(sarith::CodeUtils::wstrlen(out.aText), 511 + 1);
    // Three values would need 1533 units. The text is cut so that the line end and the terminator
    // still take the last two places.
    m_box.expandText(units(u"$[0]$[0]$[0]").data(), out);
    EXPECT_EQ(sarith::CodeUtils::wstrlen(out.aText), _sFontTextBox::kEXPANDED_UNITS - 1);
    EXPECT_EQ(out.aText[_sFontTextBox::kEXPANDED_UNITS - 2], _sFontTextBox::kCODE_LINE_END);
}

// --- fuzz seeds ----------------------------------------------------------------------------

// An input of the text_box fuzz target: eight setting bytes, the variables, then the text.
// Settings: flags (low four bits ucFlags, 0x10 vertical, 0x20 shadow, 0x40 3D, 0x80 plain
// text), layout mode, encoding (3: the text is UCS-2 units), width and height in units of 4,
// character and line pitch (signed), scale in eighths. Then a count byte (0xFF: no table), and
// per variable its type byte and either four value bytes (little-endian) or a zero-ended string.
struct FuzzSeed
{
    std::string name;
    // Must hold exactly eight bytes, since nothing in the input marks where the settings end.
    std::vector<uint8_t> settings;
    // For the types other than strings the value must be four bytes, usually made with le32. A
    // string must contain no zero byte, as the terminator is added later.
    std::vector<std::pair<uint8_t, std::string>> variables; // type, value bytes
    std::string text;
};

// Joins the parts without separators, so the order of the steps is the input format: settings,
// count, variables, text. The text needs no terminator because it runs to the end of the input.
std::vector<uint8_t> seedBytes(const FuzzSeed& seed)
{
    std::vector<uint8_t> out = seed.settings;
    out.push_back(uint8_t(seed.variables.size()));
    for (const auto& [type, value] : seed.variables) {
        out.push_back(type);
        out.insert(out.end(), value.begin(), value.end());
        if (type == _sFontDef::kTYPE_STRING)
            out.push_back(0);
    }
    out.insert(out.end(), seed.text.begin(), seed.text.end());
    return out;
}

// Puts the lowest byte first by shifting, so the seeds come out the same on a host of either byte
// order.
std::string le32(uint32_t v)
{
    return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
}

std::vector<FuzzSeed> fuzzSeeds()
{
    uint32_t pi;
    const float f = 3.14159f;
    // Copies the float's bits into an integer, so that le32 can write them like the other values.
    std::memcpy(&pi, &f, 4);
    const std::vector<std::pair<uint8_t, std::string>> vars = {
        {0, le32(1234567)}, {1, le32(4000000000u)}, {2, le32(pi)}, {3, "abc$Nd\ne"}};
    // In "ucs2" the text contains zero bytes, so its length is given: seven units in 14 bytes.
    // Some literals are split so that an escape does not swallow the character after it, as in
    // "\x8C" before "CD". In "zero_step" the pitch 0xF4 is -12, which cancels the line height of
    // 12, and the width of 5 stands for 20, too narrow for W. In "shadow_3d" the flags add up to
    // 0x65: shadow, 3D and two layout flags.
    return {
        {"plain_markup", {0x01, 0, 0, 50, 50, 0, 0, 8}, {}, "X$$Y$NZ$Q$C3A$CGB$x\r\nC\rD\n"},
        {"variables",
         {0x01, 4, 0, 50, 50, 1, 2, 8},
         vars,
         "S $[0:8:C] U $[1::CZ] F $[2:08.3] T $[3::UL] L $[99] $[0x]"},
        {"kinsoku",
         {0x0B, 2, 0, 10, 60, 0, 0, 8},
         {},
         "AB\xE3\x80\x82\xE3\x80\x82 \xE3\x80\x8C"
         "CD (E) F, G."},
        {"vertical", {0x11, 7, 0, 30, 20, 2, 1, 8}, vars, "ABC\xE3\x80\x82$[3]DEF$N$[0::Z]"},
        {"shadow_3d", {0x25 | 0x40, 5, 0, 40, 40, 0, 0, 8}, vars, "$C1AB $[2:+.1] CD"},
        {"fit_width", {0x07, 1, 0, 8, 50, 0, 0, 16}, {}, "AAAAAAAAAAAA$NAAAA"},
        {"shift_jis", {0x01, 0, 1, 50, 50, 0, 0, 8}, {{3, "\x82\xA0$N"}}, "\x82\xA0$[0]\x82\xA2"},
        {"euc", {0x01, 0, 2, 50, 50, 0, 0, 8}, {{3, "\xA4\xA2"}}, "\xA4\xA2$[0]\xA4\xA4"},
        {"ucs2",
         {0x01, 3, 3, 50, 50, 0, 0, 8},
         vars,
         std::string("A\0$\0[\0"
                     "0\0]\0\x02\x30\x0A\x00",
                     14)},
        {"no_table", {0x01, 0, 0, 50, 50, 0, 0, 8}, {}, "A$[0]B$[]C"},
        {"plain_text", {0x81, 0, 0, 50, 50, 0, 0, 8}, {}, "A$NB$C1$[0]\nC"},
        {"bad_formats",
         {0x01, 0, 0, 50, 50, 0, 0, 8},
         vars,
         "$[0:n]$[0:%s]$[3:05]$[0:99999]$[2:.999]$[0:--------------x]$[0:5"},
        {"zero_step", {0x01, 4, 0, 5, 50, 0, 0xF4, 8}, {}, "WWWW\nAAAAAAAA"},
    };
}

TEST(TextBoxCorpus, CheckedInSeedsAreWhatTheTestMakes)
{
    std::vector<std::pair<std::string, std::vector<uint8_t>>> made;
    for (const FuzzSeed& seed : fuzzSeeds())
        made.emplace_back(seed.name, seedBytes(seed));
    corpustest::expectCorpus(corpustest::fuzzCorpus("text_box"), made,
                             {.rewriteVariable = "RC_WRITE_TEXT_BOX_CORPUS"});
}

} // namespace
} // namespace textboxtest
