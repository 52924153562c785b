// What counts as a link: detection in free text, percent-encoding, and the rules built on them.
#include "App/Costants.h"
#include "App/SettingsStore.h"
#include "LogCapture.h"
#include "TestEnvironment.h"
#include "Utils/HostFilter.h"
#include "Utils/LinkDetector.h"
#include "Utils/PercentEncoding.h"
#include "Utils/Validation.h"

#include <QTest>

#include <utility>

using namespace Costants;
using Set = PercentEncoding::CharacterSet;
Q_DECLARE_METATYPE(PercentEncoding::CharacterSet)

namespace {

// Matches as their text; e-mail addresses carry a "mail:" prefix.
QStringList describe(const QString &text, const QList<LinkMatch> &matches)
{
    QStringList described;
    for (const LinkMatch &match : matches) {
        const QString piece = text.mid(match.start, match.length);
        described.append(match.kind == LinkMatch::Kind::EmailAddress ? "mail:" + piece : piece);
    }
    return described;
}

// The percent-encoding sets as the platform documents them, written out apart from the code.
bool documentedAllowed(char16_t c, Set set)
{
    if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))
        return true;
    return QStringView(set == Set::UrlHostAllowed ? u"!$&'()*+,-.:;=[]_~" : u"!$&'()*+,-./:;=?@_~")
        .contains(QChar(c));
}

} // namespace

