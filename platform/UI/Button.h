// platform/UI/Button.h
#pragma once
#include <UI/Control.h>
#include <UI/Image.h>
#include <UI/ImageView.h>
#include <UI/Label.h>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace ui {

enum class ButtonType { Custom = 0, System = 1 };
enum class ContentHorizontalAlignment { Center = 0, Left = 1, Right = 2, Fill = 3, Leading = 4, Trailing = 5 };

// A control showing a title and an image for its current state; a state without its own value shows the
// normal state's. Image then title, side by side, aligned by contentHorizontalAlignment within the insets.
class Button : public Control {
public:
    explicit Button(ButtonType type = ButtonType::Custom, const Rect& frame = {});
    // Shared ownership is what lets sendActionsForControlEvents() hold the button while its
    // actions run.
    static std::shared_ptr<Button> create(ButtonType type = ButtonType::Custom) { return std::make_shared<Button>(type); }

    ButtonType buttonType() const { return m_type; }

    // Passing nullopt for Normal leaves no title for the states that were falling back to it, so
    // currentTitle() there becomes nullopt.
    void setTitle(std::optional<std::string> title, uint32_t state);
    std::optional<std::string> titleForState(uint32_t state) const;
    void setTitleColor(std::optional<Color> color, uint32_t state);
    // The result is a plain Color, not an optional, so a state with no stored colour still has to
    // yield one.
    Color titleColorForState(uint32_t state) const;
    void setImage(std::shared_ptr<Image> image, uint32_t state);
    std::shared_ptr<Image> imageForState(uint32_t state) const;
    void setBackgroundImage(std::shared_ptr<Image> image, uint32_t state);
    std::shared_ptr<Image> backgroundImageForState(uint32_t state) const;

    // Looked up afresh from state() on each call, so the answer follows highlighting, disabling
    // and selection without being stored.
    std::optional<std::string> currentTitle() const { return titleForState(state()); }
    std::shared_ptr<Image> currentImage() const { return imageForState(state()); }
    // Returns a reference to the button's own pointer; copy it to hold the label beyond the
    // button's life.
    const std::shared_ptr<Label>& titleLabel() const { return m_titleLabel; }
    const std::shared_ptr<ImageView>& imageView() const { return m_imageView; }

    EdgeInsets contentEdgeInsets() const { return m_contentInsets; }
    void setContentEdgeInsets(const EdgeInsets& insets);
    EdgeInsets titleEdgeInsets() const { return m_titleInsets; }
    void setTitleEdgeInsets(const EdgeInsets& insets);
    ContentHorizontalAlignment contentHorizontalAlignment() const { return m_alignment; }
    void setContentHorizontalAlignment(ContentHorizontalAlignment a);

    Size sizeThatFits(const Size& size) const override;
    Size intrinsicContentSize() const override;
    void layoutSubviews() override;
    double firstBaselineOffsetFromTop() const override;

    // A title coloured by the tint (a system button's, unless its state has a title colour) follows it.
    void tintColorDidChange() override;

protected:
    // Control calls this after a state flag has changed, so state() already gives the new mask and
    // the label's text can switch with it.
    void stateDidChange() override;

private:
    // One template serves the string, colour and image maps; the optional result keeps "nothing
    // found" apart from a stored value.
    template <typename T>
    static std::optional<T> lookup(const std::map<uint32_t, T>& map, uint32_t state);
    void refresh();
    Size contentSize() const;

    ButtonType m_type;
    // Keyed by the combined state mask: highlighted and selected together is 1 + 4 = 5, a key of
    // its own beside 1 and 4.
    std::map<uint32_t, std::string> m_titles;
    std::map<uint32_t, Color> m_titleColors;
    std::map<uint32_t, std::shared_ptr<Image>> m_images;
    std::map<uint32_t, std::shared_ptr<Image>> m_backgroundImages;
    std::shared_ptr<Label> m_titleLabel;
    std::shared_ptr<ImageView> m_imageView;
    std::shared_ptr<ImageView> m_backgroundView;
    EdgeInsets m_contentInsets;
    EdgeInsets m_titleInsets;
    ContentHorizontalAlignment m_alignment = ContentHorizontalAlignment::Center;
};

}
