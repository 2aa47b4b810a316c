// platform/Zestor/ZUICLayout.h
#pragma once

// Layout constants of the framework's own screens, one set per device size variant.
struct ZUICLayout {
    double sideMargin;        // between the screen edge and text
    double buttonHeight;      // a platter button
    double buttonSpacing;     // between stacked buttons
    double cornerRadius;      // of a platter
    double titleFontSize;
    double bodyFontSize;
    double cancelFontSize;
    double topInset;          // the cancel button's row at the top of a sheet
    double textToButtons;     // from the last text line to the first button

    static const ZUICLayout& current();   // by zuic_deviceVariant, worked out on each call
    static const ZUICLayout& compact();
    static const ZUICLayout& regular();
};