class ValidationTest : public QObject
{
    Q_OBJECT

private slots:
    void detects_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        // Hosts without a scheme: the top-level domain decides.
        QTest::newRow("bare .com") << "example.com" << QStringList{"example.com"};
        QTest::newRow("unknown TLD") << "example.notatld" << QStringList{};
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
        QTest::newRow("port too big") << "http://x.com:65536" << QStringList{"http://x.com"};
        QTest::newRow("colon no port") << "example.com: great" << QStringList{"example.com"};
        QTest::newRow("ipv4 scheme") << "http://192.168.1.1" << QStringList{"http://192.168.1.1"};
        QTest::newRow("ipv4 bare") << "192.168.1.1" << QStringList{};
        QTest::newRow("ipv4 bare path") << "10.0.0.1/admin" << QStringList{"10.0.0.1/admin"};
        QTest::newRow("ipv4 octet too big") << "http://256.1.1.1/" << QStringList{};
        QTest::newRow("upper scheme")
            << "HTTP://EXAMPLE.COM/A" << QStringList{"HTTP://EXAMPLE.COM/A"};
        QTest::newRow("unknown scheme") << "foo://bar.com" << QStringList{"bar.com"};
        QTest::newRow("javascript") << "javascript:alert(1)" << QStringList{};
        QTest::newRow("scheme underscore")
            << "https://exa_mple.com/" << QStringList{"https://exa_mple.com/"};
        QTest::newRow("trailing host dot")
            << "http://example.com." << QStringList{"http://example.com"};
        QTest::newRow("unbalanced close") << "https://x.com/a)b" << QStringList{"https://x.com/a"};
        QTest::newRow("unicode path") << "https://x.com/caf\u00e9/\U0001F600"
                                      << QStringList{"https://x.com/caf\u00e9/\U0001F600"};
        QTest::newRow("query") << "https://x.com/search?q=a+b&lang=en#top"
                               << QStringList{"https://x.com/search?q=a+b&lang=en#top"};
        QTest::newRow("empty query trimmed") << "https://x.com/?" << QStringList{"https://x.com/"};
        QTest::newRow("many dots") << "example.com/path......" << QStringList{"example.com/path"};
        QTest::newRow("cyrillic") << "\u043f\u0440\u0438\u043c\u0435\u0440.\u0440\u0444"
                                  << QStringList{
                                         "\u043f\u0440\u0438\u043c\u0435\u0440.\u0440\u0444"};
        QTest::newRow("emoji ends host") << "example.com\U0001F600" << QStringList{"example.com"};
        QTest::newRow("mail comma") << "jane@example.com, joe@example.org"
                                    << QStringList{"mail:jane@example.com", "mail:joe@example.org"};
        QTest::newRow("mailto") << "mailto:jane@example.com"
                                << QStringList{"mail:mailto:jane@example.com"};
        QTest::newRow("mail unknown TLD") << "a@b.notatld" << QStringList{};
        QTest::newRow("mail double dot local")
            << "jane..doe@example.com" << QStringList{"example.com"};
        QTest::newRow("mail after skin tone")
            << "\U0001F44D\U0001F3FD mail a+b@example.com" << QStringList{"mail:a+b@example.com"};
        QTest::newRow("at chain") << "a@b@example.com" << QStringList{"mail:b@example.com"};
        QTest::newRow("mixed") << "Mail jane@example.com or see www.example.org/help."
                               << QStringList{"mail:jane@example.com", "www.example.org/help"};
    }
    void detects()
    {
        QFETCH(QString, text);
        const QList<LinkMatch> all = LinkDetector::matches(text);
        QTEST(describe(text, all), "expected");
        // The anchored look agrees with the full scan.
        const std::optional<LinkMatch> first = LinkDetector::matchAtStart(text);
        QCOMPARE(first.has_value(), !all.isEmpty() && all.front().start == 0);
        if (first)
            QCOMPARE(*first, all.front());
    }

    // Each link alone, in UTF-16 positions, whatever stands before and after it.
    void surroundedLinks_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("after");
        const std::pair<const char *, const char *> surroundings[] = {
            {"", ""},           {"Visit ", " today"},
            {"(", ")"},         {"\"", "\""},
            {"", "."},          {"", ";"},
            {"", "?"},          {"\u00ab", "\u00bb"},
            {"", "\u2014next"}, {"\U0001F44D\U0001F3FD ", " \U0001F44D"},
            {"\t", "\n"},       {"\u3000", "\u3002"},
        };
        for (const char *link :
             {"example.com", "Example.com/Path", "example.com:8080/a", "https://example.com",
              "http://user:pass@example.com/x", "https://en.wikipedia.org/wiki/Foo_(bar)",
              "b\u00fccher.de", "http://[::1]:8080/", "10.0.0.1:8080",
              "ftp://files.example.com/a.zip"}) {
            for (const auto &[before, after] : surroundings)
                QTest::addRow("%s | %s | %s", before, link, after)
                    << QString::fromUtf8(before) << QString::fromUtf8(link)
                    << QString::fromUtf8(after);
        }
    }
    void surroundedLinks()
    {
        QFETCH(QString, before);
        QFETCH(QString, link);
        QFETCH(QString, after);
        const QList<LinkMatch> found = LinkDetector::matches(before + link + after);
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.front().start, before.size());
        QCOMPARE(found.front().length, link.size());
        QCOMPARE(found.front().kind, LinkMatch::Kind::WebAddress);
    }

    void longTextsAreScannedWhole()
    {
        // Texts that would make a backtracking matcher crawl still give the right answer.
        QString nearMisses;
        for (int i = 0; i < 100000; ++i)
            nearMisses += "a.b+c@d.";
        nearMisses += " https://end.example.com";
        QCOMPARE(describe(nearMisses, LinkDetector::matches(nearMisses)),
                 QStringList{"https://end.example.com"});
        const QString longPath = "https://example.com/" + QString(1000000, u'a');
        QCOMPARE(LinkDetector::matches(longPath).front().length, longPath.size());
        const QString openers = "https://example.com/" + QString(500000, u'(');
        QCOMPARE(LinkDetector::matches(openers).front().length, openers.size());
    }

    void percentEncoding_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Set>("set");
        QTest::addColumn<QString>("expected");
        for (const Set set : {Set::UrlHostAllowed, Set::UrlQueryAllowed}) {
            for (char16_t c = 0; c < 0x80; ++c) {
                const QString character(QChar{c});
                QTest::addRow("%s U+%04X", set == Set::UrlHostAllowed ? "host" : "query",
                              unsigned(c))
                    << character << set
                    << (documentedAllowed(c, set)
                            ? character
                            : QStringLiteral("%%1").arg(int(c), 2, 16, QChar(u'0')).toUpper());
            }
        }
        QTest::newRow("host url") << "https://x.com/a?b=c&d=e#f" << Set::UrlHostAllowed
                                  << "https:%2F%2Fx.com%2Fa%3Fb=c&d=e%23f";
        QTest::newRow("query url")
            << "https://x.com/a?b=c&d=e#f" << Set::UrlQueryAllowed << "https://x.com/a?b=c&d=e%23f";
        QTest::newRow("e acute") << "caf\u00e9" << Set::UrlHostAllowed << "caf%C3%A9";
        QTest::newRow("emoji") << "\U0001F600" << Set::UrlHostAllowed << "%F0%9F%98%80";
        QTest::newRow("lone high surrogate")
            << QString(QChar(0xD800)) << Set::UrlHostAllowed << "%EF%BF%BD";
        QTest::newRow("lone low surrogate")
            << QString("a" + QString(QChar(0xDC00)) + "b") << Set::UrlQueryAllowed << "a%EF%BF%BDb";
    }
    void percentEncoding()
    {
        QFETCH(QString, text);
        QFETCH(Set, set);
        QFETCH(QString, expected);
        QCOMPARE(PercentEncoding::encode(text, set), expected);
        if (text.size() == 1 && text.front().unicode() < 0x80)
            QCOMPARE(PercentEncoding::isAllowed(text.front().unicode(), set), expected == text);
    }

    void isValidUrl_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<bool>("emailLogged");
        QTest::newRow("bare host path") << "example.com/path" << true << false;
        QTest::newRow("http with at") << "http://user@example.com/x" << true << false;
        QTest::newRow("e-mail") << "jane@example.com" << false << true;
        QTest::newRow("mailto") << "mailto:jane@example.com" << false << true;
        // The scheme test is case-sensitive: "Https" with user information reads as an e-mail.
        QTest::newRow("Https with at") << "Https://user@example.com" << false << true;
        QTest::newRow("leading space") << " https://example.com" << false << false;
        QTest::newRow("trailing newline") << "https://example.com\n" << false << false;
        QTest::newRow("text around") << "see https://example.com" << false << false;
        QTest::newRow("empty") << "" << false << false;
        QTest::newRow("ipv4 port") << "192.168.0.1:8080" << true << false;
        QTest::newRow("emoji then url") << "\U0001F600https://x.com" << false << false;
    }
    void isValidUrl()
    {
        QFETCH(QString, text);
        QFETCH(bool, emailLogged);
        LogCapture log;
        QTEST(Validation::isValidUrl(text), "valid");
        QCOMPARE(log.lines(), emailLogged ? QStringList{"it is only an email..."} : QStringList{});
    }

    // The rules shared by the clipboard monitor and the services entry.
    void destinationFrom_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("domainNames"); // invalid: never written
        QTest::addColumn<bool>("handedOn");
        QTest::addColumn<QString>("expected"); // the destination, or else a line of the log
        const QVariant names(QStringList{"quorv.link", "go.example.com", "::1"});
        const auto row = [&names](const char *name, const QString &text, bool handedOn,
                                  const QString &expected) {
            QTest::newRow(name) << text << names << handedOn << expected;
        };
        const QString link = "https://quorv.link/a";
        const QString checking = "checking DOMAIN NAME: ";
        row("branded", link, false, checking + "quorv.link");
        row("port ignored", "https://quorv.link:8443/a", false, checking + "quorv.link");
        row("userinfo", "https://me@quorv.link/a", false, checking + "quorv.link");
        row("ipv6", "http://[::1]:8080/x", false, checking + "::1");
        // Without a scheme the host is read as after "https://".
        row("schemeless, capitalised", "Quorv.link/abc", false, checking + "quorv.link");
        row("other case", "https://Quorv.link/a", true, "https://Quorv.link/a");
        row("www not trimmed", "https://www.quorv.link/a", true, "https://www.quorv.link/a");
        QTest::newRow("never written") << link << QVariant() << true << link;
        // Anything but an array of texts counts as no list.
        QTest::newRow("names as text") << link << QVariant("quorv.link") << true << link;
        QTest::newRow("mixed array")
            << link << QVariant(QVariantList{42, "quorv.link"}) << true << link;
        row("capitalised schemeless", "Example.com/Path", true, "https://example.com/Path");
        row("capital scheme", "Https://example.com/A", true, "https://example.com/A");
        row("upper-case scheme kept", "HTTP://EXAMPLE.COM", true, "hTTP://EXAMPLE.COM");
        row("ftp kept", "ftp://files.example.com/a", true, "ftp://files.example.com/a");
        row("user without password", "https://me@example.com/x", true, "https://me@example.com/x");
        row("colon and at in the path", "https://example.com/a:b@c", true,
            "https://example.com/a:b@c");
        // Asked for explicitly (services entry, new-link form), a private address is taken.
        row("private address", "http://192.168.1.10/x", true, "http://192.168.1.10/x");
        row("invalid text", " https://quorv.link/abc", false, QString());
        row("e-mail", "Jane@example.com", false, "it is only an email...");
        const QString refused = "link with a password, not rebranded: ";
        row("password", "https://user:secret@example.com/x", false,
            refused + "https://user:<redacted>@example.com/x");
        row("password, port", "http://a:b@example.com:81", false,
            refused + "http://a:<redacted>@example.com:81");
    }
    void destinationFrom()
    {
        QFETCH(QString, text);
        QFETCH(QVariant, domainNames);
        QFETCH(bool, handedOn);
        QFETCH(QString, expected);
        TestEnvironment env;
        SettingsStore &store = SettingsStore::shared();
        if (domainNames.typeId() == QMetaType::QString)
            store.setString(Preferences::domainNames, domainNames.toString());
        else if (domainNames.isValid())
            store.setArray(Preferences::domainNames, domainNames.toList());
        LogCapture log;
        QCOMPARE(Validation::destinationFrom(text).value_or(QString()),
                 handedOn ? expected : QString());
        if (!handedOn)
            QVERIFY2(expected.isEmpty() ? log.lines().isEmpty() : log.contains(expected),
                     qPrintable(log.lines().join('|')));
        for (const QString &line : log.lines())
            QVERIFY2(!line.contains("secret"), qPrintable(line));
    }

    // Addresses that stay on the user's machine or network, or that the user listed, are
    // never rebranded on their own; everything else still is.
    void neverRebranded_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QStringList>("patterns");
        QTest::addColumn<QString>("reason"); // empty: rebranded
        const QStringList list{"example.com", "*.corp.example", " Wiki.Team.Test. ", "*"};
        const QString listed = "on the user's list (";
        const QString local = "private or link-local address";
        QTest::newRow("public ipv4") << "http://93.184.216.34/a" << list << "";
        QTest::newRow("loopback ipv4") << "http://127.0.0.2:8080/a" << list << "loopback address";
        QTest::newRow("10/8") << "https://10.20.30.40/x?q=1" << list << local;
        QTest::newRow("172.16/12 edge") << "http://172.31.255.255/" << list << local;
        QTest::newRow("172.32 public") << "http://172.32.0.1/" << list << "";
        QTest::newRow("192.168/16") << "192.168.1.1/admin" << list << local;
        QTest::newRow("link-local ipv4") << "http://169.254.10.1/" << list << local;
        QTest::newRow("carrier nat") << "http://100.64.0.1/" << list << local;
        QTest::newRow("short ipv4") << "http://127.1/" << list << "loopback address";
        QTest::newRow("numeric last label") << "http://example.0x10/" << list << "numeric host";
        QTest::newRow("loopback ipv6") << "http://[::1]:8080/" << list << "loopback address";
        QTest::newRow("unique local ipv6") << "http://[fd12:3456::1]/" << list << local;
        QTest::newRow("link-local ipv6") << "http://[FE80::1]/" << list << local;
        QTest::newRow("mapped ipv4") << "http://[::ffff:192.168.0.1]/" << list << local;
        QTest::newRow("public ipv6") << "http://[2001:db8::1]/" << list << "";
        QTest::newRow("localhost") << "http://localhost:3000/" << list << "single-label host";
        QTest::newRow("sub.localhost") << "http://app.localhost/" << list << "local name";
        QTest::newRow(".local") << "http://printer.local/" << list << "local name";
        QTest::newRow(".internal") << "https://git.internal./repo" << list << "local name";
        QTest::newRow("single label") << "http://intranet/" << list << "single-label host";
        QTest::newRow("listed host") << "https://example.com/a" << list << listed + "example.com)";
        QTest::newRow("listed subdomain")
            << "https://WWW.Example.com/a" << list << listed + "example.com)";
        QTest::newRow("look-alike suffix") << "https://example.com.evil.test/" << list << "";
        QTest::newRow("look-alike prefix") << "https://notexample.com/" << list << "";
        QTest::newRow("star pattern")
            << "https://a.b.corp.example/" << list << listed + "*.corp.example)";
        QTest::newRow("star needs a label") << "https://corp.example/" << list << "";
        QTest::newRow("star look-alike") << "https://evilcorp.example/" << list << "";
        QTest::newRow("pattern normalised")
            << "https://wiki.team.test/" << list << listed + "wiki.team.test)";
        QTest::newRow("empty list") << "https://example.com/" << QStringList{} << "";
    }
    void neverRebranded()
    {
        QFETCH(QString, link);
        QFETCH(QStringList, patterns);
        QTEST(HostFilter::refusal(link, patterns).value_or(QString()), "reason");
    }
};

QTEST_GUILESS_MAIN(ValidationTest)
#include "tst_validation.moc"
