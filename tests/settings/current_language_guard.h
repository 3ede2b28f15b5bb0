// Sets CURRENT_LANGUAGE for one test and puts the old value back afterwards.
#pragma once

#include "settings/text_lookup.h"

namespace qf::test {

struct CurrentLanguageGuard {
    Language old = CURRENT_LANGUAGE.load();
    explicit CurrentLanguageGuard(Language language) { CURRENT_LANGUAGE.store(language); }
    ~CurrentLanguageGuard() { CURRENT_LANGUAGE.store(old); }
};

}  // namespace qf::test
