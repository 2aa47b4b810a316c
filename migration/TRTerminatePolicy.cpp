/*
 * Builds the poster's credentials from its process and user ids and holds them against the
 * service's requirement, filling *why only on refusal.
 */
#include <migration/TRTerminatePolicy.h>

#include <Connection/PeerCredentials.h>

bool TRTerminatePolicy::acceptsPoster(pid_t pid, uid_t uid, std::string* why)
{
    auto poster = ipc::PeerCredentials::ofProcess(pid, uid);
    std::string reason;
    if (ipc::PeerRequirement::privilegedService(kMigrationServiceProgram).accepts(poster, &reason))
        return true;
    if (why)
        *why = poster.description() + ": " + reason;
    return false;
}
