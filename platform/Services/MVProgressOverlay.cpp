/*
 * Draws the migration's progress in a window of its own and keeps it in step with the client's
 * state. Construction builds the window and label, applies the current state, and then registers a
 * handler for later changes. Those hop to the main queue and look the overlay up again in the
 * shared storage, under the same mutex that attaching and detaching take.
 */
#include <Services/MVProgressOverlay.h>

#include <Core/DispatchQueue.h>
#include <Core/Format.h>
#include <UI/Font.h>
#include <UI/Label.h>
#include <UI/Screen.h>
#include <UI/Window.h>
#include <mutex>

namespace {
std::mutex s_mutex;
std::shared_ptr<MVProgressOverlay>& storage()
{
    static std::shared_ptr<MVProgressOverlay> overlay;
    return overlay;
}
}

std::shared_ptr<MVProgressOverlay> MVProgressOverlay::attach()
{
    std::lock_guard lock(s_mutex);
    auto& o = storage();
    if (!o)
        o = std::make_shared<MVProgressOverlay>(MVMigrationClient::sharedClient());
    return o;
}

void MVProgressOverlay::detachForTesting()
{
    std::lock_guard lock(s_mutex);
    storage().reset();
}

std::string MVProgressOverlay::progressText(int64_t percent)
{
    return core::format("Migrating\u2026 %lld %%", static_cast<long long>(percent));
}

MVProgressOverlay::MVProgressOverlay(std::shared_ptr<MVMigrationClient> client) : m_client(std::move(client))
{
    auto bounds = ui::Screen::mainScreen()->bounds();
    m_window = ui::Window::create(bounds);
    m_window->setWindowLevel(kLevel);
    m_window->setSystemOverlay(true);
    m_window->setBackgroundColor(ui::Color::blackColor());
    m_label = std::make_shared<ui::Label>(bounds);
    m_label->setTextColor(ui::Color::whiteColor());
    m_label->setFont(ui::Font::systemFont(16));
    m_label->setTextAlignment(ui::TextAlignment::Center);
    m_label->setNumberOfLines(0);
    m_window->addSubview(m_label);
    // The handler hears only changes, so the state at the time of attaching has to be applied
    // here.
    apply(m_client->state());
    // The client may report from its connection's queue: the screen changes on the main queue, on the
    // overlay attached then (none once it was detached).
    m_client->setStateHandler([](const MVMigrationState& state) {
        // The state is captured by value, because the handler's reference need not last until the
        // block runs. The overlay itself is not captured, so a block that runs after detaching
        // finds empty storage and does nothing.
        core::DispatchQueue::main()->async([state] {
            std::lock_guard lock(s_mutex);
            if (auto& o = storage())
                o->apply(state);
        });
    });
}

MVProgressOverlay::~MVProgressOverlay()
{
    m_client->setStateHandler({});
    m_window->setHidden(true);
}

bool MVProgressOverlay::isShown() const
{
    return m_window->isVisible();
}

std::string MVProgressOverlay::text() const
{
    return m_label->text();
}

void MVProgressOverlay::apply(const MVMigrationState& state)
{
    m_label->setText(progressText(state.percent));
    // Ending wins over visible: a state of 100 percent, visible and ended hides the window.
    bool show = state.visible && !state.ended;
    // Shown without becoming the key window: the app's own window keeps the input.
    if (show != m_window->isVisible())
        m_window->setHidden(!show);
}
