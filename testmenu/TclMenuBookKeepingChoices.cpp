// The bookkeeping pages of choices: cars, course variants and story rivals. No menu constructs
// them; they are built like the chained pages.
#include "cabinet/cBookKeeping.h"
#include "testmenu/TclFormat.h"
#include "testmenu/TclMenuBookKeeping.h"
#include "testmenu/amCountFormat.h"

namespace {

using Row = TclBookKeepingRow;

// The item slots each page here asks of its base. It must not fall below the longest row table,
// which has 20 rows (kCAR1_ROWS, kCOURSE1_ROWS and kVIRANE1_ROWS).
constexpr int32_t kPAGE_SLOTS = 26;

// Takes the array by reference, so N is deduced and a plain pointer does not compile. As a
// constant expression the result can size the value buffers and serve in the static_asserts below.
template <size_t N>
constexpr int32_t rowCount(const Row (&)[N])
{
    return int32_t(N);
}

// ---- Cars ----

// The captions follow the car slots' order (the car database's makers and cars, in which the
// record's slots are filled on reset). Rows whose caption begins with a blank are no car.
constexpr const char* kCAR_HEADER = " [CAR TYPE]            Total  NoCard UseCard     Add";

// Row order decides which slot a car shows: OnEnter counts up one slot per caption that does not
// begin with a blank. Here row 2 is slot 0, row 6 is slot 4, the blank row 7 takes none, row 8 is
// slot 5 and row 18 is slot 14. Inserting or moving a car row shifts the slots of the rows after
// it.
constexpr Row kCAR1_ROWS[] = {
    {kCAR_HEADER, Row::VALUE},
    {" ", Row::VALUE},
    {"KESTREL GT(KR16)    ", Row::VALUE},
    {"MERLIN GT(KR16)     ", Row::VALUE},
    {"MERLIN SR(KR15)     ", Row::VALUE},
    {"VANTA M (VM20)      ", Row::VALUE},
    {"VEXA (VYX10)        ", Row::VALUE},
    {" ", Row::VALUE},
    {"GZ-R V2 (GZR32)     ", Row::VALUE},
    {"GZ-R V2 N (GZR34)   ", Row::VALUE},
    {"DALIA KS (D13)      ", Row::VALUE},
    {"DALIA QS (D14)      ", Row::VALUE},
    {"DALIA S-R (D15)     ", Row::VALUE},
    {"PD-X T2 (PDX13)     ", Row::VALUE},
    {" ", Row::VALUE},
    {"HALCYON S2 (HF6)    ", Row::VALUE},
    {"HALCYON TR (HF9)    ", Row::VALUE},
    {"HELIX TR (HT2)      ", Row::VALUE},
    {"HQ SPYDER (HQ1)     ", Row::VALUE},
    {" ", Row::VALUE},
};
// One text per row, in static storage: it starts out zeroed, so the header and blank rows, which
// OnEnter skips, keep an empty value. The constructor hands it on as a flat pointer with the row
// width, so the second dimension and the width passed there must be the same constant.
char s_car1Values[rowCount(kCAR1_ROWS)]
                 [TCL_MENU_BOOKKEEPING_PLAYNUM_CARSELECT_PAGE::kCAR_VALUE_SIZE];

// Goes on where kCAR1_ROWS stops: its 11 car rows take slots 15 to 25.
constexpr Row kCAR2_ROWS[] = {
    {kCAR_HEADER, Row::VALUE},
    {" ", Row::VALUE},
    {"ROTA II (RW3S)      ", Row::VALUE},
    {"ROTA III (RV3S)     ", Row::VALUE},
    {"ROTA IV TS (RE3P)   ", Row::VALUE},
    {"MYRA (MY6CE)        ", Row::VALUE},
    {" ", Row::VALUE},
    {"PAXON V5 (PX8)      ", Row::VALUE},
    {"PAXON (PXBF)        ", Row::VALUE},
    {" ", Row::VALUE},
    {"LYNX X3 (LN9A)      ", Row::VALUE},
    {"LYNX X4 (LN9B)      ", Row::VALUE},
    {"LYNX X9 (LN9C)      ", Row::VALUE},
    {" ", Row::VALUE},
    {"KOBO (KC11R)        ", Row::VALUE},
    {" ", Row::VALUE},
    {"DALIA-PD            ", Row::VALUE},
    {" ", Row::VALUE},
};
char s_car2Values[rowCount(kCAR2_ROWS)]
                 [TCL_MENU_BOOKKEEPING_PLAYNUM_CARSELECT_PAGE::kCAR_VALUE_SIZE];

// ---- Courses ----

constexpr const char* kDRY_WET = "                                   DRY               WET";

// Five rows per course: total, header, first direction, second direction, blank.
#define TCL_COURSE_ROWS(total, first, second)                                                      \
    {total, Row::VALUE}, {kDRY_WET, Row::PLAIN}, {first, Row::VALUE}, {second, Row::VALUE},        \
    {                                                                                              \
        " ", Row::VALUE                                                                            \
    }
// Must equal the number of rows TCL_COURSE_ROWS expands to, since OnEnter uses it as the stride
// from one course to the next.
constexpr int32_t kROWS_PER_COURSE = 5;

// A block's place gives its course number: block k shows course m_nFirstCourse + k, so these four
// blocks are courses 0 to 3. The two blocks of kCOURSE2_ROWS follow as courses 4 and 5.
constexpr Row kCOURSE1_ROWS[] = {
    TCL_COURSE_ROWS("VESKALA     ", "  LEFT              ", "  RIGHT             "),
    TCL_COURSE_ROWS("TERVO       ", "  OUTBOUND          ", "  INBOUND           "),
    TCL_COURSE_ROWS("ONDRA       ", "  DOWNHILL          ", "  UPHILL            "),
    TCL_COURSE_ROWS("BORUN       ", "  DOWNHILL          ", "  UPHILL            "),
};
// Shared by the pages of every selection, not held per instance. The page entered last determines
// the texts, which is why OnEnter formats them anew each time.
char s_course1Values[rowCount(kCOURSE1_ROWS)][TCL_BOOKKEEPING_PAGE::kVALUE_SIZE];

constexpr Row kCOURSE2_ROWS[] = {
    TCL_COURSE_ROWS("WENROZAKA   ", "  DOWNHILL          ", "  REVERSE           "),
    TCL_COURSE_ROWS("KARVELO     ", "  OUTBOUND          ", "  INBOUND           "),
};
char s_course2Values[rowCount(kCOURSE2_ROWS)][TCL_BOOKKEEPING_PAGE::kVALUE_SIZE];
#undef TCL_COURSE_ROWS

// ---- Story rivals ----

constexpr Row kVIRANE1_ROWS[] = {
    {"GAME / VIRANE SENKI", Row::PLAIN},  {" ", Row::PLAIN},
    {"VESKALA-1           ", Row::VALUE}, {"VESKALA-2           ", Row::VALUE},
    {"VESKALA-3           ", Row::VALUE}, {" ", Row::VALUE},
    {"TERVO-1             ", Row::VALUE}, {"TERVO-2             ", Row::VALUE},
    {"TERVO-3             ", Row::VALUE}, {" ", Row::VALUE},
    {"ONDRA-1             ", Row::VALUE}, {"ONDRA-2             ", Row::VALUE},
    {"ONDRA-3             ", Row::VALUE}, {" ", Row::VALUE},
    {"BORUN-1             ", Row::VALUE}, {"BORUN-2             ", Row::VALUE},
    {"BORUN-3             ", Row::VALUE}, {"BORUN-4             ", Row::VALUE},
    {"BORUN-5             ", Row::VALUE}, {" ", Row::VALUE},
};
// Runs parallel to kVIRANE1_ROWS: entry i names the course and the rival, both counted from 0,
// whose count goes on row i. Row 14, BORUN-1, is {3, 0} and row 18, BORUN-5, is {3, 4}. A course
// of -1 marks a row that gets no count.
constexpr TclBookKeepingRivalRow kVIRANE1_RIVALS[] = {
    {-1, 0}, {-1, 0}, {0, 0}, {0, 1},  {0, 2}, {-1, 0}, {1, 0}, {1, 1}, {1, 2}, {-1, 0},
    {2, 0},  {2, 1},  {2, 2}, {-1, 0}, {3, 0}, {3, 1},  {3, 2}, {3, 3}, {3, 4}, {-1, 0},
};
// OnEnter indexes the rivals with the row number, so a shorter table would be read past its end.
// Only the lengths are compared here; that each pair stands beside its own caption has to be kept
// by hand.
static_assert(sizeof kVIRANE1_RIVALS / sizeof kVIRANE1_RIVALS[0] == rowCount(kVIRANE1_ROWS));
char s_virane1Values[rowCount(kVIRANE1_ROWS)][TCL_BOOKKEEPING_PAGE::kVALUE_SIZE];

constexpr Row kVIRANE2_ROWS[] = {
    {"GAME / VIRANE SENKI", Row::PLAIN},
    {" ", Row::PLAIN},
    {"WENROZAKA-1         ", Row::VALUE},
    {"WENROZAKA-2         ", Row::VALUE},
    {"WENROZAKA-3         ", Row::VALUE},
    {" ", Row::VALUE},
    {"KARVELO-1           ", Row::VALUE},
    {"KARVELO-2           ", Row::VALUE},
    {"KARVELO-3           ", Row::VALUE},
    {"KARVELO-4           ", Row::VALUE},
    {"KARVELO-5           ", Row::VALUE},
    {"KARVELO-6           ", Row::VALUE},
    {" ", Row::VALUE},
    {"SPECIAL             ", Row::VALUE},
    {" ", Row::VALUE},
};
// The courses are numbered on from the first page, so WENROZAKA is 4 and KARVELO is 5, as on the
// course pages.
constexpr TclBookKeepingRivalRow kVIRANE2_RIVALS[] = {
    {-1, 0}, {-1, 0}, {4, 0}, {4, 1}, {4, 2},  {-1, 0}, {5, 0},  {5, 1},
    {5, 2},  {5, 3},  {5, 4}, {5, 5}, {-1, 0}, {-1, 0}, {-1, 0},
};
static_assert(sizeof kVIRANE2_RIVALS / sizeof kVIRANE2_RIVALS[0] == rowCount(kVIRANE2_ROWS));
char s_virane2Values[rowCount(kVIRANE2_ROWS)][TCL_BOOKKEEPING_PAGE::kVALUE_SIZE];

} // namespace

