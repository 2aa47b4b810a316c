/*
 * Sends records, plain values and errors through a keyed archive and checks both what comes back
 * and how bad input is refused. Each record type writes its fields in encodeWithCoder and is
 * rebuilt by a static initWithCoder that reads the same keys. The helpers build a filled state,
 * pass a record through its encoded bytes, and make an archive with one field changed. The failure
 * tests run tables of cases and compare error codes, so they pin down which check refuses the
 * input, not just that one does.
 */
#include <Core/KeyedArchive.h>
#include <Core/ValueExactness_test.h>
#include <Core/Wire.h>
#include <gtest/gtest.h>
#include <limits>

using namespace core;
using core::testing::exactDifference;

namespace {

// Small records shaped like the session state the app sends to its daemon.

struct HistoryRecord : KeyedCoding {
    std::optional<std::string> suite;
    std::optional<Date> date;
    bool skipped = false;

    static std::string archiveClassName() { return "HistoryRecord"; }
    std::string className() const override { return archiveClassName(); }
    void encodeWithCoder(KeyedEncoder& coder) const override
    {
        // An unset field writes no key, and the reader turns a missing key back into an empty
        // optional. No null is stored for it, which matters because decodeString refuses a stored
        // null as a wrong type.
        if (suite)
            coder.encodeString("testSuiteName", *suite);
        if (date)
            coder.encodeDate("date", *date);
        coder.encodeBool("skipped", skipped);
    }
    // The reads are not checked here. A date of the wrong kind comes back empty just like a
    // missing one, but it also marks the decoder failed, and that is what makes the whole
    // unarchive fail.
    static std::shared_ptr<HistoryRecord> initWithCoder(KeyedDecoder& coder)
    {
        auto r = std::make_shared<HistoryRecord>();
        r->suite = coder.decodeString("testSuiteName");
        r->date = coder.decodeDate("date");
        // A missing key and a stored false give the same result, so this field is optional in the
        // archive although the encoder writes it each time.
        r->skipped = coder.decodeBool("skipped").value_or(false);
        return r;
    }
};

struct SettingsRecord : KeyedCoding {
    bool showIdentifier = false;
    std::string identifier;

    static std::string archiveClassName() { return "SettingsRecord"; }
    std::string className() const override { return archiveClassName(); }
    void encodeWithCoder(KeyedEncoder& coder) const override
    {
        coder.encodeBool("displayDeviceIdentifier", showIdentifier);
        coder.encodeString("deviceIdentifier", identifier);
    }
    // Both fields are required: a settings record without them is refused.
    static std::shared_ptr<SettingsRecord> initWithCoder(KeyedDecoder& coder)
    {
        auto show = coder.decodeBool("displayDeviceIdentifier");
        auto identifier = coder.decodeString("deviceIdentifier");
        // This tests whether the values are present, not what they are: a stored false or an empty
        // identifier is accepted. Returning null is how a reader refuses its fields, and the
        // caller sees it as Unreadable.
        if (!show || !identifier)
            return nullptr;
        auto r = std::make_shared<SettingsRecord>();
        r->showIdentifier = *show;
        r->identifier = *identifier;
        return r;
    }
};

// Data and Date are left out of the set. A date inside the settings is therefore refused however
// deep it sits, for example in {"a": [date]}.
const ValueKindSet kSettingsKinds{ValueKind::Null,   ValueKind::Boolean, ValueKind::Integer,   ValueKind::Real,
                                  ValueKind::String, ValueKind::Array,   ValueKind::Dictionary};

// Covers the field forms a record can have: scalars, a number of either kind, a plain dictionary,
// a nested record, an array of records, an array of errors and raw data.
struct StateRecord : KeyedCoding {
    int64_t phase = 0;
    std::optional<std::string> suiteName;
    // Starts with a value rather than empty, as hostSettings does below. A reader that skipped a
    // missing key would leave -1 here, and the sparse test would notice it.
    std::optional<Value> progress = Value(-1);
    std::optional<Dictionary> hostSettings = Dictionary{};
    std::shared_ptr<SettingsRecord> settings;
    std::optional<std::vector<std::shared_ptr<HistoryRecord>>> history;
    std::optional<std::vector<ErrorPtr>> errors;
    std::optional<double> timestamp;
    std::optional<Data> blob;

