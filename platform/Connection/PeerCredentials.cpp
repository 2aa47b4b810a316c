/*
 * Finds out which process is at the other end of a socket and decides whether it is acceptable.
 * The kernel supplies the process id, user and group, and the program name is then looked up
 * through /proc. A requirement compares the user first and the program name second, skipping
 * whichever is not set.
 */
#include <Connection/PeerCredentials.h>

#include <climits>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace ipc {

std::optional<PeerCredentials> PeerCredentials::ofSocket(int fd)
{
    struct ucred cred {};
    socklen_t length = sizeof cred;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0 || length != sizeof cred)
        return std::nullopt;
    PeerCredentials peer = ofProcess(cred.pid, cred.uid);
    peer.gid = cred.gid;
    return peer;
}

PeerCredentials PeerCredentials::ofProcess(pid_t pid, uid_t uid)
{
    PeerCredentials peer;
    peer.pid = pid;
    peer.uid = uid;
    const std::string link = "/proc/" + std::to_string(pid) + "/exe";
    char target[PATH_MAX];
    ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
    // readlink adds no terminator, so the length comes from n. On failure n is -1 and the name
    // stays empty.
    if (n > 0) {
        std::string path(target, static_cast<size_t>(n));
        // Linux appends this to the link once the program's file has been removed, for instance by
        // an update: "/usr/bin/foo (deleted)" still gives "foo".
        const std::string deleted = " (deleted)";
        if (path.size() > deleted.size() && path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0)
            path.resize(path.size() - deleted.size());
        auto slash = path.rfind('/');
        peer.executableName = slash == std::string::npos ? path : path.substr(slash + 1);
    }
    return peer;
}

std::string PeerCredentials::description() const
{
    return "pid " + std::to_string(pid) + " uid " + std::to_string(uid) + " (" +
           (executableName.empty() ? std::string("?") : executableName) + ")";
}

PeerRequirement PeerRequirement::privilegedService(std::string executableName)
{
    PeerRequirement r = sameUser();
    r.executableName = std::move(executableName);
    return r;
}

PeerRequirement PeerRequirement::sameUser()
{
    PeerRequirement r;
    r.uids = std::set<uid_t>{0, getuid()};
    return r;
}

bool PeerRequirement::accepts(const PeerCredentials& peer, std::string* why) const
{
    // An absent set admits any user, whereas a set that is present but empty admits none.
    if (uids && !uids->count(peer.uid)) {
        if (why)
            *why = "peer user " + std::to_string(peer.uid) + " is not allowed";
        return false;
    }
    // An unreadable name is empty, so it fails against any non-empty required name.
    if (executableName && peer.executableName != *executableName) {
        if (why)
            *why = "peer program \"" + peer.executableName + "\" is not \"" + *executableName + "\"";
        return false;
    }
    return true;
}

}