// ---- Cars ----

TCL_MENU_BOOKKEEPING_PLAYNUM_CARSELECT_PAGE::TCL_MENU_BOOKKEEPING_PLAYNUM_CARSELECT_PAGE(
    TCL_GENERAL_CONTINUOUS_MENU* owner, const TclBookKeepingRow* rows, int32_t count, char* values,
    long firstSlot)
    : TCL_BOOKKEEPING_PAGE(owner, kPAGE_SLOTS, rows, count, values, kCAR_VALUE_SIZE,
                           kGUIDE_CONTINUE),
      m_nFirstSlot(firstSlot)
{}

// Formats the four counts of each car row from the record, then enters the menu. The numbers are
// taken once per entry, so a page that stays open does not follow later changes.
void TCL_MENU_BOOKKEEPING_PLAYNUM_CARSELECT_PAGE::OnEnter()
{
    SetTitle();
    const cBookKeeping& record = Record();
    long slot = m_nFirstSlot;
    for (int32_t row = 0; row < m_nRows; ++row) {
        // Skipping before the getter call leaves slot where it is, so captions and slots stay in
        // step across headers and blank lines.
        if (m_pRows[row].caption[0] == ' ')
            continue;
        // Declared inside the loop so that each row starts from 0; kept outside, a slot without a
        // car would show the numbers of the row before.
        uint32_t total = 0;
        uint16_t withoutCard = 0, withCard = 0, added = 0;
        // A slot without a car leaves the four at 0.
        record.getChooseCarType(slot++, total, withoutCard, withCard, added);
        char text[4][kSCRATCH_SIZE];
        am::Uint32Count2Str(text[0], sizeof text[0], total);
        am::Uint32Count2Str(text[1], sizeof text[1], withoutCard);
        am::Uint32Count2Str(text[2], sizeof text[2], withCard);
        am::Uint32Count2Str(text[3], sizeof text[3], added);
        // Four fields of 8 characters after a caption of 20 end at columns 28, 36, 44 and 52,
        // which is where the words of kCAR_HEADER end. A change of a width here needs the same
        // change in the header.
        TclFormat(Value(row), m_nValueSize, "%8s%8s%8s%8s", text[0], text[1], text[2], text[3]);
    }
    TCL_MENU::OnEnter();
}

