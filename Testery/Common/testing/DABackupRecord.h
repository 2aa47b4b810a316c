// Testery/Common/testing/DABackupRecord.h
#pragma once
#include <Testery/Common/testing/DACheckHarness.h>
#include <string>
#include <vector>

// A "backup" record of a fixture's general log, and the event the backup and restore checks report for one.
struct DABackupRecord {
    double at;                         // fixture seconds
    std::vector<std::string> fields;   // after the type "backup"

    // Writes the records to the user's general log, in the order given.
    static void writeAll(DACheckWatch& watch, const std::vector<DABackupRecord>& records)
    {
        for (const auto& record : records)
            watch.record(fixtureDate(record.at), "backup", record.fields);
    }

    // The reported event: its date text, its engine (null when the record names none) and its result code (null
    // when the record has none that reads as a number).
    static core::Value event(double at, const char* engine, core::Value code)
    {
        return core::Dictionary{{"date", resultDateText(fixtureDate(at))},
                                {"engine", engine ? core::Value(engine) : core::Value::null()},
                                {"code", code}};
    }
};
