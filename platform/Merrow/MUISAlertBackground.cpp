/*
 * Fetches a provider's image and view when first asked for, and keeps them until the provider or
 * its background changes.
 */
#include <Merrow/MUISAlertBackground.h>

void MUISAlertBackground::setBackgroundProvider(std::shared_ptr<MUISAlertBackgroundProvider> provider)
{
    if (provider == m_provider)
        return;
    m_provider = std::move(provider);
    backgroundDidChange();
}

std::shared_ptr<ui::Image> MUISAlertBackground::image()
{
    if (!m_image && m_provider)
        m_image = m_provider->image();
    return m_image;
}

std::shared_ptr<ui::View> MUISAlertBackground::view()
{
    if (!m_view && m_provider)
        m_view = m_provider->view();
    return m_view;
}

void MUISAlertBackground::backgroundDidChange()
{
    // Both caches are emptied before the handler runs, so a handler that asks for the image gets
    // the new one.
    m_image.reset();
    m_view.reset();
    if (m_didChangeHandler)
        m_didChangeHandler();
}
