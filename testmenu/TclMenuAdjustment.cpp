/*
 * Tunes the gas, brake and steering settings against live analogue readings. On each tick a page
 * rebuilds its captions from the present reading before TCL_MENU::OnTick runs the events and
 * items, so a value loaded on entry or edited by an item shows from the next tick. The pedal pages
 * share one class and differ only in their traits; the steering page edits a signed offset instead
 * of collecting a range. Without a record nothing is loaded, saved or passed to the input device.
 */
#include "testmenu/TclMenuAdjustment.h"

#include "cabinet/cBackup_eeprom.h"
#include "cabinet/cUiJVS.h"
#include "cabinet/sInterfaceJvsManager.h"
#include "testmenu/TclPageTexts.h"

#include <cstdio>

namespace {

using tclpage::kGUIDE;

constexpr int32_t kCHANNEL_STEERING = 0;

// Takes bits 8 to 15 of the sample, so the pages work in 0..255: 8040H reads as 80H, or 128. A
// channel outside the node's array reads as 0 instead of indexing past it.
uint8_t rawChannel(int32_t channel)
{
    if (channel < 0 || static_cast<size_t>(channel) >= kAM_JVS_MAX_ANALOG)
        return 0;
    const _sInterfaceJvsManager::NodeInfo& node =
        _sInterfaceJvsManager::getNodeInfo(_sInterfaceJvsManager::NODE_1ST);
    return static_cast<uint8_t>(node.ausAnalog[channel] >> 8);
}

int32_t clampInt(int32_t value, int32_t low, int32_t high)
{
    return value < low ? low : value > high ? high : value;
}

// Hands the record's pedal bytes to the input device through its one narrowing rule.
void applyPedalRanges(const trv::cBackup_eeprom& record)
{
    cUiJVS::setPedalRange(record.getAdjAccMinValue(), record.getAdjAccMaxValue(),
                          record.getAdjBrkMinValue(), record.getAdjBrkMaxValue());
}

} // namespace

// ---- Pedals ----

const sPedalTraits TCL_MENU_ADJUSTMENT_ACCEL_TRV::kTRAITS = {
    "GAS ADJUSTMENTS",
    "GAS",
    "    FIRST, STEP ON THE GAS PEDAL FULLY, AND RELEASE IT",
    1,
    trv::cBackup_eeprom::OFS_ACC_MIN,
    true,
    true,
};

const sPedalTraits TCL_MENU_ADJUSTMENT_BRAKE_TRV::kTRAITS = {
    "BRAKE ADJUSTMENTS",
    "BRAKE",
    "    FIRST, STEP ON THE BRAKE PEDAL FULLY, AND RELEASE IT",
    2,
    trv::cBackup_eeprom::OFS_BRK_MIN,
    false,
    false,
};

// m_blankReset is constructed for either pedal but joins the list only when the traits ask for it.
// m_traits is a reference, so the traits object must outlive the page; both kTRAITS are static.
TclPedalAdjustmentMenu::TclPedalAdjustmentMenu(const sPedalTraits& traits)
    : m_traits(traits), m_title(traits.title), m_range("(MIN xxH : MAX xxH)"), m_value(""),
      m_blank1(" "), m_maxLabel("MAX"), m_maxMark(" v "), m_reading("o"), m_minMark(" ^ "),
      m_minLabel("MIN"), m_blankReset(" "), m_reset("RESET ", &m_nClickReset, 0, 1), m_blank2(" "),
      m_exit("EXIT", nullptr), m_blank3(" "), m_instruction(traits.instruction), m_guide(kGUIDE, 0)
{
    char line[TCL_ITEM::kCAPTION_SIZE];
    std::snprintf(line, sizeof line, "%s = xxH", traits.label);
    m_value.SetCaption(line);

    AddItem(&m_title);
    AddItem(&m_range);
    AddItem(&m_value);
    AddItem(&m_blank1);
    AddItem(&m_maxLabel);
    AddItem(&m_maxMark);
    AddItem(&m_reading);
    AddItem(&m_minMark);
    AddItem(&m_minLabel);
    if (traits.blankBeforeReset)
        AddItem(&m_blankReset);
    AddItem(&m_reset);
    AddItem(&m_blank2);
    AddItem(&m_exit);
    AddItem(&m_blank3);
    AddItem(&m_instruction);
    AddItem(&m_guide);
    SetCursor(-1);
}

