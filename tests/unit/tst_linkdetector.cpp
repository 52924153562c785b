#include "Utils/LinkDetector.h"

#include <QTest>

#include <utility>

// Expected matches are written as their text; e-mail addresses carry a "mail:" prefix.
namespace {

QStringList describe(const QString &text, const QList<LinkMatch> &matches)
{
    QStringList described;
    for (const LinkMatch &match : matches) {
        const QString part = text.mid(match.start, match.length);
        described.append(
            match.kind == LinkMatch::Kind::EmailAddress ? QStringLiteral("mail:") + part : part);
    }
    return described;
}

// Texts around a link: what stands before it and after it; the link alone is expected.
const std::pair<const char *, const char *> surroundings[] = {
    {"", ""},
    {"Visit ", " today"},
    {"(", ")"},
    {"[", "]"},
    {"<", ">"},
    {"\"", "\""},
    {"'", "'"},
    {"", "."},
    {"", ","},
    {"", ";"},
    {"", ":"},
    {"", "!"},
    {"", "?"},
    {"", "..."},
    {"See: ", "."},
    {"\u00ab", "\u00bb"},
    {"\u201c", "\u201d"},
    {"", "\u2014next"},
    {"\U0001F600", ""},
    {"\U0001F600 ", " \U0001F44D"},
    {"\t", "\n"},
    {"\u3000", "\u3002"},
};

} // namespace

class LinkDetectorTest : public QObject
{
    Q_OBJECT

private slots:
    void detects_data();
    void detects();
    void surroundedLinks_data();
    void surroundedLinks();
    void utf16Ranges_data();
    void utf16Ranges();
    void topLevelDomains_data();
    void topLevelDomains();
    void visitorCanStop();
    void matchAtStartIsTheFirstMatch_data();
    void matchAtStartIsTheFirstMatch();
    void longTextsAreScannedWhole();
};