TCL_MENU_BOOKKEEPING_PLAYNUM_CARSELECT1_TRV::TCL_MENU_BOOKKEEPING_PLAYNUM_CARSELECT1_TRV(
    TCL_GENERAL_CONTINUOUS_MENU* owner)
    : TCL_MENU_BOOKKEEPING_PLAYNUM_CARSELECT_PAGE(owner, kCAR1_ROWS, rowCount(kCAR1_ROWS),
                                                  &s_car1Values[0][0], 0)
{}

TCL_MENU_BOOKKEEPING_PLAYNUM_CARSELECT1_TRV::~TCL_MENU_BOOKKEEPING_PLAYNUM_CARSELECT1_TRV() =
    default;

// The first slot, 15, is the number of car rows in kCAR1_ROWS. It is not derived from that table,
// so a car added to the first page means changing it here too.
TCL_MENU_BOOKKEEPING_PLAYNUM_CARSELECT2_TRV::TCL_MENU_BOOKKEEPING_PLAYNUM_CARSELECT2_TRV(
    TCL_GENERAL_CONTINUOUS_MENU* owner)
    : TCL_MENU_BOOKKEEPING_PLAYNUM_CARSELECT_PAGE(owner, kCAR2_ROWS, rowCount(kCAR2_ROWS),
                                                  &s_car2Values[0][0], 15)
{}

