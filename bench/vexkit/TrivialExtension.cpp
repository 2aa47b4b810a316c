// The smallest headless check: it passes at once. The launch benchmark starts it over and over.
#include <Vexkit/VKDiagnosticController.h>
#include <Vexkit/VKExtensionMain.h>

namespace {

class TrivialController final : public VKDiagnosticController {
public:
    void start() override
    {
        result()->setStatusCode(0);
        setFinished(true);
    }
};

}

VK_EXTENSION_MAIN(TrivialController, VKNoInputs)