TclPedalAdjustmentMenu::~TclPedalAdjustmentMenu() = default;

uint8_t TclPedalAdjustmentMenu::ReadRaw() const
{
    return rawChannel(m_traits.channel);
}

void TclPedalAdjustmentMenu::OnEnter()
{
    if (g_pBackup_eeprom) {
        m_nMin = g_pBackup_eeprom->getByte(m_traits.minOffset);
        m_nMax = g_pBackup_eeprom->getByte(m_traits.minOffset + 1);
        // An equal pair counts as empty too. With both bytes 0 and a reading of 29, the gas page
        // starts at 29..29 and the brake page at 0..29. A brake minimum above the reading is
        // lowered by the next tick.
        if (m_nMax <= m_nMin) {
            const uint8_t raw = ReadRaw();
            if (m_traits.resetBothOnEmpty)
                m_nMin = raw;
            m_nMax = raw;
        }
    }
    // Drops a RESET request left from an earlier visit, which would otherwise replace the loaded
    // range on the next tick.
    m_nClickReset = 0;
    TCL_MENU::OnEnter();
}

void TclPedalAdjustmentMenu::OnTick(uint32_t word)
{
    const int32_t raw = ReadRaw();
    // RESET is bound to this flag and ticks in the base call below, so a press is taken up one
    // tick later. Clearing the flag makes it count once.
    if (m_nClickReset != 0) {
        m_nMin = m_nMax = raw;
        m_nClickReset = 0;
    }
    if (raw < m_nMin)
        m_nMin = raw;
    if (raw > m_nMax)
        m_nMax = raw;

    // The values stay within one byte (loaded bytes, readings), so every marker column is
    // 0..43; the clamps only keep the widths bounded whatever a caller stored.
    const int32_t low = clampInt(m_nMin, 0, 255);
    const int32_t high = clampInt(m_nMax, 0, 255);
    char line[TCL_ITEM::kCAPTION_SIZE];
    std::snprintf(line, sizeof line, "(MIN %02XH : MAX %02XH)", static_cast<unsigned>(low),
                  static_cast<unsigned>(high));
    m_range.SetCaption(line);
    std::snprintf(line, sizeof line, "%s = %02XH", m_traits.label, static_cast<unsigned>(raw));
    m_value.SetCaption(line);
    // The width pads a single space, so from width 1 up the text starts at column value / 6,
    // counted from 0. A maximum of 120 gives width 20: MAX starts in column 20 and the v, after
    // one more space, stands in column 21. The reading uses width + 1, so a reading of 120 also
    // puts its o in column 21.
    std::snprintf(line, sizeof line, "%*sMAX", static_cast<int>(high / kMARKER_STEP), " ");
    m_maxLabel.SetCaption(line);
    std::snprintf(line, sizeof line, "%*s v", static_cast<int>(high / kMARKER_STEP), " ");
    m_maxMark.SetCaption(line);
    std::snprintf(line, sizeof line, "%*so", static_cast<int>(raw / kMARKER_STEP + 1), " ");
    m_reading.SetCaption(line);
    std::snprintf(line, sizeof line, "%*s ^", static_cast<int>(low / kMARKER_STEP), " ");
    m_minMark.SetCaption(line);
    std::snprintf(line, sizeof line, "%*sMIN", static_cast<int>(low / kMARKER_STEP), " ");
    m_minLabel.SetCaption(line);

    TCL_MENU::OnTick(word);
}

// Compares with the record as it stands on leaving, so a range widened by readings alone is saved
// too. An unchanged pair causes no update.
void TclPedalAdjustmentMenu::OnExit()
{
    if (g_pBackup_eeprom) {
        const uint8_t low = static_cast<uint8_t>(clampInt(m_nMin, 0, 255));
        const uint8_t high = static_cast<uint8_t>(clampInt(m_nMax, 0, 255));
        const bool minChanged = g_pBackup_eeprom->getByte(m_traits.minOffset) != low;
        const bool maxChanged = g_pBackup_eeprom->getByte(m_traits.minOffset + 1) != high;
        if (minChanged || maxChanged) {
            if (minChanged)
                g_pBackup_eeprom->setByte(m_traits.minOffset, low);
            if (maxChanged)
                g_pBackup_eeprom->setByte(m_traits.minOffset + 1, high);
            // A failed write is not shown (the EEPROM layer prints its line); the record in
            // memory and the input device keep the new range either way.
            g_pBackup_eeprom->update();
            // Must follow the setByte calls, because it reads the range back from the record.
            applyPedalRanges(*g_pBackup_eeprom);
        }
    }
    TCL_MENU::OnExit();
}

