// The BBS's own parameter file (named by TARN): the BBS root, and for 1.20/1.70 the
// default uploader name and the last-user directory.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace tk {

struct BbsParameters {
    std::string root;                             // also copied to run_state().bbs_root
    std::optional<std::string> default_uploader;  // at most 256 characters
    std::optional<std::string> lastuser_directory;
};

// The result of this run's locate_bbs.
BbsParameters& bbs_parameters();

// Reads the fields of a parameter file into `out` for a BBS version kind. `out.root` must
// hold the directory of the file already; it is replaced by the file's root text when
// there is one. Returns false when the version byte is wrong (the message is printed by the
// caller with the version read in `version`).
[[nodiscard]] bool decode_bbs_parameters(std::string_view bytes, int bbs_kind, BbsParameters& out,
                                         int& version);

// The name of the parameter file TARN names: ".prm" is added when the file's own name (the
// last component) has no dot.
std::string parameter_file_name(std::string tarn);

// The BBS root as far as TARN alone tells it, before the control file is read (the first
// command-line pass needs it for the caller's record): the root text of the parameter file
// in the layout its version byte names, else the file's directory; the current directory
// when TARN is not set; empty when the file cannot be read. Prints nothing.
std::string bbs_root_before_configuration();

// Locates the BBS for settings().bbs_kind and sets bbs_parameters() and run_state().bbs_root.
// Never ends the program: failures leave the root empty or partial.
void locate_bbs();

}  // namespace tk
