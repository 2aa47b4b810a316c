#include <Core/Json.h>
#include <Core/WatchFileSystem.h>
#include <Core/WatchPath.h>
#include <Services/Bundle.h>
#include <Services/Bundles.h>

namespace services {

std::shared_ptr<Bundle> Bundle::main()
{
    auto info = Bundles::shared()->info(Bundles::kMain);
    return info ? std::make_shared<Bundle>(Bundles::kMain, *info) : nullptr;
}

std::shared_ptr<Bundle> Bundle::atPath(const std::string& watchPath)
{
    auto normal = core::WatchPath::normalize(watchPath);
    if (!normal)
        return {};
    if (auto info = Bundles::shared()->info(*normal))
        return std::make_shared<Bundle>(*normal, *info);
    // A bundle on the watch's file system carries its information in Info.json; it is the watch's file and
    // is read as untrusted text (bounded, and only a dictionary is taken).
    auto text = core::WatchFileSystem::readFile(*normal + "/Info.json", nullptr, 1u << 20);
    if (!text)
        return {};
    core::ErrorPtr error;
    core::Value value = core::Json::parse(*text, &error);
    if (error || !value.isDictionary())
        return {};
    return std::make_shared<Bundle>(*normal, *value.ifDictionary());
}

std::optional<std::string> Bundle::text(const std::string& key) const
{
    const core::Value* v = m_info.find(key);
    if (!v || !v->isString())
        return std::nullopt;
    return *v->ifString();
}

}
