// A whole general log: the collector reads it from a file and must skip what is malformed, never fail.
#include <Vexbase/DAGeneralLogConstants.h>
#include <Vexbase/VBGeneralLog.h>
#include <Vexbase/VBGeneralLogCollector.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// A private folder for one input, removed afterwards (libFuzzer ends with _Exit, so nothing may outlive a run).
class Folder {
public:
    Folder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "vexbase-fuzz-XXXXXX").string();
        char* made = ::mkdtemp(pattern.data());
        if (!made)
            std::abort();
        m_path = made;
    }
    ~Folder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Folder folder;
    {
        std::ofstream out(folder.path() + "/" + std::string(DALogFileName), std::ios_base::binary | std::ios_base::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    size_t stopAt = size ? data[0] % 8 : 0;
    for (auto ids : {std::vector<std::string>{"141"}, std::vector<std::string>{"header", "109", "backup"}}) {
        auto collector = VBGeneralLogCollector::initWithLogIDs(ids, {folder.path()});
        size_t seen = 0;
        auto summary = collector->enumerateLogLinesWithBlock([&](const std::shared_ptr<VBLogLine>& line) {
            if (!line || line->fields().size() < 2)
                std::abort();
            return stopAt && ++seen >= stopAt;
        });
        if (summary.delivered > size)
            std::abort();
    }
    (void)VBGeneralLog::inDirectory(folder.path());
    return 0;
}
