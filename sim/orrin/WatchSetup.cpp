/*
 * Decides where a simulated watch lives and which profile it uses, then hands both on.
 * chooseRoot() picks the root folder, prepare() resolves and checks the device and seeds the root,
 * and the finished object passes its settings to other processes with environment() or to this one
 * with apply(). Problems come back as text, and nothing is thrown here.
 */
#include <sim/orrin/WatchSetup.h>

#include <Core/DeviceProfile.h>
#include <Core/TempFiles.h>
#include <Core/WatchPath.h>
#include <Services/ProfileCheck.h>
#include <cstdlib>

namespace orrin {

std::optional<std::string> WatchSetup::chooseRoot(const std::optional<std::string>& given, const std::string& prefix,
                                                  std::string* error)
{
    if (given)
        return given;
    // An ORRIN_ROOT set to the empty string counts as unset, as does an empty TMPDIR below.
    if (const char* env = std::getenv("ORRIN_ROOT"); env && *env)
        return std::string(env);
    const char* tmp = std::getenv("TMPDIR");
    core::ErrorPtr e;
    auto made = core::TempFiles::makeHostDirectory(tmp && *tmp ? tmp : "/tmp", prefix + "-XXXXXXXX", &e);
    if (!made && error)
        *error = "cannot make a watch root: " + (e ? e->description() : std::string("refused"));
    return made;
}

std::optional<std::string> WatchSetup::checkProfile(const std::string& devicePath)
{
    core::ErrorPtr error;
    auto profile = core::DeviceProfile::load(devicePath, &error);
    if (!profile)
        return error ? error->description() : "cannot read " + devicePath;
    std::string problems;
    // The check may hand back empty entries; they are skipped, so a list of nothing but those
    // means a usable profile.
    for (const auto& e : services::checkDeviceProfile(*profile))
        if (e)
            problems += (problems.empty() ? "" : "\n") + e->description();
    if (problems.empty())
        return std::nullopt;
    return problems;
}

std::optional<WatchSetup> WatchSetup::prepare(const ProjectPaths& paths, const std::optional<std::string>& device,
                                              const std::string& rootFolder, std::string* error, Failure* failure)
{
    // Failure::Usage marks a device argument that does not resolve; a bad profile or a root that
    // cannot be seeded is Failure::Runtime.
    auto fail = [&](Failure kind, std::string why) -> std::optional<WatchSetup> {
        if (failure)
            *failure = kind;
        if (error)
            *error = std::move(why);
        return std::nullopt;
    };
    WatchSetup setup;
    if (device) {
        std::string why;
        auto resolved = paths.resolveDevice(*device, &why);
        if (!resolved)
            return fail(Failure::Usage, why);
        setup.m_device = *resolved;
    } else {
        setup.m_device = paths.defaultDevice();
    }
    if (auto problems = checkProfile(setup.m_device))
        return fail(Failure::Runtime, "device profile " + setup.m_device + " cannot be used:\n" + *problems);

    // The seeder takes its device name from m_device, so the device must be settled before this.
    WatchRootSeeder seeder(paths.seedsDirectory(), setup.deviceName());
    std::string why;
    auto summary = seeder.prepare(rootFolder, &why);
    if (!summary)
        return fail(Failure::Runtime, why);
    setup.m_seed = *summary;
    setup.m_extensions = paths.extensionsDirectory();
    if (failure)
        *failure = Failure::None;
    return setup;
}

std::map<std::string, std::string> WatchSetup::environment() const
{
    return {{"ORRIN_ROOT", m_seed.root},
            {"ORRIN_DEVICE", m_device},
            {"ORRIN_EXTENSIONS_DIR", m_extensions},
            {"ORRIN_WATCHD", kWatchdService}};
}

void WatchSetup::apply() const
{
    // The last argument makes setenv replace values already set. Call this before other threads
    // read the environment.
    for (const auto& [name, value] : environment())
        ::setenv(name.c_str(), value.c_str(), 1);
    core::WatchPath::setRoot(m_seed.root);
    core::ErrorPtr error;
    // If the profile does not load here, the shared one stays as it was.
    if (auto profile = core::DeviceProfile::load(m_device, &error))
        core::DeviceProfile::setShared(profile);
}

}
