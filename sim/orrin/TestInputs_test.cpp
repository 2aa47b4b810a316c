/*
 * Checks identifier parsing, the merging of file and parameters, and the limits on which files are
 * read. The merge cases call buildFromText with a made-up file name and need no disk, while the
 * file cases go through build with real paths in a temporary folder. Errors are mostly compared
 * word for word, so rewording a message in TestInputs.cpp means changing it here too.
 */
#include <sim/orrin/TestInputs.h>

#include <Core/Json.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using orrin::TestInputs;

TEST(TestInputs, IdentifiersAreNumbersWithOrWithoutTheirName)
{
    struct Case {
        const char* text;
        std::optional<int64_t> id;
    };
    // The refusals take different ways: "0" and "-5" parse but are not positive, "42a" leaves a
    // character over, "Diagnostic-" leaves no digits, and "diagnostic-1" keeps its prefix, because
    // case matters, and is then too long.
    const Case cases[] = {{"4282", 4282},         {"Diagnostic-3734", 3734}, {"0", std::nullopt},
                          {"-5", std::nullopt},   {"42a", std::nullopt},     {"Diagnostic-", std::nullopt},
                          {"", std::nullopt},     {"diagnostic-1", std::nullopt}, {"99999999999", std::nullopt}};
    for (const auto& c : cases)
        EXPECT_EQ(TestInputs::parseIdentifier(c.text), c.id) << c.text;
}

TEST(TestInputs, ParametersOnTopOfTheFile)
{
    struct Case {
        std::optional<std::string> file;
        std::vector<std::string> params;
        std::string expected;   // JSON of the inputs, or the error
    };
    // Results are compared as JSON text, so the order of keys counts too: parameters appear in the
    // order given, and "parameters" stays ahead of "predicates" although it is set a second time.
    const Case cases[] = {
        {std::nullopt, {}, "{}"},
        {std::nullopt, {"count=3", "name=abc", "list=[1,2]", "on=true", "empty="},
         R"({"parameters":{"count":3,"name":"abc","list":[1,2],"on":true,"empty":""}})"},
        {R"({"parameters":{"a":1,"b":2},"predicates":{"p":true}})", {"b=\"two\""},
         R"({"parameters":{"a":1,"b":"two"},"predicates":{"p":true}})"},
        {R"({"specifications":{}})", {}, R"({"specifications":{}})"},
        {std::nullopt, {"novalue"}, "error: --param novalue: expected KEY=VALUE"},
        {std::nullopt, {"=3"}, "error: --param =3: expected KEY=VALUE"},
        {R"([1,2])", {}, "error: in.json: expected a JSON object of inputs"},
        {R"({"mode":"pass"})", {}, "error: in.json: unknown inputs key \"mode\" (expected parameters, predicates or specifications)"},
        {R"({"parameters":5})", {}, "error: in.json: \"parameters\" must be an object"},
    };
    for (const auto& c : cases) {
        std::string error;
        auto inputs = TestInputs::buildFromText(c.file, "in.json", c.params, &error);
        // Folds success and failure into one string, so that a single table can expect either.
        std::string got = inputs ? core::Json::write(*inputs) : "error: " + error;
        EXPECT_EQ(got, c.expected);
    }
}

TEST(TestInputs, MalformedJsonNamesTheFile)
{
    std::string error;
    EXPECT_FALSE(TestInputs::buildFromText(std::string("{\"parameters\": "), "in.json", {}, &error));
    // Only the start is compared, since the rest is the JSON parser's own wording.
    EXPECT_EQ(error.rfind("in.json: ", 0), 0u) << error;
    EXPECT_FALSE(TestInputs::build(std::string("/nonexistent/inputs.json"), {}, &error));
    EXPECT_EQ(error, "/nonexistent/inputs.json: cannot read: No such file or directory");
}

TEST(TestInputs, OnlyARegularFileWithinTheLimitIsRead)
{
    char folder[] = "/tmp/orrin-inputs-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    std::string dir = folder;
    ASSERT_EQ(::mkfifo((dir + "/fifo.json").c_str(), 0600), 0);   // nobody writes: an open would wait forever
    ASSERT_EQ(::mkdir((dir + "/folder.json").c_str(), 0700), 0);
    // One byte over the limit, the smallest size that must be refused.
    std::ofstream(dir + "/big.json") << std::string(TestInputs::kMaxFileBytes + 1, ' ');
    // The JSON text is 24 bytes long, so the padding brings the file to exactly kMaxFileBytes, the
    // largest size accepted. Trailing spaces are valid JSON whitespace. If the JSON changes, the
    // 24 must change with it.
    std::ofstream(dir + "/fits.json") << "{\"parameters\": {\"a\": 1}}" << std::string(TestInputs::kMaxFileBytes - 24, ' ');
    struct Case { const char* name; const char* error; };
    const Case cases[] = {
        {"fifo.json", "not a regular file"},
        {"folder.json", "not a regular file"},
        {"big.json", "larger than 1048576 bytes"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(TestInputs::build(dir + "/" + c.name, {}, &error)) << c.name;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
        EXPECT_EQ(error.find(dir + "/" + c.name), 0u) << "names the file: " << error;
    }
    std::string error;
    auto inputs = TestInputs::build(dir + "/fits.json", {}, &error);
    ASSERT_TRUE(inputs) << error;
    EXPECT_TRUE(inputs->contains("parameters"));
    std::filesystem::remove_all(dir);
}
