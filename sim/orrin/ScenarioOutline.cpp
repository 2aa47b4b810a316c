#include <sim/orrin/ScenarioOutline.h>

#include <Core/Json.h>
#include <fstream>
#include <sstream>

namespace orrin {

std::map<std::string, int> ScenarioOutline::suiteSizes(const std::string& scenarioPath)
{
    std::ifstream in(scenarioPath, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return suiteSizesFromJson(text.str());
}

std::map<std::string, int> ScenarioOutline::suiteSizesFromJson(const std::string& text)
{
    std::map<std::string, int> sizes;
    core::ErrorPtr error;
    core::Value scenario = core::Json::parse(text, &error, {.maxBytes = 4u << 20, .maxDepth = 64});
    const core::Dictionary* root = scenario.ifDictionary();
    const core::Value* suites = root ? root->find("suites") : nullptr;
    if (error || !suites || !suites->ifArray())
        return sizes;
    for (const auto& suite : *suites->ifArray()) {
        const core::Dictionary* s = suite.ifDictionary();
        const core::Value* name = s ? s->find("name") : nullptr;
        const core::Value* tests = s ? s->find("tests") : nullptr;
        if (name && name->ifString() && tests && tests->ifArray())
            sizes[*name->ifString()] = static_cast<int>(tests->ifArray()->size());
    }
    return sizes;
}

}