    static std::string archiveClassName() { return "StateRecord"; }
    std::string className() const override { return archiveClassName(); }
    void encodeWithCoder(KeyedEncoder& coder) const override
    {
        coder.encodeInteger("phase", phase);
        if (suiteName)
            coder.encodeString("suiteName", *suiteName);
        // The optional is passed whole, so an empty one needs no test here. The settings
        // dictionary below does need one, because it is dereferenced to build the Value.
        coder.encodeValue("progress", progress);
        if (hostSettings)
            coder.encodeValue("sessionSettings", Value(*hostSettings));
        // The pointer may be null. It then has to read back as null without failing the record.
        coder.encodeObject("settings", settings);
        if (history)
            coder.encodeObjects("history", *history);
        if (errors)
            coder.encodeErrors("errors", *errors);
        if (timestamp)
            coder.encodeReal("timestamp", *timestamp);
        if (blob)
            coder.encodeData("blob", *blob);
    }
    static std::shared_ptr<StateRecord> initWithCoder(KeyedDecoder& coder)
    {
        // Each field is assigned from its read, with no test for a missing key, so the defaults of
        // a new record do not survive decoding.
        auto r = std::make_shared<StateRecord>();
        r->phase = coder.decodeInteger("phase").value_or(0);
        r->suiteName = coder.decodeString("suiteName");
        // The number keeps its own kind: an integer -1 and a real 0.5 both read back as they were
        // stored. Text such as "0.5" is refused, not parsed.
        r->progress = coder.decodeNumber("progress");
        r->hostSettings = coder.decodeDictionary("sessionSettings", kSettingsKinds);
        // Null means either that the key is missing or that the object was refused. Only the
        // decoder's failed state tells the two apart.
        r->settings = coder.decodeObjectOfClass<SettingsRecord>("settings");
        r->history = coder.decodeArrayOfObjectsOfClass<HistoryRecord>("history");
        r->errors = coder.decodeArrayOfErrors("errors");
        r->timestamp = coder.decodeReal("timestamp");
        r->blob = coder.decodeData("blob");
        return r;
    }
};

// Holds one plain value of any kind, to carry each kind through an archive.
struct ValueRecord : KeyedCoding {
    // An empty optional means no value was stored, while a present Value() is a stored null. The
    // two must stay distinct through the archive.
    std::optional<Value> value;
    static std::string archiveClassName() { return "ValueRecord"; }
    std::string className() const override { return archiveClassName(); }
    void encodeWithCoder(KeyedEncoder& coder) const override { coder.encodeValue("value", value); }
    static std::shared_ptr<ValueRecord> initWithCoder(KeyedDecoder& coder)
    {
        auto r = std::make_shared<ValueRecord>();
        r->value = coder.decodeValue("value");
        return r;
    }
};

// Builds a history record; `when` is in seconds since 1970 and may have a fraction.
std::shared_ptr<HistoryRecord> entry(std::string suite, double when, bool skipped)
{
    auto h = std::make_shared<HistoryRecord>();
    h->suite = std::move(suite);
    h->date = Date::fromTimeIntervalSince1970(when);
    h->skipped = skipped;
    return h;
}

// Builds a state with every field set, using values that are easy to damage on the way: text
// outside ASCII, fractional seconds, a zero byte and a nested "$class" key.
StateRecord fullState()
{
    StateRecord s;
    s.phase = 4;
    s.suiteName = "Basic \xE2\x9C\x93";
    s.progress = Value(0.5);
    // The innermost dictionary has a "$class" key of its own, so it is stored as {"$class":
    // "$plain", "$value": {"$class": "not a class"}} and must be unwrapped on reading. The null
    // and the integer beside it are stored as they are.
    s.hostSettings = Dictionary{{"displayDeviceIdentifier", true}, {"deviceIdentifier", "W-01"},
                                {"nested", Array{Value(), 2, Dictionary{{"$class", "not a class"}}}}};
    s.settings = std::make_shared<SettingsRecord>();
    s.settings->showIdentifier = true;
    s.settings->identifier = "W-01";
    // The later entry comes first, so sorting the entries by date would change the result. A
    // quarter second is exact in a double at this size, which lets the test compare dates for
    // equality.
    s.history = std::vector{entry("Second", 1.7e9 + 0.25, true), entry("First", 1.7e9, false)};
    // One error has only a domain and a code; the other adds a description, nested user info and a
    // negative code.
    s.errors = std::vector<ErrorPtr>{Error::create("DADeviceStateErrorDomain", 2),
                                     Error::create("other", -1003, "text", Dictionary{{"k", Array{1, "x"}}})};
    s.timestamp = 123456.789;
    // The length is given because the text starts with a zero byte. Without it the string would
    // end at once and the data would be empty.
    s.blob = Data::fromString(std::string("\0\xff", 2));
    return s;
}

// Encodes the object to bytes and reads it back as a T. The result is null, with `error` set, when
// the reading fails.
template <class T>
std::shared_ptr<T> throughBytes(const KeyedCoding& object, ErrorPtr* error)
{
    return KeyedArchive::unarchivedObjectOfClass<T>(KeyedArchive::archivedData(object), error);
}

// An archive of a StateRecord with one field replaced (or removed, for an absent value).
Value stateArchiveWith(const std::string& key, std::optional<Value> value)
{
    // Starts from the archived tree of a full state, so "$class" and the other fields stay valid
    // and a failure can only come from the changed key. The key and value go in exactly as given:
    // no "$" is added and no dictionary is wrapped, which lets a case plant a malformed stored
    // form.
    MutableDictionary d(*KeyedArchive::archivedValue(fullState()).ifDictionary());
    if (value)
        d.set(key, *value);
    else
        d.remove(key);
    return d.build();
}

}

