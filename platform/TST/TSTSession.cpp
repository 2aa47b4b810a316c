/*
 * Runs one device's session with the service host over an ipc connection. start opens the
 * connection and enrols; the host's calls then arrive in handleHostCall, which checks their
 * arguments and passes them to the delegate, while results and asset requests go the other way. A
 * lost connection, a refused enrolment and the host's own ending all meet in endWithError, which
 * reports the end once. m_mutex guards the delegate, the connection and the two state flags, and
 * is released before the delegate is called, so a delegate may call back into the session.
 */
#include <TST/TSTSession.h>

#include <Core/Log.h>
#include <TST/TSTTestAttributes.h>
#include <TST/TSTTestResult.h>
#include <set>

namespace {

const core::Log& sessionLog()
{
    static const core::Log log(core::Log::kDefaultCategory, "com.tamber.TST");
    return log;
}

std::mutex s_factoryMutex;
TSTSession::Factory s_factory;

core::ErrorPtr hostError(int64_t code, std::string why = {})
{
    return core::Error::create(TSTErrorDomain, code, std::move(why));
}

// Null for an index past the end, so callers can read a short argument list without checking its
// size. The pointer leads into the array and must not outlive it.
const core::Value* argument(const core::Array& arguments, size_t index)
{
    return index < arguments.size() ? &arguments[index] : nullptr;
}

std::string stringArgument(const core::Array& arguments, size_t index)
{
    const core::Value* v = argument(arguments, index);
    return v && v->ifString() ? *v->ifString() : std::string();
}

// An error the host names by its code (or none for an explicit null).
core::ErrorPtr errorArgument(const core::Array& arguments, size_t index)
{
    const core::Value* v = argument(arguments, index);
    // A missing argument or one of another type also gives null, which leaves the choice of a
    // fallback code to the caller.
    if (!v || !v->ifInteger())
        return nullptr;
    return hostError(*v->ifInteger());
}

// Counts characters, not bytes: a UTF-8 continuation byte has the bits 10xxxxxx, so the mask
// leaves it out. At least four characters are needed: "äbc" is four bytes but three characters and
// fails, while "abcd" passes.
bool isValidSerial(const std::string& serial)
{
    size_t characters = 0;
    for (unsigned char c : serial)
        if ((c & 0xC0) != 0x80)
            ++characters;
    return characters > 3;
}

}

std::shared_ptr<TSTSession> TSTSession::sessionWithSerialNumber(const std::string& serialNumber)
{
    // Copied under the lock and called outside it, so a factory may call setFactory without a
    // deadlock. With a factory set, the serial number is not checked here.
    Factory factory;
    {
        std::lock_guard lock(s_factoryMutex);
        factory = s_factory;
    }
    if (factory)
        return factory(serialNumber);
    if (!isValidSerial(serialNumber))
        return nullptr;
    // The session has to be owned by a shared_ptr, because start, endWithError and handleHostCall
    // use shared_from_this.
    return std::make_shared<TSTSession>(serialNumber);
}

void TSTSession::setFactory(Factory factory)
{
    std::lock_guard lock(s_factoryMutex);
    s_factory = std::move(factory);
}

TSTSession::TSTSession(std::string serialNumber) : m_serialNumber(std::move(serialNumber)) {}

TSTSession::~TSTSession()
{
    if (m_connection)
        m_connection->invalidate();
}

void TSTSession::setDelegate(std::weak_ptr<TSTSessionDelegate> delegate)
{
    std::lock_guard lock(m_mutex);
    m_delegate = std::move(delegate);
}

// Null when no delegate was set or it is gone. The returned pointer keeps the delegate alive while
// the caller uses it.
std::shared_ptr<TSTSessionDelegate> TSTSession::delegate() const
{
    std::lock_guard lock(m_mutex);
    return m_delegate.lock();
}

// Null before start. After the end it still returns the connection, by then invalidated.
std::shared_ptr<ipc::Connection> TSTSession::connection() const
{
    std::lock_guard lock(m_mutex);
    return m_connection;
}

