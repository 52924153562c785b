#include "App/Costants.h"
#include "App/SettingsStore.h"
#include "LogCapture.h"
#include "TestEnvironment.h"
#include "Utils/Validation.h"

#include <QTest>

using namespace Costants;

class ValidationTest : public QObject
{
    Q_OBJECT

private slots:
    void isValidUrl_data();
    void isValidUrl();
    void isBrandedDomainLink_data();
    void isBrandedDomainLink();
    void destinationFrom_data();
    void destinationFrom();
};

void ValidationTest::isValidUrl_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("emailLogged");
    QTest::newRow("bare host path") << "example.com/path" << true << false;
    QTest::newRow("www intranet") << "www.intranet" << true << false;
    QTest::newRow("upper scheme") << "HTTPS://X.COM" << true << false;
    QTest::newRow("http with at") << "http://user@example.com/x" << true << false;
    QTest::newRow("e-mail") << "jane@example.com" << false << true;
    QTest::newRow("mailto") << "mailto:jane@example.com" << false << true;
    // The scheme test is case-sensitive: "Https" with user information reads as an e-mail.
    QTest::newRow("Https with at") << "Https://user@example.com" << false << true;
    QTest::newRow("leading space") << " https://example.com" << false << false;
    QTest::newRow("trailing newline") << "https://example.com\n" << false << false;
    QTest::newRow("two urls") << "https://a.com https://b.com" << false << false;
    QTest::newRow("sentence dot") << "example.com." << false << false;
    QTest::newRow("text around") << "see https://example.com" << false << false;
    QTest::newRow("empty") << "" << false << false;
    QTest::newRow("unknown TLD") << "example.notatld" << false << false;
    QTest::newRow("ipv4 bare") << "192.168.0.1" << false << false;
    QTest::newRow("ipv4 port") << "192.168.0.1:8080" << true << false;
    QTest::newRow("emoji then url") << "\U0001F600https://x.com" << false << false;
}

void ValidationTest::isValidUrl()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(bool, emailLogged);
    LogCapture log;
    QCOMPARE(Validation::isValidUrl(text), valid);
    QCOMPARE(log.lines(), emailLogged ? QStringList{"it is only an email..."} : QStringList{});
}

void ValidationTest::isBrandedDomainLink_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariant>("domainNames"); // invalid: never written
    QTest::addColumn<bool>("branded");
    QTest::addColumn<QString>("host"); // logged; empty: nothing logged

    const QVariant names(QStringList{"quorv.link", "go.example.com", "::1"});
    QTest::newRow("branded") << "https://quorv.link/abc" << names << true << "quorv.link";
    QTest::newRow("second name") << "http://go.example.com/x" << names << true << "go.example.com";
    QTest::newRow("other case") << "https://Quorv.link/abc" << names << false << "Quorv.link";
    QTest::newRow("www not trimmed")
        << "https://www.quorv.link/a" << names << false << "www.quorv.link";
    QTest::newRow("port ignored") << "https://quorv.link:8443/abc" << names << true << "quorv.link";
    QTest::newRow("userinfo") << "https://me@quorv.link/abc" << names << true << "quorv.link";
    QTest::newRow("ipv6") << "http://[::1]:8080/x" << names << true << "::1";
    // Without a scheme the host is read as after "https://".
    QTest::newRow("schemeless") << "quorv.link/abc" << names << true << "quorv.link";
    QTest::newRow("subdomain") << "https://a.quorv.link/x" << names << false << "a.quorv.link";
    QTest::newRow("invalid text") << " https://quorv.link/abc" << names << false << QString();
    QTest::newRow("never written")
        << "https://quorv.link/abc" << QVariant() << false << "quorv.link";
    // Anything but an array of texts counts as no list.
    QTest::newRow("text") << "https://quorv.link/a" << QVariant("quorv.link") << false
                          << "quorv.link";
    QTest::newRow("mixed array") << "https://quorv.link/a"
                                 << QVariant(QVariantList{42, "quorv.link"}) << false
                                 << "quorv.link";
    QTest::newRow("dictionary") << "https://quorv.link/a"
                                << QVariant(QVariantMap{{"quorv.link", true}}) << false
                                << "quorv.link";
}

void ValidationTest::isBrandedDomainLink()
{
    QFETCH(QString, text);
    QFETCH(QVariant, domainNames);
    QFETCH(bool, branded);
    QFETCH(QString, host);
    TestEnvironment env;
    SettingsStore &store = SettingsStore::shared();
    if (domainNames.typeId() == QMetaType::QString)
        store.setString(Preferences::domainNames, domainNames.toString());
    else if (domainNames.typeId() == QMetaType::QVariantMap)
        store.setDictionary(Preferences::domainNames, domainNames.toMap());
    else if (domainNames.isValid())
        store.setArray(Preferences::domainNames, domainNames.toList());
    LogCapture log;
    QCOMPARE(Validation::isBrandedDomainLink(text), branded);
    QCOMPARE(log.lines(),
             host.isEmpty() ? QStringList() : QStringList{"checking DOMAIN NAME: " + host});
}

// The rules shared by the clipboard monitor and the services entry.
void ValidationTest::destinationFrom_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("destination"); // empty: not handed on
    QTest::addColumn<QString>("logged");      // a line expected in the log, if any
    QTest::newRow("capitalised schemeless") << "Example.com/Path"
                                            << "https://example.com/Path"
                                            << "";
    QTest::newRow("capital scheme") << "Https://example.com/A"
                                    << "https://example.com/A"
                                    << "";
    QTest::newRow("upper-case scheme kept") << "HTTP://EXAMPLE.COM"
                                            << "hTTP://EXAMPLE.COM"
                                            << "";
    QTest::newRow("ftp kept") << "ftp://files.example.com/a"
                              << "ftp://files.example.com/a"
                              << "";
    QTest::newRow("user without password") << "https://me@example.com/x"
                                           << "https://me@example.com/x"
                                           << "";
    QTest::newRow("colon and at in the path") << "https://example.com/a:b@c"
                                              << "https://example.com/a:b@c"
                                              << "";
    QTest::newRow("own short link") << "https://quorv.link/abc"
                                    << ""
                                    << "";
    QTest::newRow("own short link schemeless") << "Quorv.link/abc"
                                               << ""
                                               << "";
    QTest::newRow("e-mail") << "Jane@example.com"
                            << ""
                            << "it is only an email...";
    QTest::newRow("password") << "https://user:secret@example.com/x"
                              << ""
                              << "link with a password, not rebranded: "
                                 "https://user:<redacted>@example.com/x";
    QTest::newRow("password, port") << "http://a:b@example.com:81"
                                    << ""
                                    << "link with a password, not rebranded: "
                                       "http://a:<redacted>@example.com:81";
}

void ValidationTest::destinationFrom()
{
    QFETCH(QString, text);
    QFETCH(QString, destination);
    QFETCH(QString, logged);
    TestEnvironment env;
    SettingsStore::shared().setStringArray(Preferences::domainNames, {"quorv.link"});
    LogCapture log;
    QCOMPARE(Validation::destinationFrom(text).value_or(QString()), destination);
    if (!logged.isEmpty())
        QVERIFY2(log.contains(logged), qPrintable(log.lines().join('|')));
    for (const QString &line : log.lines())
        QVERIFY2(!line.contains("secret"), qPrintable(line));
}

QTEST_GUILESS_MAIN(ValidationTest)
#include "tst_validation.moc"
