// platform/Vexkit/VKError.h
#pragma once

// Errors with which VKHost completes a test that gave no result (domain VKErrorDomain):
//   -1000 VKErrorUnknownDiagnostic  no installed extension has that identifier
//   -1001 VKErrorProtocol           the extension sent something that is not a message of the framework
//   -1002 VKErrorInvalidInputs      a validator of the test's inputs answered NO (or the inputs were not
//                                   dictionaries)
//   -1003 VKErrorRefused            the launch was refused: the host was asked to begin a test of an identifier
//                                   that is running already (the app also uses this code for a launch its own
//                                   gate refuses)
//   -1004 VKErrorCancelled          cancelAllDiagnostics ended the test before it gave a status
//   -1005 VKErrorLaunchFailed       the extension's process could not be started or did not take its inputs
//   -1006 VKErrorNoResult           the extension ended (exited, crashed, was killed) without a status code
//   -1007 VKErrorNotResponding      the extension stopped answering, or ran past its time limit, and was killed
inline constexpr const char* VKErrorDomain = "VKErrorDomain";

enum VKErrorCode : int {
    VKErrorUnknownDiagnostic = -1000,
    VKErrorProtocol = -1001,
    VKErrorInvalidInputs = -1002,
    VKErrorRefused = -1003,
    VKErrorCancelled = -1004,
    VKErrorLaunchFailed = -1005,
    VKErrorNoResult = -1006,
    VKErrorNotResponding = -1007,
};