TCL_MENU_BOOKKEEPING_PLAYNUM_CARSELECT2_TRV::~TCL_MENU_BOOKKEEPING_PLAYNUM_CARSELECT2_TRV() =
    default;

// ---- Courses ----

TCL_MENU_BOOKKEEPING_PLAYNUM_COURSESELECT_PAGE::TCL_MENU_BOOKKEEPING_PLAYNUM_COURSESELECT_PAGE(
    TCL_GENERAL_CONTINUOUS_MENU* owner, const TclBookKeepingRow* rows, int32_t count, char* values,
    long firstCourse, enmTRV_PLAYNUM_COURSESELECT selection)
    : TCL_BOOKKEEPING_PAGE(owner, kPAGE_SLOTS, rows, count, values, kVALUE_SIZE, kGUIDE_CONTINUE),
      m_nFirstCourse(firstCourse), m_nSelection(selection)
{}

// Fills three of the five rows of each course block: the total at offset 0 and the two directions
// at offsets 2 and 3. The header at offset 1 and the blank row at offset 4 are left alone.
void TCL_MENU_BOOKKEEPING_PLAYNUM_COURSESELECT_PAGE::OnEnter()
{
    SetTitle();
    const cBookKeeping& record = Record();
    // Picks the getter by the page's selection and spreads the array over its four output
    // arguments. Every selection other than TIMEATTACK and VS falls to getChooseCourseNT. The
    // return type is deduced, so the three getters must return the same type.
    auto read = [&](long course, long night, uint16_t(&c)[4]) {
        switch (m_nSelection) {
        case TRV_PLAYNUM_COURSESELECT_TIMEATTACK:
            return record.getChooseCourseTA(course, night, c[0], c[1], c[2], c[3]);
        case TRV_PLAYNUM_COURSESELECT_VS:
            return record.getChooseCourseVS(course, night, c[0], c[1], c[2], c[3]);
        default:
            return record.getChooseCourseNT(course, night, c[0], c[1], c[2], c[3]);
        }
    };
    // 20 rows give k = 0 to 3 and 10 rows give k = 0 and 1. The table must hold whole blocks,
    // otherwise the last pass would address rows beyond its end.
    for (int32_t k = 0; k * kROWS_PER_COURSE < m_nRows; ++k) {
        // Dry first, dry second, wet first, wet second; day, then night.
        uint16_t day[4] = {};
        uint16_t night[4] = {};
        read(m_nFirstCourse + k, 0, day);
        read(m_nFirstCourse + k, 1, night);
        uint32_t total = 0;
        // With day {3, 1, 0, 2} and night {1, 0, 0, 1} the total is 8; the first direction shows
        // dry 3 + 1 = 4 and wet 0, the second dry 1 and wet 2 + 1 = 3. The sums are made in 32
        // bits because two 16-bit counts can already exceed 65535.
        for (int i = 0; i < 4; ++i)
            total += uint32_t(day[i]) + night[i];
        const int32_t row = k * kROWS_PER_COURSE;
        PutCount(row, "%14s", total);
        for (int direction = 0; direction < 2; ++direction) {
            char dry[kSCRATCH_SIZE];
            char wet[kSCRATCH_SIZE];
            am::Uint32Count2Str(dry, sizeof dry, uint32_t(day[direction]) + night[direction]);
            // The wet counts stand two places after the dry ones, hence 2 + direction.
            am::Uint32Count2Str(wet, sizeof wet,
                                uint32_t(day[2 + direction]) + night[2 + direction]);
            // After the 20-character caption the fields end at columns 38 and 56, below DRY and
            // WET in kDRY_WET.
            TclFormat(Value(row + 2 + direction), m_nValueSize, "%18s%18s", dry, wet);
        }
    }
    TCL_MENU::OnEnter();
}

