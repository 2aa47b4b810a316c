// sim/orrin/AssetFiles.h
#pragma once
#include <Vexkit/VKAssetResponder.h>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The assets `orrin test --asset NAME=FILE` hands a test that asks for them, as the service host would: each
// name answered with its file's bytes, any other name with nothing.
class AssetFiles : public VKAssetResponder {
public:
    static constexpr size_t kMaxAssetBytes = 64u << 20;

    // From the NAME=FILE arguments; nothing, with the reason, for a malformed one or a file that is not a
    // readable regular file.
    static std::shared_ptr<AssetFiles> fromArguments(const std::vector<std::string>& arguments, std::string* error);

    void getAsset(const std::string& name, Completion completion) override;
    const std::vector<std::string>& asked() const { return m_asked; }

private:
    std::map<std::string, core::Data> m_files;
    std::vector<std::string> m_asked;
};
