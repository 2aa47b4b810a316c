// platform/Hardware/ProfileSubstitute.h
#pragma once
#include <Core/DeviceProfile.h>
#include <Core/Error.h>
#include <Hardware/ProfileNode.h>
#include <memory>
#include <string_view>

namespace hw {

// The base of a substitute that loads its state from one section of the device profile, and keeps what
// went wrong there as its load error.
class ProfileSubstitute {
public:
    core::ErrorPtr loadError() const { return m_loadError; }

protected:
    // A substitute from `make`, filled by `read(substitute, section)` (which may replace it). A section that
    // cannot be read gives a fresh one from `make` instead, never a half-read one; it carries the error, and
    // the caller gets the error too.
    template <typename Make, typename Read>
    static auto load(const core::DeviceProfile& profile, std::string_view section, core::ErrorPtr* error,
                     const Make& make, const Read& read)
    {
        auto substitute = make();
        core::ErrorPtr failure =
            readProfileSection(profile, section, [&](const ProfileNode& node) { read(substitute, node); });
        if (failure) {
            substitute = make();
            static_cast<ProfileSubstitute&>(*substitute).m_loadError = failure;
            if (error)
                *error = failure;
        }
        return substitute;
    }

private:
    core::ErrorPtr m_loadError;
};

}
