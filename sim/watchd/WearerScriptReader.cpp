/*
 * Turns JSON text into a checked list of steps, or into one error line. Control runs from readFile
 * through parse and read to readStep, which splits a step's members into timing and action fields
 * and checks the two groups separately. Fields does the checking: it remembers which keys were
 * asked for and the first complaint, so finish can report leftovers once the reads are done.
 * Nothing partial is returned: the first step that fails ends the read, and the caller gets
 * nullopt.
 */
#include <sim/watchd/WearerScriptReader.h>

#include <Core/Json.h>
#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

namespace watchd {

namespace {

// The names here need a matching branch in checkAction and a place in the message in readStep. An
// action listed here without a branch would have its fields reported as unknown, since nothing
// would read them.
const std::set<std::string> kActions = {"tap",    "touch",       "press",  "crown",     "button",  "switch", "wrist",
                                        "orientation", "sensor", "accessory", "battery", "wearSide", "wait"};

// Writing the string as JSON escapes quotes and line breaks, so a key taken from the script cannot
// split an error over two lines.
std::string quoted(const std::string& s)
{
    return core::Json::write(core::Value(s));
}

// Checks the fields of one object, keeping the first complaint. Every field read is allowed; any other field
// of the object is an error at the end.
class Fields {
public:
    // The dictionary is held by reference and must outlive this object. `where` is the complete
    // prefix of its messages, including the closing colon and space.
    Fields(const core::Dictionary& d, std::string where, bool allowReferences)
        : m_d(d), m_where(std::move(where)), m_refs(allowReferences)
    {
    }

    bool ok() const { return m_error.empty(); }
    const std::string& error() const { return m_error; }
    // Later complaints are dropped, so callers may go on checking after a failure. An empty
    // `field` makes the complaint about the object as a whole, such as `step 1 ("battery"):
    // expected "level" or "charger"`.
    void fail(const std::string& field, const std::string& what)
    {
        if (m_error.empty())
            m_error = m_where + (field.empty() ? "" : quoted(field) + ": ") + what;
    }
    // The key counts as known even when it is absent or its value turns out bad, which keeps
    // finish from reporting it as unknown. Reading a field past this method would make finish
    // reject it.
    const core::Value* get(const std::string& key)
    {
        m_known.insert(key);
        return m_d.find(key);
    }
    bool has(const std::string& key) { return get(key) != nullptr; }
    // The field's value; when it is missing, none, an error if it is required, and *absentOK tells which.
    const core::Value* field(const std::string& key, bool required, bool* absentOK)
    {
        const auto* v = get(key);
        if (!v) {
            if (required)
                fail(key, "missing");
            *absentOK = !required;
        }
        return v;
    }

