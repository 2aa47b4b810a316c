// Diagnostics/Shared/Engine/DAError.h
#pragma once
#include <Core/Error.h>
#include <Core/Format.h>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

inline constexpr char DAErrorDomain[] = "com.tamber.Outwork";

// Builds an error of the suite's domain and stores it through a caller's out-parameter. The first error stored
// wins: a later one only reaches the log.
class DAError {
public:
    // Stores a new error with the code and the formatted text (none: no description) when `error` is present
    // and still empty, answering YES; otherwise logs the unsaved error and answers NO.
    template <typename... Args>
    static bool setError(core::ErrorPtr* error, int64_t code, std::optional<std::string_view> format, Args&&... args)
    {
        std::optional<std::string> text;
        if (format)
            text = core::format(*format, std::forward<Args>(args)...);
        return storeError(error, code, text);
    }

    // The log category of the unsaved-error lines: 6 in the app (default), 3 in an extension.
    static void setLogCategory(int category);
    static int logCategory();

private:
    static bool storeError(core::ErrorPtr* error, int64_t code, const std::optional<std::string>& text);
};
