// tests/support/OrrinRun.h
#pragma once
// One `orrin` command run as a user runs it, with a fresh watch root and its own out folder under the test
// output folder, plus small readers of what such a run leaves (JSON records, logs, pictures).
#include <Core/Json.h>
#include <Core/TemporaryWatchRoot.h>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <tests/watchd/ClientProcess.h>
#include <vector>

namespace orrintest {

inline std::string sourceDir() { return std::getenv("ORRIN_SOURCE_DIR") ? std::getenv("ORRIN_SOURCE_DIR") : "."; }
inline std::string outputDir() { return std::getenv("ORRIN_TEST_OUTPUT") ? std::getenv("ORRIN_TEST_OUTPUT") : "/tmp"; }

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline core::Value readJson(const std::string& path) { return core::Json::parse(readFile(path), nullptr); }

inline void writeJson(const std::string& path, const core::Value& value)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << core::Json::write(value) << "\n";
}

// The value under `key` of a dictionary, null for anything else.
inline core::Value at(const core::Value& value, const char* key)
{
    auto dictionary = value.ifDictionary();
    return dictionary ? dictionary->get(key).value_or(core::Value()) : core::Value();
}

inline std::vector<core::Value> items(const core::Value& value)
{
    return value.ifArray() ? value.ifArray()->values() : std::vector<core::Value>{};
}

// A wearer script with two more steps: a pause of `pause` seconds (a screen on its way out is gone by then),
// then waiting up to `timeout` seconds for `text` on some screen. The run's wearer log tells whether the text
// came: the last step played, or was skipped.
inline core::Value withTextProbe(const core::Value& script, const std::string& text, double timeout, double pause = 2)
{
    core::MutableDictionary copy(*script.ifDictionary());
    core::MutableArray steps(*at(script, "steps").ifArray());
    steps.append(core::Value(core::Dictionary{{"action", core::Value("wait")}, {"seconds", core::Value(pause)}}));
    steps.append(core::Value(core::Dictionary{
        {"on", core::Value(core::Dictionary{{"text", core::Value(text)}, {"timeout", core::Value(timeout)}})},
        {"action", core::Value("wait")},
        {"seconds", core::Value(0.1)},
    }));
    copy.set("steps", core::Value(steps.build()));
    copy.set("timeout", core::Value(120.0));
    return core::Value(copy.build());
}

struct OrrinRun {
    std::string name;
    std::string out;
    std::unique_ptr<core::TemporaryWatchRoot> root;
    std::unique_ptr<ClientProcess> orrin;
    std::string output;   // what orrin printed, once finished

    // Starts `orrin COMMAND... --out OUT --root ROOT ARGUMENTS...`; `prepareRoot` may put files into the root.
    static std::unique_ptr<OrrinRun> start(const std::string& folder, const std::string& name,
                                           std::vector<std::string> command, const std::vector<std::string>& arguments,
                                           const std::function<void(const std::string& root)>& prepareRoot = {})
    {
        auto run = std::make_unique<OrrinRun>();
        run->name = name;
        run->out = outputDir() + "/" + folder + "/" + name;
        std::filesystem::remove_all(run->out);
        std::filesystem::create_directories(run->out);
        run->root = std::make_unique<core::TemporaryWatchRoot>();
        if (prepareRoot)
            prepareRoot(run->root->hostPath());
        command.insert(command.end(), {"--out", run->out, "--root", run->root->hostPath()});
        command.insert(command.end(), arguments.begin(), arguments.end());
        run->orrin = std::make_unique<ClientProcess>(ClientProcess::buildProgram("orrin"), command, std::vector<std::string>{});
        return run;
    }

    // Reads orrin's output until it ends (at most `seconds` without a line).
    void finish(int seconds = 90)
    {
        while (auto line = orrin->readLine(seconds * 1000))
            output += *line + "\n";
    }

    std::string log(const std::string& program) const { return readFile(out + "/logs/" + program + ".log"); }

    std::vector<std::string> pictures() const
    {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(out + "/screenshots", ec))
            if (entry.path().extension() == ".png")
                names.push_back(entry.path().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

// Runs every run's orrin to its end, at most `parallel` at a time (each run is a whole simulated watch).
inline void runAll(std::vector<std::function<std::unique_ptr<OrrinRun>()>> starts,
                   std::vector<std::unique_ptr<OrrinRun>>& runs, size_t parallel = 8)
{
    for (size_t first = 0; first < starts.size(); first += parallel) {
        size_t end = std::min(starts.size(), first + parallel);
        size_t begin = runs.size();
        for (size_t i = first; i < end; ++i)
            runs.push_back(starts[i]());
        for (size_t i = begin; i < runs.size(); ++i)
            runs[i]->finish();
    }
}

// One run per case, each started by `start(case)`, all run to their end (runAll): the runs in case order.
template <typename Case, typename Start>
std::vector<std::unique_ptr<OrrinRun>> runEachCase(const std::vector<Case>& cases, Start start)
{
    std::vector<std::function<std::unique_ptr<OrrinRun>()>> starts;
    for (const auto& c : cases)
        starts.push_back([&c, &start] { return start(c); });
    std::vector<std::unique_ptr<OrrinRun>> runs;
    runAll(std::move(starts), runs);
    return runs;
}

}
