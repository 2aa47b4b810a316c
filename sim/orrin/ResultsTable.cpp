/*
 * Formats the results of a session as an aligned text table and as a one-line count. The test
 * catalogue supplies the titles, the meanings and the verdict on each status, so passing depends
 * on the test as well as on the number. Rows without a status show dashes and are counted apart.
 */
#include <sim/orrin/ResultsTable.h>

#include <sim/orrin/TestCatalogue.h>
#include <algorithm>
#include <array>
#include <cstdio>

namespace orrin {

namespace {

std::string duration(const std::optional<double>& seconds)
{
    if (!seconds)
        return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", *seconds);
    return text;
}

}

int ResultsTable::passed() const
{
    return static_cast<int>(std::count_if(m_rows.begin(), m_rows.end(), [](const Row& r) {
        // The status is checked first because a row without one has no value to judge.
        return r.status && TestCatalogue::isPass(r.testId, *r.status);
    }));
}

int ResultsTable::withoutResult() const
{
    return static_cast<int>(std::count_if(m_rows.begin(), m_rows.end(), [](const Row& r) { return !r.status; }));
}

std::string ResultsTable::render() const
{
    using Line = std::array<std::string, 5>;
    // The headings are the first line, so they take part in the width calculation like the other
    // rows.
    std::vector<Line> lines{{"TEST", "WHAT IT CHECKS", "STATUS", "MEANING", "DURATION"}};
    for (const Row& r : m_rows)
        lines.push_back({"Diagnostic-" + std::to_string(r.testId), TestCatalogue::title(r.testId),
                         r.status ? std::to_string(*r.status) : "-",
                         r.status ? TestCatalogue::statusMeaning(r.testId, *r.status) : "no result reported",
                         duration(r.duration)});
    std::array<size_t, 5> width{};
    for (const Line& l : lines)
        for (size_t c = 0; c < l.size(); ++c)
            width[c] = std::max(width[c], l[c].size());
    std::string out;
    for (const Line& l : lines) {
        std::string text;
        for (size_t c = 0; c < l.size(); ++c) {
            // STATUS and DURATION are right-aligned: under the six-letter heading, "-101" gets two
            // spaces in front. A left-aligned last column would get no padding, which avoids
            // trailing spaces.
            bool rightAligned = c == 2 || c == 4;
            std::string pad(width[c] - l[c].size(), ' ');
            text += rightAligned ? pad + l[c] : l[c] + (c + 1 < l.size() ? pad : "");
            if (c + 1 < l.size())
                text += "  ";
        }
        out += text + "\n";
    }
    return out;
}

std::string ResultsTable::summary() const
{
    int total = static_cast<int>(m_rows.size());
    int ok = passed();
    int none = withoutResult();
    // Passed rows have a status, so the two groups cannot overlap: 4 rows with 1 passed and 1
    // missing leave 2.
    int other = total - ok - none;
    std::string text = std::to_string(total) + (total == 1 ? " test: " : " tests: ") + std::to_string(ok) + " passed";
    text += ", " + std::to_string(other) + " with findings or failures";
    if (none)
        text += ", " + std::to_string(none) + " without a result";
    return text;
}

}
