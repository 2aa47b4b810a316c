// Diagnostics/Shared/Engine/DADevice.h
#pragma once
#include <Core/Condition.h>
#include <Core/Object.h>
#include <Core/Value.h>
#include <Diagnostics/Shared/Engine/DADeviceContext.h>
#include <Diagnostics/Shared/Engine/DADeviceDelegate.h>
#include <Diagnostics/Shared/Engine/DAHistoryEntry.h>
#include <Diagnostics/Shared/Engine/DASessionSettings.h>
#include <TST/TSTSession.h>
#include <TST/TSTSessionDelegate.h>
#include <Vexkit/VKAssetResponder.h>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

inline constexpr char DADeviceDidStartNotification[] = "com.tamber.diagnostic.deviceDidStartNotification";
inline constexpr char DADeviceDidEndNotification[] = "com.tamber.diagnostic.deviceDidEndNotification";

// One device under diagnosis and the app's end of its service session. The host drives the session: the
// device answers the property query and the available tests, launches each started test through the
// extension host behind the launch gate, maps its outcome into the test result it sends, keeps the history
// and settings, and tells its delegate (the screen) about every session event.
//
// Life cycle: inactive -> `start` (active; session opened on a background queue) -> session events ->
// `end` (disconnecting until the session reports its end) -> inactive. While disconnecting, session start,
// suite, progress and test-start events are dropped.
//
// The launch gate: every test start stores a gate and fires it at once. A test with a screen first asks the
// delegate; the host's cancel fires the gate with NO (the host then gets status -900). Taking the gate and
// clearing it is one locked step, so a racing cancel can neither run it twice nor drop a newer one. Every
// launch still waiting for the screen's answer is kept: a cancel refuses each of them once, and a screen's
// YES that comes after the cancel launches nothing.
//
// Ending: an `end` asked for before the session has opened ends it as soon as it opens. Before the session
// is ended, tests still waiting at the gate are refused and running ones are cancelled through the extension
// host; their results (the cancel) reach the host before the end. A session the host ends cancels whatever
// still runs.
class DADevice : public core::Object, public TSTSessionDelegate, public VKAssetResponder {
public:
    // The event values that open the skip alert; every other button event is swallowed.
    static bool opensSkipAlert(uint64_t event);

    static std::shared_ptr<DADevice> create(DADeviceContext context = DADeviceContext::standard());
    ~DADevice() override;

    std::optional<std::string> serialNumber() const;
    std::optional<std::string> marketingName() const;
    std::string description() const override;   // "<marketing name>, <serial number>"
    std::vector<std::shared_ptr<const DAHistoryEntry>> history() const;   // newest first

    virtual void start();
    void idle();
    virtual void end();

    void getAsset(const std::string& name, Completion completion) override;

    void startInterceptingButtonEvents();
    void disableSystemGestures();
    void enableSystemGestures();
    void handleButtonEvent(uint64_t event);
    void triggerTestLaunchBlock(bool launch);
    void addHistoryEntryWithName(const std::optional<std::string>& name, bool canceled);
    void reset();

    // TSTSessionDelegate
    void sessionStartTest(const Session& session, const core::Value& testId, const core::Dictionary& parameters,
                          const std::shared_ptr<TSTTestResult>& testResult) override;
    void sessionCancelTest(const Session& session, const core::Value& testId) override;
    void sessionQueryAvailableTestsWithCompletionHandler(const Session& session, AvailableTestsHandler completion) override;
    void sessionQueryPropertiesFilteredByComponents(const Session& session, const core::Array& components,
                                                    PropertiesHandler completion) override;
    void sessionDidEndWithError(const Session& session, const core::ErrorPtr& error) override;
    void sessionDidStart(const Session& session) override;
    void sessionDidPauseSendingResultForTest(const Session& session, const core::Value& testId,
                                             const core::ErrorPtr& error) override;
    void sessionDidResumeSendingResultForTest(const Session& session, const core::Value& testId) override;
    void sessionDidUpdateSettings(const Session& session, const core::Dictionary& settings,
                                  SettingsHandler completion) override;
    void sessionDidStartTestSuite(const Session& session, const std::string& name, const std::string& description) override;
    void sessionDidCompleteTestSuite(const Session& session, const std::string& name,
                                     const std::string& description) override;
    void sessionDidCancelSuite(const Session& session) override;
    void sessionDidUpdateTestSuiteImage(const Session&, const core::Data&) override {}
    void sessionDidUpdateTestSuiteProgress(const Session& session, const core::Value& progress) override;
    void sessionDidPauseWithError(const Session& session, const core::ErrorPtr& error) override;
    void sessionDidResume(const Session& session) override;

