// platform/Vexkit/VKDescendants.h
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <sys/types.h>

// What an extension leaves behind. Each extension starts as the leader of its own session; this process is
// made the subreaper of its descendants, so a helper whose parent has ended (even one that detached into a
// session of its own) becomes our child, where it can be found, ended and reaped.
class VKDescendants {
public:
    // Makes orphaned descendants of this process its children (once per process).
    static void adoptOrphans();
    // Starts an extension with `spawn` (its pid, or -1 when it could not start) and counts it among the
    // extensions running now at once: their sessions are never taken for something another one left, and the
    // search for what one left never sees another one that has started and is not counted yet.
    static pid_t startExtension(const std::function<pid_t()>& spawn);
    static void extensionReaped(pid_t leader);
    // The kernel's start time of a process (clock ticks since boot), or absent when it is gone.
    static std::optional<uint64_t> startTime(pid_t pid);
    // Kills and reaps our adopted children that belong to the extension whose session is `session`: those
    // still in that session, and those that made a session of their own after the extension started (at
    // `startedAt` ticks). Repeats until none is left, since ending one may orphan its own children.
    static void endOrphansOf(pid_t session, uint64_t startedAt);
};
