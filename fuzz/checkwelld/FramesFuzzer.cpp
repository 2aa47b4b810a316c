// What the app and the control clients send the stand-in daemon: frames read as calls and handed to both
// services' handlers as their connections would, on a private watch root. A state record the daemon takes is
// kept as JSON: the state file then parses and holds what the control service answers as the last state.
#include <Core/Json.h>
#include <Core/TemporaryWatchRoot.h>
#include <Core/WatchFileSystem.h>
#include <Diagnostics/Shared/Engine/DAWMSMessages.h>
#include <fuzz/support/FrameCalls.h>
#include <sim/checkwelld/CheckwellDaemon.h>

#include <cstdlib>

namespace {

core::Value lastState(CheckwellDaemon& daemon)
{
    core::Value last;
    bool answered = false;
    daemon.handleControl("state", {}, [&](core::Array a) {
        answered = a.size() == 1;
        if (answered)
            last = a[0];
    });
    if (!answered)
        std::abort();
    return last;
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    core::TemporaryWatchRoot root;
    auto daemon = std::make_shared<CheckwellDaemon>();
    fuzzsupport::forEachCall(data, size, [&](const std::string& op, const core::Array& args,
                                             const ipc::Connection::Reply& reply, fuzzsupport::Answers& answers) {
        if (op != DAWMSMessageSendingOperation) {
            daemon->handleControl(op, args, reply);
            return;
        }
        daemon->handleApp(op, args, reply);
        if (answers.replies.size() > 1)
            std::abort();
        const core::Value after = lastState(*daemon);
        const bool taken = !answers.replies.empty() && answers.replies[0].size() == 3 &&
                           answers.replies[0][0] == core::Value(true) && args.size() > 1 &&
                           args[0] == core::Value(DAWMSMessageDeviceState);
        if (!taken)
            return;
        auto text = core::WatchFileSystem::readFile(CheckwellDaemon::kStateFile);
        if (!text || after.isNull())
            std::abort();
        core::ErrorPtr error;
        core::Value file = core::Json::parse(*text, &error);
        if (error || file != after)
            std::abort();
    });
    return 0;
}
