/*
 * Prepares the folder a run writes into and offers small helpers for its default name, for time
 * limits and for counting pictures. Preparing it first creates the subfolders, then resolves the
 * real path, and only then deletes earlier pictures and logs, so a failure in the first two steps
 * leaves old files in place.
 */
#include <sim/orrin/RunFolders.h>

#include <Core/Clock.h>
#include <charconv>
#include <ctime>
#include <filesystem>

namespace orrin {

std::string RunFolders::defaultOutFolder(const ProjectPaths& paths, const std::string& kind)
{
    // The stamp has a resolution of one second, so runs started within the same second get the
    // same name.
    std::time_t now = static_cast<std::time_t>(core::Clock::current()->now());
    std::tm local {};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    return (std::filesystem::path(paths.binDirectory()).parent_path() / kind / stamp).string();
}

std::optional<double> RunFolders::parseSeconds(const std::string& text)
{
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Text left after the number, as in "5s", is refused. The negated comparison also refuses NaN,
    // for which a plain "value <= 0" would be false.
    if (ec != std::errc() || end != text.data() + text.size() || !(value > 0) || value > 3600)
        return std::nullopt;
    return value;
}

size_t RunFolders::countPictures(const std::string& folder)
{
    size_t count = 0;
    std::error_code ec;
    // A folder that cannot be opened gives no entries, hence a count of 0.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.path().extension() == ".png")
            ++count;
    return count;
}

namespace {

// Removes the regular files and links named *.<extension> directly in `folder`; folders of such names stay.
void removeEarlierFiles(const std::filesystem::path& folder, const std::string& extension)
{
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        // A separate error code keeps a failed status check or removal from ending the loop, which
        // stops on ec.
        std::error_code statError;
        // The link itself is examined, not its target, so a dangling link is removed too and a
        // target is left alone.
        auto status = it->symlink_status(statError);
        if (it->path().extension() == extension &&
            (std::filesystem::is_regular_file(status) || std::filesystem::is_symlink(status)))
            std::filesystem::remove(it->path(), statError);
    }
}

}

std::optional<RunFolders::OutFolders> RunFolders::prepareOut(const std::string& out, std::string* error)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    for (const char* sub : {"screenshots", "logs"}) {
        fs::create_directories(fs::path(out) / sub, ec);
        if (ec) {
            if (error)
                *error = "cannot make the out folder " + out + ": " + ec.message();
            return std::nullopt;
        }
    }
    // canonical needs an existing path, so it has to follow the creation; it also resolves
    // symbolic links.
    fs::path absolute = fs::canonical(out, ec);
    if (ec) {
        if (error)
            *error = "cannot make the out folder " + out + ": " + ec.message();
        return std::nullopt;
    }
    OutFolders folders{absolute.string(), (absolute / "screenshots").string(), (absolute / "logs").string()};
    removeEarlierFiles(folders.screenshots, ".png");
    removeEarlierFiles(folders.logs, ".log");
    return folders;
}

}
