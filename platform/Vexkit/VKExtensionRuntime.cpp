#include <Vexkit/VKExtensionRuntime.h>

#include <System/DistributedNotificationCenter.h>
#include <System/SystemChannel.h>
#include <System/WearerDispatch.h>

#include <Core/Clock.h>
#include <Core/RunLoop.h>
#include <Core/Thread.h>
#include <Sensors/SimulatedSensors.h>
#include <Vexbase/DiagnosticLogHandle.h>
#include <Vexkit/VKChildProcess.h>
#include <Vexkit/VKHostMessage.h>
#include <Vexkit/VKRemoteResponder.h>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

constexpr double kLoopSlice = 0.25;

const core::Log& runtimeLog()
{
    static const core::Log log = DiagnosticLogHandleForCategory(DiagnosticLogCategoryTests);
    return log;
}

// What the reader thread and the test's thread share.
struct Shared {
    std::mutex mutex;
    std::shared_ptr<VKDiagnostic> test;
    std::shared_ptr<core::RunLoop> waitingLoop;
    std::atomic<bool> cancelled{false};
    std::atomic<bool> hostGone{false};
    std::optional<double> cancelTime;

    void wake()
    {
        std::shared_ptr<core::RunLoop> loop;
        {
            std::lock_guard lock(mutex);
            loop = waitingLoop;
        }
        // Stopped from a block it runs: a stop sent from another thread while the loop is between two runs
        // would be forgotten, and the loop would sleep out its whole slice.
        if (loop)
            loop->performBlock([loop] { loop->stop(); });
    }
    void cancel()
    {
        std::shared_ptr<VKDiagnostic> current;
        {
            std::lock_guard lock(mutex);
            if (!cancelTime)
                cancelTime = core::Clock::current()->monotonic();
            current = test;
        }
        cancelled.store(true);
        if (current)
            current->vk_cancel();
        wake();
    }
};

std::optional<int> socketFromEnvironment()
{
    const char* text = std::getenv(VKChildProcess::kSocketEnvironmentName);
    if (!text)
        return std::nullopt;
    char* end = nullptr;
    long fd = std::strtol(text, &end, 10);
    struct stat st {};
    if (!*text || *end || fd < 0 || fd > 1024 || ::fstat(static_cast<int>(fd), &st) != 0 || !S_ISSOCK(st.st_mode))
        return std::nullopt;
    ::fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC);
    return static_cast<int>(fd);
}

// Tells the watch's system server (and through it the simulated wearer) that this extension's test begins.
void announceTestStart()
{
    if (!sys::SystemChannel::shared()->isRemote())
        return;
    char self[4096];
    ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    std::string name = n > 0 ? std::string(self, static_cast<size_t>(n)) : std::string();
    name = name.substr(name.rfind('/') + 1);
    core::MutableDictionary info;
    if (name.rfind("Diagnostic-", 0) == 0)
        info.set("identifier", std::strtoll(name.c_str() + 11, nullptr, 10));
    info.set("program", name);
    sys::DistributedNotificationCenter::shared()->post(sys::WearerDispatch::kTestStartedNotification, "", info.build());
}

// Validators, setup, start, the wait for the end, teardown: on the calling thread.
void runTest(Shared& shared, const std::shared_ptr<VKDiagnostic>& test, const core::Dictionary& inputsDictionary,
             const VKExtensionRuntime::InputsFactory& makeInputs, const std::shared_ptr<VKRemoteResponder>& responder,
             const std::shared_ptr<VKChannel>& channel)
{
    const VKHostMessage::Sections sections = VKHostMessage::sections(inputsDictionary);
    std::shared_ptr<VKDiagnosticInputs> inputs = makeInputs ? makeInputs() : nullptr;
    const char* refusedBy = nullptr;
    if (!sections.valid)
        refusedBy = "inputs";
    else if (inputs && !inputs->validateAndInitializePredicates(sections.predicates))
        refusedBy = "predicates";
    else if (inputs && !inputs->validateAndInitializeSpecifications(sections.specifications))
        refusedBy = "specifications";
    else if (inputs && !inputs->validateAndInitializeParameters(sections.parameters))
        refusedBy = "parameters";
    if (refusedBy) {
        runtimeLog().error("The test's %s are not valid.", refusedBy);
        channel->send("invalidInputs", core::Dictionary{{"validator", refusedBy}});
        return;
    }

    auto loop = core::RunLoop::current();
    {
        std::lock_guard lock(shared.mutex);
        shared.waitingLoop = loop;
    }
    test->vk_present();
    announceTestStart();
    test->setupWithInputs(inputs, responder);
    // A test that ended in setup is not started: nothing may be armed after its end.
    if (!test->vk_hasEnded())
        test->start();
    // One that ended by now is never shown, also when its finish is still to come: becoming visible runs the
    // appearance calls, which follow set-up and start.
    if (!test->vk_hasEnded())
        test->vk_show();
    while (!test->isFinished() && !shared.hostGone.load()) {
        std::optional<double> cancelTime;
        {
            std::lock_guard lock(shared.mutex);
            cancelTime = shared.cancelTime;
        }
        if (cancelTime && core::Clock::current()->monotonic() - *cancelTime >= VKExtensionRuntime::kCancelGracePeriod)
            break;
        loop->runFor(kLoopSlice);
        test->vk_layout();
    }
    test->teardown();
    test->vk_dismiss();
    std::lock_guard lock(shared.mutex);
    shared.waitingLoop.reset();
}

}

