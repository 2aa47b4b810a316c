// platform/Vexbase/testing/VBTestRoot.h
#pragma once
#include <Core/WatchPath.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

// A private watch root for one test: a fresh temporary folder, made the process's watch root while the object
// lives, removed afterwards.
class VBTestRoot {
public:
    VBTestRoot()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "vexbase-test-XXXXXX").string();
        char* made = ::mkdtemp(pattern.data());
        m_path = made ? std::string(made) : std::string();
        ::setenv("ORRIN_ROOT", m_path.c_str(), 1);
        core::WatchPath::setRoot(m_path);
    }
    ~VBTestRoot()
    {
        core::WatchPath::setRoot(std::nullopt);
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    VBTestRoot(const VBTestRoot&) = delete;
    VBTestRoot& operator=(const VBTestRoot&) = delete;

    const std::string& path() const { return m_path; }

    // The host path of a watch path, its folders made.
    std::string host(const std::string& watchPath) const
    {
        std::string p = m_path + watchPath;
        std::filesystem::create_directories(std::filesystem::path(p).parent_path());
        return p;
    }
    std::string writeFile(const std::string& watchPath, const std::string& contents) const
    {
        std::string p = host(watchPath);
        std::ofstream(p, std::ios_base::binary) << contents;
        return p;
    }

private:
    std::string m_path;
};