TEST(KeyedArchive, RecordRoundTripsThroughWireBytes)
{
    StateRecord original = fullState();
    ErrorPtr error;
    auto copy = throughBytes<StateRecord>(original, &error);
    // The message is evaluated only when the assertion fails, so the null error of a successful
    // read is not dereferenced.
    ASSERT_NE(copy, nullptr) << error->description();
    EXPECT_EQ(error, nullptr);
    EXPECT_EQ(copy->phase, 4);
    EXPECT_EQ(copy->suiteName, original.suiteName);
    // An empty string from exactDifference means that it found no difference.
    EXPECT_EQ(exactDifference(*copy->progress, Value(0.5)), "");
    EXPECT_EQ(exactDifference(Value(*copy->hostSettings), Value(*original.hostSettings)), "");
    ASSERT_NE(copy->settings, nullptr);
    EXPECT_TRUE(copy->settings->showIdentifier);
    EXPECT_EQ(copy->settings->identifier, "W-01");
    ASSERT_TRUE(copy->history.has_value());
    ASSERT_EQ(copy->history->size(), 2u);
    EXPECT_EQ((*copy->history)[0]->suite, "Second");
    EXPECT_EQ((*copy->history)[0]->date, Date::fromTimeIntervalSince1970(1.7e9 + 0.25));
    EXPECT_TRUE((*copy->history)[0]->skipped);
    EXPECT_EQ((*copy->history)[1]->suite, "First");
    ASSERT_TRUE(copy->errors.has_value());
    ASSERT_EQ(copy->errors->size(), 2u);
    // The copies are new Error objects, so their contents are compared rather than their pointers.
    for (size_t i = 0; i < 2; ++i) {
        const Error &a = *(*original.errors)[i], &b = *(*copy->errors)[i];
        EXPECT_EQ(a.domain(), b.domain());
        EXPECT_EQ(a.code(), b.code());
        EXPECT_EQ(a.localizedDescription(), b.localizedDescription());
        EXPECT_EQ(exactDifference(Value(a.userInfo()), Value(b.userInfo())), "");
    }
    EXPECT_EQ(copy->timestamp, 123456.789);
    EXPECT_EQ(copy->blob, original.blob);
    // Archiving the copy gives the same bytes: nothing was lost or reordered.
    EXPECT_EQ(KeyedArchive::archivedData(*copy), KeyedArchive::archivedData(original));
}

