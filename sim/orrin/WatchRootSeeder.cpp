/*
 * Prepares the host folder that stands for a watch's file system. prepare makes or adopts the
 * folder, points WatchPath at its canonical form, removes leftover session state and then copies
 * the profile's seed files in. The order matters, because removals and copies name watch paths and
 * depend on the root set before them. WatchPath keeps that root after prepare returns, also when
 * seeding fails.
 */
#include <sim/orrin/WatchRootSeeder.h>

#include <Core/WatchFileSystem.h>
#include <Core/WatchPath.h>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace orrin {

// prepare walks this list up to the nullptr, so new paths go before it.
const char* const WatchRootSeeder::kStaleStatePaths[] = {
    "/var/db/checkwelld/state.json",
    "/var/run/com.tamber.checkwelld.socket",
    "/var/run/com.tamber.checkwelld.control.socket",
    "/var/run/com.tamber.servicehost.socket",
    "/var/run/com.tamber.watchd.socket",
    nullptr,
};

namespace {

bool fail(std::string* error, std::string why)
{
    if (error)
        *error = std::move(why);
    return false;
}

bool makeRoot(const std::string& folder, bool* reused, std::string* error)
{
    std::error_code ec;
    // symlink_status does not follow a link, so a dangling link counts as present and is refused
    // below as not a folder, instead of being taken for a free name. A link to a folder is
    // accepted, and stat then checks the owner of its target.
    auto status = fs::symlink_status(folder, ec);
    if (!ec && fs::exists(status)) {
        if (!fs::is_directory(fs::status(folder, ec)))
            return fail(error, "watch root " + folder + " is not a folder");
        struct stat st {};
        if (::stat(folder.c_str(), &st) != 0 || st.st_uid != ::geteuid())
            return fail(error, "watch root " + folder + " is not ours");
        *reused = true;
        return true;
    }
    fs::path parent = fs::absolute(folder).parent_path();
    fs::create_directories(parent, ec);
    if (ec)
        return fail(error, "cannot make " + parent.string() + ": " + ec.message());
    // Only the parents are made by create_directories. mkdir makes the last folder itself with
    // owner-only access, and it fails if something has appeared at that name since the check.
    if (::mkdir(folder.c_str(), 0700) != 0)
        return fail(error, "cannot make watch root " + folder + ": " + std::strerror(errno));
    *reused = false;
    return true;
}

bool copySeed(const fs::path& source, const std::string& watchPath, std::string* error)
{
    std::ifstream in(source, std::ios_base::binary);
    std::ostringstream contents;
    contents << in.rdbuf();
    // Reading through rdbuf leaves the state of in alone, so this catches a seed that could not be
    // opened. An empty seed sets the fail bit on contents, not on in, and passes as empty text.
    if (!in.good() && !in.eof())
        return fail(error, "cannot read seed " + source.string());
    core::ErrorPtr e;
    if (!core::WatchFileSystem::writeFileAtomically(watchPath, contents.str(), 0644, &e))
        return fail(error, "cannot seed " + watchPath + ": " + (e ? e->description() : "refused"));
    return true;
}

}

WatchRootSeeder::WatchRootSeeder(std::string seedsDirectory, std::string profileName)
    : m_seedsDirectory(std::move(seedsDirectory)), m_profileName(std::move(profileName))
{
}

bool WatchRootSeeder::isPlainName(const std::string& name)
{
    // Refusing a leading dot rules out "." and ".." together with hidden names.
    if (name.empty() || name[0] == '.' || name.size() > 255)
        return false;
    // The cast is needed because isalnum is undefined for negative char values, which bytes above
    // 127 can be.
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '.')
            return false;
    return true;
}

std::optional<WatchRootSeeder::Summary> WatchRootSeeder::prepare(const std::string& rootFolder,
                                                                 std::string* error) const
{
    Summary summary;
    if (!makeRoot(rootFolder, &summary.reused, error))
        return std::nullopt;
    std::error_code ec;
    // canonical needs an existing path, so it has to follow makeRoot.
    summary.root = fs::canonical(rootFolder, ec).string();
    if (ec) {
        fail(error, "cannot use watch root " + rootFolder + ": " + ec.message());
        return std::nullopt;
    }
    // Every watch path below goes through the root's mapping, which refuses links that lead out of it.
    core::WatchPath::setRoot(summary.root);

    // Done before the profile is looked at, so a reused root loses its old state even when the
    // profile has no seeds.
    for (const char* const* p = kStaleStatePaths; *p; ++p)
        core::WatchFileSystem::removeTree(*p);

    if (!isPlainName(m_profileName))
        return summary;   // "..", "." or a path would pick another folder than the profile's own seeds
    fs::path seeds = fs::path(m_seedsDirectory) / m_profileName;
    if (!fs::is_directory(seeds, ec))
        return summary;
    summary.seedFolder = seeds.string();
    // The iterator enters subfolders but not linked ones. Folders are not copied themselves, so an
    // empty seed folder leaves nothing in the root. An error while stepping ends the loop and is
    // reported after it.
    for (fs::recursive_directory_iterator it(seeds, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_symlink(ec) || !it->is_regular_file(ec))
            continue;   // seed trees hold plain files; a link is never followed out of the tree
        // The path below the profile's folder becomes the watch path: <seeds>/var/logs/general.log
        // is written to /var/logs/general.log.
        std::string watchPath = "/" + fs::relative(it->path(), seeds, ec).generic_string();
        if (ec)
            break;
        // The first failed copy ends the seeding, and files copied before it stay in the root.
        if (!copySeed(it->path(), watchPath, error))
            return std::nullopt;
        ++summary.filesSeeded;
    }
    if (ec) {
        fail(error, "cannot read seeds " + seeds.string() + ": " + ec.message());
        return std::nullopt;
    }
    return summary;
}

}