void TSTSession::start()
{
    std::shared_ptr<ipc::Connection> connection;
    {
        std::lock_guard lock(m_mutex);
        // A second start does nothing, even after the session has ended, since m_started is not
        // reset.
        if (m_started)
            return;
        m_started = true;
        m_connection = ipc::Connection::create(kServiceName, ipc::PeerRequirement::privilegedService("servicehost"));
        connection = m_connection;
    }
    // The session owns the connection and the connection holds these handlers, so a strong
    // reference here would form a cycle and keep the destructor from running.
    std::weak_ptr<TSTSession> weak = shared_from_this();
    connection->setExportedHandler([weak](const std::string& op, const core::Array& args, ipc::Connection::Reply reply) {
        if (auto self = weak.lock())
            self->handleHostCall(op, args, std::move(reply));
    });
    connection->setInvalidationHandler([weak](core::ErrorPtr error) {
        if (auto self = weak.lock())
            self->endWithError(hostError(TSTErrorHostUnreachable,
                                         "lost the service host: " + (error ? error->localizedDescription() : "")));
    });
    // Resumed only when both handlers are set, so that a host call or a loss right afterwards
    // finds them.
    connection->resume();
    connection->call("enroll", core::Array{m_serialNumber}, [weak](std::optional<core::Array> reply, core::ErrorPtr error) {
        auto self = weak.lock();
        if (!self)
            return;
        if (!reply) {
            self->endWithError(hostError(TSTErrorHostUnreachable,
                                         "no service host: " + (error ? error->localizedDescription() : "")));
            return;
        }
        const core::Value* accepted = argument(*reply, 0);
        // Anything but a true in first place is a refusal, an empty reply included. The reason is
        // the integer code in second place, or TSTErrorEnrollmentRefused without one. After a true
        // there is nothing to do here: the host makes the next call.
        if (!accepted || !accepted->ifBoolean() || !*accepted->ifBoolean()) {
            core::ErrorPtr refused = errorArgument(*reply, 1);
            self->endWithError(refused ? refused : hostError(TSTErrorEnrollmentRefused, "enrolment refused"));
        }
    });
}

void TSTSession::idle()
{
    if (auto c = connection())
        c->call("idle", core::Array{});
}

// Only asks the host to end. The session itself ends when didEndWithError arrives or the
// connection is lost.
void TSTSession::end()
{
    if (auto c = connection())
        c->call("end", core::Array{});
}

void TSTSession::sendTestResult(const std::shared_ptr<TSTTestResult>& result)
{
    auto c = connection();
    if (!c || !result)
        return;
    c->call("sendTestResult", core::Array{result->testId(), result->statusCode(), result->testDuration(),
                                          result->data(), result->files()});
}

void TSTSession::requestAsset(const std::string& name, AssetHandler completion)
{
    auto c = connection();
    if (!c) {
        // Without a connection the completion runs on the caller's thread, before requestAsset
        // returns.
        if (completion)
            completion(std::nullopt, hostError(TSTErrorHostUnreachable, "no session"));
        return;
    }
    c->call("requestAsset", core::Array{name}, [completion](std::optional<core::Array> reply, core::ErrorPtr error) {
        if (!completion)
            return;
        if (!reply)
            return completion(std::nullopt, error);
        const core::Value* data = argument(*reply, 0);
        if (data && data->ifData())
            return completion(*data->ifData(), nullptr);
        // A reply without data is a failure: [null, 7] gives an error with code 7, and an empty
        // reply gives code -1.
        core::ErrorPtr why = errorArgument(*reply, 1);
        completion(std::nullopt, why ? why : hostError(-1, "asset not available"));
    });
}

void TSTSession::endWithError(core::ErrorPtr error)
{
    {
        std::lock_guard lock(m_mutex);
        // Tested and set under one lock, so when two causes race, such as a refusal and a lost
        // connection, the delegate hears of the first only.
        if (m_ended)
            return;
        m_ended = true;
    }
    if (error)
        sessionLog().error("Session for %@ ended: %@", m_serialNumber, error);
    if (auto d = delegate())
        d->sessionDidEndWithError(shared_from_this(), error);
    // Comes after m_ended is set, so if this sets off the invalidation handler, its call to
    // endWithError returns at once and does not report a lost host.
    if (auto c = connection())
        c->invalidate();
}

