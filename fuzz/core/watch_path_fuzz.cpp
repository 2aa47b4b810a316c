// Watch paths from outside, mapped under a private root that holds links inside and out.
#include <Core/TempFiles.h>
#include <Core/WatchFileSystem.h>
#include <Core/WatchPath.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The links cover the ways a path can stray: "out" leads outside to /etc, "up" climbs from
// var/mobile to the root itself, "in" stays inside, and "loop" points at itself and never
// resolves.
std::string makeRoot()
{
    auto root = core::TempFiles::makeHostDirectory("/tmp", "orrin-fuzz-root.XXXXXXXX");
    if (!root)
        std::abort();
    ::mkdir((*root + "/var").c_str(), 0755);
    ::mkdir((*root + "/var/mobile").c_str(), 0755);
    ::symlink("/etc", (*root + "/var/out").c_str());
    ::symlink("../..", (*root + "/var/mobile/up").c_str());
    ::symlink("mobile", (*root + "/var/in").c_str());
    ::symlink("loop", (*root + "/var/loop").c_str());
    core::WatchPath::setRoot(*root);
    // A static copy, because the exit handler cannot capture and runs after this function's locals
    // are gone.
    static const std::string removeAtExit = *root;
    std::atexit([] { core::WatchFileSystem::removeHostTree(removeAtExit); });
    return *root;
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Built once; every input is mapped under the same tree, which the calls below only query.
    static const std::string root = makeRoot();
    std::string_view path(reinterpret_cast<const char*>(data), size);
    auto normal = core::WatchPath::normalize(path);
    core::ErrorPtr error;
    auto host = core::WatchPath::hostPath(path, &error);
    if (host && host->compare(0, root.size(), root) != 0)
        std::abort();   // a mapped path must stay under the root
    // Whatever maps to a host path must also normalize. The reverse is not required: a path may
    // normalize and still be refused by hostPath.
    if (host != std::nullopt && !normal)
        std::abort();
    auto back = core::WatchPath::watchPath(path);
    (void)back;
    return 0;
}
