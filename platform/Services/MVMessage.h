// platform/Services/MVMessage.h
#pragma once
#include <Core/Error.h>
#include <Core/Value.h>
#include <cstdint>
#include <optional>
#include <string>

// The migration service's connection protocol ("com.tamber.movara"):
//   client -> service  "changeGraphicalProgressVisibility" [show]   reply [success]
//   client -> service  "subscribe" []                                (the service then sends "progress")
//   service -> client  "progress" [percent 0..100, visible, ended]   after every change
// Messages come from another process: decode checks every argument and answers an error for anything else.
struct MVMessage {
    static constexpr const char* kServiceName = "com.tamber.movara";
    static constexpr const char* kErrorDomain = "MVMessageErrorDomain";
    static constexpr const char* kChangeVisibility = "changeGraphicalProgressVisibility";
    static constexpr const char* kSubscribe = "subscribe";
    static constexpr const char* kProgress = "progress";

    enum class Kind { ChangeVisibility, Subscribe, Progress };
    Kind kind = Kind::Subscribe;
    bool show = false;        // ChangeVisibility
    int64_t percent = 0;      // Progress
    bool visible = false;     // Progress
    bool ended = false;       // Progress

    static std::optional<MVMessage> decode(const std::string& operation, const core::Array& arguments,
                                           core::ErrorPtr* error);
    std::string operation() const;
    core::Array arguments() const;

    // The reply to a visibility change: [success]; absent (with an error) when it is not one.
    static std::optional<bool> decodeVisibilityReply(const core::Array& reply, core::ErrorPtr* error);
};
