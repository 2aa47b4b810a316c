// platform/Core/DeviceProfile.h
#pragma once
#include <Core/Error.h>
#include <Core/Value.h>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace core {

// The description of the simulated watch this process runs on: a JSON file named by ORRIN_DEVICE, read once.
// Each substitute takes its own section (a dictionary) and checks it; a process without a profile runs an
// empty watch (every section absent). A profile that cannot be read also gives the empty watch, and keeps the
// error so that it can be reported.
class DeviceProfile {
public:
    static constexpr const char* kErrorDomain = "core.device";
    enum ErrorCode : int64_t { Unreadable = 1, Malformed = 2, BadSection = 3 };

    // The profile of this process: ORRIN_DEVICE's file on first call, or what `setShared` installed.
    static std::shared_ptr<const DeviceProfile> shared();
    static void setShared(std::shared_ptr<const DeviceProfile> profile);   // test seam; empty = read again
    static std::shared_ptr<const DeviceProfile> empty();

    // Loaders: the profile, or an empty pointer and an error naming the file and the place.
    static std::shared_ptr<const DeviceProfile> load(const std::string& path, ErrorPtr* error);
    static std::shared_ptr<const DeviceProfile> fromJson(std::string_view text, std::string fileName, ErrorPtr* error);
    static std::shared_ptr<const DeviceProfile> fromDictionary(const Dictionary& root, std::string fileName,
                                                               ErrorPtr* error);

    // The top-level sections a profile may hold; any other name is an error.
    static const std::vector<std::string>& knownSections();

    const std::string& fileName() const { return m_fileName; }   // the name used in messages
    bool isEmpty() const { return m_root.empty(); }
    const Dictionary& root() const { return m_root; }
    std::optional<Dictionary> section(std::string_view name) const;   // absent when the profile has none

    // Why `shared` fell back to the empty watch, or empty.
    ErrorPtr loadError() const { return m_loadError; }

    // An error of this profile: "<file>: <place>: <message>".
    ErrorPtr errorAt(std::string_view place, std::string_view message, int64_t code = BadSection) const;

    DeviceProfile(Dictionary root, std::string fileName, ErrorPtr loadError = {});

private:
    Dictionary m_root;
    std::string m_fileName;
    ErrorPtr m_loadError;
};

}
