// Diagnostics/Shared/Views/CWDeviceVariant.cpp
#include <Zestor/ZUICDeviceVariant.h>
#include <Diagnostics/Shared/Views/CWDeviceVariant.h>
#include <mutex>

namespace {

// Guards both values below, which are read and reset together.
std::mutex g_mutex;
std::optional<int64_t> g_forced;
std::optional<bool> g_compact;

// Call with g_mutex held, as it takes no lock itself. A forced 0 is honoured, since the optional
// is tested and not the number.
int64_t readVariant()
{
    return g_forced ? *g_forced : zuic_deviceVariant();
}

}

int64_t CWDeviceVariant::current()
{
    std::lock_guard lock(g_mutex);
    return readVariant();
}

bool CWDeviceVariant::isDeviceCompact()
{
    std::lock_guard lock(g_mutex);
    if (!g_compact)
        g_compact = readVariant() == 0;
    return *g_compact;
}

void CWDeviceVariant::setVariantForTesting(std::optional<int64_t> variant)
{
    std::lock_guard lock(g_mutex);
    g_forced = variant;
    // Without this, an answer already kept by isDeviceCompact() would outlast the change.
    g_compact.reset();
}
