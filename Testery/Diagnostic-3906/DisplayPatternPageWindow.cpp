/*
 * Keeps the set of pages that hold images in step with the scroll. The owner turns an offset into
 * a page with pageForOffset and gives it to moveTo, which compares the new window with the loaded
 * set and reports the difference. No image is touched here, so the caller must carry out each
 * reported move or the set stops matching the views.
 */
#include <Testery/Diagnostic-3906/DisplayPatternPageWindow.h>

#include <algorithm>
#include <cmath>
#include <limits>

DisplayPatternPageWindow::DisplayPatternPageWindow(int32_t imageCount)
    : m_imageCount(std::max<int32_t>(0, imageCount))
{
    for (int32_t p = 0; p < std::min<int32_t>(2, m_imageCount); ++p)
        m_loaded.insert(p);
}

int32_t DisplayPatternPageWindow::pageForOffset(double offsetY, double pageHeight)
{
    // The negated comparison also refuses a NaN height.
    if (!(pageHeight > 0) || std::isnan(offsetY))
        return 0;
    // With a height of 224, offset 111.9 gives floor(-0.0004) + 1 = 0 and offset 112 gives
    // floor(0) + 1 = 1.
    double page = std::floor((offsetY - 0.5 * pageHeight) / pageHeight) + 1;
    // Casting a double outside the int32_t range is undefined, so the clamp must come before the
    // cast.
    page = std::clamp(page, static_cast<double>(std::numeric_limits<int32_t>::min()),
                      static_cast<double>(std::numeric_limits<int32_t>::max()));
    return static_cast<int32_t>(page);
}

std::set<int32_t> DisplayPatternPageWindow::windowAround(int32_t page) const
{
    std::set<int32_t> pages;
    // Counting in 64 bits keeps page - 1 and page + 1 from overflowing at the ends of the 32-bit
    // range.
    for (int64_t p = static_cast<int64_t>(page) - 1; p <= static_cast<int64_t>(page) + 1; ++p)
        if (p >= 0 && p < m_imageCount)
            pages.insert(static_cast<int32_t>(p));
    return pages;
}

bool DisplayPatternPageWindow::moveTo(int32_t page, Move* move)
{
    if (page == m_page)
        return false;
    Move result;
    result.from = m_page;
    result.to = page;
    auto wanted = windowAround(page);
    // Both sets are sorted, as set_difference requires. Going from {0, 1} to page 4 of 6 loads 3,
    // 4, 5 and unloads 0, 1.
    std::set_difference(wanted.begin(), wanted.end(), m_loaded.begin(), m_loaded.end(),
                        std::back_inserter(result.load));
    std::set_difference(m_loaded.begin(), m_loaded.end(), wanted.begin(), wanted.end(),
                        std::back_inserter(result.unload));
    m_page = page;
    m_loaded = std::move(wanted);
    if (move)
        *move = std::move(result);
    return true;
}
