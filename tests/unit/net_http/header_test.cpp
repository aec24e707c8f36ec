#include "net/http/id_header_info.h"
#include "net/http/id_header_list.h"
#include "net/http/id_internet_date.h"
#include "runtime/exception.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace {

TIdHeaderList ListOf(std::initializer_list<const char*> lines)
{
    TIdHeaderList list;
    for (const char* line : lines) list.Add(line);
    return list;
}

TEST(HeaderList, NamesAreUpperCaseUpToTheFirstColonAndKeepTheirBlanks)
{
    const TIdHeaderList list = ListOf({"Content-Type: text/html", "no colon here", "Server :x", ":empty", "a:b:c"});
    EXPECT_EQ(list.NameOfLine(0), "CONTENT-TYPE");
    EXPECT_EQ(list.NameOfLine(1), "");
    EXPECT_EQ(list.NameOfLine(2), "SERVER ");
    EXPECT_EQ(list.NameOfLine(3), "");
    EXPECT_EQ(list.NameOfLine(4), "A");
    EXPECT_EQ(list.FindHeader("server"), -1);  // the blank before ":" keeps it from matching
    EXPECT_EQ(list.FindHeader("a"), 4);
    EXPECT_EQ(list.ValueOf("A"), "b:c");
}

TEST(HeaderList, LookupsIgnoreCaseFindTheFirstAndUnfold)
{
    const TIdHeaderList list = ListOf({
        "Date: Sun, 06 Nov 1994 08:49:37 GMT",
        "content-type: text/plain;",
        " charset=windows-1252",
        "X-Empty:",
        "\t  first",
        "\tsecond",
        "X-Blank-End: a ",
        " b",
        "Content-Type: second occurrence",
        "X-Stop: v",
        "",
        " not joined",
        "X-Tab: x\t",
        "\ty",
    });
    const struct { const char* name; int index; const char* value; } cases[] = {
        {"CONTENT-TYPE", 1, "text/plain; charset=windows-1252"},
        {"Content-Type", 1, "text/plain; charset=windows-1252"},
        {"x-empty", 3, "first second"},
        {"X-Blank-End", 6, "a b"},      // a value ending in a blank takes the next one directly
        {"X-Stop", 9, "v"},             // an empty line ends the joining
        {"X-Tab", 12, "x\ty"},
        {"Date", 0, "Sun, 06 Nov 1994 08:49:37 GMT"},
        {"Missing", -1, ""},
        {"Content", -1, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(list.FindHeader(c.name), c.index) << c.name;
        EXPECT_EQ(list.ValueOf(c.name), c.value) << c.name;
    }
    EXPECT_EQ(list.ValueOfLine(-1), "");
    EXPECT_EQ(list.ValueOfLine(list.Count()), "");

    TIdHeaderList folded = list;
    folded.UnfoldOnRead = false;
    EXPECT_EQ(folded.ValueOf("Content-Type"), "text/plain;");
}

TEST(HeaderList, RemoveHeaderTakesTheFirstOccurrenceWithItsContinuations)
{
    TIdHeaderList list = ListOf({"A: 1", " 1b", "\t1c", "B: 2", "A: 3", " 3b"});
    list.RemoveHeader("a");
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list[0], "B: 2");
    EXPECT_EQ(list.ValueOf("A"), "3 3b");
    list.RemoveHeader("nothing");
    EXPECT_EQ(list.Count(), 3);
    list.RemoveHeader("A");
    list.RemoveHeader("B");
    EXPECT_EQ(list.Count(), 0);
}

// A peer may send any number of lines; lookups and removal must stay linear. Quadratic
// code would take minutes here.
TEST(HeaderList, HugeFoldedHeaderIsHandledInLinearTime)
{
    TIdHeaderList list;
    list.Add("X-Long: start");
    constexpr int kLines = 400000;
    for (int i = 0; i < kLines; ++i) list.Add(" p");
    list.Add("Content-Type: text/plain");
    const std::string value = list.ValueOf("x-long");
    EXPECT_EQ(value.size(), std::string("start").size() + 2 * kLines);
    list.RemoveHeader("X-Long");
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.ValueOf("Content-Type"), "text/plain");
}

