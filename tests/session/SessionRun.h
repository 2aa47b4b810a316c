// tests/session/SessionRun.h
#pragma once
// One run of `orrin session` (or another orrin command) as a user runs it, in a private folder: programs from
// the build, extensions from the build plus the session tests' own. Shared by the session tests.
#include <Core/Json.h>
#include <sim/orrin/ProcessSupervisor.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sstream>
#include <unistd.h>

namespace sessiontest {

namespace fs = std::filesystem;

inline std::string env(const char* name)
{
    // getenv answers null for an unset variable, and a std::string can't be built from null. Unset
    // and empty both come back as "", which is what SetUp tests for before it uses the build
    // folder.
    const char* v = std::getenv(name);
    return v ? v : "";
}

inline std::string readFile(const fs::path& path)
{
    // A file that can't be opened gives "" and no error. startActive relies on this while orrin's
    // output file does not exist yet, and processesOf relies on it for /proc entries that have no
    // environ or whose process has just gone.
    std::ifstream in(path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline const core::Dictionary& dict(const core::Value* v)
{
    // Static, because a reference to it is returned. With this fallback a lookup through a missing
    // report section finds nothing instead of dereferencing null.
    static const core::Dictionary empty;
    return v && v->ifDictionary() ? *v->ifDictionary() : empty;
}

inline const core::Array& array(const core::Value* v)
{
    static const core::Array empty;
    return v && v->ifArray() ? *v->ifArray() : empty;
}

// A test starts orrin, waits for it, and then checks m_output (the text it printed) and m_report
// (its parsed report.json). The check helpers read only those two members and the live process
// table, so they mean something only after run, finishNamed or an explicit readReport has filled
// them.
class SessionRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        char name[] = "/tmp/orrin-session-test-XXXXXX";
        // mkdtemp writes the unique name over the XXXXXX in place, so the template has to be a
        // writable array and not a string literal.
        ASSERT_NE(mkdtemp(name), nullptr);
        m_scratch = name;
        std::string build = env("ORRIN_BUILD_DIR");
        ASSERT_FALSE(build.empty());
        m_build = build;
        fs::create_directories(m_scratch / "bin");
        for (const char* program : {"watchd", "checkwelld", "servicehost", "Checkwell"})
            fs::create_symlink(m_build / "bin" / program, m_scratch / "bin" / program);
        fs::create_directories(m_scratch / "extensions");
        // Both folders are linked into one, since orrin is given a single extensions folder.
        // create_symlink throws when the name is already there, so no file name may occur in both.
        for (const fs::path& folder : {fs::path(env("ORRIN_EXTENSIONS_DIR")), fs::path(SESSION_EXTRA_EXTENSIONS)})
            for (const auto& entry : fs::directory_iterator(folder))
                fs::create_symlink(entry.path(), m_scratch / "extensions" / entry.path().filename());
    }
    void TearDown() override
    {
        // A failed test keeps its folder, with the output, report and screenshots, and prints
        // where it is.
        if (!HasFailure())
            fs::remove_all(m_scratch);
        else
            std::fprintf(stderr, "kept %s\n", m_scratch.c_str());
    }

    // m_out stays empty until finishNamed points it at a named run's folder; from then on the
    // report and screenshot checks look there.
    fs::path out() const { return m_out.empty() ? m_scratch / "out" : m_out; }

    std::vector<int64_t> stateErrors() const
    {
        std::vector<int64_t> codes;
        for (const auto& e : array(daemon().find("errors")))
            codes.push_back(dict(&e).get("code").value_or(core::Value()).integerValue());
        return codes;
    }

    void expectScreenshots(size_t atLeast) const
    {
        auto shots = array(m_report.find("screenshots"));
        EXPECT_GE(shots.size(), atLeast) << "the app left too few pictures of its screens";
        for (const auto& shot : shots)
            EXPECT_TRUE(fs::exists(out() / "screenshots" / shot.stringValue())) << shot.stringValue();
    }

    std::unique_ptr<orrin::ChildProcess> start(const std::vector<std::string>& arguments)
    {
        std::vector<std::string> args{"session", "--out", out().string()};
        args.insert(args.end(), arguments.begin(), arguments.end());
        return spawn(args);
    }

    // Runs another orrin command to its end; answers its exit code (its output in m_output).
    int command(const std::vector<std::string>& args)
    {
        auto child = spawn(args);
        if (!child)
            return -1;
        auto exit = child->wait();
        m_output = readFile(m_scratch / "orrin.out");
        // An end by signal is folded into the number as a shell does it: SIGKILL (9) gives 137. -1
        // means that nothing was started.
        return exit.exited ? exit.code : 128 + exit.signal;
    }

    std::unique_ptr<orrin::ChildProcess> spawn(const std::vector<std::string>& args)
    {
        // Every unnamed run writes to this same file, so such runs must follow one another; those
        // that overlap go through startNamed.
        return spawnTo(args, m_scratch / "orrin.out");
    }

    // Starts orrin with its output going to `output`.
    std::unique_ptr<orrin::ChildProcess> spawnTo(const std::vector<std::string>& args, const fs::path& output)
    {
        // Text left by an earlier run must go first: startActive looks for "Active" in this file
        // and would take the old run's line for the new one's.
        fs::remove(output);
        std::string error;
        auto child = orrin::ChildProcess::spawn({"orrin", (m_build / "bin/orrin").string(), args,
                                                 {{"ORRIN_BIN_DIR", (m_scratch / "bin").string()},
                                                  {"ORRIN_EXTENSIONS_DIR", (m_scratch / "extensions").string()}},
                                                 output.string()},
                                                &error);
        // ASSERT_ macros can't be used in a function that returns a value, so a failed spawn is
        // recorded here and the null child is left for the caller to check.
        EXPECT_TRUE(child) << error;
        return child;
    }

    // Sessions run side by side, each in its own out folder (`<scratch>/<name>`), its output beside it.
    struct Parallel {
        // Names both the out folder and the output file, so runs that overlap need different
        // names: "a" uses a/ and a.out.
        std::string name;
        std::unique_ptr<orrin::ChildProcess> child;
    };
    Parallel startNamed(const std::string& name, const std::vector<std::string>& arguments)
    {
        std::vector<std::string> args{"session", "--out", (m_scratch / name).string()};
        args.insert(args.end(), arguments.begin(), arguments.end());
        return {name, spawnTo(args, m_scratch / (name + ".out"))};
    }
    // Waits for it and makes it the run the checks below look at; answers orrin's exit code.
    int finishNamed(Parallel& run)
    {
        if (!run.child)
            return -1;
        auto exit = run.child->wait();
        // Set before readReport, which finds report.json through out().
        m_out = m_scratch / run.name;
        m_output = readFile(m_scratch / (run.name + ".out"));
        // Cleared so that a run that wrote no report isn't judged by the one finished before it.
        m_report = {};
        if (fs::exists(out() / "report.json"))
            readReport();
        return exit.exited ? exit.code : 128 + exit.signal;
    }

    // Runs the session to its end; answers orrin's exit and its report.
    int run(const std::vector<std::string>& arguments)
    {
        auto child = start(arguments);
        if (!child)
            return -1;
        auto exit = child->wait();
        m_output = readFile(m_scratch / "orrin.out");
        // A command line that orrin refuses leaves no report, and readReport would fail the test
        // over it.
        if (fs::exists(out() / "report.json"))
            readReport();
        return exit.exited ? exit.code : 128 + exit.signal;
    }

    void readReport()
    {
        core::ErrorPtr error;
        core::Value report = core::Json::parse(readFile(out() / "report.json"), &error);
        ASSERT_FALSE(error) << "no report: " << m_output;
        m_report = *report.ifDictionary();
    }

    const core::Dictionary& host() const { return dict(m_report.find("serviceHost")); }
    const core::Dictionary& daemon() const { return dict(m_report.find("daemon")); }
    const core::Dictionary& session() const { return dict(m_report.find("session")); }

    // Identifier -> status of the results, checking that every started test has exactly one.
    std::map<int64_t, int64_t> oneResultPerStartedTest() const
    {
        std::map<int64_t, int64_t> statuses;
        // Multisets keep repeats, so a test started once but answered twice makes the two differ.
        // The map alone would hide that, as it keeps just the last status for an identifier.
        std::multiset<int64_t> started;
        for (const auto& s : array(host().find("started")))
            started.insert(dict(&s).get("testId").value_or(core::Value()).integerValue());
        std::multiset<int64_t> answered;
        for (const auto& r : array(host().find("results"))) {
            int64_t id = dict(&r).get("testId").value_or(core::Value()).integerValue();
            answered.insert(id);
            statuses[id] = dict(&r).get("statusCode").value_or(core::Value()).integerValue();
        }
        EXPECT_EQ(started, answered) << m_output;
        // Equal sets aren't enough: a test started twice and answered twice would match. Each
        // identifier must also occur once.
        for (int64_t id : started)
            EXPECT_EQ(started.count(id), 1u) << id;
        return statuses;
    }

    void expectEveryProcessStopped() const
    {
        auto processes = array(m_report.find("processes"));
        ASSERT_EQ(processes.size(), 4u) << "watchd, checkwelld, servicehost and the app";
        for (const auto& p : processes) {
            const auto& d = dict(&p);
            // A missing "killed" entry counts as true, so an incomplete report fails here instead
            // of passing.
            EXPECT_FALSE(d.get("killed").value_or(core::Value(true)).boolValue()) << d.description();
            EXPECT_TRUE(d.contains("exit"));
        }
        // Nothing of this watch runs on: no process has our root in its environment.
        for (const auto& [pid, name] : processesOf(session().get("root").value_or(core::Value("")).stringValue()))
            ADD_FAILURE() << "still running: " << pid << " " << name;
    }

    // The processes (pid, program name) whose environment names `root` as their watch root.
    static std::vector<std::pair<int, std::string>> processesOf(const std::string& root)
    {
        std::vector<std::pair<int, std::string>> found;
        // The comparison is on text, so `root` must be spelled exactly as in the environment; the
        // tests pass the canonical path.
        std::string mark = "ORRIN_ROOT=" + root;
        for (const auto& entry : fs::directory_iterator("/proc")) {
            std::string environ = readFile(entry.path() / "environ");
            // environ is a run of NUL-separated entries, and a match must fill a whole one. For
            // /tmp/a, the entry ORRIN_ROOT=/tmp/ab is passed over because a 'b' follows the mark
            // where a NUL or the end is needed.
            for (size_t at = 0; (at = environ.find(mark, at)) != std::string::npos; at += mark.size())
                if ((at == 0 || environ[at - 1] == '\0') &&
                    (at + mark.size() == environ.size() || environ[at + mark.size()] == '\0')) {
                    // Linux cuts comm to 15 characters and ends it with a newline.
                    // "Diagnostic-4154" just fits; a longer program name would come back
                    // shortened.
                    std::string name = readFile(entry.path() / "comm");
                    if (!name.empty() && name.back() == '\n')
                        name.pop_back();
                    found.emplace_back(std::atoi(entry.path().filename().c_str()), name);
                    break;
                }
        }
        return found;
    }

    // Starts a session and waits until the app has one with the host (the progress line says "Active").
    std::unique_ptr<orrin::ChildProcess> startActive(const std::vector<std::string>& arguments)
    {
        auto child = start(arguments);
        if (!child)
            return child;
        bool active = false;
        // 3000 rounds of 20 ms allow about 60 s, and the wait stops early if orrin ends first.
        for (int i = 0; i < 3000 && !active && !child->poll(); ++i) {
            active = readFile(m_scratch / "orrin.out").find("Active") != std::string::npos;
            if (!active)
                usleep(20000);
        }
        EXPECT_TRUE(active) << readFile(m_scratch / "orrin.out");
        return child;
    }

    fs::path m_scratch;
    fs::path m_build;
    fs::path m_out;
    std::string m_output;
    core::Dictionary m_report;
};

}
