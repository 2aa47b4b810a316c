// What an enrolled app sends the service host: frames read as calls and handed to the host as its connection
// would, on a private watch root with a planted link out of it, a FIFO and a folder. Results are kept only for
// integer identifiers, and a result file is copied only from inside the watch, into the host's own folder.
#include <Core/TemporaryWatchRoot.h>
#include <Core/WatchFileSystem.h>
#include <fuzz/support/FrameCalls.h>
#include <sim/servicehost/ServiceHost.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr char kSecret[] = "outside the watch\n";

// A private host folder outside the watch root, removed afterwards (libFuzzer ends with _Exit).
class Folder {
public:
    Folder()
    {
        std::string pattern = (fs::temp_directory_path() / "servicehost-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        m_path = pattern;
    }
    ~Folder()
    {
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

std::string contents(const fs::path& path)
{
    std::ifstream in(path, std::ios_base::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void checkResults(const core::Dictionary& report, const fs::path& copies)
{
    const core::Value* results = report.find("results");
    if (!results || !results->ifArray())
        std::abort();
    for (const auto& r : *results->ifArray()) {
        const core::Dictionary* record = r.ifDictionary();
        if (!record || !record->find("testId") || !record->find("testId")->isInteger())
            std::abort();
        const core::Value* files = record->find("files");
        if (!files || !files->ifArray())
            std::abort();
        for (const auto& f : *files->ifArray()) {
            const core::Value* copied = f.ifDictionary() ? f.ifDictionary()->find("copied") : nullptr;
            if (!copied)
                std::abort();
            if (!copied->ifString())
                continue;
            const fs::path copy(*copied->ifString());
            if (copy.parent_path() != copies || contents(copy) == kSecret)
                std::abort();
        }
    }
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    core::TemporaryWatchRoot root;
    Folder host;
    const fs::path tmp = fs::path(root.hostPath()) / "tmp";
    if (!core::WatchFileSystem::writeFileAtomically("/tmp/result.txt", "result\n"))
        std::abort();
    std::ofstream(host.path() / "secret") << kSecret;
    std::error_code ec;
    fs::create_directory_symlink(host.path(), tmp / "esc", ec);
    fs::create_symlink(host.path() / "secret", tmp / "link", ec);
    fs::create_directory(tmp / "folder", ec);
    ::mkfifo((tmp / "fifo").c_str(), 0644);

    Scenario scenario;
    scenario.name = "fuzz";
    scenario.assets = core::Dictionary{{"pattern-1", core::Data(reinterpret_cast<const uint8_t*>("abc"), 3)}};
    auto serviceHost = std::make_shared<ServiceHost>(scenario, (host.path() / "report.json").string());
    fuzzsupport::forEachCall(data, size, [&](const std::string& op, const core::Array& args,
                                             const ipc::Connection::Reply& reply, fuzzsupport::Answers& answers) {
        serviceHost->handleAppCall(op, args, reply);
        if (answers.replies.size() > 1)
            std::abort();
    }, 16);
    checkResults(serviceHost->report(), host.path() / "report-files");
    return 0;
}
