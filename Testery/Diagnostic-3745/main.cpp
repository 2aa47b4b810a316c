/*
 * Makes RestoreFromBackupHistoryController the extension's entry point, run without inputs.
 */
#include <Testery/Diagnostic-3745/RestoreFromBackupHistoryController.h>
#include <Vexkit/VKExtensionMain.h>

VK_EXTENSION_MAIN(RestoreFromBackupHistoryController, VKNoInputs)
