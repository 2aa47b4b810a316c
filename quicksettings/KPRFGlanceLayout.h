// quicksettings/KPRFGlanceLayout.h
#pragma once
#include <cstddef>
#include <cstdint>

// The glance's measures in points, in the order of the layout tables.
struct KPRFGlanceLayout {
    float buttonWidth;
    float buttonHeight;
    float gridTop;
    float gridSideInset;
    float columnSpacing;
    float rowSpacing;
    float statusIconSideInset;
    float unused7;
    float unused8;
    float statusTextSideInset;
    float phoneIconBaselineOffset;
    float cloudIconBaselineOffset;
    float statusFontSize;
    float statusBaseline;
    float batteryFontSize;
    float batteryTitleTopInset;
    float routeTitleFontSize;
    float routeTitleSmallFontSize;
    float routeTitleLeadingInset;
    float routeContentSideInset;
    float handleWidth;
    float handleHeight;
};
static_assert(sizeof(KPRFGlanceLayout) == 22 * sizeof(float));

extern const KPRFGlanceLayout glanceLayoutCompact;
extern const KPRFGlanceLayout glanceLayoutRegular;

// Grid indices of the glance's buttons.
enum KPRFGlanceGridIndex : size_t {
    KPRFGridBattery = 0,
    KPRFGridAirplane = 1,
    KPRFGridMute = 2,
    KPRFGridDnd = 3,
    KPRFGridPing = 4,
    KPRFGridWaterLock = 5,
    KPRFGridTheater = 6,
    KPRFGridLock = 7,
    KPRFGridBeamora = 8,
    KPRFGridKolvu = 9,
    KPRFGridScreenRecording = 10,
    KPRFGridButtonCount = 11,
};

// Which buttons take part in the grid, by grid index; process-wide.
extern bool buttonEnabled[KPRFGridButtonCount];

// The layout record of this process's device, chosen once by the wrist UI kit's device variant (0 compact,
// every other value regular); `KPRFSetCurrentGlanceLayout` makes it the current layout the content view reads.
const KPRFGlanceLayout& KPRFSelectedGlanceLayout();
const KPRFGlanceLayout& KPRFCurrentGlanceLayout();
void KPRFSetCurrentGlanceLayout(const KPRFGlanceLayout& layout);
// Test seam: forget the variant read and restore the initial `buttonEnabled` table.
void KPRFResetGlanceLayoutForTesting();