    // Properties
    std::shared_ptr<DADiagnosticsHost> diagnosticsHost() const { return m_diagnosticsHost; }
    std::shared_ptr<TSTSession> session() const;
    std::shared_ptr<DASessionSettings> sessionSettings() const;
    std::shared_ptr<DAButtonEventMonitor> buttonEventMonitor() const;
    std::shared_ptr<core::Object> disableSystemGesturesAssertion() const;
    std::optional<std::string> currentTestSuiteName() const;
    bool isDisconnecting() const { return m_disconnecting.load(); }
    bool isActive() const { return m_active.load(); }
    bool hasPendingTestLaunch() const;
    std::shared_ptr<DADeviceDelegate> delegate() const;
    void setDelegate(std::weak_ptr<DADeviceDelegate> delegate);
    void setPresentingViewController(std::weak_ptr<ui::ViewController> controller);

    explicit DADevice(DADeviceContext context);

protected:
    // Runs once `init` has made the object (the device can hand out references to itself from here).
    virtual void init();
    // Runs on the caller's thread when `start` begins a new session, before it is opened.
    virtual void willStart() {}
    std::shared_ptr<DADevice> self();

private:
    struct Launch;
    void openSession();
    void stopTestsForEnd(bool waitForResults);
    void endWithoutSession(int64_t code, const std::string& why);
    void runLaunchAction(const std::shared_ptr<Launch>& launch, bool go);
    void completeLaunch(const std::shared_ptr<Launch>& launch, const std::shared_ptr<VKResult>& result,
                        const core::ErrorPtr& error);
    bool isSameSettingObject(const std::string& key, const core::Value& value, const core::Dictionary& update);
    void registerSettingsObservers(const std::shared_ptr<DASessionSettings>& settings);
    void post(const char* name);

    const DADeviceContext m_context;
    const std::shared_ptr<DADiagnosticsHost> m_diagnosticsHost;

    mutable std::mutex m_mutex;   // the fields below
    std::shared_ptr<TSTSession> m_session;
    std::shared_ptr<DASessionSettings> m_sessionSettings;
    std::shared_ptr<DAButtonEventMonitor> m_buttonEventMonitor;
    std::shared_ptr<core::Object> m_disableSystemGesturesAssertion;
    std::optional<std::string> m_currentTestSuiteName;
    std::vector<std::shared_ptr<const DAHistoryEntry>> m_mutableHistory;
    std::weak_ptr<DADeviceDelegate> m_delegate;
    std::weak_ptr<ui::ViewController> m_presentingViewController;

    mutable std::mutex m_launchMutex;   // the pending launch
    std::shared_ptr<std::function<void(bool)>> m_testLaunchBlock;
    std::vector<std::shared_ptr<Launch>> m_awaitingScreen;
    std::vector<std::shared_ptr<Launch>> m_running;   // begun in the extension host, no result yet
    std::shared_ptr<core::Condition> m_runningChanged;
    bool m_endRequested = false;                      // `end` came before the session opened (m_mutex)
    std::map<std::string, core::Dictionary> m_settingsOrigins;   // the update that carried each scalar setting

    std::mutex m_resetMutex;
    std::atomic<uint64_t> m_interceptGeneration{0};   // bumped by each test that takes the buttons
    std::atomic<bool> m_intercepting{false};
    std::atomic<bool> m_active{false};
    std::atomic<bool> m_disconnecting{false};
};
