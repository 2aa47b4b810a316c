/*
 * Hands the extension's entry macro the controller class and the inputs class it runs with.
 */
#include <Testery/Diagnostic-4154/InteractiveAccelerometerInputs.h>
#include <Testery/Diagnostic-4154/InteractiveAccelerometerViewController.h>
#include <Vexkit/VKExtensionMain.h>

VK_EXTENSION_MAIN(InteractiveAccelerometerViewController, InteractiveAccelerometerInputs)
