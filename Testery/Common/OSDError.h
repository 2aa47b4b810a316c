// Testery/Common/OSDError.h
#pragma once
#include <Core/Error.h>
#include <Core/Format.h>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Builds an error and stores it through a caller's out-parameter, never replacing an error already there.
class OSDError {
public:
    // The user-information key of the formatted description.
    static constexpr const char* kLocalizedDescriptionKey = "localizedDescription";

    // Stores the new error when `error` is present and still empty and answers YES; otherwise logs the unsaved
    // error (category 3) and answers NO. Without a format the error has no description and empty user info.
    template <typename... Args>
    static bool setError(core::ErrorPtr* error, std::string domain, int64_t code, std::string_view format,
                         Args&&... args)
    {
        return store(error, std::move(domain), code, core::format(format, std::forward<Args>(args)...));
    }
    static bool setError(core::ErrorPtr* error, std::string domain, int64_t code)
    {
        return store(error, std::move(domain), code, std::nullopt);
    }

private:
    static bool store(core::ErrorPtr* error, std::string domain, int64_t code,
                      const std::optional<std::string>& description);
};
