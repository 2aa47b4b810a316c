// One crash-report file: the first-line JSON header and the "key: value" lines after it. Any bytes give a
// report or none, never a crash, and a report read keeps the reader's promises.
#include <Core/WatchFileSystem.h>
#include <Services/ApplicationRegistry.h>
#include <Testery/Diagnostic-4282/DASystemStabilityLog.h>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

const std::string& reportPath()
{
    static const std::string path = [] {
        char folder[] = "/tmp/checks-crash-report-fuzz-XXXXXX";
        if (!::mkdtemp(folder))
            std::abort();
        auto registry = services::ApplicationRegistry::create();
        registry->setReadsWatchFile(false);
        registry->setRecord({"com.example.weather", true, "Weather", "34", "1.2"});
        services::ApplicationRegistry::setShared(registry);
        return std::string(folder) + "/report.orc";
    }();
    return path;
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& path = reportPath();
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || ::write(fd, data, size) != static_cast<ssize_t>(size))
        std::abort();
    ::close(fd);
    auto log = DASystemStabilityLog::initWithLogPath(path);
    if (!log)
        return 0;
    if (!log->reportType() || !DASystemStabilityLog::parseableLogTypes().count(*log->reportType()))
        std::abort();   // only parseable types are reports
    if (*log->reportType() != "109" && (log->crashTime() || !log->exceptionCodes().empty() ||
                                        !log->satisfiesMinimumVersionCriteria()))
        std::abort();   // other types are read no further than line 1
    std::string text(reinterpret_cast<const char*>(data), size);
    (void)DASystemStabilityLog::versionStringByRemovingSurplusInformation(text.substr(0, 256));
    (void)DASystemStabilityLog::stringWithoutWhiteSpace(text.substr(0, 256));
    return 0;
}
