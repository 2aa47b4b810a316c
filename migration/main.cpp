// Transito: the migration screen. The system starts it while the watch migrates its data; the migration
// service ends it with the system-wide notification "com.tamber.Transito.terminate".
#include <Core/DispatchQueue.h>
#include <Core/Log.h>
#include <System/NotifyService.h>
#include <Vestan/VSSystemAppMain.h>
#include <cstdio>
#include <cstdlib>
#include <migration/TRAppDelegate.h>
#include <migration/TRApplication.h>
#include <migration/TRTerminatePolicy.h>

int main(int argc, char** argv)
{
    core::Log::setProcessName("Transito");
    // Delivered at once on a queue of its own, so that a busy main thread does not hold the end up. The
    // process ends at once, without cleanup, but only for the migration service's post.
    int token = 0;
    auto queue = core::DispatchQueue::create("com.tamber.Transito.terminate");
    uint32_t status = sys::NotifyService::shared()->registerDispatch(
        TRTerminatePolicy::kTerminateNotification, &token, queue, [](const sys::NotifyPost& post) {
            std::string why;
            if (!TRTerminatePolicy::acceptsPoster(post.pid, post.uid, &why)) {
                core::Log::defaultLog().error("[ERROR] %@ not from the migration service, ignored: %@", post.name, why);
                return;
            }
            std::fflush(nullptr);
            std::_Exit(0);
        });
    if (status != sys::NotifyService::kStatusOK)
        core::Log::defaultLog().error("[ERROR] cannot observe %@ (status %u)", TRTerminatePolicy::kTerminateNotification,
                                      status);
    return VSSystemAppMain(
        argc, argv, [] { return std::make_shared<TRApplication>(); }, [] { return TRAppDelegate::create(); });
}