    // A number in [lo, hi] (above lo when `open`); with references allowed, a "$name" string stands for one.
    bool number(const std::string& key, double lo, double hi, bool required, bool open = false)
    {
        bool absent = false;
        const auto* v = field(key, required, &absent);
        // A missing optional field counts as success; a missing required one has already been
        // recorded by field() and gives false. The other typed checks follow the same rule.
        if (!v)
            return absent;
        return checkNumber(key, *v, lo, hi, open);
    }
    // Takes the value apart from its lookup so that array elements can be checked too; `key`
    // serves just to name the field in the complaint.
    bool checkNumber(const std::string& key, const core::Value& v, double lo, double hi, bool open = false)
    {
        // A lone "$" has no name after it and falls through to the number check, where it is
        // refused. A reference passes with no range check, because its value is not known yet.
        if (m_refs && v.isString() && v.ifString()->size() > 1 && (*v.ifString())[0] == '$')
            return true;
        bool good = (v.isInteger() || v.isReal()) && std::isfinite(v.doubleValue()) &&
                    (open ? v.doubleValue() > lo : v.doubleValue() >= lo) && v.doubleValue() <= hi;
        if (!good) {
            std::ostringstream what;
            // The stream prints bounds without padding zeros: 0 and 36000 with `open` give
            // "expected a number above 0 and at most 36000", where std::to_string would write
            // 36000.000000.
            what << "expected a number " << (open ? "above " : "from ") << lo << (open ? " and at most " : " to ") << hi;
            fail(key, what.str());
        }
        return good;
    }
    // Unlike number, this takes no "$name" reference, so a finger index has to be written out even
    // in a step with an event trigger.
    bool integer(const std::string& key, int64_t lo, int64_t hi, bool required)
    {
        bool absent = false;
        const auto* v = field(key, required, &absent);
        if (!v)
            return absent;
        if (!v->isInteger() || v->integerValue() < lo || v->integerValue() > hi) {
            fail(key, "expected a whole number from " + std::to_string(lo) + " to " + std::to_string(hi));
            return false;
        }
        return true;
    }
    bool oneOf(const std::string& key, const std::vector<std::string>& values, bool required)
    {
        bool absent = false;
        const auto* v = field(key, required, &absent);
        if (!v)
            return absent;
        for (const auto& s : values)
            if (v->isString() && *v->ifString() == s)
                return true;
        std::string list;
        for (const auto& s : values)
            list += (list.empty() ? "" : ", ") + quoted(s);
        fail(key, "expected one of " + list);
        return false;
    }
    bool text(const std::string& key, bool required, size_t maxBytes = 256)
    {
        bool absent = false;
        const auto* v = field(key, required, &absent);
        if (!v)
            return absent;
        // The limit counts bytes, not characters, so text outside ASCII reaches it sooner. An
        // empty string is refused even where the field is optional.
        if (!v->isString() || v->ifString()->empty() || v->ifString()->size() > maxBytes) {
            fail(key, "expected a text of 1 to " + std::to_string(maxBytes) + " bytes");
            return false;
        }
        return true;
    }
    bool flag(const std::string& key)
    {
        const auto* v = get(key);
        if (v && !v->isBoolean()) {
            fail(key, "expected true or false");
            return false;
        }
        return true;
    }
    // [x, y] in screen points.
    bool point(const std::string& key, bool required)
    {
        bool absent = false;
        const auto* v = field(key, required, &absent);
        if (!v)
            return absent;
        if (!v->isArray() || v->ifArray()->size() != 2) {
            fail(key, "expected [x, y]");
            return false;
        }
        // Both coordinates are reported under the same key, and the second is not looked at once
        // the first fails. Each may be a reference when these are allowed, as in ["$x", "$y"].
        return checkNumber(key, (*v->ifArray())[0], -10000, 10000) && checkNumber(key, (*v->ifArray())[1], -10000, 10000);
    }
    // An array of objects, each checked by `each` (which reads its own fields).
    template <typename Each>
    bool objects(const std::string& key, size_t maxCount, bool required, const Each& each)
    {
        bool absent = false;
        const auto* v = field(key, required, &absent);
        if (!v)
            return absent;
        // An optional list may be left out, but it may not be present and empty.
        if (!v->isArray() || v->ifArray()->empty() || v->ifArray()->size() > maxCount) {
            fail(key, "expected a list of 1 to " + std::to_string(maxCount) + " entries");
            return false;
        }
        size_t i = 0;
        for (const auto& e : *v->ifArray()) {
            ++i;
            std::string where = key + "[" + std::to_string(i) + "]";
            if (!e.isDictionary()) {
                fail(where, "expected an object");
                return false;
            }
            // The entry gets its own known keys and first error, but inherits the reference rule.
            // Its prefix extends the outer one, with entries counted from 1: a first path point
            // without y gives `step 1 ("touch"): "path[1]": "y": missing`.
            Fields inner(*e.ifDictionary(), m_where + quoted(where) + ": ", m_refs);
            each(inner);
            inner.finish();
            if (!inner.ok()) {
                // The inner message already carries the full prefix, so it is copied as it is;
                // passing it through fail would add the prefix twice.
                if (m_error.empty())
                    m_error = inner.error();
                return false;
            }
        }
        return true;
    }
    // Call this after the last read, since a key not yet asked for looks unknown. If a check has
    // already failed, that earlier complaint stays.
    void finish()
    {
        for (const auto& [key, value] : m_d)
            if (!m_known.contains(key)) {
                fail(key, "unknown field");
                return;
            }
    }

private:
    const core::Dictionary& m_d;
    std::string m_where;
    bool m_refs;
    std::set<std::string> m_known;
    std::string m_error;
};

// Reads the fields that belong to the action and leaves the outcome in `f`. The caller must run
// finish and test ok afterwards; the early returns here just skip checks whose complaint would be
// dropped anyway.
void checkAction(const std::string& action, Fields& f)
{
    const double S = WearerScriptReader::kMaxSeconds;
    auto timedPoint = [](Fields& p) {
        p.number("t", 0, WearerScriptReader::kMaxSeconds, true);
        p.number("x", -10000, 10000, true);
        p.number("y", -10000, 10000, true);
    };
    if (action == "tap") {
        f.point("point", true);
        f.number("hold", 0, 60, false);
        f.integer("finger", 0, 9, false);
    } else if (action == "touch") {
        bool path = f.has("path"), fingers = f.has("fingers");
        // Equal flags mean that both are present or both are missing, and either is refused. Past
        // this point exactly one of the two shapes is there.
        if (path == fingers)
            return f.fail("", "expected either \"path\" or \"fingers\"");
        if (path)
            f.objects("path", 10000, true, timedPoint);
        else
            f.objects("fingers", 10, true, [&](Fields& finger) {
                finger.integer("finger", 0, 9, false);
                finger.objects("path", 10000, true, timedPoint);
            });
    } else if (action == "press") {
        f.point("point", true);
        f.number("duration", 0, 60, false, true);
        f.integer("finger", 0, 9, false);
        f.objects("force", 10000, false, [](Fields& sample) {
            sample.number("t", 0, 60, true);
            sample.number("value", 0, 1000, true);
        });
    } else if (action == "crown") {
        f.number("degrees", 0, 36000, true, true);
        f.oneOf("direction", {"up", "down"}, false);
        f.number("speed", 0, 36000, false, true);
        f.flag("optical");
        f.integer("stepsPerTurn", 1, 100000, false);
    } else if (action == "button") {
        f.oneOf("button", {"side", "crown"}, true);
        f.oneOf("event", {"down", "up", "press", "double", "long"}, true);
        f.number("hold", 0, 60, false);
    } else if (action == "switch") {
        f.oneOf("position", {"on", "off"}, true);
    } else if (action == "wrist") {
        f.oneOf("move", {"raise", "lower"}, true);
    } else if (action == "orientation") {
        if (const auto* g = f.get("gravity")) {
            if (!g->isArray() || g->ifArray()->size() != 3)
                return f.fail("gravity", "expected [x, y, z]");
            for (const auto& c : *g->ifArray())
                if (!f.checkNumber("gravity", c, -16, 16))
                    return;
            // Asking through has also marks pitch and roll as known. After this check they are
            // absent whenever gravity is given, so the two range checks below then pass without
            // effect.
            if (f.has("pitch") || f.has("roll"))
                return f.fail("", "expected \"gravity\" or \"pitch\"/\"roll\", not both");
        } else if (!f.has("pitch") && !f.has("roll")) {
            return f.fail("", "expected \"gravity\" or \"pitch\"/\"roll\"");
        }
        f.number("pitch", -180, 180, false);
        f.number("roll", -180, 180, false);
        f.number("duration", 0, S, false);
    } else if (action == "sensor") {
        f.text("sensor", true, 64);
        f.objects("samples", WearerScriptReader::kMaxSamples, true, [](Fields& sample) {
            sample.number("t", 0, WearerScriptReader::kMaxSeconds, true);
            const auto* values = sample.get("values");
            if (!values)
                return sample.fail("values", "missing");
            if (!values->isArray() || values->ifArray()->empty() || values->ifArray()->size() > 64)
                return sample.fail("values", "expected a list of 1 to 64 numbers");
            // null: a reading that is not a number (a sensor fault the tests must catch).
            for (const auto& v : *values->ifArray())
                if (!v.isNull() && !sample.checkNumber("values", v, -1e12, 1e12))
                    return;
        });
    } else if (action == "accessory") {
        f.oneOf("event", {"connect", "disconnect", "battery"}, true);
        f.text("accessory", true, 128);
        // The ok() test guards the dereference: it holds only if "event" was present and one of
        // the three names. A battery event must have a level; for connect and disconnect it is
        // optional, but its range is still checked.
        bool battery = f.ok() && f.get("event")->stringValue() == "battery";
        f.number("level", 0, 100, battery);
    } else if (action == "battery") {
        if (!f.has("level") && !f.has("charger"))
            return f.fail("", "expected \"level\" or \"charger\"");
        f.number("level", 0, 100, false);
        f.flag("charger");
    } else if (action == "wearSide") {
        if (!f.has("wrist") && !f.has("crown"))
            return f.fail("", "expected \"wrist\" or \"crown\"");
        f.oneOf("wrist", {"left", "right"}, false);
        f.oneOf("crown", {"left", "right"}, false);
    } else if (action == "wait") {
        f.number("seconds", 0, S, true);
    }
}

// The fields that time and trigger a step, which the step's action does not see.
const std::set<std::string> kStepKeys = {"action", "after", "from", "on", "note"};

std::optional<WearerScriptStep> readStep(const core::Value& value, size_t number, std::string* error)
{
    std::string where = "step " + std::to_string(number) + ": ";
    // Captures `where` by reference, so messages gain the action's name once it is known: `step 2:
    // ` becomes `step 2 ("crown"): `.
    auto refuse = [&](const std::string& what) -> std::optional<WearerScriptStep> {
        if (error)
            *error = where + what;
        return std::nullopt;
    };
    if (!value.isDictionary())
        return refuse("expected an object");
    const auto& d = *value.ifDictionary();
    auto action = d.find("action");
    if (!action)
        return refuse("\"action\": missing");
    if (!action->isString() || !kActions.contains(*action->ifString()))
        return refuse("\"action\": expected one of tap, touch, press, crown, button, switch, wrist, orientation, "
                      "sensor, accessory, battery, wearSide, wait");
    WearerScriptStep step;
    step.number = number;
    step.step.action = *action->ifString();
    where = "step " + std::to_string(number) + " (" + quoted(step.step.action) + "): ";

    // Timing and trigger.
    core::MutableDictionary own;
    bool eventTrigger = false;
    {
        // The timing members get a dictionary of their own, checked with references off, so
        // "after": "$x" is refused even in a step with an event trigger.
        core::MutableDictionary timing;
        for (const auto& [k, v] : d)
            if (kStepKeys.contains(k) && k != "action")
                timing.set(k, v);
        auto t = timing.build();
        Fields f(t, where, false);
        f.number("after", 0, WearerScriptReader::kMaxSeconds, false);
        f.oneOf("from", {"previous", "start"}, false);
        f.text("note", false, 4096);
        if (const auto* on = f.get("on")) {
            if (!on->isDictionary())
                return refuse("\"on\": expected an object");
            Fields trigger(*on->ifDictionary(), where + "\"on\": ", false);
            bool hasEvent = trigger.has("event"), hasText = trigger.has("text");
            if (hasEvent == hasText)
                trigger.fail("", "expected either \"event\" or \"text\"");
            trigger.text("event", false);
            trigger.text("text", false, 1024);
            trigger.number("timeout", 0, WearerScriptReader::kMaxSeconds, false, true);
            trigger.finish();
            // A bad trigger returns here, before `f` is tested, so its complaint is reported ahead
            // of one about "after", "from" or "note".
            if (!trigger.ok())
                return error ? (*error = trigger.error(), std::nullopt) : std::nullopt;
            WearerTrigger wt;
            if (hasEvent)
                wt.event = on->ifDictionary()->get("event")->stringValue();
            if (hasText)
                wt.text = on->ifDictionary()->get("text")->stringValue();
            if (auto timeout = on->ifDictionary()->get("timeout"))
                wt.timeout = timeout->doubleValue();
            eventTrigger = hasEvent;
            step.on = wt;
        }
        // No finish call is needed: the filter above let through just the keys of kStepKeys, and
        // all of those except "action" have been read.
        if (!f.ok())
            return error ? (*error = f.error(), std::nullopt) : std::nullopt;
        if (auto after = t.get("after"))
            step.after = after->doubleValue();
        if (auto from = t.get("from"))
            step.fromStart = from->stringValue() == "start";
    }
    for (const auto& [k, v] : d)
        if (!kStepKeys.contains(k))
            own.set(k, v);
    // The fields are stored in the step before they are checked, because the checker below keeps a
    // reference to them.
    step.step.fields = own.build();
    // "$name" values take the triggering event's info, so they need an event trigger.
    Fields f(step.step.fields, where, eventTrigger);
    checkAction(step.step.action, f);
    f.finish();
    if (!f.ok())
        return error ? (*error = f.error(), std::nullopt) : std::nullopt;
    return step;
}

}

std::optional<WearerScript> WearerScriptReader::read(const core::Value& value, std::string* error)
{
    auto refuse = [&](const std::string& what) -> std::optional<WearerScript> {
        if (error)
            *error = "script: " + what;
        return std::nullopt;
    };
    if (!value.isDictionary())
        return refuse("expected an object with \"steps\"");
    const auto& d = *value.ifDictionary();
    WearerScript script;
    // Unknown members are caught in this loop, before "steps" is looked up, so a misspelt "stesp"
    // is named itself instead of being reported as a missing "steps".
    for (const auto& [key, v] : d) {
        if (key == "description") {
            if (!v.isString())
                return refuse("\"description\": expected a text");
            script.description = *v.ifString();
        } else if (key == "timeout") {
            // Writing the lower bound as !(x > 0) also refuses NaN, for which every comparison is
            // false. The 3600 in the message is typed by hand and has to follow kMaxSeconds.
            if (!(v.isInteger() || v.isReal()) || !(v.doubleValue() > 0) || v.doubleValue() > kMaxSeconds)
                return refuse("\"timeout\": expected a number above 0 and at most 3600");
            script.timeout = v.doubleValue();
        } else if (key != "steps") {
            return refuse(quoted(key) + ": unknown field");
        }
    }
    auto steps = d.find("steps");
    if (!steps)
        return refuse("\"steps\": missing");
    // An empty list is valid and gives a script without steps.
    if (!steps->isArray() || steps->ifArray()->size() > kMaxSteps)
        return refuse("\"steps\": expected a list of at most " + std::to_string(kMaxSteps) + " steps");
    size_t number = 0;
    for (const auto& s : *steps->ifArray()) {
        auto step = readStep(s, ++number, error);
        if (!step)
            return std::nullopt;
        script.steps.push_back(std::move(*step));
    }
    return script;
}

std::optional<WearerScript> WearerScriptReader::parse(std::string_view text, std::string* error)
{
    if (text.size() > kMaxFileBytes) {
        if (error)
            *error = "script: larger than " + std::to_string(kMaxFileBytes) + " bytes";
        return std::nullopt;
    }
    core::ErrorPtr jsonError;
    core::DecodeLimits limits;
    // The deepest valid script nests seven containers: script, steps, step, fingers, finger, path
    // and point. Sixteen leaves room while bounding the parser's nesting.
    limits.maxDepth = 16;
    auto value = core::Json::parse(text, &jsonError, limits);
    if (jsonError) {
        if (error) {
            std::string why = jsonError->localizedDescription();
            // A parser message may span lines, but callers expect a single one.
            std::replace(why.begin(), why.end(), '\n', ' ');
            *error = "script: not JSON: " + why;
        }
        return std::nullopt;
    }
    return read(value, error);
}

std::optional<WearerScript> WearerScriptReader::readFile(const std::string& path, std::string* error)
{
    std::ifstream in(path, std::ios_base::binary);
    if (!in) {
        if (error)
            *error = path + ": cannot be read";
        return std::nullopt;
    }
    std::string text;
    char buffer[65536];
    // The last read usually comes up short and fails, yet gcount still holds its bytes. A file of
    // 70000 bytes gives 65536, then 4464 with the stream failed, then 0, which ends the loop.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text.append(buffer, static_cast<size_t>(in.gcount()));
        // Checked after each chunk, so an oversized file is dropped at most one buffer past the
        // limit; exactly 4 MiB is still accepted.
        if (text.size() > kMaxFileBytes) {
            if (error)
                *error = path + ": larger than " + std::to_string(kMaxFileBytes) + " bytes";
            return std::nullopt;
        }
    }
    auto script = parse(text, error);
    if (!script && error)
        *error = path + ": " + *error;
    return script;
}

}
