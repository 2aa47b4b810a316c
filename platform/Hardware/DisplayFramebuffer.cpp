/*
 * Looks up a framebuffer in the shared Displays and wraps a copy of it; an unknown name, or no
 * main name, gives an empty pointer.
 */
#include <Hardware/DisplayFramebuffer.h>

namespace hw {

std::shared_ptr<DisplayFramebuffer> DisplayFramebuffer::open(const std::string& displayName)
{
    auto framebuffer = Displays::shared()->framebuffer(displayName);
    if (!framebuffer)
        return {};
    return std::make_shared<DisplayFramebuffer>(std::move(*framebuffer));
}

std::shared_ptr<DisplayFramebuffer> DisplayFramebuffer::openMain()
{
    auto name = Displays::shared()->mainDisplayName();
    return name ? open(*name) : nullptr;
}

}