void TSTSession::handleHostCall(const std::string& op, const core::Array& args, ipc::Connection::Reply reply)
{
    auto d = delegate();
    auto self = shared_from_this();
    {
        std::lock_guard lock(m_mutex);
        if (m_ended)
            return;
    }
    // Handled before the check for a delegate, so the connection is closed even when nobody is
    // listening.
    if (op == "didEndWithError")
        return endWithError(errorArgument(args, 0));
    if (!d)
        return;
    const core::Value none;
    const core::Value* first = argument(args, 0);
    // Refers into args or to the local none, so it is valid only during this call; a delegate that
    // needs the identifier later must copy it.
    const core::Value& testId = first ? *first : none;
    // Test identifiers are integers: a call about a test that names it any other way is dropped here, so that
    // nothing the host sends in their place is echoed back or used further on.
    static const std::set<std::string> aboutATest = {"startTest", "cancelTest", "didFinishSendingResultForTest",
                                                     "didPauseSendingResultForTest", "didResumeSendingResultForTest"};
    if (aboutATest.count(op) && !testId.ifInteger()) {
        sessionLog().error("The host sent %@ for a test identifier that is not an integer: %@", op, testId);
        return;
    }

    if (op == "startTest") {
        const core::Value* params = argument(args, 1);
        d->sessionStartTest(self, testId, params && params->ifDictionary() ? *params->ifDictionary() : core::Dictionary(),
                            TSTTestResult::create(testId));
    } else if (op == "cancelTest") {
        d->sessionCancelTest(self, testId);
    } else if (op == "queryAvailableTests") {
        // The lambda has its own copy of reply, so it does not depend on this call's arguments.
        // Null entries are skipped, and the list is a single argument: tests 3 and 5 go back as
        // one array holding two dictionaries.
        d->sessionQueryAvailableTestsWithCompletionHandler(self, [reply](std::vector<std::shared_ptr<TSTTestAttributes>> tests) {
            core::MutableArray list;
            for (const auto& t : tests)
                if (t)
                    list.append(core::Dictionary{{"testId", t->testId()}, {"version", t->version()}});
            if (reply)
                reply(core::Array{core::Value(list.build())});
        });
    } else if (op == "queryProperties") {
        core::Array components = first && first->ifArray() ? *first->ifArray() : core::Array();
        d->sessionQueryPropertiesFilteredByComponents(self, components, [reply](core::Array profile) {
            if (reply)
                reply(core::Array{core::Value(profile)});
        });
    } else if (op == "didStart") {
        d->sessionDidStart(self);
    } else if (op == "didFinishSendingResultForTest") {
        d->sessionDidFinishSendingResultForTest(self, testId);
    } else if (op == "didPauseSendingResultForTest") {
        core::ErrorPtr error = errorArgument(args, 1);
        // The delegate gets an error object even when the host names no code; -1 stands in.
        d->sessionDidPauseSendingResultForTest(self, testId, error ? error : hostError(-1));
    } else if (op == "didResumeSendingResultForTest") {
        d->sessionDidResumeSendingResultForTest(self, testId);
    } else if (op == "didUpdateSettings") {
        core::Dictionary settings = first && first->ifDictionary() ? *first->ifDictionary() : core::Dictionary();
        d->sessionDidUpdateSettings(self, settings, [reply](core::Dictionary answer, core::ErrorPtr error) {
            // The second place holds the error's code or an explicit null, the same form
            // errorArgument reads from the host.
            if (reply)
                reply(core::Array{answer, error ? core::Value(error->code()) : core::Value::null()});
        });
    } else if (op == "didStartTestSuite") {
        d->sessionDidStartTestSuite(self, stringArgument(args, 0), stringArgument(args, 1));
    } else if (op == "didCompleteTestSuite") {
        d->sessionDidCompleteTestSuite(self, stringArgument(args, 0), stringArgument(args, 1));
    } else if (op == "didCancelSuite") {
        d->sessionDidCancelSuite(self);
    } else if (op == "didUpdateTestSuiteImage") {
        d->sessionDidUpdateTestSuiteImage(self, first && first->ifData() ? *first->ifData() : core::Data());
    } else if (op == "didUpdateTestSuiteProgress") {
        // A progress that is missing, a Boolean or no number is dropped without a delegate call,
        // whereas a missing image above is passed on as empty data.
        if (first && first->isNumber() && !first->isBoolean())
            d->sessionDidUpdateTestSuiteProgress(self, *first);
    } else if (op == "didPauseWithError") {
        core::ErrorPtr error = errorArgument(args, 0);
        d->sessionDidPauseWithError(self, error ? error : hostError(-1));
    } else if (op == "didResume") {
        d->sessionDidResume(self);
    } else {
        sessionLog().error("Unknown call from the service host: %@", op);
    }
}
