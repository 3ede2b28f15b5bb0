/*
 * Turns the filter's settings into yes-or-no answers: whether it restricts anything at all, and
 * whether an item's age meets the chosen period.
 */
#include "core/filter.h"

namespace qf {

bool is_active(const Filter& filter) {
    return !filter.categories.empty() || filter.min_size != 0 || filter.age != AgeFilter::Any;
}

std::optional<std::uint64_t> age_period_secs(AgeFilter age) {
    constexpr std::uint64_t DAY = 86'400;
    switch (age) {
        case AgeFilter::Any: return std::nullopt;
        case AgeFilter::Month: return 30 * DAY;
        case AgeFilter::HalfYear: return 182 * DAY;
        case AgeFilter::Year: return 365 * DAY;
        case AgeFilter::TwoYears: return 730 * DAY;
    }
    return std::nullopt;
}

bool passes_age(AgeFilter age, std::uint32_t mtime, std::uint64_t now) {
    const auto period = age_period_secs(age);
    // Adding to the widened mtime, not subtracting from now, keeps an mtime in the future from
    // wrapping below zero; it simply fails.
    return !period || std::uint64_t{mtime} + *period <= now;
}

}  // namespace qf
