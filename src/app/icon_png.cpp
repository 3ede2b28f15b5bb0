/*
 * Converts icon pixels to and from PNG bytes in memory through libpng's simplified API, as 8-bit
 * RGBA rows without padding.
 */
#include "app/icon_png.h"

#include <png.h>

#include <cstring>
#include <new>

namespace qf {

Result<std::vector<std::uint8_t>> encode_icon_png(const IconImage& straight) {
    png_image image;
    // libpng expects the struct zeroed, its opaque pointer included, before the version is set.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = straight.width;
    image.height = straight.height;
    image.format = PNG_FORMAT_RGBA;  // 8-bit channels, not premultiplied, written as they are

    std::vector<std::uint8_t> bytes;
    try {
        // An upper bound, so the image is compressed only once.
        bytes.resize(PNG_IMAGE_PNG_SIZE_MAX(image));
    } catch (const std::bad_alloc&) {
        return std::unexpected(make_error(ErrorKind::Other, "not enough memory to encode the image"));
    }
    png_alloc_size_t written = bytes.size();
    // The variable written goes in as the buffer's capacity and comes out as the PNG's length, to
    // which the buffer is then cut. The pixels must fill width x height x 4 bytes, since a row
    // stride of 0 means tightly packed rows.
    if (!png_image_write_to_memory(&image, bytes.data(), &written, 0, straight.rgba.data(), 0, nullptr)) {
        Error error = make_error(ErrorKind::Other, image.message);
        png_image_free(&image);
        return std::unexpected(std::move(error));
    }
    bytes.resize(written);
    return bytes;
}

std::optional<IconImage> decode_icon_png(std::span<const std::uint8_t> file) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) return std::nullopt;
    // Set between reading the header and reading the pixels, so libpng converts to this format; a
    // 16 x 16 image then takes 1024 bytes.
    image.format = PNG_FORMAT_RGBA;
    IconImage out{image.width, image.height, std::vector<std::uint8_t>(PNG_IMAGE_SIZE(image))};
    if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    return out;
}

}  // namespace qf
