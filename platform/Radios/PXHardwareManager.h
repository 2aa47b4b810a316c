// platform/Radios/PXHardwareManager.h
#pragma once
#include <Core/Error.h>
#include <Core/Value.h>
#include <Radios/PXContactlessSession.h>
#include <functional>
#include <memory>
#include <optional>

namespace radios {

inline constexpr const char* kPXHardwareManagerClassName = "PXHardwareManager";
inline constexpr const char* kPXRemoteAdminManagerClassName = "PXRemoteAdminManager";

// The near-field controller's manager in the Proxil library. Starting a contactless session answers later,
// on another thread, with the session or an error; a controller that hangs never answers.
class PXHardwareManager {
public:
    using SessionHandler = std::function<void(std::shared_ptr<PXContactlessSession>, core::ErrorPtr)>;

    static std::shared_ptr<PXHardwareManager> sharedHardwareManager();

    // The session that will be handed to `handler` (end it to stop the card emulation).
    std::shared_ptr<PXContactlessSession> startContactlessSession(SessionHandler handler);
};

// The remote-administration manager: the secure element's registration with its server.
class PXRemoteAdminManager {
public:
    static std::shared_ptr<PXRemoteAdminManager> sharedRemoteAdminManager();
    std::optional<core::Dictionary> registrationInfo() const;
};

// What a program finds when it looks the classes up by name in the Proxil library.
struct PXHardwareManagerClass {
    std::shared_ptr<PXHardwareManager> (*sharedHardwareManager)();
};
struct PXRemoteAdminManagerClass {
    std::shared_ptr<PXRemoteAdminManager> (*sharedRemoteAdminManager)();
};

}
