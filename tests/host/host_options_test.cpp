#include "host/HostOptions.h"

#include <gtest/gtest.h>

TEST(HostOptions, ReadsEveryOption)
{
    HostOptions o;
    auto err = parseHostOptions({"--database", "/tmp/x.db", "--language", "3", "--company", "2", "--modeless",
                                 "--screenshot", "a.png"},
                                o);
    ASSERT_FALSE(err.has_value());
    EXPECT_EQ(o.database, "/tmp/x.db");
    EXPECT_EQ(o.language, 3);
    EXPECT_EQ(o.company, 2);
    EXPECT_TRUE(o.modeless);
    EXPECT_EQ(o.screenshot, "a.png");
}

TEST(HostOptions, RefusesBadInputWithTheOptionNamed)
{
    struct Case { QStringList args; QString fragment; };
    const Case cases[] = {
        {{"--language"}, "--language needs a value"},
        {{"--language", "x"}, "positive number"},
        {{"--company", "0"}, "positive number"},
        {{"--bogus"}, "unknown option \"--bogus\""},
    };
    for (const auto& c : cases) {
        HostOptions o;
        auto err = parseHostOptions(c.args, o);
        ASSERT_TRUE(err.has_value()) << c.args.join(' ').toStdString();
        EXPECT_TRUE(err->contains(c.fragment)) << err->toStdString();
    }
}