void LinkDetectorTest::detects_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");

    // Hosts without a scheme: the top-level domain decides.
    QTest::newRow("bare .com") << "example.com" << QStringList{"example.com"};
    QTest::newRow("bare .org path") << "example.org/about" << QStringList{"example.org/about"};
    QTest::newRow("capitalised") << "Example.com/Path" << QStringList{"Example.com/Path"};
    QTest::newRow("upper-case TLD") << "EXAMPLE.COM" << QStringList{"EXAMPLE.COM"};
    QTest::newRow("co.uk") << "shop.example.co.uk" << QStringList{"shop.example.co.uk"};
    QTest::newRow("new gTLD") << "my.example.app" << QStringList{"my.example.app"};
    QTest::newRow(".io") << "tool.io/x" << QStringList{"tool.io/x"};
    QTest::newRow("hyphen host") << "foo-bar.info" << QStringList{"foo-bar.info"};
    QTest::newRow("digits in host") << "a1.b2.travel" << QStringList{"a1.b2.travel"};
    QTest::newRow("unknown TLD") << "example.notatld" << QStringList{};
    QTest::newRow("file name") << "notes.txt" << QStringList{};
    QTest::newRow("two words dot") << "end.Start" << QStringList{};
    QTest::newRow("version") << "version 1.2.3" << QStringList{};
    QTest::newRow("decimal") << "costs 3.50" << QStringList{};
    QTest::newRow("e.g.") << "e.g. this" << QStringList{};
    QTest::newRow("single label") << "localhost" << QStringList{};
    QTest::newRow("www unknown TLD") << "www.intranet" << QStringList{"www.intranet"};
    QTest::newRow("WWW unknown TLD") << "WWW.Intranet/home" << QStringList{"WWW.Intranet/home"};
    QTest::newRow("www alone") << "www." << QStringList{};
    QTest::newRow("www glued") << "wwwexample.notatld" << QStringList{};
    QTest::newRow("empty label") << "a..example.com" << QStringList{};
    QTest::newRow("label ends with dash") << "example.com-" << QStringList{};
    QTest::newRow("label starts with dash") << "foo.-bar.com" << QStringList{};
    QTest::newRow("leading dash skipped") << "-example.com" << QStringList{"example.com"};
    QTest::newRow("underscore no scheme") << "my_site.com" << QStringList{};
    QTest::newRow("plus glued") << "a+example.com" << QStringList{};
    QTest::newRow("long label") << QString(QString(64, u'a') + ".com") << QStringList{};
    QTest::newRow("63 label") << QString(QString(63, u'a') + ".com")
                              << QStringList{QString(63, u'a') + ".com"};
    QTest::newRow("empty text") << "" << QStringList{};
    QTest::newRow("only blanks") << "   \n\t " << QStringList{};
    QTest::newRow("only punctuation") << "...,;!?()" << QStringList{};

    // Ports.
    QTest::newRow("port") << "example.com:8080" << QStringList{"example.com:8080"};
    QTest::newRow("port path") << "example.com:8080/a/b" << QStringList{"example.com:8080/a/b"};
    QTest::newRow("port 0") << "http://example.com:0/" << QStringList{"http://example.com:0/"};
    QTest::newRow("port 65535") << "http://x.com:65535" << QStringList{"http://x.com:65535"};
    QTest::newRow("port too big") << "http://x.com:65536" << QStringList{"http://x.com"};
    QTest::newRow("port six digits") << "example.com:123456" << QStringList{"example.com"};
    QTest::newRow("colon no port") << "example.com: great" << QStringList{"example.com"};
    QTest::newRow("colon letters") << "example.com:abc" << QStringList{"example.com"};
    QTest::newRow("localhost port")
        << "http://localhost:3000/api" << QStringList{"http://localhost:3000/api"};

    // IPv4 and IPv6.
    QTest::newRow("ipv4 scheme") << "http://192.168.1.1" << QStringList{"http://192.168.1.1"};
    QTest::newRow("ipv4 scheme port path")
        << "https://10.0.0.1:8443/x?y" << QStringList{"https://10.0.0.1:8443/x?y"};
    QTest::newRow("ipv4 bare") << "192.168.1.1" << QStringList{};
    QTest::newRow("ipv4 bare port") << "192.168.1.1:8080" << QStringList{"192.168.1.1:8080"};
    QTest::newRow("ipv4 bare path") << "10.0.0.1/admin" << QStringList{"10.0.0.1/admin"};
    QTest::newRow("ipv4 octet too big") << "http://256.1.1.1/" << QStringList{};
    QTest::newRow("ipv4 too few") << "http://1.2.3/" << QStringList{};
    QTest::newRow("ipv4 bare bad path") << "999.1.1.1/x" << QStringList{};
    QTest::newRow("ipv6") << "http://[::1]:8080/x" << QStringList{"http://[::1]:8080/x"};
    QTest::newRow("ipv6 full") << "https://[2001:db8::1]/" << QStringList{"https://[2001:db8::1]/"};
    QTest::newRow("ipv6 unclosed") << "http://[::1/x" << QStringList{};

    // Schemes.
    QTest::newRow("https") << "https://example.com" << QStringList{"https://example.com"};
    QTest::newRow("http single label")
        << "http://intranet/page" << QStringList{"http://intranet/page"};
    QTest::newRow("upper scheme") << "HTTP://EXAMPLE.COM/A" << QStringList{"HTTP://EXAMPLE.COM/A"};
    QTest::newRow("ftp") << "ftp://files.example.com/a.zip"
                         << QStringList{"ftp://files.example.com/a.zip"};
    QTest::newRow("wss") << "wss://push.example.com/s" << QStringList{"wss://push.example.com/s"};
    QTest::newRow("unknown scheme") << "foo://bar.com" << QStringList{"bar.com"};
    QTest::newRow("javascript") << "javascript:alert(1)" << QStringList{};
    QTest::newRow("scheme only") << "http://" << QStringList{};
    QTest::newRow("scheme dot host") << "http://.com" << QStringList{};
    QTest::newRow("scheme dash host") << "http://-a.com" << QStringList{};
    QTest::newRow("scheme underscore")
        << "https://exa_mple.com/" << QStringList{"https://exa_mple.com/"};
    QTest::newRow("scheme glued to word") << "xhttp://example.com" << QStringList{"example.com"};
    QTest::newRow("trailing host dot")
        << "http://example.com." << QStringList{"http://example.com"};
    QTest::newRow("fqdn dot path")
        << "http://example.com./a" << QStringList{"http://example.com./a"};
    QTest::newRow("numeric host") << "http://12345/" << QStringList{};

    // User information.
    QTest::newRow("userinfo") << "http://user:pass@example.com/x"
                              << QStringList{"http://user:pass@example.com/x"};
    QTest::newRow("user only") << "https://user@example.com"
                               << QStringList{"https://user@example.com"};
    QTest::newRow("ftp anon") << "ftp://anon@ftp.example.org/pub"
                              << QStringList{"ftp://anon@ftp.example.org/pub"};
    QTest::newRow("userinfo no host") << "http://user@" << QStringList{};

    // Paths, brackets and quotes.
    QTest::newRow("balanced parens") << "https://en.wikipedia.org/wiki/Foo_(bar)"
                                     << QStringList{"https://en.wikipedia.org/wiki/Foo_(bar)"};
    QTest::newRow("parens around balanced")
        << "(see https://en.wikipedia.org/wiki/Foo_(bar))"
        << QStringList{"https://en.wikipedia.org/wiki/Foo_(bar)"};
    QTest::newRow("unbalanced close") << "https://x.com/a)b" << QStringList{"https://x.com/a"};
    QTest::newRow("nested parens")
        << "https://x.com/a(b(c))d" << QStringList{"https://x.com/a(b(c))d"};
    QTest::newRow("brackets in path") << "https://x.com/a[1]" << QStringList{"https://x.com/a[1]"};
    QTest::newRow("brackets around") << "[https://x.com/a]" << QStringList{"https://x.com/a"};
    QTest::newRow("markdown") << "[text](https://x.com/a)" << QStringList{"https://x.com/a"};
    QTest::newRow("apostrophe inside") << "https://x.com/it's" << QStringList{"https://x.com/it's"};
    QTest::newRow("single quotes") << "'https://x.com/a'" << QStringList{"https://x.com/a"};
    QTest::newRow("double quote stops") << "https://x.com/a\"b" << QStringList{"https://x.com/a"};
    QTest::newRow("angle stops") << "https://x.com/a<b" << QStringList{"https://x.com/a"};
    QTest::newRow("backslash stops") << "https://x.com/a\\b" << QStringList{"https://x.com/a"};
    QTest::newRow("open paren end") << "https://x.com/a(" << QStringList{"https://x.com/a("};
    QTest::newRow("schemeless parens") << "(example.com/a_(b))" << QStringList{"example.com/a_(b)"};
    QTest::newRow("unicode path") << "https://x.com/caf\u00e9/\U0001F600"
                                  << QStringList{"https://x.com/caf\u00e9/\U0001F600"};
    QTest::newRow("ideographic stop ends")
        << "https://x.com/a\u3002\u6b21" << QStringList{"https://x.com/a"};

    // Queries and fragments.
    QTest::newRow("query") << "https://x.com/search?q=a+b&lang=en#top"
                           << QStringList{"https://x.com/search?q=a+b&lang=en#top"};
    QTest::newRow("schemeless query") << "example.com?x=1" << QStringList{"example.com?x=1"};
    QTest::newRow("schemeless fragment") << "example.com#frag" << QStringList{"example.com#frag"};
    QTest::newRow("empty query trimmed") << "https://x.com/?" << QStringList{"https://x.com/"};
    QTest::newRow("question ends") << "Is it example.com?" << QStringList{"example.com"};
    QTest::newRow("query dot") << "https://x.com/a?b=1." << QStringList{"https://x.com/a?b=1"};
    QTest::newRow("many dots") << "example.com/path......" << QStringList{"example.com/path"};
    QTest::newRow("percent escapes") << "https://x.com/a%20b" << QStringList{"https://x.com/a%20b"};
    QTest::newRow("slash kept") << "https://x.com/" << QStringList{"https://x.com/"};

    // Unicode hosts.
    QTest::newRow("umlaut") << "b\u00fccher.de" << QStringList{"b\u00fccher.de"};
    QTest::newRow("punycode") << "xn--bcher-kva.de" << QStringList{"xn--bcher-kva.de"};
    QTest::newRow("cyrillic") << "\u043f\u0440\u0438\u043c\u0435\u0440.\u0440\u0444"
                              << QStringList{"\u043f\u0440\u0438\u043c\u0435\u0440.\u0440\u0444"};
    QTest::newRow("cyrillic upper TLD")
        << "\u041f\u0420\u0418\u041c\u0415\u0420.\u0420\u0424"
        << QStringList{"\u041f\u0420\u0418\u041c\u0415\u0420.\u0420\u0424"};
    QTest::newRow("punycode TLD") << "example.xn--p1ai" << QStringList{"example.xn--p1ai"};
    QTest::newRow("chinese") << "\u4f8b\u5b50.\u4e2d\u56fd"
                             << QStringList{"\u4f8b\u5b50.\u4e2d\u56fd"};
    QTest::newRow("unicode scheme host")
        << "https://m\u00fcller.example.ch/x" << QStringList{"https://m\u00fcller.example.ch/x"};
    QTest::newRow("emoji ends host") << "example.com\U0001F600" << QStringList{"example.com"};

    // E-mail addresses.
    QTest::newRow("mail") << "jane@example.com" << QStringList{"mail:jane@example.com"};
    QTest::newRow("mail plus subdomains")
        << "jane.doe+tag@mail.example.co.uk" << QStringList{"mail:jane.doe+tag@mail.example.co.uk"};
    QTest::newRow("mail underscore")
        << "Write to j_doe@sub.example.org." << QStringList{"mail:j_doe@sub.example.org"};
    QTest::newRow("mail percent") << "a%b@example.net" << QStringList{"mail:a%b@example.net"};
    QTest::newRow("mail upper") << "JANE@EXAMPLE.COM" << QStringList{"mail:JANE@EXAMPLE.COM"};
    QTest::newRow("mail in parens") << "(jane@example.com)" << QStringList{"mail:jane@example.com"};
    QTest::newRow("mail comma") << "jane@example.com, joe@example.org"
                                << QStringList{"mail:jane@example.com", "mail:joe@example.org"};
    QTest::newRow("mailto") << "mailto:jane@example.com"
                            << QStringList{"mail:mailto:jane@example.com"};
    QTest::newRow("mail unicode") << "m\u00fcller@b\u00fccher.de"
                                  << QStringList{"mail:m\u00fcller@b\u00fccher.de"};
    QTest::newRow("mail no dot") << "user@localhost" << QStringList{};
    QTest::newRow("mail unknown TLD") << "a@b.notatld" << QStringList{};
    QTest::newRow("mail double dot local") << "jane..doe@example.com" << QStringList{"example.com"};
    QTest::newRow("mail leading dot local")
        << ".jane@example.com" << QStringList{"mail:jane@example.com"};
    QTest::newRow("mail trailing dot local") << "jane.@example.com" << QStringList{"example.com"};
    QTest::newRow("at host") << "@example.com" << QStringList{"example.com"};
    QTest::newRow("double at") << "a@@example.com" << QStringList{"example.com"};
    QTest::newRow("at chain") << "a@b@example.com" << QStringList{"mail:b@example.com"};
    QTest::newRow("mail numeric domain") << "a@1.2.3.4" << QStringList{};
    QTest::newRow("long local") << QString(QString(65, u'a') + "@example.com")
                                << QStringList{"example.com"};

    // Several links in one text.
    QTest::newRow("two bare") << "a.com b.org" << QStringList{"a.com", "b.org"};
    QTest::newRow("two schemes comma")
        << "https://a.com,https://b.com" << QStringList{"https://a.com", "https://b.com"};
    QTest::newRow("comma in path")
        << "https://a.com/x,https://b.com" << QStringList{"https://a.com/x,https://b.com"};
    QTest::newRow("mixed") << "Mail jane@example.com or see www.example.org/help."
                           << QStringList{"mail:jane@example.com", "www.example.org/help"};
    QTest::newRow("line separated")
        << "https://a.com\nhttps://b.com" << QStringList{"https://a.com", "https://b.com"};
}

