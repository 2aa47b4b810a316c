// Testery/Diagnostic-3906/DisplayPatternPageWindow.h
#pragma once
#include <cstdint>
#include <set>
#include <vector>

// Which image pages hold their images: the page shown and its neighbours, nothing else. A move from one page to
// another, however far, loads what the new window lacks and unloads what lies outside it. The page is where the
// scroll has passed the middle between two pages; above the first page it may be -1, past the last image it is
// the confirmation page (no image). Not thread-safe: one serial queue owns it.
class DisplayPatternPageWindow {
public:
    struct Move {
        int32_t from = 0;
        int32_t to = 0;
        std::vector<int32_t> load;     // ascending
        std::vector<int32_t> unload;   // ascending
    };

    // After set-up: page 0 shown, pages 0 and 1 loaded (those that exist).
    explicit DisplayPatternPageWindow(int32_t imageCount);

    // floor((y - H / 2) / H) + 1, held to 32 bits; 0 for a page height that is not positive or a NaN offset.
    static int32_t pageForOffset(double offsetY, double pageHeight);

    // Moves to `page`; nothing when it is the page shown.
    bool moveTo(int32_t page, Move* move);

    int32_t page() const { return m_page; }
    int32_t imageCount() const { return m_imageCount; }
    const std::set<int32_t>& loaded() const { return m_loaded; }

private:
    std::set<int32_t> windowAround(int32_t page) const;

    int32_t m_imageCount;
    int32_t m_page = 0;
    std::set<int32_t> m_loaded;
};
