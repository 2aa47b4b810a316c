// platform/Services/MVProgressOverlay.h
#pragma once
#include <Services/MVMigrationClient.h>
#include <memory>
#include <string>

namespace ui {
class Label;
class Window;
}

// The migration's graphical progress on this process's screen: a full-screen system overlay (above every app
// window) reading "Migrating… n %", shown while the migration client reports its progress visible and the
// migration has not ended. It follows the client's state on the main queue.
class MVProgressOverlay {
public:
    static constexpr double kLevel = 2500;   // among the system overlays, below the platform's logo window

    // Attaches the overlay to the shared client; once per process (a second call answers the first overlay).
    static std::shared_ptr<MVProgressOverlay> attach();
    static void detachForTesting();
    static std::string progressText(int64_t percent);

    explicit MVProgressOverlay(std::shared_ptr<MVMigrationClient> client);
    ~MVProgressOverlay();

    bool isShown() const;
    std::string text() const;
    const std::shared_ptr<ui::Window>& window() const { return m_window; }
    void apply(const MVMigrationState& state);   // main thread

private:
    std::shared_ptr<MVMigrationClient> m_client;
    std::shared_ptr<ui::Window> m_window;
    std::shared_ptr<ui::Label> m_label;
};