// ---- Steering ----

TCL_MENU_ADJUSTMENT_STEERING_TRV::TCL_MENU_ADJUSTMENT_STEERING_TRV()
    : m_title("STEER ADJUSTMENTS"), m_range("(MIN -40 : MAX 40)"), m_value("STEERING =   0"),
      m_blank1(" "), m_marker("o"), m_centerMark("                         ^"),
      m_centerLabel("                       CENTER"),
      m_right("RIGHT", &m_nAdjValue, -kOFFSET_LIMIT, kOFFSET_LIMIT, 1),
      m_left("LEFT", &m_nAdjValue, -kOFFSET_LIMIT, kOFFSET_LIMIT, -1), m_blank2(" "),
      m_exit("EXIT", nullptr), m_guide(kGUIDE, 0)
{
    TCL_ITEM* const order[] = {&m_title,  &m_range,      &m_value,       &m_blank1,
                               &m_marker, &m_centerMark, &m_centerLabel, &m_right,
                               &m_left,   &m_blank2,     &m_exit,        &m_guide};
    for (TCL_ITEM* item : order)
        AddItem(item);
    SetCursor(-1);
}

TCL_MENU_ADJUSTMENT_STEERING_TRV::~TCL_MENU_ADJUSTMENT_STEERING_TRV() = default;

// The marker moves one column per two raw steps: raw 100 with offset 10 gives d = -18 and width
// 16. Beyond 40 steps either way it stops at 5 or 45. The rounding makes d = -1, 0 and 1 all give
// 25, the centre.
int32_t TCL_MENU_ADJUSTMENT_STEERING_TRV::MarkerWidth(int32_t raw, int32_t offset)
{
    const int32_t d = clampInt(raw + offset - kCENTER, -kOFFSET_LIMIT, kOFFSET_LIMIT);
    return d / 2 + kMARKER_BASE; // division rounds toward zero
}

void TCL_MENU_ADJUSTMENT_STEERING_TRV::OnEnter()
{
    // Without a record the offset keeps its earlier value, and OnExit then writes nothing even if
    // a record has appeared meanwhile.
    m_bLoaded = g_pBackup_eeprom != nullptr;
    if (m_bLoaded) {
        m_nAdjValue = g_pBackup_eeprom->getAdjSteerValue();
        m_nLoadedValue = m_nAdjValue;
    }
    TCL_MENU::OnEnter();
}

void TCL_MENU_ADJUSTMENT_STEERING_TRV::OnTick(uint32_t word)
{
    // The offset is edited only through the two items, which keep it in -40..40; a value put
    // there otherwise is still drawn within the row.
    const int32_t offset = clampInt(m_nAdjValue, -kOFFSET_LIMIT, kOFFSET_LIMIT);
    char line[TCL_ITEM::kCAPTION_SIZE];
    std::snprintf(line, sizeof line, "STEERING = %3d", static_cast<int>(offset));
    m_value.SetCaption(line);
    std::snprintf(line, sizeof line, "%*so",
                  static_cast<int>(MarkerWidth(rawChannel(kCHANNEL_STEERING), offset)), " ");
    m_marker.SetCaption(line);
    TCL_MENU::OnTick(word);
}

void TCL_MENU_ADJUSTMENT_STEERING_TRV::OnExit()
{
    // Written only when the operator changed the offset shown on entry (an out-of-range stored
    // byte shows as 0 and alone writes nothing).
    if (g_pBackup_eeprom && m_bLoaded && m_nAdjValue != m_nLoadedValue) {
        // A negative offset is stored as its two's complement byte: -5 becomes 251. The input
        // device below gets the signed value.
        g_pBackup_eeprom->setByte(trv::cBackup_eeprom::OFS_STEER_ADJ,
                                  static_cast<uint8_t>(m_nAdjValue));
        g_pBackup_eeprom->update();
        cUiJVS::nSteerAdj = m_nAdjValue;
    }
    TCL_MENU::OnExit();
}
