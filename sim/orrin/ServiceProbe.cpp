/*
 * Tells whether a service is up from its socket file alone, without opening a connection to it.
 */
#include <sim/orrin/ServiceProbe.h>

#include <Connection/Connection.h>
#include <sys/stat.h>

namespace orrin {

bool ServiceProbe::isListening(const std::string& serviceName)
{
    auto path = ipc::Connection::socketPathForService(serviceName, nullptr);
    struct stat st {};
    // lstat does not follow links, so a link to a socket is no match.
    return path && ::lstat(path->c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

}
