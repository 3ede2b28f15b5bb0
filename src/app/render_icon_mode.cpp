/*
 * Draws the icon at the requested size, encodes it as PNG and writes the file; a step that fails
 * ends the mode with status 1.
 */
#include "app/render_icon_mode.h"

#include "app/icon.h"
#include "app/icon_png.h"
#include "app/icon_request.h"

namespace qf {

int run_render_icon_mode(const std::vector<std::string>& args) {
    const IconRequest request = icon_request(args);
    if (request.size == 0 || request.size > MAX_APP_ICON_SIZE) {
        print_icon_line("cannot render the icon at " + std::to_string(request.size) +
                        " pixels: the size must be from 1 to " + std::to_string(MAX_APP_ICON_SIZE));
        return 1;
    }
    auto image = render_app_icon(request.size);
    if (!image) {
        print_icon_line("cannot render the icon at " + std::to_string(request.size) + " pixels: " + image.error().text);
        return 1;
    }
    // PNG stores colours not multiplied by their alpha, so the pixels are converted in place
    // before they are encoded.
    to_straight_alpha(image->rgba);
    auto png = encode_icon_png(*image);
    if (!png) {
        print_icon_line("could not write " + request.out + ": " + png.error().text);
        return 1;
    }
    return write_icon_file(request.out, *png);
}

}  // namespace qf
