// Diagnostics/testing/CWAppFixture.h
#pragma once
// Checkwell launched inside a test: a private watch root, a compact or regular screen, the virtual clock, the
// app's texts, enough free space by default, and the watch's device standing on the engine's fakes (a scripted
// session the test plays the host of). Device events are sent the way a session sends them: from a host thread,
// while the test advances virtual time.
#include <Core/Condition.h>
#include <Core/TemporaryWatchRoot.h>
#include <Core/Thread.h>
#include <Core/VirtualClock.h>
#include <Diagnostics/CWAppDelegate.h>
#include <Diagnostics/CWViewController.h>
#include <Diagnostics/Shared/Engine/DADeviceManager.h>
#include <Diagnostics/Shared/Engine/DALocalization.h>
#include <Diagnostics/Shared/Views/QPProgressIndicatorView.h>
#include <Diagnostics/Shared/Views/QPProgressSheetArtist.h>
#include <Diagnostics/Shared/Views/testing/CWScreenFixture.h>
#include <Diagnostics/Shared/Engine/testing/DADeviceFakes.h>
#include <Hardware/DeviceAnswers.h>
#include <TST/TSTLocalization.h>
#include <UI/Application.h>
#include <UI/ResourceBundle.h>
#include <Hardware/HardwareButtons.h>
#include <Merrow/MRLSViewOnWakeService.h>
#include <Zestor/ZUICApplication.h>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

namespace testing_fakes {

// Polls (bounded, real time) for a state that background work reaches; `between` runs between looks.
inline bool eventuallyTrue(const std::function<bool()>& pred, const std::function<void()>& between)
{
    auto c = core::Condition::create();
    for (int i = 0; i < 4000; ++i) {
        if (pred())
            return true;
        between();
        std::unique_lock lock(c->mutex());
        c->waitForRealSeconds(lock, 0.002, [] { return false; });
    }
    return pred();
}

}

class CWAppFixture {
public:
    static constexpr uint64_t kPlentyOfSpace = 64ull << 30;
    static constexpr double kHostStepRealSeconds = 0.01;

    explicit CWAppFixture(bool compact, uint64_t userFree = kPlentyOfSpace)
        : screen(compact)
    {
        ui::Application::resetShared();
        hw::HardwareButtons::setShared(buttons);
        MRLSViewOnWakeService::resetSharedForTesting();
        ZUICApplication::setSharedApplication(application);
        const char* source = std::getenv("ORRIN_SOURCE_DIR");
        auto resources = std::make_shared<ui::ResourceBundle>(std::string(source ? source : ".") +
                                                              "/Diagnostics/Resources");
        DASetDefaultStringTable([resources](const std::string& key) -> std::optional<std::string> {
            auto text = resources->localizedString(key);
            return text == key ? std::nullopt : std::optional<std::string>(text);
        });
        sheets = std::filesystem::path(root.hostPath()) / "sheets";
        std::filesystem::create_directories(sheets);
        QPProgressSheetArtist::writeSheets(sheets.string());
        QPProgressIndicatorView::setSheetBundle(std::make_shared<ui::ResourceBundle>(sheets.string()));

        answers->setAnswer("DiskUsage", core::Dictionary{{hw::kMQQDiskUsageTotalSystemAvailable, int64_t(kPlentyOfSpace)},
                                                         {hw::kMQQDiskUsageAmountDataAvailable, int64_t(userFree)}});
        answers->setAnswer("wapi", false);
        hw::DeviceAnswers::setShared(answers);
        DADeviceContext::setStandard(fx.context());
        auto context = fx.context();
        DADeviceManager::resetSharedInstanceForTesting([context] { return DADevice::create(context); });
    }
    ~CWAppFixture()
    {
        // Let the main screen's background work end before the fakes go.
        if (application->applicationState() != ZUICApplication::State::Terminated)
            application->terminate(0);
        delegate.reset();
        settle();
        DADeviceManager::resetSharedInstanceForTesting();
        DADeviceContext::setStandard(DADeviceContext::empty());
        hw::DeviceAnswers::setShared(nullptr);
        QPProgressIndicatorView::setSheetBundle(nullptr);
        DASetDefaultStringTable(nullptr);
        ZUICApplication::setSharedApplication(nullptr);
        MRLSViewOnWakeService::resetSharedForTesting();
        hw::HardwareButtons::setShared(nullptr);
        ui::Application::resetShared();
    }

