// A check used by the framework's own tests. Its "mode" parameter picks what it does.
#include <Core/DispatchQueue.h>
#include <Core/RunLoop.h>
#include <Core/Semaphore.h>
#include <Core/TempFiles.h>
#include <Core/WatchPath.h>
#include <Vexbase/VBDictionaryReaders.h>
#include <Vexkit/VKDiagnosticController.h>
#include <Vexkit/VKExtensionMain.h>
#include <csignal>
#include <sys/stat.h>
#include <thread>
#include <string_view>
#include <unistd.h>
#include <vector>

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace {

class SampleInputs final : public VKDiagnosticInputs {
public:
    bool validateAndInitializeSpecifications(const core::Dictionary& specifications) override
    {
        bool failed = false;
        auto count = vb_numberFromKey(specifications, "count", 0, 10, 1, &failed);
        // A count that yields no value is stored as 0; whether the dictionary is refused depends
        // on the failed flag alone.
        m_count = count ? count->integerValue() : 0;
        m_specificationsRead = true;
        return !failed;
    }
    bool validateAndInitializeParameters(const core::Dictionary& parameters) override
    {
        bool failed = false;
        // "pass" has no branch of its own in the controller: it takes the common path through
        // start, as do "asset", "brightness", "badfile" and "environment", which add their own
        // steps to it.
        auto mode = vb_stringFromRequiredKey(
            parameters, "mode",
            VBStringSet{"pass", "crash", "exit", "hang", "stuck", "asset", "brightness", "nostatus", "badfile", "environment"},
            &failed);
        m_mode = mode.value_or("");
        // Parameters are read after specifications, which they may rely on.
        return !failed && m_specificationsRead;
    }
    const std::string& mode() const { return m_mode; }
    int64_t count() const { return m_count; }

private:
    std::string m_mode;
    int64_t m_count = 0;
    bool m_specificationsRead = false;
};

class SampleController final : public VKDiagnosticController {
public:
    void setupWithInputs(std::shared_ptr<VKDiagnosticInputs> inputs, std::shared_ptr<VKResponder> responder) override
    {
        m_inputs = std::dynamic_pointer_cast<SampleInputs>(inputs);
        m_responder = responder;
        if (m_inputs->mode() != "asset")
            return;
        // Waits without limit for the asset, as tests that need one do.
        auto arrived = core::Semaphore::create();
        auto caller = std::this_thread::get_id();
        responder->getAsset("pattern-1", [this, arrived, caller](std::optional<core::Data> data) {
            m_asset = data ? std::string(data->view()) : std::string("<none>");
            m_assetOnOtherThread = std::this_thread::get_id() != caller;
            arrived->signal();
        });
        arrived->wait();
    }

    void start() override
    {
        const std::string& mode = m_inputs->mode();
        // SIGKILL cannot be caught, so the process ends here with no result stored and no
        // teardown.
        if (mode == "crash")
            std::raise(SIGKILL);
        // Leaves with exit status 0 but no result, skipping exit handlers and destructors: a clean
        // exit status does not mean the test ended.
        if (mode == "exit")
            ::_exit(0);
        if (mode == "stuck") {
            core::Semaphore::create()->wait();   // never signalled, cancel or not
        }
        if (mode == "hang") {
            // Keeps start from returning until the cancel, but runs the loop in slices of 0.05 s,
            // so the flag is looked at about 20 times a second.
            while (!isCancelled())
                core::RunLoop::current()->runFor(0.05);
            setFinished(true);   // cancelled: no status stored
            return;
        }
        // Finishes without ever setting a status code, and without data or files.
        if (mode == "nostatus") {
            setFinished(true);
            return;
        }
        if (mode == "brightness")
            m_responder->setScreenToBrightness(0.25, true);

        // Work queued on the main queue runs while this call blocks.
        auto ran = core::Semaphore::create();
        // The queued block borrows this flag and the semaphore by reference, so start must not
        // leave before the wait below has returned. The flag is written before the signal and read
        // only after the wait.
        bool onMain = false;
        core::DispatchQueue::main()->async([&] {
            onMain = core::isMainThread();
            ran->signal();
        });
        ran->wait();

        core::MutableDictionary data;
        data.set("count", m_inputs->count());
        data.set("mainQueueRanDuringStart", onMain);
        data.set("startOnMainThread", core::isMainThread());
        if (mode == "environment") {
            // Every value each of these names has in the process's environment, in order.
            core::MutableDictionary seen;
            for (const char* name : {"VK_TEST_ADDED", "HOME", "PATH", "VK_SOCKET_FD"}) {
                std::vector<core::Value> values;
                // The "=" belongs to the prefix so that only the whole name matches: "PATH=" does
                // not match an entry "PATH_X=1". From "HOME=/root" the first 5 characters are
                // dropped, which leaves "/root".
                const std::string prefix = std::string(name) + "=";
                // Walks the whole block because getenv gives a single value per name; a name set
                // twice yields two values here, and an unset one an empty array.
                for (char** e = environ; e && *e; ++e)
                    if (std::string_view(*e).starts_with(prefix))
                        values.emplace_back(std::string(*e + prefix.size()));
                seen.set(name, core::Array(std::move(values)));
            }
            data.set("environment", seen.build());
        }
        if (mode == "asset") {
            data.set("asset", m_asset);
            data.set("assetOnOtherThread", m_assetOnOtherThread);
        }
        std::vector<std::string> files;
        // If no file can be made, the test still ends normally, with an empty file list.
        auto file = core::TempFiles::makeFile("/tmp", "sample-result.XXXXXX", ".txt");
        if (file) {
            // The text is 12 bytes long, its newline included.
            if (::write(file->fd.get(), "result file\n", 12) != 12)
                return;
            files.push_back(file->hostPath);
        }
        if (mode == "badfile") {
            // Outside the root; through a link planted inside it (as text both look inside); not a file.
            files.push_back("/etc/passwd");
            if (auto tmp = core::WatchPath::hostPath("/tmp")) {
                // The link makes <tmp>/esc stand for /etc, so a path that starts with <tmp> can
                // lead out of it. The FIFO is there because it has a path inside the root but is
                // no regular file.
                if (::symlink("/etc", (*tmp + "/esc").c_str()) != 0 || ::mkfifo((*tmp + "/fifo").c_str(), 0644) != 0)
                    return;
                files.push_back(*tmp + "/esc/passwd");
                // As text this shortens to <tmp>/etc/hostname, inside the root; followed through
                // the link, esc/.. is the parent of /etc, so it names /etc/hostname.
                files.push_back(*tmp + "/esc/../etc/hostname");
                files.push_back(*tmp + "/fifo");
                // The directory itself, which exists and lies at the root but is not a file.
                files.push_back(*tmp);
            }
        }
        // Data, files and status are all stored before the timer is set, so the result is whole by
        // the time the test counts as finished.
        result()->setData(data.build());
        result()->setFiles(files);
        result()->setStatusCode(0);
        // Ends from a timer after start returned, as checks with a timer do.
        core::RunLoop::current()->performAfter(0.01, [this] { setFinished(true); });
    }

private:
    std::shared_ptr<SampleInputs> m_inputs;
    std::shared_ptr<VKResponder> m_responder;
    std::string m_asset;
    bool m_assetOnOtherThread = false;
};

}

VK_EXTENSION_MAIN(SampleController, SampleInputs)