TEST(KeyedArchive, EveryPlainKindRoundTrips)
{
    // Includes the integer limits, a negative zero, a real with a whole value, text outside ASCII
    // and data with a zero byte inside. The case that already looks like a "$plain" wrapper has a
    // "$class" key itself, so it is wrapped once more when stored, and reading must take off just
    // that one layer.
    const Value cases[] = {
        Value(),
        Value(false),
        Value(std::numeric_limits<int64_t>::min()),
        Value(std::numeric_limits<int64_t>::max()),
        Value(-0.0),
        Value(3.0),
        Value("\xE6\x97\xA5\xE6\x9C\xAC"),
        Value(Data::fromString(std::string("a\0b", 3))),
        Value(Date::fromTimeIntervalSince1970(1.5e9 + 0.001)),
        Value(Array{}),
        Value(Dictionary{}),
        Value(Dictionary{{"z", 1}, {"a", Array{Dictionary{}}}}),
        // Plain dictionaries that look like archived objects stay plain dictionaries.
        Value(Dictionary{{"$class", "HistoryRecord"}, {"testSuiteName", "x"}}),
        Value(Dictionary{{"$class", "$plain"}, {"$value", Dictionary{{"$class", 1}}}}),
        Value(Array{Dictionary{{"k", Dictionary{{"$class", Value()}}}}}),
    };
    for (const Value& v : cases) {
        ValueRecord record;
        record.value = v;
        ErrorPtr error;
        auto copy = throughBytes<ValueRecord>(record, &error);
        ASSERT_NE(copy, nullptr) << v.description() << ": " << error->description();
        // This holds for the null case too: a stored null comes back as a present value.
        ASSERT_TRUE(copy->value.has_value());
        EXPECT_EQ(exactDifference(*copy->value, v), "") << v.description();
    }
}

TEST(KeyedArchive, AbsentFieldsStayAbsentAndMissingKeysReadAsAbsent)
{
    StateRecord sparse;
    // Both fields hold values in a new record and have to be cleared to be absent from the
    // archive. The other optional fields already start empty.
    sparse.progress.reset();
    sparse.hostSettings.reset();
    ErrorPtr error;
    auto copy = throughBytes<StateRecord>(sparse, &error);
    ASSERT_NE(copy, nullptr) << error->description();
    EXPECT_EQ(copy->suiteName, std::nullopt);
    EXPECT_EQ(copy->progress, std::nullopt);   // not the -1 a new record starts with
    EXPECT_EQ(copy->hostSettings, std::nullopt);
    EXPECT_EQ(copy->settings, nullptr);
    EXPECT_EQ(copy->history, std::nullopt);
    EXPECT_EQ(copy->timestamp, std::nullopt);

    // The source state has phase 4 and the key is removed, so the 0 below comes from the reader's
    // fallback. This archive is read as a Value tree, without passing through bytes.
    auto noPhase = KeyedArchive::unarchivedObjectOfClass<StateRecord>(stateArchiveWith("phase", std::nullopt), &error);
    ASSERT_NE(noPhase, nullptr);
    EXPECT_EQ(noPhase->phase, 0);
}