TEST(HeaderInfo, ResetRestoresDefaultsAndKeepsTheUserFields)
{
    TIdHeaderInfo info;
    info.Accept = info.AcceptCharSet = info.Connection = info.Location = info.Server = info.UserAgent = "x";
    info.AcceptEncoding = info.AcceptLanguage = info.From = info.Password = info.Referer = info.Username = "kept";
    info.ContentLength = info.ContentRangeStart = info.ContentRangeEnd = info.ProxyPort = 5;
    info.HasContentLength = true;
    info.Date = info.Expires = info.LastModified = 3;
    info.ExtraHeaders.Add("X: y");
    info.Reset();

    EXPECT_EQ(info.Accept, "text/html, */*");
    EXPECT_EQ(info.UserAgent, "Mozilla/3.0 (compatible; Norvane Library)");
    EXPECT_EQ(info.AcceptCharSet + info.Connection + info.Location + info.Server, "");
    EXPECT_EQ(info.ContentLength + info.ContentRangeStart + info.ContentRangeEnd + info.ProxyPort, 0);
    EXPECT_FALSE(info.HasContentLength);
    EXPECT_EQ(info.Date + info.Expires + info.LastModified, 0);
    EXPECT_EQ(info.ExtraHeaders.Count(), 0);
    EXPECT_EQ(info.AcceptEncoding + info.AcceptLanguage + info.From + info.Password + info.Referer + info.Username,
              "keptkeptkeptkeptkeptkept");
}

std::string Joined(const TIdHeaderList& lines)
{
    std::string text;
    for (int i = 0; i < lines.Count(); ++i) text += lines[i] + "|";
    return text;
}

TEST(HeaderInfo, RequestLinesFollowTheFixedOrderAndConditions)
{
    TIdHeaderInfo info;
    TIdHeaderList lines;
    lines.Add("left over");
    info.BuildRequestHeaders(lines);
    EXPECT_EQ(Joined(lines), "Accept: text/html, */*|User-Agent: Mozilla/3.0 (compatible; Norvane Library)|");

    info.AcceptCharSet = "cs";
    info.AcceptEncoding = "enc";
    info.AcceptLanguage = "fr";
    info.From = "f";
    info.Referer = "r";
    info.Connection = "keep-alive";
    info.ContentVersion = "cv";
    info.ContentEncoding = "ce";
    info.ContentLanguage = "cl";
    info.ContentType = "ct";
    info.ContentLength = 12;
    info.ContentRangeStart = 5;
    info.Username = "Aladdin";
    info.Password = "open sesame";
    info.ProxyServer = "p";
    info.ProxyUsername = "pu";
    info.ProxyPassword = "pp";
    info.ExtraHeaders.Add("X-One: 1");
    info.ExtraHeaders.Add("X-Two: 2");
    info.BuildRequestHeaders(lines);
    EXPECT_EQ(Joined(lines),
              "Accept: text/html, */*|Accept-Charset: cs|Accept-Encoding: enc|Accept-Language: fr|From: f|"
              "Referer: r|User-Agent: Mozilla/3.0 (compatible; Norvane Library)|Connection: keep-alive|"
              "Content-Version: cv|Content-Encoding: ce|Content-Language: cl|Content-Type: ct|"
              "Content-Length: 12|Range: bytes=5-|Authorization: Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==|"
              "Proxy-Authorization: Basic cHU6cHA=|X-One: 1|X-Two: 2|");

    info.ContentRangeEnd = 9;
    info.ProxyServer.clear();
    info.BuildRequestHeaders(lines);
    EXPECT_NE(Joined(lines).find("|Range: bytes=5-9|"), std::string::npos);
    EXPECT_EQ(Joined(lines).find("Proxy-Authorization"), std::string::npos);
}

TEST(HeaderInfo, Base64PadsEveryRemainder)
{
    EXPECT_EQ(EncodeBase64(""), "");
    EXPECT_EQ(EncodeBase64("a"), "YQ==");
    EXPECT_EQ(EncodeBase64("ab"), "YWI=");
    EXPECT_EQ(EncodeBase64("abc"), "YWJj");
    EXPECT_EQ(EncodeBase64("\xff\xfe\xfd\xfc"), "//79/A==");
}

