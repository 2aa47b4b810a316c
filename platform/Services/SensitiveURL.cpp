/*
 * Admits a location only after a check of its prefix, length and characters, then appends it to a
 * process-wide list under a mutex. Readers get a copy of the list, and the options play no part.
 */
#include <Core/Log.h>
#include <Services/SensitiveURL.h>
#include <mutex>

namespace {
std::mutex& recordMutex()
{
    static std::mutex mutex;
    return mutex;
}
std::vector<std::string>& recordStorage()
{
    static std::vector<std::string> urls;
    return urls;
}
// Accepts at most 256 bytes, prefix included, all of them visible ASCII, so a space or a UTF-8
// letter is refused. The bare prefix passes.
bool isSettingsLocation(const std::string& url)
{
    static const std::string prefix = "settings:";
    if (url.compare(0, prefix.size(), prefix) != 0 || url.size() > 256)
        return false;
    for (char c : url)
        if (static_cast<unsigned char>(c) < 0x21 || static_cast<unsigned char>(c) > 0x7e)
            return false;
    return true;
}
}

bool SensitiveURL::open(const std::string& url, const core::Dictionary& options)
{
    (void)options;
    if (!isSettingsLocation(url)) {
        core::Log(0, "com.tamber.applications").error("[ERROR] refused to open a location outside the settings app");
        return false;
    }
    std::lock_guard lock(recordMutex());
    recordStorage().push_back(url);
    return true;
}

std::vector<std::string> SensitiveURL::openedURLs()
{
    std::lock_guard lock(recordMutex());
    return recordStorage();
}

void SensitiveURL::resetRecordForTesting()
{
    std::lock_guard lock(recordMutex());
    recordStorage().clear();
}
