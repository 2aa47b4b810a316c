/*
 * Stores text plus a list of attribute runs in the order they were added, which may overlap and
 * are never merged or sorted. Equality therefore depends on that order too.
 */
#include <UI/AttributedString.h>
#include <algorithm>

namespace ui {

bool TextAttributes::operator==(const TextAttributes& other) const
{
    bool sameFont = font == other.font || (font && other.font && *font == *other.font);
    return sameFont && foregroundColor == other.foregroundColor && paragraphStyle == other.paragraphStyle;
}

AttributedString::AttributedString(std::string text, TextAttributes attributes) : m_text(std::move(text))
{
    if (!m_text.empty())
        m_runs.push_back({0, m_text.size(), std::move(attributes)});
}

void AttributedString::addAttributes(size_t location, size_t length, TextAttributes attributes)
{
    if (location >= m_text.size())
        return;
    // The check above keeps this subtraction from wrapping. With 10 bytes of text, location 7 and
    // length 5 give a run of 3.
    length = std::min(length, m_text.size() - location);
    if (length == 0)
        return;
    m_runs.push_back({location, length, std::move(attributes)});
}

void AttributedString::append(const AttributedString& other)
{
    size_t base = m_text.size();
    m_text += other.m_text;
    for (auto run : other.m_runs) {
        run.location += base;
        m_runs.push_back(std::move(run));
    }
}

std::optional<ParagraphStyle> AttributedString::paragraphStyle() const
{
    // First means earliest added, not earliest in the text.
    for (const auto& r : m_runs)
        if (r.attributes.paragraphStyle)
            return r.attributes.paragraphStyle;
    return std::nullopt;
}

}
