// platform/Vexkit/VKExtensionMain.h
#pragma once
#include <Vexkit/VKExtensionRuntime.h>
#include <memory>
#include <type_traits>

// The whole main of a test extension:
//
//     VK_EXTENSION_MAIN(RotackViewController, RotackInputs)
//     VK_EXTENSION_MAIN(BackupHistoryController, VKNoInputs)
template <typename Controller, typename Inputs = VKNoInputs>
int VKExtensionMain()
{
    static_assert(std::is_base_of_v<VKDiagnostic, Controller>, "a test controller derives from a Vexkit base");
    static_assert(std::is_base_of_v<VKDiagnosticInputs, Inputs>, "a test's inputs adopt VKDiagnosticInputs");
    // Factories rather than objects: run builds the controller only after the host's "begin" has
    // arrived, and the inputs later, on the thread that runs the test.
    return VKExtensionRuntime::run([] { return std::make_shared<Inputs>(); },
                                   [] { return std::make_shared<Controller>(); });
}

// Defines main, so use it once per program, at global scope; run's code becomes the exit status.
#define VK_EXTENSION_MAIN(Controller, Inputs) \
    int main() { return VKExtensionMain<Controller, Inputs>(); }
