/*
 * Builds colour sets either from three given colours or from the default hex strings, which the
 * plain constructor parses and passes on to the three-colour one.
 */
#include <Testery/Diagnostic-3942/ColorOptions.h>

#include <Vexbase/VBColor.h>

namespace {

ui::Color defaultColor(const char* hex)
{
    // A string that does not parse gives a clear colour instead of an error.
    return colorWithHexValue(hex, nullptr).value_or(ui::Color::clearColor());
}

}

std::shared_ptr<ColorOptions> ColorOptions::colorOptionsWithStarting(const ui::Color& starting,
                                                                     const ui::Color& success, const ui::Color& failed)
{
    return std::make_shared<ColorOptions>(starting, success, failed);
}

ColorOptions::ColorOptions()
    : ColorOptions(defaultColor(kDefaultStarting), defaultColor(kDefaultSuccess), defaultColor(kDefaultFailed))
{
}

ColorOptions::ColorOptions(const ui::Color& starting, const ui::Color& success, const ui::Color& failed)
    : m_starting(starting), m_success(success), m_failed(failed)
{
}
