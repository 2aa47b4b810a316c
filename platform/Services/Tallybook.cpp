/*
 * Appends each push to one process-wide list under a mutex, repeated keys and NaN values included,
 * and returns copies, which keep their entries after a reset.
 */
#include <Services/Tallybook.h>

namespace {
std::mutex& recordMutex()
{
    static std::mutex mutex;
    return mutex;
}
std::vector<Tallybook::Push>& recordStorage()
{
    static std::vector<Tallybook::Push> pushes;
    return pushes;
}
}

void Tallybook::pushDistributionValue(const std::string& key, double value)
{
    std::lock_guard lock(recordMutex());
    recordStorage().push_back({key, value});
}

std::vector<Tallybook::Push> Tallybook::recordedPushes()
{
    std::lock_guard lock(recordMutex());
    return recordStorage();
}

void Tallybook::resetRecordForTesting()
{
    std::lock_guard lock(recordMutex());
    recordStorage().clear();
}
