#include "app/icon.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include "platform/thread.h"

// The two drawings, embedded at build time (NUL-terminated).
extern const unsigned char APP_ICON_SVG[];
extern const std::size_t APP_ICON_SVG_size;
extern const unsigned char APP_ICON_SMALL_SVG[];
extern const std::size_t APP_ICON_SMALL_SVG_size;

namespace qf {
namespace {

// The small drawing is a tighter crop without the breaking-away pixels, which would be mush
// at toolbar sizes.
constexpr std::uint32_t SMALL_VARIANT_MAX_SIZE = 64;

}  // namespace

Result<IconImage> render_app_icon(std::uint32_t size) {
    if (size == 0) die("non-zero icon size");
    if (size > MAX_APP_ICON_SIZE) die("icon size within the rasteriser's limit");
    const bool small = size <= SMALL_VARIANT_MAX_SIZE;
    const unsigned char* data = small ? APP_ICON_SMALL_SVG : APP_ICON_SVG;
    const std::size_t bytes = small ? APP_ICON_SMALL_SVG_size : APP_ICON_SVG_size;
    return render_svg({data, bytes}, size, size);
}

}  // namespace qf
