/*
 * Keeps one process-wide table of texts behind a mutex: a fetch from the service host replaces it
 * whole, and lookups read from it.
 */
#include <TST/TSTLocalization.h>

#include <mutex>

namespace {

std::mutex s_mutex;
core::Dictionary s_strings;

}

std::optional<std::string> TSTLocalization::localizedStringForKey(const std::string& key)
{
    std::lock_guard lock(s_mutex);
    const core::Value* text = s_strings.find(key);
    if (!text || !text->ifString())
        return std::nullopt;
    // The text is copied while the lock is held, since the pointer leads into a table that another
    // thread may replace.
    return *text->ifString();
}

void TSTLocalization::setLocalizedStrings(const core::Dictionary& strings)
{
    std::lock_guard lock(s_mutex);
    s_strings = strings;
}

#include <Connection/Connection.h>
#include <TST/TSTSession.h>

void TSTLocalization::prepareLocalizedStringsWithCompletionHandler(std::function<void(bool)> completion)
{
    auto connection =
        ipc::Connection::create(TSTSession::kServiceName, ipc::PeerRequirement::privilegedService("servicehost"));
    connection->resume();
    // The handler holds the connection, so it lives at least until the reply. An empty reply, or
    // one that does not begin with a dictionary, completes with false.
    connection->call("localizedStrings", core::Array{},
                     [connection, completion](std::optional<core::Array> reply, core::ErrorPtr) {
                         bool answered = reply && !reply->empty() && (*reply)[0].ifDictionary();
                         if (answered)
                             setLocalizedStrings(*(*reply)[0].ifDictionary());
                         connection->invalidate();
                         if (completion)
                             completion(answered);
                     });
}