void LinkDetectorTest::detects()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    QCOMPARE(describe(text, LinkDetector::matches(text)), expected);
}

void LinkDetectorTest::surroundedLinks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    const QStringList links = {
        "example.com",
        "Example.com/Path",
        "www.intranet",
        "shop.example.co.uk/cart?id=7",
        "example.com:8080/a",
        "https://example.com",
        "http://user@example.com/x",
        "https://en.wikipedia.org/wiki/Foo_(bar)",
        "https://x.com/search?q=a&b=c#top",
        "b\u00fccher.de",
        "http://[::1]:8080/",
        "10.0.0.1:8080",
    };
    for (const QString &link : links) {
        for (const auto &[before, after] : surroundings) {
            const QString text = QString::fromUtf8(before) + link + QString::fromUtf8(after);
            QTest::addRow("%s | %s | %s", before, qPrintable(link), after) << text << link;
        }
    }
}

void LinkDetectorTest::surroundedLinks()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    const QList<LinkMatch> found = LinkDetector::matches(text);
    QCOMPARE(found.size(), 1);
    QCOMPARE(text.mid(found.front().start, found.front().length), expected);
    QCOMPARE(found.front().kind, LinkMatch::Kind::WebAddress);
}

void LinkDetectorTest::utf16Ranges_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qsizetype>("start");
    QTest::addColumn<qsizetype>("length");
    QTest::addColumn<bool>("email");

    QTest::newRow("plain") << "example.com" << qsizetype(0) << qsizetype(11) << false;
    QTest::newRow("emoji space") << "\U0001F600 example.com" << qsizetype(3) << qsizetype(11)
                                 << false;
    QTest::newRow("emoji glued") << "\U0001F600example.com" << qsizetype(2) << qsizetype(11)
                                 << false;
    QTest::newRow("two emoji scheme")
        << "\U0001F600\U0001F389https://x.com" << qsizetype(4) << qsizetype(13) << false;
    QTest::newRow("skin tone mail")
        << "\U0001F44D\U0001F3FD mail a+b@example.com" << qsizetype(10) << qsizetype(15) << true;
    QTest::newRow("precomposed") << "\u00e9t\u00e9 example.com" << qsizetype(4) << qsizetype(11)
                                 << false;
    QTest::newRow("combining") << "e\u0301 example.com" << qsizetype(3) << qsizetype(11) << false;
    QTest::newRow("emoji in path")
        << "https://x.com/\U0001F600 end" << qsizetype(0) << qsizetype(16) << false;
    QTest::newRow("flag before") << "\U0001F1E9\U0001F1EA b\u00fccher.de" << qsizetype(5)
                                 << qsizetype(9) << false;
    QTest::newRow("cjk before") << "\u8a73\u7d30: https://x.com" << qsizetype(4) << qsizetype(13)
                                << false;
}

