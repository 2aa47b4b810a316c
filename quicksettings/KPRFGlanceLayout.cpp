/*
 * Holds the two tables of measures, picks one by device variant and keeps the process-wide table
 * of enabled buttons. The variant is read once and cached; a layout set explicitly takes
 * precedence over it.
 */
#include <Zestor/ZUICDeviceVariant.h>
#include <mutex>
#include <optional>
#include <quicksettings/KPRFGlanceLayout.h>

// Values are matched to fields by position alone, so a new or moved field means editing both
// tables.
const KPRFGlanceLayout glanceLayoutCompact{66.5f, 44, 23.5f, 0.5f, 2, 3, 0.5f, 4.5f, 3.5f, 2, 1.5f,
                                           0,     15, 18,    21,   -2, 15, 14,  4,    12,   21, 3};
const KPRFGlanceLayout glanceLayoutRegular{76.5f, 50, 26, 0.5f, 2,  3,  0.5f, 5,    3.5f, 4,  2,
                                           0,     16, 20, 24,   -1.5f, 16, 15, 5.5f, 16,   21, 3};

// Water lock, lock, Kolvu and screen recording start off. The reset function below repeats this
// list, and the two must stay equal.
bool buttonEnabled[KPRFGridButtonCount] = {true, true, true, true, true, false, true, false, true, false, false};

namespace {
std::optional<int64_t>& readVariant()
{
    static std::optional<int64_t> variant;
    return variant;
}
const KPRFGlanceLayout*& current()
{
    static const KPRFGlanceLayout* layout = nullptr;
    return layout;
}
}

const KPRFGlanceLayout& KPRFSelectedGlanceLayout()
{
    auto& variant = readVariant();
    if (!variant)
        variant = zuic_deviceVariant();
    return *variant == 0 ? glanceLayoutCompact : glanceLayoutRegular;
}

const KPRFGlanceLayout& KPRFCurrentGlanceLayout()
{
    auto* layout = current();
    return layout ? *layout : KPRFSelectedGlanceLayout();
}

void KPRFSetCurrentGlanceLayout(const KPRFGlanceLayout& layout)
{
    // Keeps the address, not a copy, so the layout must outlive its use; a temporary would leave a
    // dangling pointer.
    current() = &layout;
}

void KPRFResetGlanceLayoutForTesting()
{
    readVariant().reset();
    current() = nullptr;
    const bool initial[KPRFGridButtonCount] = {true, true, true, true, true, false, true, false, true, false, false};
    for (size_t i = 0; i < KPRFGridButtonCount; ++i)
        buttonEnabled[i] = initial[i];
}
