// A headless test extension that crashes in start: the session tests use it to show that a crashing test
// still gets its one result (-914) and the suite goes on.
#include <Vexkit/VKDiagnosticController.h>
#include <Vexkit/VKExtensionMain.h>
#include <csignal>

namespace {

class CrashingController final : public VKDiagnosticController {
public:
    void start() override { std::raise(SIGSEGV); }
};

}

VK_EXTENSION_MAIN(CrashingController, VKNoInputs)
