// platform/Vexkit/VKDiagnosticController.h
#pragma once
#include <Core/Object.h>
#include <Vexkit/VKDiagnostic.h>

// Base of the automatic checks (no screen). The runtime calls setup, start and teardown on the test's own
// thread, while the process's main run loop keeps turning: a check may block there (wait on a semaphore, run
// the current run loop, wait for work it queued on the main queue).
class VKDiagnosticController : public core::Object, public VKDiagnostic {};
