// platform/Hardware/Displays.h
#pragma once
#include <Core/DeviceProfile.h>
#include <Hardware/ProfileSubstitute.h>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace hw {

struct CanvasSize {
    float width = 0;
    float height = 0;
};

// The screen in points and its scale, as the UI toolkit lays out on it.
struct ScreenGeometry {
    double width = 0;
    double height = 0;
    double scale = 1;
};

// The displays of the watch: each framebuffer by device name with its list of canvas sizes, which one is the
// main display, and the main screen's geometry. Loaded from the device profile on first use; tests replace
// it with `setShared`.
class Displays : public ProfileSubstitute {
public:
    struct Framebuffer {
        std::string name;
        std::vector<CanvasSize> canvasSizes;
    };

    static std::shared_ptr<Displays> shared();
    static void setShared(std::shared_ptr<Displays> displays);   // test seam; empty = load again
    static std::shared_ptr<Displays> create();
    static std::shared_ptr<Displays> fromProfile(const core::DeviceProfile& profile, core::ErrorPtr* error);

    std::optional<std::string> mainDisplayName() const;
    void setMainDisplayName(std::optional<std::string> name);
    std::optional<Framebuffer> framebuffer(const std::string& name) const;
    void addFramebuffer(Framebuffer framebuffer);   // replaces one of the same name
    std::optional<ScreenGeometry> screen() const;
    void setScreen(std::optional<ScreenGeometry> screen);

private:
    mutable std::mutex m_mutex;
    std::optional<std::string> m_main;
    std::vector<Framebuffer> m_framebuffers;
    std::optional<ScreenGeometry> m_screen;
};

}
