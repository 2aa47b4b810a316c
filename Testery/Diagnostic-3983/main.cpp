/*
 * Builds the extension's entry point from the crown rotation controller and its inputs.
 */
#include <Testery/Diagnostic-3983/DARotackInputs.h>
#include <Testery/Diagnostic-3983/DARotackViewController.h>
#include <Vexkit/VKExtensionMain.h>

VK_EXTENSION_MAIN(DARotackViewController, DARotackInputs)
