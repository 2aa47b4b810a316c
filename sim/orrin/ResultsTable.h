// sim/orrin/ResultsTable.h
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orrin {

// The table printed at the end of a session: one row per started test, in start order.
class ResultsTable {
public:
    struct Row {
        int64_t testId = 0;
        std::optional<int64_t> status;      // absent: the host got no result for it
        std::optional<double> duration;     // seconds
        std::string suite;
    };

    void add(Row row) { m_rows.push_back(std::move(row)); }
    const std::vector<Row>& rows() const { return m_rows; }

    // Columns TEST, WHAT IT CHECKS, STATUS, MEANING, DURATION, aligned; each line ends with "\n".
    std::string render() const;
    // "9 tests: 6 passed, 2 with findings, 1 without a result"
    std::string summary() const;

    int passed() const;
    int withoutResult() const;

private:
    std::vector<Row> m_rows;
};

}
