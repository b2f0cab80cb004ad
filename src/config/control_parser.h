// The control-file language: keyword lines that fill Settings and the list-section chain.
// The parser works on lines in memory; parse_control_file is the thin file wrapper.
#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "config/settings.h"

namespace tk {

// Receives each line of a complaint: first the offending control-file line, then the message.
using ComplaintSink = std::function<void(std::string_view text)>;

// Control-file lines are read with a limit of 512 characters (at most 511 per read).
constexpr std::size_t CONTROL_LINE_LIMIT = 512;

class ControlParser {
  public:
    // section_counter 1 for a control file of its own, 0 for one shared through HALCYON
    // (only its "begin tarn-kel" ... "end tarn-kel" section counts). Sets up the start state
    // in `s`: drive assignments cleared, the first section with its defaults, count 0.
    ControlParser(Settings& s, int section_counter, ComplaintSink sink);

    // One line as read (a line end and comments are cut here).
    void line(std::string_view raw);
    // The end-of-file steps that do not end the program: drops the unfinished last section.
    // False when no "tarn" line was seen.
    [[nodiscard]] bool finish();

  private:
    void keyword_line(std::string_view line);
    void complain(std::string_view message);
    ListSection& section() { return s_.sections.back(); }
    void close_section();

    Settings& s_;
    int section_counter_;
    ComplaintSink sink_;
    bool version_given_ = false;
    std::string current_line_;
};

// Splits bytes into lines as a text-mode read of at most 511 characters per line does,
// and feeds them to the parser. Returns ControlParser::finish().
[[nodiscard]] bool parse_control_text(std::string_view bytes, Settings& s, int section_counter,
                                      const ComplaintSink& sink);

// Why a control file could not be taken.
enum class ControlFileError { none, unreadable, no_tarn_version };
// Reads the named control file into settings() and computes the operator rights; the error
// when it cannot be read or names no BBS version. Complaints go to the message line.
[[nodiscard]] ControlFileError parse_control_file(const std::string& name, int section_counter);

// The default sink: each text through the message line.
void complain_to_message_line(std::string_view text);

}  // namespace tk
