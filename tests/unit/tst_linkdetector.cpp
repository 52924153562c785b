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
    {"", ""},           {"Visit ", " today"},
    {"(", ")"},         {"\"", "\""},
    {"", "."},          {"", ";"},
    {"", "?"},          {"\u00ab", "\u00bb"},
    {"", "\u2014next"}, {"\U0001F600 ", " \U0001F44D"},
    {"\t", "\n"},       {"\u3000", "\u3002"},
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
    QTest::newRow("capitalised") << "Example.com/Path" << QStringList{"Example.com/Path"};
    QTest::newRow("unknown TLD") << "example.notatld" << QStringList{};
    QTest::newRow("file name") << "notes.txt" << QStringList{};
    QTest::newRow("version") << "version 1.2.3" << QStringList{};
    QTest::newRow("single label") << "localhost" << QStringList{};
    QTest::newRow("www unknown TLD") << "www.intranet" << QStringList{"www.intranet"};
    QTest::newRow("www alone") << "www." << QStringList{};
    QTest::newRow("empty label") << "a..example.com" << QStringList{};
    QTest::newRow("label ends with dash") << "example.com-" << QStringList{};
    QTest::newRow("leading dash skipped") << "-example.com" << QStringList{"example.com"};
    QTest::newRow("underscore no scheme") << "my_site.com" << QStringList{};
    QTest::newRow("long label") << QString(QString(64, u'a') + ".com") << QStringList{};
    QTest::newRow("empty text") << "" << QStringList{};
    QTest::newRow("only punctuation") << "...,;!?()" << QStringList{};

    // Ports.
    QTest::newRow("port") << "example.com:8080" << QStringList{"example.com:8080"};
    QTest::newRow("port too big") << "http://x.com:65536" << QStringList{"http://x.com"};
    QTest::newRow("colon no port") << "example.com: great" << QStringList{"example.com"};

    // IPv4 and IPv6.
    QTest::newRow("ipv4 scheme") << "http://192.168.1.1" << QStringList{"http://192.168.1.1"};
    QTest::newRow("ipv4 bare") << "192.168.1.1" << QStringList{};
    QTest::newRow("ipv4 bare port") << "192.168.1.1:8080" << QStringList{"192.168.1.1:8080"};
    QTest::newRow("ipv4 bare path") << "10.0.0.1/admin" << QStringList{"10.0.0.1/admin"};
    QTest::newRow("ipv4 octet too big") << "http://256.1.1.1/" << QStringList{};
    QTest::newRow("ipv6") << "http://[::1]:8080/x" << QStringList{"http://[::1]:8080/x"};

    // Schemes.
    QTest::newRow("upper scheme") << "HTTP://EXAMPLE.COM/A" << QStringList{"HTTP://EXAMPLE.COM/A"};
    QTest::newRow("ftp") << "ftp://files.example.com/a.zip"
                         << QStringList{"ftp://files.example.com/a.zip"};
    QTest::newRow("unknown scheme") << "foo://bar.com" << QStringList{"bar.com"};
    QTest::newRow("javascript") << "javascript:alert(1)" << QStringList{};
    QTest::newRow("scheme underscore")
        << "https://exa_mple.com/" << QStringList{"https://exa_mple.com/"};
    QTest::newRow("trailing host dot")
        << "http://example.com." << QStringList{"http://example.com"};

    // User information.
    QTest::newRow("userinfo") << "http://user:pass@example.com/x"
                              << QStringList{"http://user:pass@example.com/x"};

    // Paths, brackets and quotes.
    QTest::newRow("balanced parens") << "https://en.wikipedia.org/wiki/Foo_(bar)"
                                     << QStringList{"https://en.wikipedia.org/wiki/Foo_(bar)"};
    QTest::newRow("unbalanced close") << "https://x.com/a)b" << QStringList{"https://x.com/a"};
    QTest::newRow("markdown") << "[text](https://x.com/a)" << QStringList{"https://x.com/a"};
    QTest::newRow("unicode path") << "https://x.com/caf\u00e9/\U0001F600"
                                  << QStringList{"https://x.com/caf\u00e9/\U0001F600"};

    // Queries and fragments.
    QTest::newRow("query") << "https://x.com/search?q=a+b&lang=en#top"
                           << QStringList{"https://x.com/search?q=a+b&lang=en#top"};
    QTest::newRow("empty query trimmed") << "https://x.com/?" << QStringList{"https://x.com/"};
    QTest::newRow("question ends") << "Is it example.com?" << QStringList{"example.com"};
    QTest::newRow("many dots") << "example.com/path......" << QStringList{"example.com/path"};

    // Unicode hosts.
    QTest::newRow("umlaut") << "b\u00fccher.de" << QStringList{"b\u00fccher.de"};
    QTest::newRow("cyrillic") << "\u043f\u0440\u0438\u043c\u0435\u0440.\u0440\u0444"
                              << QStringList{"\u043f\u0440\u0438\u043c\u0435\u0440.\u0440\u0444"};
    QTest::newRow("emoji ends host") << "example.com\U0001F600" << QStringList{"example.com"};

    // E-mail addresses.
    QTest::newRow("mail") << "jane@example.com" << QStringList{"mail:jane@example.com"};
    QTest::newRow("mail comma") << "jane@example.com, joe@example.org"
                                << QStringList{"mail:jane@example.com", "mail:joe@example.org"};
    QTest::newRow("mailto") << "mailto:jane@example.com"
                            << QStringList{"mail:mailto:jane@example.com"};
    QTest::newRow("mail unknown TLD") << "a@b.notatld" << QStringList{};
    QTest::newRow("mail double dot local") << "jane..doe@example.com" << QStringList{"example.com"};
    QTest::newRow("at chain") << "a@b@example.com" << QStringList{"mail:b@example.com"};

    // Several links in one text.
    QTest::newRow("two bare") << "a.com b.org" << QStringList{"a.com", "b.org"};
    QTest::newRow("mixed") << "Mail jane@example.com or see www.example.org/help."
                           << QStringList{"mail:jane@example.com", "www.example.org/help"};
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
        "www.intranet",
        "example.com:8080/a",
        "https://example.com",
        "http://user@example.com/x",
        "https://en.wikipedia.org/wiki/Foo_(bar)",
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

    QTest::newRow("emoji space") << "\U0001F600 example.com" << qsizetype(3) << qsizetype(11)
                                 << false;
    QTest::newRow("skin tone mail")
        << "\U0001F44D\U0001F3FD mail a+b@example.com" << qsizetype(10) << qsizetype(15) << true;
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
