#include <QtTest>

class TestCli : public QObject
{
    Q_OBJECT

    struct Run
    {
        int status;
        QString out;
        QString err;
    };

    static Run run(const QStringList& args)
    {
        QProcess p;
        p.start(QStringLiteral(ONDREL_CLI_PATH), args);
        p.waitForFinished(30000);
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    }

private slots:
    void versionAndHelp()
    {
        const Run version = run({QStringLiteral("--version")});
        QCOMPARE(version.status, 0);
        QCOMPARE(version.out.trimmed(), QStringLiteral("ondrel-cli " ONDREL_VERSION));
        const Run help = run({QStringLiteral("--help")});
        QCOMPARE(help.status, 0);
        QVERIFY(help.out.contains(QStringLiteral("usage: ondrel-cli")));
        const Run unknown = run({QStringLiteral("frobnicate")});
        QCOMPARE(unknown.status, 2);
        QVERIFY(unknown.err.contains(QStringLiteral("unknown command")));
    }
};

QTEST_GUILESS_MAIN(TestCli)
#include "test_cli.moc"
