/*
 * Turns a packed colour into a ui::Color once, then serves the copy kept in the descriptor.
 */
#include <battery/PWRGColorDescriptor.h>

ui::Color PWRGGetColor(PWRGColorDescriptor& descriptor)
{
    if (descriptor.cached)
        return *descriptor.cached;
    // For 0xF2F4FC24, shift 24 yields 242 / 255, about 0.949, rounded to float precision.
    auto channel = [&](int shift) { return double(float(double((descriptor.packed >> shift) & 0xFF) / 255.0)); };
    descriptor.cached = ui::Color(channel(24), channel(16), channel(8), channel(0));
    return *descriptor.cached;
}

PWRGColorDescriptor& PWRGOffColorDescriptor()
{
    static PWRGColorDescriptor descriptor{0xF2F4FC24, std::nullopt};
    return descriptor;
}
