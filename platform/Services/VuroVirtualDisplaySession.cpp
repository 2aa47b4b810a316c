/*
 * Lets one session at a time hold the screen and writes the recording file when it stops. A
 * process-wide pointer names the holder: start claims it, and stop gives it up once the file is
 * written. A session's own mutex guards its running flag, destination and last status. start takes
 * the global mutex first and its own second, while stop never holds both; code that needs both
 * must keep that order.
 */
#include <Core/DispatchQueue.h>
#include <Core/WatchFileOpener.h>
#include <Hardware/DeviceAnswers.h>
#include <Services/VuroVirtualDisplaySession.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
std::mutex& globalMutex()
{
    static std::mutex mutex;
    return mutex;
}
// The session that holds the screen, if any.
const VuroVirtualDisplaySession*& globalRunning()
{
    static const VuroVirtualDisplaySession* running = nullptr;
    return running;
}

// Takes the path as data or as text. A missing value or another kind gives an empty string, which
// the create function refuses.
std::string destinationOf(const core::Dictionary& options)
{
    auto value = options.find(kVuroSessionOptionDestination);
    if (!value)
        return {};
    if (auto data = value->ifData())
        return std::string(data->view());
    if (auto text = value->ifString())
        return *text;
    return {};
}

// A small header and the recorded duration stand in for the encoded stream.
int32_t writeRecording(const std::string& watchPath)
{
    // Opened beneath the watch root with no link followed on the way or as the file.
    core::FileDescriptor file = core::WatchFileOpener::open(watchPath, O_WRONLY | O_TRUNC);
    if (!file.valid())
        return kVuroErrorWriteFailed;
    int fd = file.get();
    struct stat info {};
    int32_t status = 0;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        status = kVuroErrorWriteFailed;
    } else {
        static const char kHeader[] = "\0\0\0\x18" "ftypisom\0\0\x02\0isomiso2";
        // The length comes from sizeof, as the header contains zero bytes that would end a strlen
        // count early; the 1 taken off is the closing null. A short write counts as a failure.
        if (::write(fd, kHeader, sizeof kHeader - 1) != static_cast<ssize_t>(sizeof kHeader - 1))
            status = kVuroErrorWriteFailed;
    }
    return status;
}
}

VuroVirtualDisplaySession::~VuroVirtualDisplaySession()
{
    if (isRunning())
        stop();
}

int32_t VuroVirtualDisplaySession::start(const core::Dictionary& options, StartCompletion completion)
{
    int32_t status = 0;
    {
        std::lock_guard global(globalMutex());
        if (globalRunning()) {
            status = kVuroErrorSessionInProgress;
        } else {
            globalRunning() = this;
            std::lock_guard lock(m_mutex);
            m_running = true;
            m_destination = destinationOf(options);
        }
    }
    // Errors reach the caller only here, since start itself returns 0 even when the screen is
    // taken. The completion runs from the queue, with neither mutex held.
    if (completion)
        core::DispatchQueue::global()->async([completion = std::move(completion), status] { completion(status); });
    return 0;
}

void VuroVirtualDisplaySession::stop()
{
    std::string destination;
    {
        std::lock_guard lock(m_mutex);
        if (!m_running)
            return;
        // Cleared before the write, so a second stop returns at once and the file is written only
        // once.
        m_running = false;
        destination = m_destination;
    }
    int32_t status = writeRecording(destination);
    {
        std::lock_guard lock(m_mutex);
        m_stopStatus = status;
    }
    std::lock_guard global(globalMutex());
    // Released after the write, so a start during it still gets kVuroErrorSessionInProgress. The
    // check keeps a session from dropping a claim that is now another's, as can happen after
    // resetForTesting.
    if (globalRunning() == this)
        globalRunning() = nullptr;
}

bool VuroVirtualDisplaySession::isRunning() const
{
    std::lock_guard lock(m_mutex);
    return m_running;
}

int32_t VuroVirtualDisplaySession::lastStopStatus() const
{
    std::lock_guard lock(m_mutex);
    return m_stopStatus;
}

bool VuroVirtualDisplaySession::isAnySessionRunning()
{
    std::lock_guard global(globalMutex());
    return globalRunning() != nullptr;
}

void VuroVirtualDisplaySession::resetForTesting()
{
    std::lock_guard global(globalMutex());
    // Frees only the claim: a session that was running still counts itself as running.
    globalRunning() = nullptr;
}

int32_t VuroVirtualDisplaySessionRemoteCreate(const core::Dictionary& options,
                                              std::shared_ptr<VuroVirtualDisplaySession>* session)
{
    if (!session)
        return kVuroErrorBadOptions;
    auto sink = options.find(kVuroSessionOptionSinkType);
    // The options are checked here but not kept; start reads the destination from the options it
    // is given.
    if (!sink || !sink->ifString() || *sink->ifString() != "filewriter" || destinationOf(options).empty())
        return kVuroErrorBadOptions;
    *session = std::make_shared<VuroVirtualDisplaySession>();
    return 0;
}

bool VuroEncoderSupportsH264At1080p60()
{
    return hw::QDGetBoolAnswer("H264Encoder1080p60", false);
}
