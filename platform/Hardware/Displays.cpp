/*
 * Holds the display settings behind one mutex and fills them from the "display" section of a
 * device profile. The profile loader or a test fills an object through the setters, and readers
 * get copies, so a result stays usable when the settings change later. A profile's framebuffers
 * are stored before its main name, which has to refer to one of them.
 */
#include <Hardware/Displays.h>
#include <Hardware/ProfileNode.h>
#include <Hardware/SharedInstance.h>

namespace hw {

namespace {
SharedInstance<Displays>& instance()
{
    static SharedInstance<Displays> shared;
    return shared;
}

double positive(const ProfileNode& node)
{
    double v = node.number();
    // Writing the test as !(v > 0) refuses NaN along with zero and negative numbers; v <= 0 would
    // let NaN through. Accepted values run up to and including 100000.
    if (!(v > 0) || v > 100000)
        node.fail("expected a positive size");
    return v;
}
}

std::shared_ptr<Displays> Displays::shared()
{
    return instance().get();
}

void Displays::setShared(std::shared_ptr<Displays> displays)
{
    instance().set(std::move(displays));
}

std::shared_ptr<Displays> Displays::create()
{
    return std::make_shared<Displays>();
}

std::shared_ptr<Displays> Displays::fromProfile(const core::DeviceProfile& profile, core::ErrorPtr* error)
{
    auto make = [] { return create(); };
    return load(profile, "display", error, make, [&](auto& displays, const ProfileNode& section) {
        section.allowOnly({"main", "framebuffers", "screen"});
        // Framebuffers are read before "main" whatever their order in the profile, because the
        // check of the main name searches the list stored here.
        if (auto list = section.optionalMember("framebuffers")) {
            list->forEachElement([&](const ProfileNode& node) {
                node.allowOnly({"name", "canvasSizes"});
                Framebuffer fb;
                fb.name = node.member("name").string();
                // addFramebuffer would quietly replace the earlier entry, so a repeated name has
                // to be caught before it is called.
                if (displays->framebuffer(fb.name))
                    node.member("name").fail("framebuffer \"" + fb.name + "\" given twice");
                if (auto sizes = node.optionalMember("canvasSizes")) {
                    sizes->forEachElement([&](const ProfileNode& size) {
                        if (size.count() != 2)
                            size.fail("expected [width, height]");
                        fb.canvasSizes.push_back({static_cast<float>(positive(size.element(0))),
                                                  static_cast<float>(positive(size.element(1)))});
                    });
                }
                displays->addFramebuffer(std::move(fb));
            });
        }
        if (auto main = section.optionalMember("main")) {
            std::string name = main->string();
            if (!displays->framebuffer(name))
                main->fail("no framebuffer named \"" + name + "\"");
            displays->setMainDisplayName(name);
        }
        if (auto screen = section.optionalMember("screen")) {
            screen->allowOnly({"width", "height", "scale"});
            ScreenGeometry g;
            g.width = positive(screen->member("width"));
            g.height = positive(screen->member("height"));
            // The scale is optional and 1.0 when absent; when given, it passes the same range
            // check as the sizes.
            g.scale = screen->has("scale") ? positive(screen->member("scale")) : 1.0;
            displays->setScreen(g);
        }
    });
}

std::optional<std::string> Displays::mainDisplayName() const
{
    std::lock_guard lock(m_mutex);
    return m_main;
}

// The name is stored unchecked; one with no framebuffer makes DisplayFramebuffer::openMain return
// empty.
void Displays::setMainDisplayName(std::optional<std::string> name)
{
    std::lock_guard lock(m_mutex);
    m_main = std::move(name);
}

std::optional<Displays::Framebuffer> Displays::framebuffer(const std::string& name) const
{
    std::lock_guard lock(m_mutex);
    for (const auto& fb : m_framebuffers)
        if (fb.name == name)
            return fb;
    return std::nullopt;
}

void Displays::addFramebuffer(Framebuffer framebuffer)
{
    std::lock_guard lock(m_mutex);
    for (auto& fb : m_framebuffers) {
        if (fb.name == framebuffer.name) {
            // Replacing in place keeps names unique and leaves the entry's position in the list
            // unchanged.
            fb = std::move(framebuffer);
            return;
        }
    }
    m_framebuffers.push_back(std::move(framebuffer));
}

std::optional<ScreenGeometry> Displays::screen() const
{
    std::lock_guard lock(m_mutex);
    return m_screen;
}

void Displays::setScreen(std::optional<ScreenGeometry> screen)
{
    std::lock_guard lock(m_mutex);
    m_screen = screen;
}

}