TEST(HeaderInfo, ReplyHeadersAreDistributedAndTheRestKeptInOrder)
{
    setenv("TZ", "UTC0", 1);
    TIdHeaderInfo reply;
    reply.ContentRangeStart = 7;
    reply.ContentRangeEnd = 8;
    reply.ExtraHeaders.Add("Stale: yes");
    TIdHeaderList lines = ListOf({
        "Server: test", "X-First: 1", " folded", "Location: /next", "connection: Keep-Alive",
        "Content-Type: text/plain;", " charset=x", "Content-Length: 12", "Set-Cookie: a=1",
        "Date: Sun, 06 Nov 1994 08:49:37 GMT", "Server: second", "Transfer-Encoding: chunked",
        "WWW-Authenticate: Basic", "Content-Encoding: identity", "Content-Language: fr",
        "Content-Version: 2", "Proxy-Authenticate: Basic", "Expires: garbage",
    });
    reply.ProcessReplyHeaders(lines);
    EXPECT_EQ(reply.Server, "test");
    EXPECT_EQ(reply.Location, "/next");
    EXPECT_EQ(reply.Connection, "Keep-Alive");
    EXPECT_EQ(reply.ContentType, "text/plain; charset=x");
    EXPECT_EQ(reply.ContentLength, 12);
    EXPECT_TRUE(reply.HasContentLength);
    EXPECT_EQ(reply.WWWAuthenticate, "Basic");
    EXPECT_EQ(reply.ContentEncoding, "identity");
    EXPECT_EQ(reply.ContentLanguage, "fr");
    EXPECT_EQ(reply.ContentVersion, "2");
    EXPECT_EQ(reply.ProxyAuthenticate, "Basic");
    double expected = 0;
    ASSERT_TRUE(TryEncodeDate(1994, 11, 6, expected));
    EXPECT_NEAR(reply.Date, expected + (8 * 3600 + 49 * 60 + 37) / 86400.0, 1e-9);
    EXPECT_EQ(reply.Expires, 0);
    // No Content-Range header: the range fields keep their values.
    EXPECT_EQ(reply.ContentRangeStart, 7);
    EXPECT_EQ(reply.ContentRangeEnd, 8);
    EXPECT_EQ(Joined(reply.ExtraHeaders),
              "X-First: 1| folded|Set-Cookie: a=1|Server: second|Transfer-Encoding: chunked|");
}

// A length that is no number raises (the reply reading's tests show which).
TEST(HeaderInfo, ContentLengthIsTheDecimalDigitsAsLargeAsTheyAre)
{
    const struct { const char* header; bool present; int64_t length; } cases[] = {
        {"Content-Length: 0", true, 0},        {"Content-Length: 12", true, 12},
        {"Content-Length: 12 ", true, 12},     {"Content-Length: 99999999999", true, 99999999999},
        {"X-Other: 1", false, 0},              {"Content-Length: 99999999999999999999999", true, INT64_MAX / 10},
    };
    for (const auto& c : cases) {
        TIdHeaderInfo reply;
        TIdHeaderList lines = ListOf({c.header});
        reply.ProcessReplyHeaders(lines);
        EXPECT_EQ(reply.HasContentLength, c.present) << c.header;
        EXPECT_EQ(reply.ContentLength, c.length) << c.header;
    }
}

TEST(HeaderInfo, ContentRangeIsReadOrRaisesTheConversionError)
{
    TIdHeaderInfo reply;
    TIdHeaderList lines = ListOf({"Content-Range: bytes 100-199/1000"});
    reply.ProcessReplyHeaders(lines);
    EXPECT_EQ(reply.ContentRangeStart, 100);
    EXPECT_EQ(reply.ContentRangeEnd, 199);

    for (const char* bad : {"Content-Range: bytes x-199/1000", "Content-Range: bytes 1-y/2", "Content-Range: bytes"}) {
        TIdHeaderList malformed = ListOf({bad});
        EXPECT_THROW(reply.ProcessReplyHeaders(malformed), EConvertError) << bad;
    }
    TIdHeaderList one = ListOf({"Content-Range: bytes 1-y/2"});
    try {
        reply.ProcessReplyHeaders(one);
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'y' is not a valid integer value");
    }
}

}  // namespace
