/*
 * Turns scenario JSON into a checked list of steps for the service host. fromFile() reads the text
 * and passes its folder on to fromJson(), which reads the enrolment, texts and assets and then the
 * steps. The short form with suites is first written out as ordinary steps by expandSuites(), so
 * both forms go through the same checkStep(). The first problem found ends the reading with one
 * error, and no half-read scenario is returned.
 */
#include <sim/servicehost/Scenario.h>

#include <Core/Base64.h>
#include <Core/Json.h>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace {

// Gives back the empty result so that a caller can report and leave in one return statement. The
// error pointer may be null.
std::optional<Scenario> refuse(core::ErrorPtr* error, const std::string& why)
{
    if (error)
        *error = core::Error::create("servicehost.scenario", 1, why);
    return std::nullopt;
}

// Accepts a null pointer, so the result of find() can be passed straight in.
bool isNumber(const core::Value* v) { return v && (v->isInteger() || v->isReal()); }

// An asset given as a file: a path relative to the scenario's folder (or absolute), a regular file of at most
// kMaxAssetFileBytes.
std::optional<core::Data> readAssetFile(const std::string& name, const std::string& baseFolder, std::string& why)
{
    std::filesystem::path path = name;
    // An empty base folder stands for the current one. That happens for a scenario opened by bare
    // name: "a.json" has an empty parent path.
    if (path.is_relative())
        path = std::filesystem::path(baseFolder.empty() ? "." : baseFolder) / path;
    std::error_code ec;
    // The error_code form does not throw. A folder fails this test as well and is reported as "no
    // file".
    if (!std::filesystem::is_regular_file(path, ec)) {
        why = "no file " + path.string();
        return std::nullopt;
    }
    // The size is checked before reading, so an oversized file is not loaded into memory.
    auto size = std::filesystem::file_size(path, ec);
    if (ec || size > Scenario::kMaxAssetFileBytes) {
        why = "file " + path.string() + " is too large";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios_base::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that could not be opened leaves the stream failed without eof and is caught here. An
    // empty file leaves it good and gives empty data.
    if (!in.good() && !in.eof()) {
        why = "cannot read " + path.string();
        return std::nullopt;
    }
    return core::Data::fromString(bytes);
}

// What each action needs among its arguments; an empty answer means it is well formed.
std::string checkStep(const std::string& action, const core::Dictionary& a)
{
    // ServiceHost::runStep() reads the required keys without testing them again, so what it
    // dereferences has to be checked here. A new action needs a rule here as well as a branch
    // there.
    auto has = [&](const char* key) { return a.find(key) != nullptr; };
    auto integer = [&](const char* key) { return a.find(key) && a.find(key)->isInteger(); };
    if (action == "start" || action == "queryAvailableTests" || action == "cancelSuite" || action == "resume" ||
        action == "drop")
        return "";
    // An absent list passes, since the host then asks with an empty one.
    if (action == "queryProperties")
        return !has("components") || a.find("components")->ifArray() ? "" : "components must be an array";
    if (action == "settings")
        return a.find("settings") && a.find("settings")->ifDictionary() ? "" : "settings must be a dictionary";
    if (action == "startSuite" || action == "completeSuite")
        return a.find("name") && a.find("name")->ifString() ? "" : "a suite needs a name";
    if (action == "progress")
        return isNumber(a.find("value")) ? "" : "progress needs a number";
    if (action == "startTest") {
        // The type is strict: 9001 passes, the text "9001" does not.
        if (!integer("testId"))
            return "startTest needs an integer testId";
        if (has("parameters") && !a.find("parameters")->ifDictionary())
            return "parameters must be a dictionary";
        return "";
    }
    if (action == "waitForResult" || action == "cancelTest" || action == "resumeSending" || action == "finishSending")
        return integer("testId") ? "" : action + " needs an integer testId";
    if (action == "pause")
        return integer("code") ? "" : "pause needs an integer code";
    if (action == "pauseSending")
        return integer("testId") && integer("code") ? "" : "pauseSending needs testId and code";
    if (action == "image")
        return a.find("base64") && a.find("base64")->ifString() ? "" : "image needs base64 text";
    if (action == "sleep") {
        const core::Value* s = a.find("seconds");
        // Both bounds are allowed: 0 and 60 pass, 3600 is refused.
        return isNumber(s) && s->doubleValue() >= 0 && s->doubleValue() <= 60 ? "" : "sleep needs 0 to 60 seconds";
    }
    // A missing code, null and an integer all pass; the host treats the missing one as null.
    if (action == "end")
        return !has("code") || a.find("code")->isNull() || integer("code") ? "" : "end code must be an integer or null";
    // The branches above return on their own, so this line is reached by names that none of them
    // knows.
    return "unknown action \"" + action + "\"";
}

// The short form: components, settings and suites of tests, played as a whole session:
//   {"components": [...], "settings": {...}, "suites": [{"name", "description", "tests": [{"id", "parameters"}]}],
//    "dropAfterResults": n, "endCode": null}
// becomes queryProperties, start, queryAvailableTests, settings, then per suite startSuite, for each test
// progress (percent done) and startTest, progress 100 and completeSuite, and last end (or, after n results, drop).
std::optional<core::Array> expandSuites(const core::Dictionary& d, std::string& why)
{
    core::MutableArray steps;
    auto step = [&](std::initializer_list<core::Dictionary::Entry> entries) { steps.append(core::Dictionary(entries)); };
    // This step is written even when the scenario lists no components, because the session asks
    // for the profile in any case.
    step({{"do", "queryProperties"}, {"components", d.find("components") ? *d.find("components") : core::Value(core::Array())}});
    step({{"do", "start"}});
    step({{"do", "queryAvailableTests"}});
    // The value's type is not looked at here; checkStep() refuses settings that are not a
    // dictionary once the steps are written out.
    if (const core::Value* settings = d.find("settings"))
        step({{"do", "settings"}, {"settings", *settings}});
    std::optional<int64_t> dropAfter;
    if (const core::Value* n = d.find("dropAfterResults")) {
        if (!n->ifInteger() || *n->ifInteger() < 0) {
            why = "dropAfterResults must be a count";
            return std::nullopt;
        }
        dropAfter = *n->ifInteger();
    }
    // The caller has made sure that "suites" is present, so the pointer is used without a null
    // test.
    const core::Value* suites = d.find("suites");
    if (!suites->ifArray()) {
        why = "suites must be a list";
        return std::nullopt;
    }
    // Counts across suites, not within one, so the drop can fall in a later suite.
    int64_t started = 0;
    for (const auto& suiteValue : *suites->ifArray()) {
        const core::Dictionary* suite = suiteValue.ifDictionary();
        const core::Value* name = suite ? suite->find("name") : nullptr;
        const core::Value* tests = suite ? suite->find("tests") : nullptr;
        if (!name || !name->ifString() || !tests || !tests->ifArray()) {
            why = "a suite needs a name and a list of tests";
            return std::nullopt;
        }
        core::Value description = suite->find("description") ? *suite->find("description") : core::Value("");
        step({{"do", "startSuite"}, {"name", *name}, {"description", description}});
        // Used as a divisor inside the loop alone, where it is at least 1. A suite without tests
        // gives startSuite, progress 100 and completeSuite. With three tests the values are 0, 33
        // and 66, then 100 after the last.
        const size_t count = tests->ifArray()->size();
        size_t index = 0;
        for (const auto& testValue : *tests->ifArray()) {
            const core::Dictionary* test = testValue.ifDictionary();
            const core::Value* id = test ? test->find("id") : nullptr;
            if (!id || !id->ifInteger()) {
                why = "a test needs an integer id";
                return std::nullopt;
            }
            // Progress in percent of the suite's tests, as the app shows it.
            step({{"do", "progress"}, {"value", static_cast<int64_t>(index * 100 / count)}});
            core::MutableDictionary start;
            start.set("do", "startTest");
            start.set("testId", *id);
            start.set("parameters", test->find("parameters") ? *test->find("parameters") : core::Value(core::Dictionary()));
            // The wearer script of an interactive test is the command's business; it rides along with the step.
            if (const core::Value* wearer = test->find("wearer"))
                start.set("wearer", *wearer);
            if (const core::Value* timeout = test->find("timeout"))
                start.set("timeout", *timeout);
            // "cancelAfter": the host cancels the test that many seconds after starting it, then waits for
            // its result.
            const core::Value* cancelAfter = test->find("cancelAfter");
            if (cancelAfter && !(isNumber(cancelAfter) && cancelAfter->doubleValue() >= 0 && cancelAfter->doubleValue() <= 60)) {
                why = "cancelAfter needs 0 to 60 seconds";
                return std::nullopt;
            }
            // Without this the startTest step would block until the result came, and the cancel
            // would follow too late.
            if (cancelAfter)
                start.set("wait", false);
            steps.append(start.build());
            // With "cancelAfter" 2 and "timeout" 20 the steps are startTest, sleep 2, cancelTest
            // and waitForResult with 20. The timeout therefore runs from the cancel, not from the
            // start of the test.
            if (cancelAfter) {
                step({{"do", "sleep"}, {"seconds", *cancelAfter}});
                step({{"do", "cancelTest"}, {"testId", *id}});
                core::MutableDictionary wait;
                wait.set("do", "waitForResult");
                wait.set("testId", *id);
                if (const core::Value* timeout = test->find("timeout"))
                    wait.set("timeout", *timeout);
                steps.append(wait.build());
            }
            ++index;
            // The count moves on only when a drop was asked for. With 3, and suites of two tests
            // each, the link drops after the first test of the second suite, and that suite gets
            // no progress 100, completeSuite or end. The steps before it wait for the test's
            // result, so the drop comes after it.
            if (dropAfter && ++started == *dropAfter) {
                step({{"do", "drop"}});
                return steps.build();
            }
        }
        step({{"do", "progress"}, {"value", 100}});
        step({{"do", "completeSuite"}, {"name", *name}, {"description", description}});
    }
    step({{"do", "end"}, {"code", d.find("endCode") ? *d.find("endCode") : core::Value::null()}});
    return steps.build();
}

}

