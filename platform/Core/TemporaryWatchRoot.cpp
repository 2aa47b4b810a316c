/*
 * Swaps the watch root in the environment and in WatchPath for the object's lifetime. Both are
 * process-wide state, so lifetimes must nest, with the last one made destroyed first.
 */
#include <Core/TemporaryWatchRoot.h>

#include <Core/TempFiles.h>
#include <Core/WatchFileSystem.h>
#include <Core/WatchPath.h>
#include <climits>
#include <cstdlib>
#include <stdexcept>

namespace core {

TemporaryWatchRoot::TemporaryWatchRoot()
{
    if (const char* previous = std::getenv("ORRIN_ROOT"))
        m_previous = previous;
    const char* tmp = std::getenv("TMPDIR");
    std::string base = tmp && *tmp == '/' ? tmp : "/tmp";
    ErrorPtr error;
    auto made = TempFiles::makeHostDirectory(base, "orrin-test-root.XXXXXXXX", &error);
    if (!made)
        throw std::runtime_error("cannot make a test watch root: " + (error ? error->description() : std::string()));
    // The temporary folder may itself be reached through a link; the resolved path is kept, or the
    // path as made when realpath fails.
    char resolved[PATH_MAX];
    m_hostPath = ::realpath(made->c_str(), resolved) ? std::string(resolved) : *made;
    ::setenv("ORRIN_ROOT", m_hostPath.c_str(), 1);
    WatchPath::setRoot(std::nullopt);
}

TemporaryWatchRoot::~TemporaryWatchRoot()
{
    WatchFileSystem::removeHostTree(m_hostPath);
    if (m_previous)
        ::setenv("ORRIN_ROOT", m_previous->c_str(), 1);
    else
        ::unsetenv("ORRIN_ROOT");
    WatchPath::setRoot(std::nullopt);
}

}
