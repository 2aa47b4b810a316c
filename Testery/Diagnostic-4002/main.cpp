/*
 * Runs FennickPresenceController as an extension without inputs. DAError's log category is set
 * first, so that it already applies when the check reports an error.
 */
#include <Diagnostics/Shared/Engine/DAError.h>
#include <Testery/Diagnostic-4002/FennickPresenceController.h>
#include <Vexbase/DiagnosticLogHandle.h>
#include <Vexkit/VKExtensionMain.h>

int main()
{
    DAError::setLogCategory(DiagnosticLogCategoryTests);
    return VKExtensionMain<FennickPresenceController, VKNoInputs>();
}