TEST(KeyedDecoder, WrongTypeReadsAsAbsentAndMarksTheDecoderFailed)
{
    // One field for each kind of value, plus an archived object, each under a key that names what
    // it holds.
    Dictionary fields{{"int", 1},        {"real", 1.0},         {"bool", true},
                      {"text", "1"},     {"data", Data()},      {"date", Date()},
                      {"list", Array{}}, {"map", Dictionary{}}, {"null", Value()},
                      {"object", KeyedArchive::archivedValue(HistoryRecord{})}};
    using Read = std::function<bool(KeyedDecoder&)>;   // true when the read gave a value
    struct Case { const char* key; const char* read; Read call; };
    // Numbers are not converted in either direction: integer 1 is not a real, and real 1.0 is not
    // an integer. A stored null is not a missing string, and an archived object is not a
    // dictionary although it is stored as one. A date is a plain value, but it is outside the set
    // passed in its case.
    const Case cases[] = {
        {"real", "integer", [](KeyedDecoder& d) { return d.decodeInteger("real").has_value(); }},
        {"bool", "integer", [](KeyedDecoder& d) { return d.decodeInteger("bool").has_value(); }},
        {"text", "integer", [](KeyedDecoder& d) { return d.decodeInteger("text").has_value(); }},
        {"int", "real", [](KeyedDecoder& d) { return d.decodeReal("int").has_value(); }},
        {"int", "bool", [](KeyedDecoder& d) { return d.decodeBool("int").has_value(); }},
        {"text", "number", [](KeyedDecoder& d) { return d.decodeNumber("text").has_value(); }},
        {"int", "string", [](KeyedDecoder& d) { return d.decodeString("int").has_value(); }},
        {"null", "string", [](KeyedDecoder& d) { return d.decodeString("null").has_value(); }},
        {"text", "data", [](KeyedDecoder& d) { return d.decodeData("text").has_value(); }},
        {"real", "date", [](KeyedDecoder& d) { return d.decodeDate("real").has_value(); }},
        {"map", "array", [](KeyedDecoder& d) { return d.decodeArray("map").has_value(); }},
        {"list", "dictionary", [](KeyedDecoder& d) { return d.decodeDictionary("list").has_value(); }},
        {"object", "dictionary", [](KeyedDecoder& d) { return d.decodeDictionary("object").has_value(); }},
        {"object", "value", [](KeyedDecoder& d) { return d.decodeValue("object").has_value(); }},
        {"date", "plist value", [](KeyedDecoder& d) { return d.decodeValue("date", kSettingsKinds).has_value(); }},
        {"map", "object", [](KeyedDecoder& d) { return d.decodeObjectOfClass<HistoryRecord>("map") != nullptr; }},
        {"object", "other object", [](KeyedDecoder& d) { return d.decodeObjectOfClass<SettingsRecord>("object") != nullptr; }},
        {"list", "error", [](KeyedDecoder& d) { return d.decodeError("list") != nullptr; }},
        {"object", "error", [](KeyedDecoder& d) { return d.decodeError("object") != nullptr; }},
        {"map", "objects", [](KeyedDecoder& d) { return d.decodeArrayOfObjectsOfClass<HistoryRecord>("map").has_value(); }},
        {"text", "errors", [](KeyedDecoder& d) { return d.decodeArrayOfErrors("text").has_value(); }},
    };
    for (const auto& c : cases) {
        // A failure sticks to its decoder, so each case needs a new one. With a shared decoder,
        // the first error would remain and hide those of later cases.
        KeyedDecoder decoder(fields);
        EXPECT_FALSE(c.call(decoder)) << c.read << " from " << c.key;
        ASSERT_TRUE(decoder.failed()) << c.read << " from " << c.key;
        EXPECT_EQ(decoder.error()->domain(), "core.archive");
        // The message must name the key, so that a reader of the error can find the field.
        EXPECT_NE(decoder.error()->localizedDescription().find(c.key), std::string::npos)
            << decoder.error()->description();
    }

    // The right type reads, and a missing key is absent without failing.
    KeyedDecoder decoder(fields);
    EXPECT_EQ(decoder.decodeInteger("int"), 1);
    EXPECT_EQ(decoder.decodeReal("real"), 1.0);
    // decodeNumber accepts a boolean and keeps it as one, while decodeInteger refuses the same
    // field above.
    EXPECT_EQ(decoder.decodeNumber("bool"), Value(true));
    EXPECT_EQ(decoder.decodeString("text"), "1");
    // A stored null is a value when read with decodeValue, not an absent one.
    EXPECT_TRUE(decoder.decodeValue("null")->isNull());
    EXPECT_NE(decoder.decodeObjectOfClass<HistoryRecord>("object"), nullptr);
    EXPECT_EQ(decoder.decodeInteger("missing"), std::nullopt);
    EXPECT_EQ(decoder.decodeObjectOfClass<HistoryRecord>("missing"), nullptr);
    // Checked last, so that it covers the reads of the missing keys as well as the matching ones.
    EXPECT_FALSE(decoder.failed());
}

