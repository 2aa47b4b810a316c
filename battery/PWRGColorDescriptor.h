// battery/PWRGColorDescriptor.h
#pragma once
#include <UI/Color.h>
#include <cstdint>
#include <optional>

// A colour described by a constant record: 0xRRGGBBAA, made into a colour on first use and kept.
struct PWRGColorDescriptor {
    uint32_t packed = 0;
    std::optional<ui::Color> cached;
};

// The descriptor's colour: the cached one, or the packed value made into a colour (each byte / 255) and cached.
ui::Color PWRGGetColor(PWRGColorDescriptor& descriptor);

// The glance's off colour (0xF2F4FC24).
PWRGColorDescriptor& PWRGOffColorDescriptor();
