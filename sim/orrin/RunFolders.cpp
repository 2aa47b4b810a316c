#include <sim/orrin/RunFolders.h>

#include <Core/Clock.h>
#include <charconv>
#include <ctime>
#include <filesystem>

namespace orrin {

std::string RunFolders::defaultOutFolder(const ProjectPaths& paths, const std::string& kind)
{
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
    if (ec != std::errc() || end != text.data() + text.size() || !(value > 0) || value > 3600)
        return std::nullopt;
    return value;
}

size_t RunFolders::countPictures(const std::string& folder)
{
    size_t count = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.path().extension() == ".png")
            ++count;
    return count;
}

}
