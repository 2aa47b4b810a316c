// platform/Core/TemporaryWatchRoot.h
#pragma once
#include <optional>
#include <string>

namespace core {

// For tests: a fresh private host folder used as the watch root (ORRIN_ROOT) while this lives, so child
// processes share it; the folder is removed and the previous root restored afterwards.
class TemporaryWatchRoot {
public:
    TemporaryWatchRoot();
    ~TemporaryWatchRoot();
    TemporaryWatchRoot(const TemporaryWatchRoot&) = delete;
    TemporaryWatchRoot& operator=(const TemporaryWatchRoot&) = delete;

    const std::string& hostPath() const { return m_hostPath; }   // canonical

private:
    std::string m_hostPath;
    std::optional<std::string> m_previous;
};

}