int VKExtensionRuntime::run(const InputsFactory& makeInputs, const ControllerFactory& makeController)
{
    std::signal(SIGPIPE, SIG_IGN);
    auto fd = socketFromEnvironment();
    if (!fd) {
        std::fprintf(stderr, "This is a test extension; it runs only when a test host starts it.\n");
        return 2;
    }
    // The watch's simulated sensors serve this process (the motion streams, the crown's optical sensor).
    sensors::SimulatedSensors::install();
    auto channel = std::make_shared<VKChannel>(core::FileDescriptor(*fd));
    auto responder = std::make_shared<VKRemoteResponder>(channel);
    Shared shared;

    // The host's first message is "begin": taken here, so the test starts without a hop through the reader.
    // Only a cancel (or a heartbeat request) can come before it; a host that closes first leaves no inputs.
    std::optional<core::Dictionary> inputs;
    for (;;) {
        core::Dictionary message;
        std::string type;
        core::ErrorPtr error;
        if (channel->receive(message, type, &error) != VKChannel::Status::Message)
            return 3;
        VKHostMessage told = VKHostMessage::read(type, message);
        if (told.kind == VKHostMessage::Kind::Cancel) {
            shared.cancel();
        } else if (told.kind == VKHostMessage::Kind::Heartbeat) {
            channel->send("heartbeat");
        } else if (told.kind == VKHostMessage::Kind::Begin) {
            inputs = std::move(told.inputs);
            break;
        }
    }
    channel->send("started");

    // What the host sends while the test runs (a later "begin" is ignored), and its end. A test on the main
    // thread has a reader thread take it; for one on its own thread the main thread reads it between the
    // main queue's work. Either starts once the test is on its way: what comes meanwhile waits in the socket.
    auto take = [&](VKHostMessage told) {
        if (told.kind == VKHostMessage::Kind::Asset)
            responder->assetArrived(told.assetId, std::move(told.assetData));
        else if (told.kind == VKHostMessage::Kind::Cancel)
            shared.cancel();
        else if (told.kind == VKHostMessage::Kind::Heartbeat)
            channel->send("heartbeat");
    };
    auto hostEnded = [&] {
        shared.hostGone.store(true);
        responder->hostGone();
        shared.cancel();
    };
    std::shared_ptr<core::Thread> reader;
    auto startReader = [&] {
        reader = core::Thread::create("com.tamber.Vexkit.extension.reader", [&] {
            for (;;) {
                core::Dictionary message;
                std::string type;
                core::ErrorPtr error;
                if (channel->receive(message, type, &error) != VKChannel::Status::Message)
                    break;
                take(VKHostMessage::read(type, message));
            }
            hostEnded();
        });
    };
    auto readOnMainLoop = [&](const std::shared_ptr<core::RunLoop>& mainLoop) {
        mainLoop->setReadableSource(channel->fd(), [&, mainLoop] {
            for (;;) {
                core::Dictionary message;
                std::string type;
                core::ErrorPtr error;
                auto status = channel->receiveReady(message, type, &error);
                if (status == VKChannel::Status::Pending)
                    return;
                if (status != VKChannel::Status::Message) {
                    mainLoop->setReadableSource(-1, {});
                    hostEnded();
                    return;
                }
                take(VKHostMessage::read(type, message));
            }
        });
    };
    // After "ended" the host has all it waits for and the test is torn down: the process ends at once. A
    // reader thread is blocked in a read that ends with the process; the log writes unbuffered.
    auto quickExit = [&](int code) {
        channel->shutdown();
        std::fflush(nullptr);
        std::_Exit(code);
        return code;
    };

    std::shared_ptr<VKDiagnostic> test = makeController();
    {
        std::lock_guard lock(shared.mutex);
        shared.test = test;
    }
    if (shared.cancelled.load())
        test->vk_cancel();
    test->vk_setFinishHandler([&shared, channel](const std::shared_ptr<VKResult>& result) {
        channel->send("finished", "result", result->wire());
        shared.wake();
    });

    if (test->vk_runsOnMainThread()) {
        startReader();
        runTest(shared, test, *inputs, makeInputs, responder, channel);
    } else {
        std::atomic<bool> done{false};
        auto mainLoop = core::RunLoop::main();
        auto worker = core::Thread::create("com.tamber.Vexkit.extension.test", [&] {
            runTest(shared, test, *inputs, makeInputs, responder, channel);
            // The main run loop ends its run from a block it runs itself (see Shared::wake).
            mainLoop->performBlock([&done, mainLoop] {
                done.store(true);
                mainLoop->stop();
            });
        });
        readOnMainLoop(mainLoop);
        // The main run loop turns while the check blocks its own thread.
        while (!done.load())
            mainLoop->runFor(kLoopSlice);
        worker->join();
        mainLoop->setReadableSource(-1, {});
    }
    test->vk_setFinishHandler({});
    // With a result told, "ended" lets the host hand it on and end this process: nothing is left to write.
    std::fflush(nullptr);
    channel->send("ended", core::Dictionary{{"finished", test->isFinished()}});
    {
        std::lock_guard lock(shared.mutex);
        shared.test.reset();
    }
    return quickExit(shared.hostGone.load() ? 3 : 0);
}
