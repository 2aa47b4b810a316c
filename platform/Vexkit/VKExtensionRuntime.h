// platform/Vexkit/VKExtensionRuntime.h
#pragma once
#include <Vexkit/VKChannel.h>
#include <Vexkit/VKDiagnostic.h>
#include <functional>
#include <memory>

class VKRemoteResponder;

// The extension's side: one per process, made by VKExtensionMain. It reads the host's messages on a thread of
// its own (answering each heartbeat request of the host there, so that it answers whatever the test does),
// builds the inputs object and runs the validators, then the test's setup, start and teardown (on the main
// thread for a test with a screen, else on a test thread while the main run loop turns), sends the result when
// the test finishes, and exits.
//
// Exit codes: 0 the test ran (or refused its inputs), 2 no connection to a host, 3 the host went away.
class VKExtensionRuntime {
public:
    using InputsFactory = std::function<std::shared_ptr<VKDiagnosticInputs>()>;
    using ControllerFactory = std::function<std::shared_ptr<VKDiagnostic>()>;

    static constexpr double kCancelGracePeriod = 1.0;

    static int run(const InputsFactory& makeInputs, const ControllerFactory& makeController);
};
