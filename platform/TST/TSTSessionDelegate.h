// platform/TST/TSTSessionDelegate.h
#pragma once
#include <Core/Error.h>
#include <Core/Value.h>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Forward declarations are enough, as the interface handles these types only through shared
// pointers.
class TSTSession;
class TSTTestAttributes;
class TSTTestResult;

// What the service host asks of the app through its session, on the session's own thread. The first five
// operations are required; the other twelve default to doing nothing.
class TSTSessionDelegate {
public:
    using Session = std::shared_ptr<TSTSession>;
    using AvailableTestsHandler = std::function<void(std::vector<std::shared_ptr<TSTTestAttributes>>)>;
    using PropertiesHandler = std::function<void(core::Array profile)>;
    using SettingsHandler = std::function<void(core::Dictionary settings, core::ErrorPtr error)>;

    virtual ~TSTSessionDelegate() = default;

    // testId is an integer by the time TSTSession calls this, and parameters is empty when the
    // host sent no dictionary. testResult is newly created for this testId.
    virtual void sessionStartTest(const Session& session, const core::Value& testId, const core::Dictionary& parameters,
                                  const std::shared_ptr<TSTTestResult>& testResult) = 0;
    virtual void sessionCancelTest(const Session& session, const core::Value& testId) = 0;
    // Null entries in the list given to the completion are left out of the answer to the host.
    virtual void sessionQueryAvailableTestsWithCompletionHandler(const Session& session,
                                                                 AvailableTestsHandler completion) = 0;
    // components is empty when the host sent no array.
    virtual void sessionQueryPropertiesFilteredByComponents(const Session& session, const core::Array& components,
                                                            PropertiesHandler completion) = 0;
    // Comes at most once per session, before the connection is invalidated. error is null when the
    // host ended the session without a code.
    virtual void sessionDidEndWithError(const Session& session, const core::ErrorPtr& error) = 0;

    virtual void sessionDidStart(const Session&) {}
    virtual void sessionDidFinishSendingResultForTest(const Session&, const core::Value& /*testId*/) {}
    // error is not null here: TSTSession puts in code -1 when the host gives none.
    virtual void sessionDidPauseSendingResultForTest(const Session&, const core::Value& /*testId*/,
                                                     const core::ErrorPtr& /*error*/) {}
    virtual void sessionDidResumeSendingResultForTest(const Session&, const core::Value& /*testId*/) {}
    // The default still answers, with empty settings and no error, so that the host gets a reply.
    // An override has to call the completion itself.
    virtual void sessionDidUpdateSettings(const Session&, const core::Dictionary& /*settings*/,
                                          SettingsHandler completion)
    {
        if (completion)
            completion({}, nullptr);
    }
    // A name or description that is missing or not a string arrives as empty text.
    virtual void sessionDidStartTestSuite(const Session&, const std::string& /*name*/,
                                          const std::string& /*description*/) {}
    virtual void sessionDidCompleteTestSuite(const Session&, const std::string& /*name*/,
                                             const std::string& /*description*/) {}
    virtual void sessionDidCancelSuite(const Session&) {}
    virtual void sessionDidUpdateTestSuiteImage(const Session&, const core::Data& /*image*/) {}
    // progress is a number and not a Boolean; other values are dropped before this call.
    virtual void sessionDidUpdateTestSuiteProgress(const Session&, const core::Value& /*progress*/) {}
    virtual void sessionDidPauseWithError(const Session&, const core::ErrorPtr& /*error*/) {}
    virtual void sessionDidResume(const Session&) {}
};
