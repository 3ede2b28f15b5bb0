// quenfarl_icon_bake OUT: renders the icon at every carried size as "--render-icon" writes it
// and stores the files in the carried form (app/carried_icons.h) at OUT. Runs in the build.
#include <cstdio>
#include <fstream>
#include <utility>
#include <vector>

#include "app/carried_icons.h"
#include "app/icon.h"
#include "app/icon_png.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: quenfarl_icon_bake OUT\n");
        return 2;
    }
    std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>> pngs;
    for (const std::uint32_t size : qf::CARRIED_ICON_SIZES) {
        auto image = qf::render_app_icon(size);
        if (!image) {
            std::fprintf(stderr, "cannot render the icon at %u pixels: %s\n", size, image.error().text.c_str());
            return 1;
        }
        qf::to_straight_alpha(image->rgba);
        auto png = qf::encode_icon_png(*image);
        if (!png) {
            std::fprintf(stderr, "cannot encode the icon at %u pixels: %s\n", size, png.error().text.c_str());
            return 1;
        }
        pngs.emplace_back(size, std::move(*png));
    }
    const std::vector<std::uint8_t> carried = qf::pack_carried_icons(pngs);
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(carried.data()), static_cast<std::streamsize>(carried.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
