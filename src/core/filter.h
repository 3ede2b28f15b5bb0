// The chart filter: which file categories, how large and how old an item must be to count.
#pragma once

#include <cstdint>
#include <optional>
#include <unordered_set>

#include "core/category.h"

namespace qf {

enum class AgeFilter : std::uint8_t { Any = 0, Month = 1, HalfYear = 2, Year = 3, TwoYears = 4 };

struct Filter {
    std::unordered_set<Category> categories;  // empty: every category
    std::uint64_t min_size = 0;               // bytes; 0: no minimum
    AgeFilter age = AgeFilter::Any;
};

bool is_active(const Filter& filter);

// How long ago an item must have been changed to pass `age`, in seconds; nothing for Any.
std::optional<std::uint64_t> age_period_secs(AgeFilter age);

// True when an item changed at `mtime` is old enough for `age` at `now` (Unix seconds):
// an item exactly one period old passes.
bool passes_age(AgeFilter age, std::uint32_t mtime, std::uint64_t now);

}  // namespace qf
