// platform/UI/AttributedString.h
#pragma once
#include <UI/Color.h>
#include <UI/Font.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

enum class TextAlignment { Left = 0, Center = 1, Right = 2, Justified = 3, Natural = 4 };

// Paragraph settings of a text: extra space between lines, alignment and how willing it is to hyphenate.
struct ParagraphStyle {
    double lineSpacing = 0;
    std::optional<TextAlignment> alignment;
    double hyphenationFactor = 0;
    bool operator==(const ParagraphStyle&) const = default;
};

// Attributes of a run of text; absent ones fall back to the label's own.
struct TextAttributes {
    std::shared_ptr<Font> font;
    std::optional<Color> foregroundColor;
    std::optional<ParagraphStyle> paragraphStyle;
    // Equal fonts (by face and size, not the same object), colours and paragraph styles.
    bool operator==(const TextAttributes& other) const;
};

// UTF-8 text with attributes over byte ranges.
class AttributedString {
public:
    struct Run {
        size_t location = 0;   // bytes
        size_t length = 0;
        TextAttributes attributes;
        bool operator==(const Run&) const = default;
    };

    AttributedString() = default;
    explicit AttributedString(std::string text, TextAttributes attributes = {});

    const std::string& string() const { return m_text; }
    size_t length() const { return m_text.size(); }
    const std::vector<Run>& runs() const { return m_runs; }
    void addAttributes(size_t location, size_t length, TextAttributes attributes);   // clipped to the text
    void append(const AttributedString& other);
    // The paragraph style of the first run that has one.
    std::optional<ParagraphStyle> paragraphStyle() const;
    // The same text with equal attributes over the same ranges.
    bool operator==(const AttributedString& other) const = default;

private:
    std::string m_text;
    std::vector<Run> m_runs;
};

}
