// Libraries opened by name on first use, and their functions bound by name.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/library_symbols.h"

namespace qf {
namespace {

TEST(LibrarySymbols, AFunctionIsBoundAndCalledThroughItsName) {
    std::string error;
    void* libc = open_library("libc.so.6", "", error);
    ASSERT_NE(libc, nullptr) << error;
    decltype(&std::strlen) length = nullptr;
    bind_symbol(libc, "strlen", length, error);
    ASSERT_NE(length, nullptr);
    EXPECT_EQ(length("four"), 4u);
    EXPECT_EQ(error, "");
}

TEST(LibrarySymbols, AMissingLibraryOrNameIsSaidAndBindsNothing) {
    std::string why;
    EXPECT_EQ(open_library("libquenfarl-no-such-library.so.9", "cannot load it: ", why), nullptr);
    EXPECT_EQ(why.rfind("cannot load it: ", 0), 0u) << why;
    EXPECT_NE(why.find("libquenfarl-no-such-library.so.9"), std::string::npos) << why;

    std::string error;
    void* libc = open_library("libc.so.6", "", error);
    ASSERT_NE(libc, nullptr);
    decltype(&std::strlen) first = &std::strlen;
    decltype(&std::strlen) second = &std::strlen;
    bind_symbol(libc, "quenfarl_no_such_function", first, error);
    bind_symbol(libc, "quenfarl_no_such_function_either", second, error);
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(error, "the library lacks quenfarl_no_such_function");  // the first missing name only
    bind_symbol(nullptr, "strlen", first, error);  // a library that did not open binds nothing
    EXPECT_EQ(first, nullptr);
}

#define QF_TEST_STRING_FUNCTIONS(X) X(str, len) X(str, cmp)

struct StringLibrary {
    QF_TEST_STRING_FUNCTIONS(QF_FUNCTION_MEMBER)
    std::string error;
};

// A record is bound from its list in one step; once one library of a record failed, the next
// is not opened and the first reason is the one kept.
TEST(LibrarySymbols, ARecordIsBoundFromItsListAndStopsAtTheFirstFailure) {
    StringLibrary lib;
    QF_BIND_LIBRARY(QF_TEST_STRING_FUNCTIONS, "libc.so.6", "no C library: ")
    ASSERT_EQ(lib.error, "");
    ASSERT_NE(lib.len, nullptr);
    EXPECT_EQ(lib.len("seven!!"), 7u);
    EXPECT_LT(lib.cmp("a", "b"), 0);

    StringLibrary failed;
    {
        StringLibrary& lib = failed;
        QF_BIND_LIBRARY(QF_TEST_STRING_FUNCTIONS, "libquenfarl-no-such-library.so.9", "first: ")
        QF_BIND_LIBRARY(QF_TEST_STRING_FUNCTIONS, "libc.so.6", "second: ")
    }
    EXPECT_EQ(failed.error.rfind("first: ", 0), 0u) << failed.error;
    EXPECT_EQ(failed.len, nullptr);
    EXPECT_EQ(failed.cmp, nullptr);
}

}  // namespace
}  // namespace qf
