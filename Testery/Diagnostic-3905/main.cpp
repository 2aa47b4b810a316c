/*
 * Names the view controller type and the inputs type that this extension runs with.
 */
#include <Testery/Diagnostic-3905/UnexpectedTouchInputs.h>
#include <Testery/Diagnostic-3905/UnexpectedTouchViewController.h>
#include <Vexkit/VKExtensionMain.h>

VK_EXTENSION_MAIN(UnexpectedTouchViewController, UnexpectedTouchInputs)
