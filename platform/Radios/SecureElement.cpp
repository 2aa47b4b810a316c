/*
 * Holds the simulated near-field hardware and fills it from the "nearField" section of a device
 * profile. Code reaches the state through one shared instance, which tests can swap. The flags for
 * the library and its classes are read by the runtime library catalogue when it reinstalls its
 * built-ins, while the secure element itself is looked up at the moment a program asks for it.
 * State is guarded by one mutex per object, taken separately by each accessor.
 */
#include <Hardware/ProfileNode.h>
#include <Hardware/SharedInstance.h>
#include <Radios/SecureElement.h>

namespace radios {

namespace {
// A function-local static is built on first use, so callers in other files do not depend on the
// order in which statics are initialised.
hw::SharedInstance<NearField>& instance()
{
    static hw::SharedInstance<NearField> shared;
    return shared;
}
}

std::shared_ptr<NearField> NearField::shared()
{
    return instance().get();
}

void NearField::setShared(std::shared_ptr<NearField> nearField)
{
    instance().set(std::move(nearField));
}

std::shared_ptr<NearField> NearField::create()
{
    return std::make_shared<NearField>();
}

std::shared_ptr<NearField> NearField::fromProfile(const core::DeviceProfile& profile, core::ErrorPtr* error)
{
    auto make = [] { return create(); };
    return load(profile, "nearField", error, make, [&](auto& nearField, const hw::ProfileNode& section) {
        // Keys outside this list are reported with their place in the profile, so a misspelt
        // setting does not pass unnoticed.
        section.allowOnly({"library", "secureElementClass", "managerClasses", "secureElement", "session",
                           "registrationInfo"});
        if (auto managers = section.optionalMember("managerClasses"))
            nearField->setHasManagerClasses(managers->boolean());
        if (auto info = section.optionalMember("registrationInfo")) {
            // The node is turned into a plain value first so that its kind can be checked; the
            // dereference after the check relies on fail() not returning.
            core::Value plain = info->plainValue();
            if (!plain.isDictionary())
                info->fail(std::string("expected an object, found ") + core::kindName(plain.kind()));
            nearField->setRegistrationInfo(*plain.ifDictionary());
        }
        if (auto session = section.optionalMember("session")) {
            session->allowOnly({"start", "applets", "refusesActiveApplet", "refusesCardEmulation", "answerDelay"});
            if (auto delay = session->optionalMember("answerDelay")) {
                double seconds = delay->number();
                // The condition is written as a negated range so that NaN, for which both
                // comparisons are false, is rejected too. The bounds 0 and 3600 themselves are
                // accepted.
                if (!(seconds >= 0 && seconds <= 3600))
                    delay->fail("expected 0 to 3600 seconds");
                nearField->setSessionAnswerDelay(seconds);
            }
            if (auto start = session->optionalMember("start")) {
                std::string s = start->string();
                if (s == "starts")
                    nearField->setSessionStart(SessionStart::Starts);
                else if (s == "fails")
                    nearField->setSessionStart(SessionStart::Fails);
                else if (s == "neverAnswers")
                    nearField->setSessionStart(SessionStart::NeverAnswers);
                else
                    start->fail("expected \"starts\", \"fails\" or \"neverAnswers\"");
            } else {
                // A session section without "start" means the session starts, although the
                // member's default is Fails. So {"session": {}} gives Starts, and a profile with
                // no session section keeps Fails.
                nearField->setSessionStart(SessionStart::Starts);
            }
            // The behaviour is built afresh and stored as a whole; keys left out keep the defaults
            // of the Behaviour type. The applet identifiers go into a set-like container through
            // insert().
            PXContactlessSession::Behaviour behaviour;
            if (auto applets = session->optionalMember("applets"))
                applets->forEachElement([&](const hw::ProfileNode& aid) { behaviour.applets.insert(aid.string()); });
            if (auto refuses = session->optionalMember("refusesActiveApplet"))
                behaviour.refusesActiveApplet = refuses->boolean();
            if (auto refuses = session->optionalMember("refusesCardEmulation"))
                behaviour.refusesCardEmulation = refuses->boolean();
            nearField->setSessionBehaviour(std::move(behaviour));
        }
        if (auto library = section.optionalMember("library"))
            nearField->setLibraryInstalled(library->boolean());
        if (auto cls = section.optionalMember("secureElementClass"))
            nearField->setHasSecureElementClass(cls->boolean());
        if (auto element = section.optionalMember("secureElement")) {
            // The keys are checked before the element is marked present, so a section with an
            // unknown key leaves the element absent.
            element->allowOnly({"serialNumber"});
            // The section's existence makes the element present, not its serial number:
            // {"secureElement": {}} gives an element without a serial.
            nearField->setSecureElementPresent(true);
            if (auto serial = element->optionalMember("serialNumber"))
                nearField->setSerialNumber(serial->string());
        }
    });
}

// The getters return copies made under the lock, so callers can use the result freely afterwards.
// Two calls in a row are not one snapshot, as a setter may run between them.
bool NearField::libraryInstalled() const
{
    std::lock_guard lock(m_mutex);
    return m_libraryInstalled;
}
// The catalogue reads this flag only in reinstallBuiltIns(), so that must run again before opening
// the library reflects a change. The same holds for the two class flags.
void NearField::setLibraryInstalled(bool installed)
{
    std::lock_guard lock(m_mutex);
    m_libraryInstalled = installed;
}
bool NearField::hasSecureElementClass() const
{
    std::lock_guard lock(m_mutex);
    return m_hasClass;
}
void NearField::setHasSecureElementClass(bool has)
{
    std::lock_guard lock(m_mutex);
    m_hasClass = has;
}
bool NearField::secureElementPresent() const
{
    std::lock_guard lock(m_mutex);
    return m_present;
}
void NearField::setSecureElementPresent(bool present)
{
    std::lock_guard lock(m_mutex);
    m_present = present;
}
std::optional<std::string> NearField::serialNumber() const
{
    std::lock_guard lock(m_mutex);
    return m_serial;
}
void NearField::setSerialNumber(std::optional<std::string> serial)
{
    std::lock_guard lock(m_mutex);
    m_serial = std::move(serial);
}

bool NearField::hasManagerClasses() const
{
    std::lock_guard lock(m_mutex);
    return m_hasManagers;
}
void NearField::setHasManagerClasses(bool has)
{
    std::lock_guard lock(m_mutex);
    m_hasManagers = has;
}
NearField::SessionStart NearField::sessionStart() const
{
    std::lock_guard lock(m_mutex);
    return m_sessionStart;
}
void NearField::setSessionStart(SessionStart start)
{
    std::lock_guard lock(m_mutex);
    m_sessionStart = start;
}
double NearField::sessionAnswerDelay() const
{
    std::lock_guard lock(m_mutex);
    return m_answerDelay;
}
void NearField::setSessionAnswerDelay(double seconds)
{
    std::lock_guard lock(m_mutex);
    m_answerDelay = seconds;
}
PXContactlessSession::Behaviour NearField::sessionBehaviour() const
{
    std::lock_guard lock(m_mutex);
    return m_behaviour;
}
void NearField::setSessionBehaviour(PXContactlessSession::Behaviour behaviour)
{
    std::lock_guard lock(m_mutex);
    m_behaviour = std::move(behaviour);
}
std::optional<core::Dictionary> NearField::registrationInfo() const
{
    std::lock_guard lock(m_mutex);
    return m_registrationInfo;
}
void NearField::setRegistrationInfo(std::optional<core::Dictionary> info)
{
    std::lock_guard lock(m_mutex);
    m_registrationInfo = std::move(info);
}

// Reached through the function pointer in PXSecureElementClass, so it takes no object and asks for
// the shared one on each call. A class symbol looked up earlier therefore follows a later
// setShared().
std::shared_ptr<PXSecureElement> NearField::embeddedSecureElement()
{
    auto nearField = shared();
    if (!nearField->secureElementPresent())
        return {};
    // Each call makes a new element with the serial as it is now; elements handed out before keep
    // their old one. An element may be present with an empty serial.
    return std::make_shared<PXSecureElement>(nearField->serialNumber());
}

}