    // Launches the app and, when space allows, waits until the screen has started the device's session.
    void launch(bool expectSession = true)
    {
        delegate = CWAppDelegate::create();
        application->setDelegate(delegate);
        ASSERT_TRUE(application->launch());
        screenController = delegate->mainViewController();
        ASSERT_TRUE(screenController);
        if (expectSession) {
            session = sessions.waitForStartedSession();
            ASSERT_TRUE(session) << "the screen never started the session";
            device = screenController->device();
            ASSERT_TRUE(device);
        } else {
            ASSERT_TRUE(testing_fakes::eventuallyTrue([&] { return screenController->noFreeSpaceView() &&
                                                                   !screenController->noFreeSpaceView()->isHidden(); },
                                                      [&] { settle(); }));
        }
        settle();
    }

    // Runs the main queue's pending work (and what that work queues in turn) at the current moment.
    void settle()
    {
        for (int i = 0; i < 4; ++i)
            time.advance(0);
        if (delegate && delegate->window())
            delegate->window()->layoutIfNeeded();
    }

    // Runs `event` on a host thread as the session would, advancing virtual time in small steps until it
    // returns; answers the virtual seconds the host thread was held. After each step the host thread is given
    // real time to run what the step released before time moves on, so a slow wake-up is not counted as held
    // time; the look ends as soon as the thread is done.
    double fromHost(const std::function<void()>& event)
    {
        bool done = false;
        std::atomic<double> held{0};
        auto waiter = core::Condition::create();
        auto thread = core::Thread::create("host", [&] {
            const double start = core::Clock::current()->monotonic();
            event();
            held = core::Clock::current()->monotonic() - start;
            {
                std::lock_guard lock(waiter->mutex());
                done = true;
            }
            waiter->notifyAll();
        });
        for (int i = 0; i < 4000; ++i) {
            std::unique_lock lock(waiter->mutex());
            if (waiter->waitForRealSeconds(lock, kHostStepRealSeconds, [&] { return done; }))
                break;
            lock.unlock();
            time.advance(0.05);
        }
        thread->join();
        settle();
        return held;
    }

    std::shared_ptr<CWViewController> main() const { return screenController; }
    std::shared_ptr<ui::Image> snapshot() { settle(); return delegate->window()->snapshot(); }
    std::string text() const { return screenController->mainView()->statusLabel()->text(); }
    std::string closeTitle() const
    {
        return screenController->closeButton()->titleForState(ui::ControlState::Normal).value_or("");
    }
    bool terminated() const { return application->applicationState() == ZUICApplication::State::Terminated; }

    core::TemporaryWatchRoot root;
    CWScreenFixture screen;
    core::VirtualTime time;
    std::filesystem::path sheets;
    testing_fakes::DeviceFixture fx;
    testing_fakes::FakeSessionFactory sessions;
    std::shared_ptr<hw::DeviceAnswers> answers = hw::DeviceAnswers::create();
    std::shared_ptr<hw::HardwareButtons> buttons = hw::HardwareButtons::create();
    std::shared_ptr<ZUICApplication> application = std::make_shared<ZUICApplication>(CWAppDelegate::kBundleIdentifier);
    std::shared_ptr<CWAppDelegate> delegate;
    std::shared_ptr<CWViewController> screenController;
    std::shared_ptr<testing_fakes::FakeSession> session;
    std::shared_ptr<DADevice> device;
};

