// tests/checks/WatchSeed.h
#pragma once
#include <filesystem>
#include <string>

// Copies a watch seed (sim/seeds/<profile>/) over a watch root, keeping relative paths.
inline bool installWatchSeed(const std::string& seedFolder, const std::string& watchRoot)
{
    std::error_code error;
    std::filesystem::copy(seedFolder, watchRoot,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing,
                          error);
    return !error;
}
