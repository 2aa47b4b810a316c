/*
 * Runs a system app from start to exit status in a fixed order: screen, app, delegate, overlay,
 * launch, run loop. A failure to make or launch the app ends with status 1 before the loop starts.
 */
#include <Vestan/VSSystemAppMain.h>

#include <Core/Log.h>
#include <Services/MVMigrationClient.h>
#include <Services/MVProgressOverlay.h>
#include <Zestor/ZUICDeviceVariant.h>

int VSSystemAppMain(int argc, char** argv, std::function<std::shared_ptr<VSSystemApp>()> makeApp,
                    std::function<std::shared_ptr<ZUICApplicationDelegate>()> makeDelegate)
{
    (void)argc, (void)argv;
    static const core::Log log(core::Log::kDefaultCategory, "com.tamber.vestan");
    zuic_configureMainScreen();
    // An empty factory is treated like one that made no app.
    auto app = makeApp ? makeApp() : nullptr;
    if (!app) {
        log.error("no system app was made");
        return 1;
    }
    // Set before the delegate is made and the app launches, so code run by either can reach the
    // shared application.
    ZUICApplication::setSharedApplication(app);
    if (makeDelegate)
        app->setDelegate(makeDelegate());
    if (MVMigrationClient::sharedClient()->isRemote())
        MVProgressOverlay::attach();
    if (!app->launchSystemApp()) {
        log.error("system app %@ did not finish launching", app->bundleIdentifier());
        app->terminate(1);
        return 1;
    }
    return app->run();
}
