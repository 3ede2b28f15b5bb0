/*
 * Feeds normalize_path a table of Windows and Linux spellings and compares both halves of each
 * answer: the lower-cased drive or server prefix, and the lower-cased folder names below it. Rows
 * that spell the same place differently expect equal results, which is what makes normalized paths
 * comparable.
 */
#include "core/normalize_path.h"

#include <gtest/gtest.h>

namespace qf {
namespace {

struct Case {
    std::string text;
    std::string prefix;
    std::vector<std::string> parts;
};

// Empty and "." segments vanish but ".." stays: "C:\\Users\\..\\Windows" keeps three parts. A
// drive needs a separator or the end of the text after its colon, so "C:Windows" is one plain
// part. "UNC" after "\\\\?\\" counts in capitals; the lower-case row gets no prefix.
TEST(NormalizePath, Table) {
    const std::vector<Case> cases = {
        {"C:\\Users\\Ann\\", "c:", {"users", "ann"}},
        {"c:/users/ann", "c:", {"users", "ann"}},
        {"\\\\?\\C:\\Windows", "c:", {"windows"}},
        {"C:\\Windows", "c:", {"windows"}},
        {"\\\\?\\UNC\\Server\\Share\\Dir", "\\\\server\\share", {"dir"}},
        {"\\\\server\\share\\dir", "\\\\server\\share", {"dir"}},
        {"//server/share/dir", "\\\\server\\share", {"dir"}},
        {"\\\\?\\unc\\server\\share", "", {"unc", "server", "share"}},
        {"\\\\server", "\\\\server", {}},
        {"\\\\.\\C:\\x", "\\\\c:\\x", {}},
        {"C:\\Users\\..\\Windows", "c:", {"users", "..", "windows"}},
        {"C:\\.\\Users\\\\\\Ann", "c:", {"users", "ann"}},
        {"\\Windows", "", {"windows"}},
        {"Windows", "", {"windows"}},
        {"C:Windows", "", {"c:windows"}},
        {"C:", "c:", {}},
        {"C:\\", "c:", {}},
        {"", "", {}},
        {"\\\\", "\\\\", {}},
        {"\\\\?\\UNC\\", "\\\\", {}},
        {"/./\\/.", "", {}},
        {"ÄPFEL", "", {"äpfel"}},
        {"ΟΔΟΣ/ΣΑΣ", "", {"οδος", "σας"}},  // final sigma at the end of each word
        {"İ", "", {"i\xcc\x87"}},            // one character lower-cases to two
        // Linux paths as written.
        {"/home/Ann/Documents/", "", {"home", "ann", "documents"}},
        {"/home/ann/../x/./y", "", {"home", "ann", "..", "x", "y"}},
        {"//srv/share/Music", "\\\\srv\\share", {"music"}},
        {"/weird\\name", "", {"weird", "name"}},
        {"/bad\xff", "", {"bad\xef\xbf\xbd"}},
    };
    // EXPECT rather than ASSERT lets the remaining rows run after a mismatch.
    for (const Case& c : cases) {
        const NormalizedPath got = normalize_path(c.text);
        EXPECT_EQ(got.prefix, c.prefix) << c.text;
        EXPECT_EQ(got.parts, c.parts) << c.text;
    }
}

}  // namespace
}  // namespace qf
