// migration/TRTerminatePolicy.h
#pragma once
#include <string>
#include <sys/types.h>

// Who may end the app: "com.tamber.Transito.terminate" is obeyed only when the migration service posted it
// (a process of our user or the superuser, running the service's program), as the system server reports the
// poster. Any other poster could otherwise lift the secure window in the middle of a migration.
class TRTerminatePolicy {
public:
    static constexpr const char* kTerminateNotification = "com.tamber.Transito.terminate";
    static constexpr const char* kMigrationServiceProgram = "movarad";

    // YES to obey; NO with *why set to say whom it refused.
    static bool acceptsPoster(pid_t pid, uid_t uid, std::string* why = nullptr);
};