void LinkDetectorTest::utf16Ranges()
{
    QFETCH(QString, text);
    QFETCH(qsizetype, start);
    QFETCH(qsizetype, length);
    QFETCH(bool, email);
    const QList<LinkMatch> found = LinkDetector::matches(text);
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.front().start, start);
    QCOMPARE(found.front().length, length);
    QCOMPARE(found.front().kind == LinkMatch::Kind::EmailAddress, email);
}

void LinkDetectorTest::topLevelDomains_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("known");

    QTest::newRow("com") << "com" << true;
    QTest::newRow("COM") << "COM" << true;
    QTest::newRow("uk") << "uk" << true;
    QTest::newRow("app") << "app" << true;
    QTest::newRow("rf unicode") << "\u0440\u0444" << true;
    QTest::newRow("rf punycode") << "xn--p1ai" << true;
    QTest::newRow("china") << "\u4e2d\u56fd" << true;
    QTest::newRow("two labels") << "co.uk" << false;
    QTest::newRow("unknown") << "notatld" << false;
    QTest::newRow("txt") << "txt" << false;
    QTest::newRow("digits") << "123" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("too long") << QString(64, u'a') << false;
}

void LinkDetectorTest::topLevelDomains()
{
    QFETCH(QString, label);
    QFETCH(bool, known);
    QCOMPARE(LinkDetector::isKnownTopLevelDomain(label), known);
}

