#include "core/shown_text.h"
#include "core/text_search.h"

#include <gtest/gtest.h>

// Passwords never reach a shown or logged text, however the statement spells them: the
// masking is asked of every statement, so it first looks for what could hold one.
TEST(ShownText, PasswordsAreMaskedInEveryFormAndOtherTextIsLeftAlone) {
    EXPECT_EQ(withPasswordsMasked("connect to db user u using 's e;cret'; select 1"),
              "connect to db user u using ********; select 1");
    EXPECT_EQ(withPasswordsMasked("CONNECT TO db USER u UsInG pw"),
              "CONNECT TO db USER u UsInG ********");
    EXPECT_EQ(withPasswordsMasked("SELECT 'USING' FROM unused; CONNECT TO d USER u USING p"),
              "SELECT 'USING' FROM unused; CONNECT TO d USER u USING ********");
    EXPECT_EQ(withPasswordsMasked("CONNECT TO postgresql://me:p@ss@host/db"),
              "CONNECT TO postgresql://me:********@host/db");
    EXPECT_EQ(withPasswordsMasked("CONNECT TO 'DRIVER={x};UID=me;PWD={a;b}};c}'"),
              "CONNECT TO 'DRIVER={x};UID=me;PWD=********'");
    const QString plain = "INSERT INTO T VALUES (1, 'using no password', 'a=b')";
    EXPECT_EQ(withPasswordsMasked(plain), plain);
}

TEST(TextSearch, FindsShortNeedlesWhereverTheyStart) {
    EXPECT_EQ(indexOfText(u"a-b--c", u"--"), 3);
    EXPECT_EQ(indexOfText(u"--", u"--"), 0);
    EXPECT_EQ(indexOfText(u"x:/ y://", u"://"), 5);
    EXPECT_EQ(indexOfText(u"-", u"--"), -1);
    EXPECT_EQ(indexOfText(u"ab--ab--", u"--", 3), 6);
    EXPECT_FALSE(containsText(u"", u"--##"));
    EXPECT_TRUE(containsText(u"SELECT 1 --## hidden", u"--##"));
}
