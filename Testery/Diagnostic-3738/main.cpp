/*
 * Makes the backup history check, which takes no inputs, a program.
 */
#include <Testery/Diagnostic-3738/BackupHistoryController.h>
#include <Vexkit/VKExtensionMain.h>

VK_EXTENSION_MAIN(BackupHistoryController, VKNoInputs)
