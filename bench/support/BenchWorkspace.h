// bench/support/BenchWorkspace.h
#pragma once
#include <string>

// A private folder for a benchmark's generated data under $TMPDIR (or /tmp), removed with this object, and
// its "watch" subfolder, made the watch root.
class BenchWorkspace {
public:
    explicit BenchWorkspace(const std::string& prefix);
    ~BenchWorkspace();
    BenchWorkspace(const BenchWorkspace&) = delete;
    BenchWorkspace& operator=(const BenchWorkspace&) = delete;

    const std::string& root() const { return m_root; }
    const std::string& watch() const { return m_watch; }

private:
    std::string m_root;
    std::string m_watch;
};
