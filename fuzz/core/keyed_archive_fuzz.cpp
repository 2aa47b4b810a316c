/*
 * Feeds any bytes to the keyed unarchiver with Record as the expected class, then checks that a
 * failure carries an error and that a success survives a second trip. Reading goes through
 * Record::initWithCoder, which asks the decoder for nested Record and Entry objects; writing goes
 * back through the encodeWithCoder methods under the same keys. Both classes are registered once,
 * before the first read. The final comparison is between archives, not fields, so encoding one
 * record must give the same bytes each time.
 */
#include <Core/KeyedArchive.h>
#include <Core/Wire.h>
#include <cstdlib>

using namespace core;

namespace {

// A record with a field of every kind a decoder reads, nested records and arrays of them.
struct Entry : KeyedCoding {
    // The fields are optional so that one without a value is left out of the archive instead of
    // being written as an empty text or false.
    std::optional<std::string> name;
    std::optional<Date> date;
    std::optional<bool> skipped;
    static std::string archiveClassName() { return "Entry"; }
    std::string className() const override { return archiveClassName(); }
    void encodeWithCoder(KeyedEncoder& c) const override
    {
        if (name)
            c.encodeString("name", *name);
        if (date)
            c.encodeDate("date", *date);
        if (skipped)
            c.encodeBool("skipped", *skipped);
    }
    // The keys must match those in encodeWithCoder: a key changed on one side only is lost on the
    // second read, and the archives then differ.
    static std::shared_ptr<Entry> initWithCoder(KeyedDecoder& c)
    {
        auto e = std::make_shared<Entry>();
        e->name = c.decodeString("name");
        e->date = c.decodeDate("date");
        e->skipped = c.decodeBool("skipped");
        return e;
    }
};

struct Record : KeyedCoding {
    std::optional<int64_t> phase;
    // A Value can keep integer and real apart, which the plain double of timestamp cannot.
    std::optional<Value> progress;
    std::optional<double> timestamp;
    std::optional<Data> blob;
    std::optional<Dictionary> settings;
    std::optional<Array> list;
    std::shared_ptr<Record> child;
    std::shared_ptr<KeyedCoding> any;
    std::optional<std::vector<std::shared_ptr<Entry>>> history;
    std::optional<std::vector<ErrorPtr>> errors;
    ErrorPtr lastError;

    static std::string archiveClassName() { return "Record"; }
    std::string className() const override { return archiveClassName(); }
    void encodeWithCoder(KeyedEncoder& c) const override
    {
        if (phase)
            c.encodeInteger("phase", *phase);
        // Unlike the guarded fields around it, this one is passed on even when empty, as are
        // child, any and lastError.
        c.encodeValue("progress", progress);
        if (timestamp)
            c.encodeReal("timestamp", *timestamp);
        if (blob)
            c.encodeData("blob", *blob);
        if (settings)
            c.encodeValue("settings", Value(*settings));
        if (list)
            c.encodeValue("list", Value(*list));
        c.encodeObject("child", child);
        c.encodeObject("any", any);
        if (history)
            c.encodeObjects("history", *history);
        if (errors)
            c.encodeErrors("errors", *errors);
        c.encodeError("lastError", lastError);
    }
    static std::shared_ptr<Record> initWithCoder(KeyedDecoder& c)
    {
        auto r = std::make_shared<Record>();
        r->phase = c.decodeInteger("phase");
        r->progress = c.decodeNumber("progress");
        r->timestamp = c.decodeReal("timestamp");
        r->blob = c.decodeData("blob");
        // Settings names the kinds of value it accepts, while list below is decoded without such a
        // set.
        r->settings = c.decodeDictionary("settings", {ValueKind::Null, ValueKind::Boolean, ValueKind::Integer,
                                                      ValueKind::Real, ValueKind::String, ValueKind::Array,
                                                      ValueKind::Dictionary});
        r->list = c.decodeArray("list");
        r->child = c.decodeObjectOfClass<Record>("child");
        // "Unregistered" is allowed here but never registered below, so an archive naming it
        // reaches the case of a permitted class that has no decoder.
        r->any = c.decodeObjectOfClasses("any", {"Entry", "Record", "Unregistered"});
        r->history = c.decodeArrayOfObjectsOfClass<Entry>("history");
        r->errors = c.decodeArrayOfErrors("errors");
        r->lastError = c.decodeError("lastError");
        return r;
    }
};

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The static's initializer runs on the first input only; later inputs reuse the registrations.
    static const bool registered = [] {
        KeyedArchive::registerClass<Entry>();
        KeyedArchive::registerClass<Record>();
        return true;
    }();
    (void)registered;
    ErrorPtr error;
    // The limits bound what a hostile length or nesting can cost: 1 MiB of input and 32 levels.
    auto record = KeyedArchive::unarchivedObjectOfClass<Record>(data, size, &error,
                                                                {.maxBytes = 1 << 20, .maxDepth = 32});
    if (!record) {
        if (!error)
            std::abort();   // a failure always says why
        return 0;
    }
    // What was read archives to bytes that read back to the same record.
    std::vector<uint8_t> archived = KeyedArchive::archivedData(*record);
    // No limits are passed here, so the call's defaults apply to bytes the archiver itself
    // produced.
    auto again = KeyedArchive::unarchivedObjectOfClass<Record>(archived, &error);
    if (!again || KeyedArchive::archivedData(*again) != archived)
        std::abort();
    return 0;
}
