/*
 * Makes the extension's entry point from the controller and its inputs.
 */
#include <Testery/Diagnostic-3903/TouchResponseInputs.h>
#include <Testery/Diagnostic-3903/TouchResponseViewController.h>
#include <Vexkit/VKExtensionMain.h>

VK_EXTENSION_MAIN(TouchResponseViewController, TouchResponseInputs)
