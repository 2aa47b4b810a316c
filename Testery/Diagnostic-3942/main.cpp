/*
 * Passes the view controller and its inputs type to VK_EXTENSION_MAIN.
 */
#include <Testery/Diagnostic-3942/PresselInputs.h>
#include <Testery/Diagnostic-3942/PresselViewController.h>
#include <Vexkit/VKExtensionMain.h>

VK_EXTENSION_MAIN(PresselViewController, PresselInputs)
