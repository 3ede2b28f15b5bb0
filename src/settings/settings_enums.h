// The six enumerations of the user settings. The variant order is fixed: a variant's
// value is its position, and it is stored by its name.
#pragma once

#include <cstdint>

namespace qf {

enum class Language : std::uint8_t { System, En, De, Fr, Es, Ja };
enum class Theme : std::uint8_t { System, Light, Dark };
enum class UiScale : std::uint8_t { Auto, Small, Normal, Large, Larger };
enum class Units : std::uint8_t { Auto, Decimal, Binary };
enum class Palette : std::uint8_t { Rainbow, Pastel, Vivid, Ocean, Sunset, Space, SciFi, Cyberpunk, Mono };
enum class TopMode : std::uint8_t { DirectItems, DeepFiles };

}  // namespace qf
