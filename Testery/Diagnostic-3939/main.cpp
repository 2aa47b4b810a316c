/*
 * Registers the view controller and its inputs class as the extension's entry point.
 */
#include <Testery/Diagnostic-3939/ButtonSwitchInputViewController.h>
#include <Testery/Diagnostic-3939/ButtonSwitchInputs.h>
#include <Vexkit/VKExtensionMain.h>

VK_EXTENSION_MAIN(ButtonSwitchInputViewController, ButtonSwitchInputs)
