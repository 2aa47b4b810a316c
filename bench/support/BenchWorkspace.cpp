/*
 * Creates a uniquely named temporary folder, points the watch root at a subfolder of it, and
 * deletes the whole tree on destruction.
 */
#include <bench/support/BenchWorkspace.h>

#include <Core/WatchPath.h>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

BenchWorkspace::BenchWorkspace(const std::string& prefix)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + prefix + "-XXXXXX";
    if (char* made = ::mkdtemp(pattern.data()))
        m_root = made;
    m_watch = m_root + "/watch";
    fs::create_directories(m_watch);
    core::WatchPath::setRoot(m_watch);
}

BenchWorkspace::~BenchWorkspace()
{
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    fs::remove_all(m_root, ignored);
}