void LinkDetectorTest::visitorCanStop()
{
    const QString text = QStringLiteral("a.com b.com c.com");
    int visits = 0;
    LinkDetector::forEachMatch(text, [&visits](const LinkMatch &) {
        ++visits;
        return visits < 2;
    });
    QCOMPARE(visits, 2);
}

void LinkDetectorTest::matchAtStartIsTheFirstMatch_data()
{
    // Every text of the main table: the anchored look agrees with the full scan.
    detects_data();
}

void LinkDetectorTest::matchAtStartIsTheFirstMatch()
{
    QFETCH(QString, text);
    const QList<LinkMatch> all = LinkDetector::matches(text);
    const std::optional<LinkMatch> first = LinkDetector::matchAtStart(text);
    if (!all.isEmpty() && all.front().start == 0) {
        QVERIFY(first.has_value());
        QCOMPARE(*first, all.front());
    } else {
        QVERIFY(!first.has_value());
    }
}

void LinkDetectorTest::longTextsAreScannedWhole()
{
    // Texts that would make a backtracking matcher crawl still give the right answer.
    QString nearMisses;
    for (int i = 0; i < 100000; ++i)
        nearMisses += QStringLiteral("a.b+c@d.");
    nearMisses += QStringLiteral(" https://end.example.com");
    QCOMPARE(describe(nearMisses, LinkDetector::matches(nearMisses)),
             QStringList{"https://end.example.com"});

    const QString longPath = QStringLiteral("https://example.com/") + QString(1000000, u'a');
    const QList<LinkMatch> found = LinkDetector::matches(longPath);
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.front().length, longPath.size());

    const QString openers = QStringLiteral("https://example.com/") + QString(500000, u'(');
    QCOMPARE(LinkDetector::matches(openers).front().length, openers.size());
}

QTEST_GUILESS_MAIN(LinkDetectorTest)
#include "tst_linkdetector.moc"
