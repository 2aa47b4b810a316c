// Testery/Diagnostic-3942/ColorOptions.h
#pragma once
#include <UI/Color.h>
#include <memory>

// The three colours of one target's ring: at no pressure (`starting`), at full pressure (`success`) and after a
// timeout (`failed`). Made plainly it holds the defaults "2094FA", "04DE71" and "FF3B30".
class ColorOptions {
public:
    static constexpr const char* kDefaultStarting = "2094FA";
    static constexpr const char* kDefaultSuccess = "04DE71";
    static constexpr const char* kDefaultFailed = "FF3B30";

    static std::shared_ptr<ColorOptions> colorOptionsWithStarting(const ui::Color& starting, const ui::Color& success,
                                                                  const ui::Color& failed);
    ColorOptions();
    ColorOptions(const ui::Color& starting, const ui::Color& success, const ui::Color& failed);

    const ui::Color& starting() const { return m_starting; }
    void setStarting(const ui::Color& color) { m_starting = color; }
    const ui::Color& success() const { return m_success; }
    void setSuccess(const ui::Color& color) { m_success = color; }
    const ui::Color& failed() const { return m_failed; }
    void setFailed(const ui::Color& color) { m_failed = color; }

private:
    ui::Color m_starting, m_success, m_failed;
};
