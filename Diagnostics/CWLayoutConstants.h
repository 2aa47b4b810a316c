// Diagnostics/CWLayoutConstants.h
#pragma once

// The main screen's layout constants for one size variant of the watch.
struct CWLayoutConstants {
    double mainViewTop;                 // main view below the top, and identifier area below the main view
    double threeLineMainViewTop;        // the same when the status text takes three lines
    double threeLineIdentifierSpacing;
    double threeLineHeight;             // a status label taller than this takes three lines
    double oneLineHeight;               // one line of the status text
    double buttonHeight;
    double contentWidth;                // main view and panels
    double panelCentringAllowance;      // K of the long-message panel placement
    double longMessageShrink;           // how far a long message moves up when the identifier is shown
    double shortMessageShrink;
    double closeButtonToShownIdentifier;
    double shownIdentifierHeight;

    static const CWLayoutConstants& forVariant(bool compact)
    {
        static const CWLayoutConstants compactConstants{33.25, 15.25, 51.25, 36, 18, 37.5, 136, 32.75, 17, 1, -2, 45};
        static const CWLayoutConstants regularConstants{42.5, 23.5, 61.5, 39, 19.5, 40, 156, 42, 38, 20, -3, 50};
        return compact ? compactConstants : regularConstants;
    }
};
