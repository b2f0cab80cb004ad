// The manual names what the program reads: every option letter the command line takes, the
// long options, and every environment variable read anywhere in src/. The lists come from
// the sources themselves, so a new option or variable without its entry fails here.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace tk {
namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

const std::string& manual() {
    static const std::string text = read_file(fs::path(TK_SOURCE_DIR) / "docs/tarn-kel.1");
    return text;
}

// The option letters of the command line's switch, and the long options it compares.
std::set<std::string> options_read() {
    const std::string source = read_file(fs::path(TK_SOURCE_DIR) / "src/driver/command_line.cpp");
    std::set<std::string> options;
    const std::size_t sw = source.find("switch (option)");
    const std::string body = source.substr(sw, source.find("\n    }\n", sw) - sw);
    const std::regex letter(R"(case '(.)':)");
    for (std::sregex_iterator i(body.begin(), body.end(), letter), end; i != end; ++i)
        options.insert(std::string("-") + (*i)[1].str());
    const std::regex long_option(R"re(arg == "(--[a-z-]+)")re");
    for (std::sregex_iterator i(source.begin(), source.end(), long_option), end; i != end; ++i)
        options.insert((*i)[1].str());
    return options;
}

// Names in capitals given to getenv or get_env on the line itself or on the line before
// (a name built or chosen there, as "TARN_KEL_PORT" + n or a list of interpreters).
std::set<std::string> variables_read() {
    std::set<std::string> names;
    const std::regex reads(R"(\bget_?env\s*\()");
    const std::regex name(R"re("([A-Z][A-Z0-9_-]+)")re");
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(TK_SOURCE_DIR) / "src")) {
        if (entry.path().extension() != ".cpp") continue;
        const std::vector<std::string> lines = lines_of(read_file(entry.path()));
        for (std::size_t n = 0; n < lines.size(); ++n) {
            if (!std::regex_search(lines[n], reads)) continue;
            for (std::size_t k = n == 0 ? 0 : n - 1; k <= n; ++k)
                for (std::sregex_iterator i(lines[k].begin(), lines[k].end(), name), end; i != end;
                     ++i)
                    names.insert((*i)[1].str());
        }
    }
    return names;
}

// The text of a section of the manual, from its .SH line to the next.
std::string section(const std::string& name) {
    const std::string& text = manual();
    const std::size_t start = text.find(".SH " + name + "\n");
    if (start == std::string::npos) return {};
    const std::size_t end = text.find("\n.SH ", start + 1);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// Whether `text` holds `word` as a whole word (not followed by a letter or digit).
bool holds_word(const std::string& text, const std::string& word) {
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        const std::size_t next = at + word.size();
        if (next >= text.size() || !std::isalnum(static_cast<unsigned char>(text[next])))
            return true;
    }
    return false;
}

// roff writes a hyphen as \-.
std::string in_roff(const std::string& text) {
    std::string out;
    for (char c : text)
        out += c == '-' ? std::string("\\-") : std::string(1, c);
    return out;
}

TEST(ManPage, NamesEveryOptionTheCommandLineTakes) {
    const std::set<std::string> options = options_read();
    // The option letters of the usage text and the ones added to them are all found.
    for (const char* known :
         {"-l", "-c", "-a", "-b", "-p", "-t", "-u", "-h", "-?", "--help", "--version"})
        EXPECT_EQ(options.count(known), 1u) << known;
    const std::string options_section = section("OPTIONS");
    ASSERT_FALSE(options_section.empty());
    for (const std::string& option : options)
        EXPECT_TRUE(holds_word(options_section, in_roff(option)))
            << option << " is not in the OPTIONS of docs/tarn-kel.1";
}

TEST(ManPage, NamesEveryEnvironmentVariableTheProgramReads) {
    const std::set<std::string> variables = variables_read();
    for (const char* known : {"TARN_KEL_DRIVES", "TARN", "TARN-KEL", "TARN_KEL", "HALCYON",
                              "TARN_KEL_PORT", "COMSPEC", "SHELL", "TARN_KEL_TEST_EXIT"})
        EXPECT_EQ(variables.count(known), 1u) << known;
    const std::string environment = section("ENVIRONMENT");
    ASSERT_FALSE(environment.empty());
    for (const std::string& variable : variables)
        EXPECT_NE(environment.find(in_roff(variable)), std::string::npos)
            << variable << " is not in the ENVIRONMENT of docs/tarn-kel.1";
}

TEST(ManPage, RendersWithoutWarnings) {
    if (std::system("command -v man >/dev/null 2>&1") != 0) GTEST_SKIP() << "no man here";
    const std::string page = (fs::path(TK_SOURCE_DIR) / "docs/tarn-kel.1").string();
    const std::string command = "MANWIDTH=80 man --warnings -l '" + page + "' 2>&1 >/dev/null";
    std::string warnings;
    if (std::FILE* p = ::popen(command.c_str(), "r")) {
        char buf[512];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
            warnings.append(buf, n);
        EXPECT_EQ(::pclose(p), 0) << warnings;
    }
    EXPECT_EQ(warnings, "");
}

}  // namespace
}  // namespace tk