TEST(KeyedArchive, DisallowedOrMalformedFieldFailsTheWholeRecord)
{
    // storedPlain wraps this dictionary because it has a "$class" key. The stored class is then
    // "$plain", so the history reader finds a plain value where it wants an object and reports
    // TypeMismatch, even though the inner name is an allowed one.
    Value plainPosingAsEntry = KeyedArchiveFormat::storedPlain(
        Dictionary{{"$class", "HistoryRecord"}, {"testSuiteName", "forged"}});
    struct Case { const char* what; Value archive; int64_t code; };
    // The two bad errors show how the codes differ. Without "code" the read is merely absent, no
    // error can be built, and the result is Unreadable. With the text "2" the read itself fails as
    // TypeMismatch, and that first failure is kept. The malformed wrapper holds {"a": 1}, which
    // has no "$class" key and so would have been stored without a wrapper.
    const Case cases[] = {
        {"root of another class", KeyedArchive::archivedValue(HistoryRecord{}), KeyedArchiveFormat::ClassNotAllowed},
        {"root not an object", Value(Array{}), KeyedArchiveFormat::TypeMismatch},
        {"root a plain dictionary", Value(Dictionary{{"phase", 1}}), KeyedArchiveFormat::TypeMismatch},
        {"root class marker not text", Value(Dictionary{{"$class", 7}}), KeyedArchiveFormat::TypeMismatch},
        {"history holding another class",
         stateArchiveWith("history", Array{KeyedArchive::archivedValue(SettingsRecord{})}),
         KeyedArchiveFormat::ClassNotAllowed},
        {"history holding a plain dictionary", stateArchiveWith("history", Array{Dictionary{{"a", 1}}}),
         KeyedArchiveFormat::TypeMismatch},
        {"history holding a plain value posing as an entry", stateArchiveWith("history", Array{plainPosingAsEntry}),
         KeyedArchiveFormat::TypeMismatch},
        {"history entry with a wrong field",
         stateArchiveWith("history", Array{Dictionary{{"$class", "HistoryRecord"}, {"date", "yesterday"}}}),
         KeyedArchiveFormat::TypeMismatch},
        {"errors holding a string", stateArchiveWith("errors", Array{"oops"}), KeyedArchiveFormat::TypeMismatch},
        {"error without a code", stateArchiveWith("errors", Array{Dictionary{{"$class", "Error"}, {"domain", "d"}}}),
         KeyedArchiveFormat::Unreadable},
        {"error with a text code",
         stateArchiveWith("errors", Array{Dictionary{{"$class", "Error"}, {"domain", "d"}, {"code", "2"}}}),
         KeyedArchiveFormat::TypeMismatch},
        {"settings holding a date deep inside",
         stateArchiveWith("sessionSettings", Dictionary{{"a", Array{Date()}}}), KeyedArchiveFormat::TypeMismatch},
        {"settings holding an object", stateArchiveWith("sessionSettings", KeyedArchive::archivedValue(HistoryRecord{})),
         KeyedArchiveFormat::TypeMismatch},
        {"settings with a malformed wrapper",
         stateArchiveWith("sessionSettings", Dictionary{{"$class", "$plain"}, {"$value", Dictionary{{"a", 1}}}}),
         KeyedArchiveFormat::TypeMismatch},
        {"nested settings record refused", stateArchiveWith("settings", Dictionary{{"$class", "SettingsRecord"}}),
         KeyedArchiveFormat::Unreadable},
        {"progress as text", stateArchiveWith("progress", "0.5"), KeyedArchiveFormat::TypeMismatch},
        {"timestamp as integer", stateArchiveWith("timestamp", 5), KeyedArchiveFormat::TypeMismatch},
    };
    for (const auto& c : cases) {
        ErrorPtr error;
        // One bad field anywhere, even inside a nested entry, must give no record at all rather
        // than a partly filled one.
        auto state = KeyedArchive::unarchivedObjectOfClass<StateRecord>(c.archive, &error);
        EXPECT_EQ(state, nullptr) << c.what;
        ASSERT_NE(error, nullptr) << c.what;
        EXPECT_EQ(error->domain(), "core.archive") << c.what;
        EXPECT_EQ(error->code(), c.code) << c.what << ": " << error->description();
    }
}

TEST(KeyedArchive, BytesThatDoNotDecodeGiveTheWireError)
{
    auto bytes = KeyedArchive::archivedData(fullState());
    // Cuts the bytes to nothing, to one byte, to half and to one byte short of complete.
    for (size_t n : {size_t(0), size_t(1), bytes.size() / 2, bytes.size() - 1}) {
        ErrorPtr error;
        auto state = KeyedArchive::unarchivedObjectOfClass<StateRecord>(bytes.data(), n, &error);
        EXPECT_EQ(state, nullptr);
        ASSERT_NE(error, nullptr);
        // The domain is that of the byte decoder: the input is refused before any field is looked
        // up.
        EXPECT_EQ(error->domain(), "core.wire");
    }
    ErrorPtr error;
    // The state nests a history array inside the root dictionary and entry dictionaries inside
    // that array, which goes past a depth of 2. The byte limit is 1,048,576.
    auto shallow = KeyedArchive::unarchivedObjectOfClass<StateRecord>(bytes, &error, {.maxBytes = 1 << 20, .maxDepth = 2});
    EXPECT_EQ(shallow, nullptr);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->code(), Wire::TooDeep);
}