std::optional<Scenario> Scenario::fromJson(const std::string& text, core::ErrorPtr* error, const std::string& baseFolder)
{
    core::ErrorPtr parseError;
    core::Value root = core::Json::parse(text, &parseError);
    // The error is tested and not the value, because the text null is valid JSON; it is refused
    // below as not being an object.
    if (parseError)
        return refuse(error, "not JSON: " + parseError->localizedDescription());
    const core::Dictionary* d = root.ifDictionary();
    if (!d)
        return refuse(error, "a scenario is a JSON object");
    Scenario s;
    // A name that is not text is passed over and leaves the name empty, unlike the keys below,
    // which are refused when their type is wrong.
    if (const core::Value* name = d->find("name"); name && name->ifString())
        s.name = *name->ifString();
    if (const core::Value* enroll = d->find("enroll")) {
        const core::Dictionary* e = enroll->ifDictionary();
        if (!e)
            return refuse(error, "enroll must be an object");
        // Either key may be missing: without "accept" the enrolment is accepted, and without
        // "errorCode" the host falls back to its own code.
        if (const core::Value* accept = e->find("accept")) {
            if (!accept->ifBoolean())
                return refuse(error, "enroll.accept must be true or false");
            s.acceptEnrollment = *accept->ifBoolean();
        }
        if (const core::Value* code = e->find("errorCode")) {
            if (!code->ifInteger())
                return refuse(error, "enroll.errorCode must be an integer");
            s.enrollmentErrorCode = *code->ifInteger();
        }
    }
    if (const core::Value* strings = d->find("localizedStrings")) {
        if (!strings->ifDictionary())
            return refuse(error, "localizedStrings must be an object");
        for (const auto& [key, value] : *strings->ifDictionary())
            if (!value.ifString())
                return refuse(error, "localized string \"" + key + "\" is not text");
        s.localizedStrings = *strings->ifDictionary();
    }
    if (const core::Value* assets = d->find("assets")) {
        if (!assets->ifDictionary())
            return refuse(error, "assets must be an object");
        // Asset contents are loaded now, so a missing file shows before the session starts. If an
        // entry has several sources, text is taken before file and file before base64; one of the
        // wrong type is passed over for the next.
        core::MutableDictionary out;
        for (const auto& [key, value] : *assets->ifDictionary()) {
            const core::Dictionary* a = value.ifDictionary();
            const core::Value* textValue = a ? a->find("text") : nullptr;
            const core::Value* base64 = a ? a->find("base64") : nullptr;
            if (textValue && textValue->ifString()) {
                out.set(key, core::Data::fromString(*textValue->ifString()));
            } else if (const core::Value* file = a ? a->find("file") : nullptr; file && file->ifString()) {
                std::string why;
                auto data = readAssetFile(*file->ifString(), baseFolder, why);
                if (!data)
                    return refuse(error, "asset \"" + key + "\": " + why);
                out.set(key, *data);
            } else if (base64 && base64->ifString()) {
                auto data = core::Base64::decode(*base64->ifString());
                if (!data)
                    return refuse(error, "asset \"" + key + "\" is not valid base64");
                out.set(key, *data);
            } else {
                return refuse(error, "asset \"" + key + "\" needs text, base64 or a file");
            }
        }
        s.assets = out.build();
    }
    std::optional<core::Array> expanded;
    const core::Value* steps = d->find("steps");
    // "steps" wins when both keys are present, even if it is not a list, in which case the
    // scenario is refused.
    if (!steps && d->find("suites")) {
        std::string why;
        expanded = expandSuites(*d, why);
        if (!expanded)
            return refuse(error, why);
    } else if (!steps || !steps->ifArray()) {
        return refuse(error, "a scenario needs a list of steps or of suites");
    }
    // This refers into `expanded` or into the parsed root, and both outlive the loop. For the
    // short form the step numbers in errors count the written-out steps, starting at 0.
    const core::Array& stepList = expanded ? *expanded : *steps->ifArray();
    size_t index = 0;
    for (const auto& item : stepList) {
        const core::Dictionary* step = item.ifDictionary();
        const core::Value* action = step ? step->find("do") : nullptr;
        if (!action || !action->ifString())
            return refuse(error, "step " + std::to_string(index) + " has no action");
        std::string why = checkStep(*action->ifString(), *step);
        if (!why.empty())
            return refuse(error, "step " + std::to_string(index) + ": " + why);
        // The whole dictionary is kept, "do" included.
        s.steps.push_back({*action->ifString(), *step});
        ++index;
    }
    return s;
}

std::optional<Scenario> Scenario::fromFile(const std::string& hostPath, core::ErrorPtr* error)
{
    std::ifstream in(hostPath, std::ios_base::binary);
    if (!in)
        return refuse(error, "cannot read " + hostPath);
    std::ostringstream text;
    text << in.rdbuf();
    // The limit is 4 MiB, 4194304 bytes, and applies to the scenario text; asset files have their
    // own.
    if (text.str().size() > (4u << 20))
        return refuse(error, "scenario file too large");
    return fromJson(text.str(), error, std::filesystem::path(hostPath).parent_path().string());
}