TCL_MENU_BOOKKEEPING_PLAYNUM_COURSESELECT1_TRV::TCL_MENU_BOOKKEEPING_PLAYNUM_COURSESELECT1_TRV(
    TCL_GENERAL_CONTINUOUS_MENU* owner, enmTRV_PLAYNUM_COURSESELECT selection)
    : TCL_MENU_BOOKKEEPING_PLAYNUM_COURSESELECT_PAGE(owner, kCOURSE1_ROWS, rowCount(kCOURSE1_ROWS),
                                                     &s_course1Values[0][0], 0, selection)
{}

TCL_MENU_BOOKKEEPING_PLAYNUM_COURSESELECT1_TRV::~TCL_MENU_BOOKKEEPING_PLAYNUM_COURSESELECT1_TRV() =
    default;

// The first course, 4, is the number of blocks in kCOURSE1_ROWS and has to change with it.
TCL_MENU_BOOKKEEPING_PLAYNUM_COURSESELECT2_TRV::TCL_MENU_BOOKKEEPING_PLAYNUM_COURSESELECT2_TRV(
    TCL_GENERAL_CONTINUOUS_MENU* owner, enmTRV_PLAYNUM_COURSESELECT selection)
    : TCL_MENU_BOOKKEEPING_PLAYNUM_COURSESELECT_PAGE(owner, kCOURSE2_ROWS, rowCount(kCOURSE2_ROWS),
                                                     &s_course2Values[0][0], 4, selection)
{}

TCL_MENU_BOOKKEEPING_PLAYNUM_COURSESELECT2_TRV::~TCL_MENU_BOOKKEEPING_PLAYNUM_COURSESELECT2_TRV() =
    default;

// ---- Story rivals ----

TCL_MENU_BOOKKEEPING_PLAYNUM_VIRANE_PAGE::TCL_MENU_BOOKKEEPING_PLAYNUM_VIRANE_PAGE(
    TCL_GENERAL_CONTINUOUS_MENU* owner, const TclBookKeepingRow* rows, int32_t count, char* values,
    const TclBookKeepingRivalRow* rivals)
    : TCL_BOOKKEEPING_PAGE(owner, kPAGE_SLOTS, rows, count, values, kVALUE_SIZE, kGUIDE_CONTINUE),
      m_pRivals(rivals)
{}

// Looks up each row's course and rival in m_pRivals and writes that one count; rows with a
// negative course never reach the record.
void TCL_MENU_BOOKKEEPING_PLAYNUM_VIRANE_PAGE::OnEnter()
{
    SetTitle();
    const cBookKeeping& record = Record();
    for (int32_t row = 0; row < m_nRows; ++row)
        if (m_pRivals[row].course >= 0)
            PutCount(row, "%18s",
                     record.getChooseCourseST(m_pRivals[row].course, m_pRivals[row].rival));
    TCL_MENU::OnEnter();
}

TCL_MENU_BOOKKEEPING_PLAYNUM_VIRANE1_TRV::TCL_MENU_BOOKKEEPING_PLAYNUM_VIRANE1_TRV(
    TCL_GENERAL_CONTINUOUS_MENU* owner)
    : TCL_MENU_BOOKKEEPING_PLAYNUM_VIRANE_PAGE(owner, kVIRANE1_ROWS, rowCount(kVIRANE1_ROWS),
                                               &s_virane1Values[0][0], kVIRANE1_RIVALS)
{}

TCL_MENU_BOOKKEEPING_PLAYNUM_VIRANE1_TRV::~TCL_MENU_BOOKKEEPING_PLAYNUM_VIRANE1_TRV() = default;

TCL_MENU_BOOKKEEPING_PLAYNUM_VIRANE2_TRV::TCL_MENU_BOOKKEEPING_PLAYNUM_VIRANE2_TRV(
    TCL_GENERAL_CONTINUOUS_MENU* owner)
    : TCL_MENU_BOOKKEEPING_PLAYNUM_VIRANE_PAGE(owner, kVIRANE2_ROWS, rowCount(kVIRANE2_ROWS),
                                               &s_virane2Values[0][0], kVIRANE2_RIVALS)
{}

TCL_MENU_BOOKKEEPING_PLAYNUM_VIRANE2_TRV::~TCL_MENU_BOOKKEEPING_PLAYNUM_VIRANE2_TRV() = default;