TEST(KeyedArchive, RegisteredClassesByName)
{
    // Reading by class name finds the reader through this registration. The calls that name the
    // type in a template argument work in the other tests without it.
    KeyedArchive::registerClass<HistoryRecord>();
    KeyedArchive::registerClass<SettingsRecord>();
    Value entryArchive = KeyedArchive::archivedValue(*entry("A", 1, false));

    ErrorPtr error;
    // The allowed list has two names and the archive decides which one is built. The result is a
    // base pointer, so the cast below shows which class it was.
    auto object = KeyedArchive::unarchivedObjectOfClasses(entryArchive, {"SettingsRecord", "HistoryRecord"}, &error);
    auto asEntry = std::dynamic_pointer_cast<HistoryRecord>(object);
    // The error may be null here, if an object was built but was of another class, so it is tested
    // before use.
    ASSERT_NE(asEntry, nullptr) << (error ? error->description() : "");
    EXPECT_EQ(asEntry->suite, "A");

    struct Case { const char* what; Value archive; std::vector<std::string> allowed; int64_t code; };
    // Each case stops at a later step: the allowed list, then the lookup of a registered reader,
    // then the reader itself.
    const Case cases[] = {
        {"class not in the list", entryArchive, {"SettingsRecord"}, KeyedArchiveFormat::ClassNotAllowed},
        {"allowed but never registered", Value(Dictionary{{"$class", "Unregistered"}}), {"Unregistered"},
         KeyedArchiveFormat::UnknownClass},
        {"registered reader refuses", Value(Dictionary{{"$class", "SettingsRecord"}}), {"SettingsRecord"},
         KeyedArchiveFormat::Unreadable},
    };
    for (const auto& c : cases) {
        // The same error variable serves all cases. Their expected codes differ, so an error left
        // over from the case before would not pass.
        EXPECT_EQ(KeyedArchive::unarchivedObjectOfClasses(c.archive, c.allowed, &error), nullptr) << c.what;
        ASSERT_NE(error, nullptr) << c.what;
        EXPECT_EQ(error->code(), c.code) << c.what << ": " << error->description();
    }
}

TEST(KeyedArchive, FieldKeysThatLookLikeMarkersAreKeptApart)
{
    // Writes field keys that begin with "$". They are stored with one more, as "$$class" and
    // "$$$value", beside the real "$class" marker.
    struct Odd : KeyedCoding {
        static std::string archiveClassName() { return "Odd"; }
        std::string className() const override { return archiveClassName(); }
        void encodeWithCoder(KeyedEncoder& coder) const override
        {
            coder.encodeString("$class", "Impostor");
            coder.encodeInteger("$$value", 2);
        }
        std::optional<std::string> marker;
        std::optional<int64_t> value;
        static std::shared_ptr<Odd> initWithCoder(KeyedDecoder& coder)
        {
            auto o = std::make_shared<Odd>();
            // The reader uses the key as the encoder was given it; the decoder adds the extra "$"
            // in its lookup.
            o->marker = coder.decodeString("$class");
            o->value = coder.decodeInteger("$$value");
            return o;
        }
    };
    Value archive = KeyedArchive::archivedValue(Odd{});
    // The marker still names the real class, not the text written under the field key "$class".
    EXPECT_EQ(*KeyedArchiveFormat::className(archive), "Odd");
    ErrorPtr error;
    auto copy = KeyedArchive::unarchivedObjectOfClass<Odd>(archive, &error);
    ASSERT_NE(copy, nullptr) << error->description();
    EXPECT_EQ(copy->marker, "Impostor");
    EXPECT_EQ(copy->value, 2);
}

TEST(KeyedArchive, ErrorsAreArchivable)
{
    // The user info has a "$class" key, so it must be stored wrapped, and a date, which checks
    // that user info is not limited to the settings kinds.
    auto original = Error::create("core.test", -42, "it broke",
                                  Dictionary{{"path", "/var/x"}, {"$class", "plain"}, {"when", Date()}});
    Value archive = KeyedArchive::archivedError(*original);
    ErrorPtr error;
    ErrorPtr copy = KeyedArchive::unarchivedError(Wire::decode(Wire::encode(archive), nullptr), &error);
    ASSERT_NE(copy, nullptr) << error->description();
    EXPECT_EQ(copy->domain(), "core.test");
    EXPECT_EQ(copy->code(), -42);
    EXPECT_EQ(copy->localizedDescription(), "it broke");
    EXPECT_EQ(exactDifference(Value(copy->userInfo()), Value(original->userInfo())), "");

    // The domain is missing here and the code is present. Both are required, so no error object is
    // built and the failure is Unreadable.
    EXPECT_EQ(KeyedArchive::unarchivedError(Value(Dictionary{{"$class", "Error"}, {"code", 1}}), &error), nullptr);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->code(), KeyedArchiveFormat::Unreadable);
}
