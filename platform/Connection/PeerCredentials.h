// platform/Connection/PeerCredentials.h
#pragma once
#include <optional>
#include <set>
#include <string>
#include <sys/types.h>

namespace ipc {

// Who is at the other end of a Unix socket, as the kernel tells it (not as the peer claims).
struct PeerCredentials {
    pid_t pid = 0;
    uid_t uid = 0;
    gid_t gid = 0;
    std::string executableName;   // file name of the peer's program, empty when it cannot be read

    static std::optional<PeerCredentials> ofSocket(int fd);
    // A process the kernel named by its id and user (a system server passes them on): its program's file
    // name is looked up now, empty when the process is gone.
    static PeerCredentials ofProcess(pid_t pid, uid_t uid);
    std::string description() const;
};

// What a side requires of its peer before it trusts it. An empty requirement accepts anyone.
struct PeerRequirement {
    std::optional<std::set<uid_t>> uids;          // the peer's user must be one of these
    std::optional<std::string> executableName;    // the peer's program must have this file name

    // A privileged service: run by the superuser or by our own user (the simulated watch runs every process
    // as one user), from the named program.
    static PeerRequirement privilegedService(std::string executableName);
    // A client of a service: the same user as ours, or the superuser.
    static PeerRequirement sameUser();

    bool accepts(const PeerCredentials& peer, std::string* why = nullptr) const;
};

}
