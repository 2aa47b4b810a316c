/*
 * Hands the controller and inputs types to the extension's entry-point macro.
 */
#include <Testery/Diagnostic-3906/DisplayPatternToolInputs.h>
#include <Testery/Diagnostic-3906/DisplayPatternToolViewController.h>
#include <Vexkit/VKExtensionMain.h>

VK_EXTENSION_MAIN(DisplayPatternToolViewController, DisplayPatternToolInputs)
