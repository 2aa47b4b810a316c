// platform/Merrow/MUISAlertBackground.h
#pragma once
#include <Core/Object.h>
#include <Merrow/MUISAlertBackgroundProvider.h>
#include <functional>
#include <memory>

// The model of an alert's background: a provider, and its image and view cached until the background changes.
// Giving it another provider (or telling it backgroundDidChange) drops the caches and calls the change handler.
class MUISAlertBackground : public core::Object {
public:
    static std::shared_ptr<MUISAlertBackground> create() { return std::make_shared<MUISAlertBackground>(); }

    const std::shared_ptr<MUISAlertBackgroundProvider>& backgroundProvider() const { return m_provider; }
    void setBackgroundProvider(std::shared_ptr<MUISAlertBackgroundProvider> provider);
    const std::function<void()>& didChangeHandler() const { return m_didChangeHandler; }
    void setDidChangeHandler(std::function<void()> handler) { m_didChangeHandler = std::move(handler); }

    // The provider's answers, asked once and kept; a missing answer is asked for again next time.
    std::shared_ptr<ui::Image> image();
    std::shared_ptr<ui::View> view();

    void backgroundDidChange();

private:
    std::shared_ptr<MUISAlertBackgroundProvider> m_provider;
    std::function<void()> m_didChangeHandler;
    std::shared_ptr<ui::Image> m_image;
    std::shared_ptr<ui::View> m_view;
};
