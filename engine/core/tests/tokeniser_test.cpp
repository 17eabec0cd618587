#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mlt_tokeniser.h"

namespace {

struct TokeniserCase
{
    const char *text;
    const char *delimiter;
    int result;
    std::vector<std::string> tokens;
};

class TokeniserTest : public ::testing::Test
{
protected:
    void SetUp() override { tokeniser = mlt_tokeniser_init(); }
    void TearDown() override { mlt_tokeniser_close(tokeniser); }

    std::vector<std::string> tokens() const
    {
        std::vector<std::string> out;
        for (int i = 0; i < mlt_tokeniser_count(tokeniser); ++i)
            out.emplace_back(mlt_tokeniser_get_string(tokeniser, i));
        return out;
    }

    mlt_tokeniser tokeniser = nullptr;
};

TEST_F(TokeniserTest, SplitsAtDelimitersAndKeepsQuotedPartsTogether)
{
    const TokeniserCase cases[] = {
        {"a;b;;c", ";", 3, {"a", "b", "c"}},
        {";;a", ";", 1, {"a"}},
        {"a;b;", ";", -1, {"a", "b", ""}},
        {"a;;", ";", 0, {"a", ""}},
        {"", ";", 1, {""}},
        {";", ";", 1, {""}},
        {"abc", ";", 1, {"abc"}},
        {"x=\"1;2\";y", ";", 2, {"x=\"1;2\"", "y"}},
        {"\"a;;b\";c", ";", 2, {"\"a;;b\"", "c"}},
        {"t=\"a; b\" u", ";", 1, {"t=\"a; b\" u"}},
        {"\"open;never closed", ";", 1, {"\"open;never closed"}},
        {"0=0 0 1 1, 50=1 1 2 2", ", ", 2, {"0=0 0 1 1", "50=1 1 2 2"}},
        {"a::b:c", "::", 2, {"a", "b:c"}},
        {"abc", "", 1, {"abc"}},
    };
    for (const TokeniserCase &c : cases) {
        EXPECT_EQ(mlt_tokeniser_parse_new(tokeniser, c.text, c.delimiter), c.result) << c.text;
        EXPECT_EQ(tokens(), c.tokens) << c.text;
        EXPECT_STREQ(mlt_tokeniser_get_input(tokeniser), c.text);
    }
}

TEST_F(TokeniserTest, AParseReplacesTheTokensOfTheLastOne)
{
    std::string many;
    for (int i = 0; i < 45; ++i)
        many += std::to_string(i) + ",";
    many += "last";
    EXPECT_EQ(mlt_tokeniser_parse_new(tokeniser, many.c_str(), ","), 46);
    EXPECT_STREQ(mlt_tokeniser_get_string(tokeniser, 44), "44");
    EXPECT_STREQ(mlt_tokeniser_get_string(tokeniser, 45), "last");

    EXPECT_EQ(mlt_tokeniser_parse_new(tokeniser, "p q", " "), 2);
    EXPECT_EQ(mlt_tokeniser_count(tokeniser), 2);
    EXPECT_EQ(mlt_tokeniser_get_string(tokeniser, 2), nullptr);
    EXPECT_EQ(mlt_tokeniser_get_string(tokeniser, -1), nullptr);
}

TEST_F(TokeniserTest, KeepsItsOwnCopyOfTheInput)
{
    char text[] = "a b";
    mlt_tokeniser_parse_new(tokeniser, text, " ");
    text[0] = 'z';
    EXPECT_STREQ(mlt_tokeniser_get_input(tokeniser), "a b");
    EXPECT_STREQ(mlt_tokeniser_get_string(tokeniser, 0), "a");
}

TEST(Tokeniser, NullArgumentsAreHarmless)
{
    EXPECT_EQ(mlt_tokeniser_parse_new(nullptr, "a", ";"), 0);
    EXPECT_EQ(mlt_tokeniser_count(nullptr), 0);
    EXPECT_EQ(mlt_tokeniser_get_string(nullptr, 0), nullptr);
    EXPECT_EQ(mlt_tokeniser_get_input(nullptr), nullptr);
    mlt_tokeniser_close(nullptr);

    mlt_tokeniser tokeniser = mlt_tokeniser_init();
    EXPECT_EQ(mlt_tokeniser_count(tokeniser), 0);
    EXPECT_EQ(mlt_tokeniser_parse_new(tokeniser, nullptr, ";"), 1);
    EXPECT_STREQ(mlt_tokeniser_get_string(tokeniser, 0), "");
    mlt_tokeniser_close(tokeniser);
}

} // namespace
