/*
 * Passes the controller and its inputs type to the extension's entry macro.
 */
#include <Testery/Diagnostic-3904/TouchAccuracyInputs.h>
#include <Testery/Diagnostic-3904/TouchAccuracyViewController.h>
#include <Vexkit/VKExtensionMain.h>

VK_EXTENSION_MAIN(TouchAccuracyViewController, TouchAccuracyInputs)
