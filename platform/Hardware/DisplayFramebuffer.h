// platform/Hardware/DisplayFramebuffer.h
#pragma once
#include <Hardware/Displays.h>
#include <memory>
#include <string>
#include <vector>

namespace hw {

// An open display framebuffer, found by the display's device name.
class DisplayFramebuffer {
public:
    // The framebuffer of that display, or empty when the watch has no such display.
    static std::shared_ptr<DisplayFramebuffer> open(const std::string& displayName);
    // The main display's framebuffer, or empty.
    static std::shared_ptr<DisplayFramebuffer> openMain();

    const std::string& name() const { return m_framebuffer.name; }
    const std::vector<CanvasSize>& canvasSizes() const { return m_framebuffer.canvasSizes; }

    explicit DisplayFramebuffer(Displays::Framebuffer framebuffer) : m_framebuffer(std::move(framebuffer)) {}

private:
    Displays::Framebuffer m_framebuffer;
};

}
