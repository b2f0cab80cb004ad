/*
 * Finds the root folder of the BBS, and a few defaults, from the parameter file that the TARN
 * environment variable names, or takes the current directory when TARN is not set.
 * decode_bbs_parameters does the reading for two callers. bbs_root_before_configuration needs no
 * settings, picks the layout by the file's version byte and only returns a path. locate_bbs goes
 * by the configured kind, prints what goes wrong and fills the shared bbs_parameters() and the run
 * state's bbs_root.
 */
#include "config/bbs_location.h"

#include <cstdio>

#include "config/settings.h"
#include "host/env.h"
#include "host/files/file_io.h"
#include "host/files/paths.h"
#include "host/little_endian.h"
#include "runtime/run_state.h"
#include "term/diagnostics.h"
#include "term/display.h"

namespace tk {

namespace {

constexpr std::size_t PARAMETER_FILE_LIMIT = 65535;
constexpr std::size_t UPLOADER_MAX = 256;

// version is the first byte a file of this layout must have, and root_at is where the root's
// 16-bit offset lies. That offset counts from text_base: in the 1.10 layout a 10 stored at 494
// puts the text at 624 + 10 = 634.
struct Layout {
    std::uint8_t version;
    std::size_t text_base;
    std::size_t root_at;
};
constexpr Layout LAYOUT_110{17, 624, 494};
constexpr Layout LAYOUT_170{18, 796, 548};

// The text at a 16-bit signed offset into the text area; none for an offset of 0 or below.
std::optional<std::string> text_at(std::string_view bytes, std::size_t base, std::size_t field) {
    // Read as signed, so a stored 0xFFFF is -1 and means no text.
    auto offset = static_cast<std::int16_t>(host::get_u16(bytes, field));
    if (offset <= 0 || field + 2 > bytes.size()) return std::nullopt;
    return host::get_text(bytes, base + static_cast<std::size_t>(offset), bytes.size());
}

}  // namespace

BbsParameters& bbs_parameters() {
    static BbsParameters p;
    return p;
}

bool decode_bbs_parameters(std::string_view bytes, int bbs_kind, BbsParameters& out, int& version) {
    const Layout& layout = bbs_kind == 1 ? LAYOUT_110 : LAYOUT_170;
    // Set before the version is tested, so that a caller can name the version that was refused;
    // out is still untouched then.
    version = host::get_u8(bytes, 0);
    if (bytes.empty() || version != layout.version) return false;
    auto root = text_at(bytes, layout.text_base, layout.root_at);
    if (bbs_kind == 1) {
        if (root) out.root = *root;
        return true;
    }
    // In this layout a missing or empty text leaves the caller's value in place, which is how the
    // root preset by the callers survives.
    auto lastuser = text_at(bytes, layout.text_base, 644);
    if (lastuser && !lastuser->empty()) out.lastuser_directory = *lastuser;
    auto uploader = text_at(bytes, layout.text_base, 570);
    if (uploader && !uploader->empty()) out.default_uploader = uploader->substr(0, UPLOADER_MAX);
    if (root && !root->empty()) out.root = *root;
    return true;
}

std::string parameter_file_name(std::string tarn) {
    // Only the file's own name decides: a dot in a folder's name is no extension.
    std::size_t name_at = tarn.find_last_of("\\/:");
    // "C:\BBS.X\TARN" gets ".prm" because the search starts after the last separator; "TARN.CFG"
    // stays as it is.
    if (tarn.find('.', name_at == std::string::npos ? 0 : name_at + 1) == std::string::npos)
        tarn += ".prm";
    return tarn;
}

std::string bbs_root_before_configuration() {
    auto tarn = host::get_env("TARN");
    if (!tarn) return host::current_directory().substr(0, 258);
    const std::string name = parameter_file_name(*tarn);
    auto bytes = host::read_file(name, PARAMETER_FILE_LIMIT);
    if (!bytes || bytes->empty()) return {};
    BbsParameters p;
    std::size_t cut = name.find_last_of("\\/");
    // The default root is the parameter file's folder with its separator: "C:\BBS\TARN.prm" gives
    // "C:\BBS\". It stands when the version is neither of the two or the file holds no root.
    p.root = cut == std::string::npos ? std::string() : name.substr(0, cut + 1);
    // The version byte tells the layout: 17 for 1.10, 18 for 1.20 and 1.70.
    const int version = host::get_u8(*bytes, 0);
    int ignored = 0;
    // The version was matched just above, so the decoders cannot refuse it.
    if (version == LAYOUT_110.version) (void)decode_bbs_parameters(*bytes, 1, p, ignored);
    // Any kind other than 1 selects the second layout, so 2 serves for both of its versions.
    if (version == LAYOUT_170.version) (void)decode_bbs_parameters(*bytes, 2, p, ignored);
    return p.root;
}

void locate_bbs() {
    BbsParameters& p = bbs_parameters();
    // Starts from defaults, so a repeated call keeps nothing of the last one; the early returns on
    // errors below leave bbs_root empty.
    p = BbsParameters{};
    run_state().bbs_root.clear();
    int kind = settings().bbs_kind;
    if (kind == 0) return;
    auto tarn = host::get_env("TARN");
    if (!tarn) {
        p.root = host::current_directory().substr(0, 258);
        run_state().bbs_root = p.root;
        return;
    }
    const std::string name = parameter_file_name(*tarn);
    if (!host::dos_exists(name)) {
        screen_print("unable to locate %s\n", name.c_str());
        return;
    }
    auto bytes = host::read_file(name, PARAMETER_FILE_LIMIT);
    if (!bytes) {
        screen_print("couldn't open `%s'\n", name.c_str());
        show_error_text("");
        return;
    }
    if (bytes->empty()) {
        screen_print("unable to read `%s'\n", name.c_str());
        show_error_text("");
        return;
    }
    std::size_t cut = name.find_last_of("\\/");
    p.root = cut == std::string::npos ? std::string() : name.substr(0, cut + 1);
    int version = 0;
    if (!decode_bbs_parameters(*bytes, kind, p, version))
        std::printf("don't understand version %d prm file\n", version);
    // Reached after a refused version too: the root is then the parameter file's folder.
    run_state().bbs_root = p.root;
}

}  // namespace tk
