#include "platform/shell.h"
#include "platform/ascii.h"

#include "platform/process.h"

namespace qf {
namespace {

Result<void> succeeded(const Result<int>& status, std::string_view program) {
    if (!status) return std::unexpected(status.error());
    if (*status != 0)
        return std::unexpected(
            make_error(ErrorKind::Other, std::string(program) + " exited with status " + std::to_string(*status)));
    return {};
}

// Trailing separators name the same item; without them parent_path() finds the real parent.
std::filesystem::path without_trailing_slashes(std::filesystem::path path) {
    std::string text = path.native();
    while (text.size() > 1 && text.ends_with('/')) text.pop_back();
    return text;
}

// The file URI of an absolute path: every byte but unreserved characters and "/" percent-encoded.
std::string file_uri(const std::filesystem::path& absolute) {
    std::string uri = "file://";
    for (const char c : absolute.native()) {
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
                           byte == '-' || byte == '.' || byte == '_' || byte == '~' || byte == '/';
        if (plain) {
            uri += c;
        } else {
            uri += '%';
            uri += UPPER_HEX_DIGITS[byte >> 4];
            uri += UPPER_HEX_DIGITS[byte & 0xF];
        }
    }
    return uri;
}

}  // namespace

Result<void> open_with_default_handler(const std::string& target) {
    return succeeded(run_process({"xdg-open", target}), "xdg-open");
}

Result<void> show_in_file_manager(const std::filesystem::path& path) {
    std::error_code ec;
    const auto absolute = without_trailing_slashes(std::filesystem::absolute(path, ec));
    if (ec) return std::unexpected(error_from_errno(ec.value()));

    // gdbus reads its arguments as GVariant text. The URI is percent-encoded down to letters,
    // digits, "-._~/" and "%", so it can never close the quoted string it sits in.
    const std::string items = "['" + file_uri(absolute) + "']";
    const auto shown = run_captured({"gdbus", "call", "--session", "--dest", "org.freedesktop.FileManager1",
                                     "--object-path", "/org/freedesktop/FileManager1", "--method",
                                     "org.freedesktop.FileManager1.ShowItems", items, "''"});
    if (shown && shown->exit_status == 0) return {};
    // Absolute, so the folder can never be mistaken for an option of xdg-open.
    return open_with_default_handler(absolute.parent_path().native());
}

}  // namespace qf
