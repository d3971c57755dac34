// End to end over pseudo-terminals: the command-line program, run as a child process, against the
// simulated instrument: the search, realtime readings, stored-record downloads in every format,
// a link lost midway, outputs that cannot be written, and the way a run ends.
#include "core/linkprofile.h"
#include "fakes/waitfor.h"
#include "instrument-sim/instrumentsim.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {

// A path that cannot exist.
const QString kMissing = QStringLiteral("/nonexistent/dir/ttyUSB9");
constexpr int kRoundMs = LinkProfile::kSearchRoundMs;

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray result;
    for (int v : values)
        result.append(char(quint8(v)));
    return result;
}

QString spaces(int n)
{
    return QString(n, QLatin1Char(' '));
}

// Four records, one of each kind, whose listing lines, CSV rows and JSON objects are known.
const QByteArray kCycle = bytes({1, 0, 123, 1, 0,  45, 4, 2, 1,  44, 2, 0, 5, 30,
                                 3, 0, 12,  4, 12, 30, 7, 4, 22, 5,  0, 0, 5, 30});

QByteArray knownBlock(int count)
{
    QByteArray block;
    for (int i = 0; i < count; ++i)
        block += kCycle.mid((i % 4) * 7, 7);
    return block;
}

struct Expected
{
    QString kind;
    QVariant value1; // null: no number
    QString unit1;
    QVariant value2;
    QString unit2;
    QString text1;
    QString text2;
    int pad; // spaces between the listing's columns
};

const Expected &expectedRecord(int number)
{
    static const Expected records[] = {
            {"resistance+current", 12.3, "Ω", 4.5, "mA", "12.3 Ohm", "4.5 mA", 22},
            {"resistance", 1.44, "Ω", {}, "", "1.44 Ohm", "05：30", 23},
            {"current", 1.2, "mA", {}, "", "1.2 mA", "1230：07", 22},
            {"voltage", 220.5, "V", {}, "", "220.5 V", "05：30", 25},
    };
    return records[(number - 1) % 4];
}

// The data file the window saves for the known block: GBK, CR LF, no final break.
QByteArray expectedListing(int count)
{
    QString text = spaces(30) + QStringLiteral("Quillo Barent Software Test Data\r\n\r\n")
                   + spaces(15) + QStringLiteral("NO.") + spaces(23) + QStringLiteral("Value 1")
                   + spaces(22) + QStringLiteral("Value 2");
    for (int i = 1; i <= count; ++i) {
        const Expected &e = expectedRecord(i);
        text += QStringLiteral("\r\n") + spaces(15)
                + QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0')) + spaces(24) + e.text1
                + spaces(e.pad) + e.text2;
    }
    QStringEncoder gbk("GBK");
    return gbk.encode(text);
}

QString number(const QVariant &v)
{
    return v.isNull() ? QString() : QString::number(v.toDouble());
}

QByteArray expectedCsv(int count)
{
    QString csv = QStringLiteral("number,kind,value1,unit1,value2,unit2,text1,text2\r\n");
    for (int i = 1; i <= count; ++i) {
        const Expected &e = expectedRecord(i);
        csv += QStringList{QString::number(i),
                           e.kind,
                           number(e.value1),
                           e.unit1,
                           number(e.value2),
                           e.unit2,
                           e.text1,
                           e.text2}
                       .join(QLatin1Char(','))
               + QStringLiteral("\r\n");
    }
    return csv.toUtf8();
}

// The program as a child process.
class Cli
{
public:
    void start(const QStringList &arguments)
    {
        m_process.setProgram(QStringLiteral(QUILLO_CLI_PATH));
        m_process.setArguments(arguments);
        m_process.start();
    }
    // Waits for the end, the instrument answering meanwhile.
    bool finished(int timeoutMs)
    {
        const bool ended = m_process.waitForStarted(5000)
                           && waitFor([this] { return m_process.state() == QProcess::NotRunning; },
                                      timeoutMs);
        if (!ended) {
            m_process.kill();
            m_process.waitForFinished(2000);
        }
        m_out += m_process.readAllStandardOutput();
        m_err += m_process.readAllStandardError();
        return ended;
    }
    QByteArray out()
    {
        m_out += m_process.readAllStandardOutput();
        return m_out;
    }
    QString err() const { return QString::fromUtf8(m_err); }
    int exitCode() const { return m_process.exitCode(); }
    bool exitedNormally() const { return m_process.exitStatus() == QProcess::NormalExit; }
    qint64 pid() const { return m_process.processId(); }

private:
    QProcess m_process;
    QByteArray m_out;
    QByteArray m_err;
};

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A failure says why in exactly one line.
bool oneLine(const QString &err, const QString &part)
{
    return err.count(QLatin1Char('\n')) == 1 && err.endsWith(QLatin1Char('\n'))
           && err.contains(part);
}

} // namespace

class TestE2eCli : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void usage_data();
    void usage();
    void find_data();
    void find();
    void watch_data();
    void watch();
    void watchEnds_data();
    void watchEnds();
    void watchLinkLost();
    void download_data();
    void download();
    void downloadFails_data();
    void downloadFails();
    void unwritableOutput_data();
    void unwritableOutput();

private:
    // The instrument answers on a fresh pseudo-terminal.
    void plugIn()
    {
        m_sim = std::make_unique<InstrumentSim>();
        QVERIFY(m_sim->open());
    }
    QString port() const { return m_sim->slavePath(); }
    bool endOfLinkSent() const { return m_sim->received().endsWith(char(0)); }

    std::unique_ptr<InstrumentSim> m_sim;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QTemporaryDir> m_archive;
};

void TestE2eCli::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_archive = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid() && m_archive->isValid());
    // The program, started as a child, keeps its downloads there.
    qputenv("QUILLO_ARCHIVE", m_archive->filePath(QStringLiteral("archive.sqlite")).toLocal8Bit());
    plugIn();
}

void TestE2eCli::cleanup()
{
    m_sim.reset();
    m_dir.reset();
    m_archive.reset();
}

void TestE2eCli::usage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("no command") << QStringList{} << "no command";
    QTest::newRow("unknown command") << QStringList{"fetch"} << "unknown command";
    QTest::newRow("option of another command") << QStringList{"find", "--count", "3"} << "count";
    QTest::newRow("count not a number") << QStringList{"watch", "--count", "x"} << "--count";
    QTest::newRow("count zero") << QStringList{"watch", "--count", "0"} << "--count";
    QTest::newRow("unknown format") << QStringList{"download", "--format", "xml"} << "--format";
    QTest::newRow("port and ports")
            << QStringList{"find", "--port", "a", "--ports", "b"} << "exclude";
    QTest::newRow("ports list refused") << QStringList{"find", "--ports", "/dev/a,,/dev/b"}
                                        << "--ports: entry 2 of \"/dev/a,,/dev/b\" is empty";
    QTest::newRow("extra argument") << QStringList{"download", "now"} << "now";
    QTest::newRow("export without ID") << QStringList{"export"} << "ID";
    QTest::newRow("report without --out") << QStringList{"report", "3"} << "--out";
    QTest::newRow("report's limit 0")
            << QStringList{"report", "3", "--limit", "0", "--out", "-"} << "--limit";
    QTest::newRow("report's limit over the alarm's")
            << QStringList{"report", "3", "--limit", "1200.5", "--out", "-"} << "1200.5";
    QTest::newRow("password in the archive's address")
            << QStringList{"history", "--archive", "postgresql://ann:secret@db.example/sites"}
            << "~/.pgpass";
}

void TestE2eCli::usage()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    Cli cli;
    cli.start(arguments);
    QVERIFY(cli.finished(5000));
    QCOMPARE(cli.exitCode(), 2);
    QVERIFY2(oneLine(cli.err(), message), qPrintable(cli.err()));
    QVERIFY(cli.out().isEmpty());
    QVERIFY(m_sim->received().isEmpty());
}

void TestE2eCli::find_data()
{
    // Where the instrument is; 0: given with --port; -1: --port names a missing device.
    QTest::addColumn<int>("comPort");
    QTest::addColumn<bool>("silent");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    QTest::newRow("answers at COM3") << 3 << false << 0 << QString();
    QTest::newRow("answers on --port") << 0 << false << 0 << QString();
    QTest::newRow("nobody answers in a round")
            << 2 << true << 3
            << "no instrument answered on COM1 to COM16 (1 of them could be "
               "opened)";
    QTest::newRow("--port does not answer") << 0 << true << 3 << "no instrument answered on";
    QTest::newRow("--port missing") << -1 << false << 3 << "cannot open " + kMissing;
}

void TestE2eCli::find()
{
    QFETCH(int, comPort);
    QFETCH(bool, silent);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    m_sim->setSilent(silent);
    QStringList devices;
    for (int i = 1; i < comPort; ++i)
        devices << kMissing + QString::number(i); // one device is never listed twice
    devices << port();

    Cli cli;
    if (comPort > 0)
        cli.start({"find", "--ports", devices.join(QLatin1Char(','))});
    else
        cli.start({"find", "--port", comPort == 0 ? port() : kMissing});
    QVERIFY(cli.finished(2 * kRoundMs));
    QVERIFY(cli.exitedNormally());
    QCOMPARE(cli.exitCode(), exitCode);
    // The handshake, where the instrument was tried.
    QCOMPARE(m_sim->received().startsWith(char(5)), comPort >= 0);
    if (exitCode == 0) {
        const int com = comPort > 0 ? comPort : 1;
        QCOMPARE(QString::fromUtf8(cli.out()), QStringLiteral("COM%1 %2\n").arg(com).arg(port()));
        QCOMPARE(cli.err(), QString());
        QVERIFY(endOfLinkSent());
    } else {
        QVERIFY2(oneLine(cli.err(), message), qPrintable(cli.err()));
        QVERIFY(cli.out().isEmpty());
        // Nothing but handshakes went to a port that never answered.
        QCOMPARE(m_sim->received(), QByteArray(m_sim->received().size(), char(5)));
    }
}

void TestE2eCli::watch_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("csvRow"); // without its time
    QTest::newRow("kind 1") << bytes({1, 0, 123, 1, 4, 5, 1}) << QStringLiteral("12.3Ω  4.05A")
                            << ",resistance+current,\" 12.3Ω\",\" 4.05A\",12.3,Ω,4.05,A";
    QTest::newRow("over range") << bytes({2, 15, 0, 4, 0, 5, 30}) << QStringLiteral("0L  05:30")
                                << ",resistance,\" 0L\",\" 05:30\",,,,";
    QTest::newRow("ERROR") << bytes({1, 1, 23, 9, 0, 45, 9}) << QStringLiteral("ERROR  ERROR")
                           << ",resistance+current,\" ERROR\",\" ERROR\",,,,";
    QTest::newRow("under range, no second value")
            << bytes({2, 0, 13, 3, 0, 5, 255}) << QStringLiteral("L0.01")
            << ",resistance,\"L0.01" + spaces(20) + "\",,,,,";
    QTest::newRow("fixed volts") << bytes({4, 2, 20, 7, 12, 30, 7})
                                 << QStringLiteral("22.0V  1230:07")
                                 << ",voltage,\" 22.0V\",\" 1230:07\",22,V,,";
}

void TestE2eCli::watch()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, line);
    QFETCH(QString, csvRow);
    m_sim->setPaced(false);
    m_sim->realtime().setScript({reply});
    const QString csv = m_dir->filePath(QStringLiteral("readings.csv"));

    Cli cli;
    cli.start({"watch", "--port", port(), "--count", "3", "--csv", csv});
    QVERIFY(cli.finished(5000));
    QCOMPARE(cli.exitCode(), 0);
    QCOMPARE(cli.err(), QString());
    QCOMPARE(QString::fromUtf8(cli.out()), QString(line + "\n").repeated(3));
    QVERIFY(m_sim->received().contains(char(35)));
    QVERIFY(endOfLinkSent());

    const QStringList rows = QString::fromUtf8(readFile(csv)).split(QStringLiteral("\r\n"));
    QCOMPARE(rows.size(), 5); // header, three rows, nothing after the last break
    QCOMPARE(rows.at(0),
             QStringLiteral("time,kind,main_text,second_text,main_value,main_unit,second_value,"
                            "second_unit"));
    static const QRegularExpression time(QStringLiteral(
            "^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}(Z|[+-]\\d\\d:\\d\\d)"));
    for (int i = 1; i <= 3; ++i) {
        const QRegularExpressionMatch m = time.match(rows.at(i));
        QVERIFY2(m.hasMatch(), qPrintable(rows.at(i)));
        QCOMPARE(rows.at(i).mid(m.capturedLength()), csvRow);
    }
    QCOMPARE(rows.at(4), QString());
}

void TestE2eCli::watchEnds_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("Ctrl+C") << int(SIGINT);
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("killed") << int(SIGKILL);
}

void TestE2eCli::watchEnds()
{
    QFETCH(int, signalNumber);
    m_sim->realtime().setScript({bytes({1, 0, 123, 1, 0, 45, 4})});
    const QString csv = m_dir->filePath(QStringLiteral("readings.csv"));
    Cli cli;
    cli.start({"watch", "--port", port(), "--csv", csv});
    QVERIFY(waitFor([&] { return cli.out().count('\n') >= 3; }, 5000));
    QVERIFY(::kill(pid_t(cli.pid()), signalNumber) == 0);
    QVERIFY(cli.finished(5000));

    const qsizetype lines = cli.out().count('\n');
    const QByteArray written = readFile(csv);
    // Every row was on disk as soon as its line was printed: a killed run loses at most the
    // reading in flight, and no row is cut short.
    QVERIFY(written.endsWith("\r\n"));
    QVERIFY2(written.count("\r\n") - 1 >= lines - 1, written.constData());
    if (signalNumber == SIGKILL) {
        QVERIFY(!cli.exitedNormally());
        return;
    }
    QVERIFY(cli.exitedNormally());
    QCOMPARE(cli.exitCode(), 0);
    QCOMPARE(cli.err(), QString());
    QCOMPARE(written.count("\r\n") - 1, lines);
    QVERIFY(endOfLinkSent());
}

void TestE2eCli::watchLinkLost()
{
    m_sim->setPaced(false);
    Cli cli;
    cli.start({"watch", "--port", port()});
    QVERIFY(waitFor([&] { return cli.out().count('\n') >= 2; }, 5000));
    m_sim->setSilent(true);
    // Five silent supervision ticks of 500 ms declare the link lost.
    QVERIFY(cli.finished(2 * 3000));
    QCOMPARE(cli.exitCode(), 4);
    QVERIFY2(oneLine(cli.err(), QStringLiteral("link lost")), qPrintable(cli.err()));
}

void TestE2eCli::download_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("lateMs"); // every answer this late, as behind a slow adapter
    for (const int count : {0, 37, 4681}) {
        for (const char *format : {"listing", "csv", "json"})
            QTest::addRow("%d, %s", count, format) << count << QString::fromLatin1(format) << 0;
    }
    QTest::newRow("37, listing, 80 ms late") << 37 << QStringLiteral("listing") << 80;
    QTest::newRow("600, json, 150 ms late") << 600 << QStringLiteral("json") << 150;
}

void TestE2eCli::download()
{
    QFETCH(int, count);
    QFETCH(QString, format);
    QFETCH(int, lateMs);
    m_sim->faults().lateMs = lateMs;
    m_sim->setStoredBlock(knownBlock(count));
    m_sim->setPaced(count < 100); // the full memory unpaced: 34 s on the wire is not the point
    const QString out = m_dir->filePath(QStringLiteral("records"));

    Cli cli;
    cli.start({"download", "--port", port(), "--format", format, "--out", out});
    QVERIFY(cli.finished(15000));
    QCOMPARE(cli.exitCode(), 0);
    QCOMPARE(cli.err(), QString()); // no progress where stderr is no terminal
    QVERIFY(cli.out().isEmpty());
    QVERIFY(endOfLinkSent());
    QCOMPARE(m_sim->received().count(char(15)), 1);
    QCOMPARE(m_sim->received().count(char(25)), count > 0 ? 1 : 0);

    const QByteArray written = readFile(out);
    if (format == QLatin1StringView("listing")) {
        QCOMPARE(written, expectedListing(count));
    } else if (format == QLatin1StringView("csv")) {
        QCOMPARE(written, expectedCsv(count));
    } else {
        QJsonParseError error;
        const QJsonArray records = QJsonDocument::fromJson(written, &error).array();
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(records.size(), qsizetype(count));
        for (int i = 1; i <= count; ++i) {
            const QJsonObject o = records.at(i - 1).toObject();
            const Expected &e = expectedRecord(i);
            QCOMPARE(o.value("number").toInt(), i);
            QCOMPARE(o.value("kind").toString(), e.kind);
            QCOMPARE(o.value("value1").toDouble(), e.value1.toDouble());
            QCOMPARE(o.value("unit1").toString(), e.unit1);
            // No number: value and unit both null.
            QCOMPARE(o.value("value2").isNull(), e.value2.isNull());
            QCOMPARE(o.value("unit2").isNull(), e.value2.isNull());
            QCOMPARE(o.value("value2").toDouble(), e.value2.toDouble());
            QCOMPARE(o.value("unit2").toString(), e.unit2);
            QCOMPARE(o.value("text1").toString(), e.text1);
            QCOMPARE(o.value("text2").toString(), e.text2);
        }
    }

    // Kept in the archive: history lists it first, export gives back the same bytes.
    Cli history, exported;
    history.start({"history"});
    QVERIFY(history.finished(5000));
    QVERIFY2(history.out().startsWith("1\t") && history.out().count('\n') == 1, history.out());
    exported.start({"export", "1", "--format", format});
    QVERIFY(exported.finished(5000));
    QCOMPARE(exported.out(), written);
}

void TestE2eCli::downloadFails_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message");
    QTest::newRow("falls silent mid-block") << "silent"
                                            << "link lost after 4";
    QTest::newRow("vanishes mid-block") << "vanish"
                                        << "link lost after 4";
    QTest::newRow("count reply not understood") << "badCount"
                                                << "transfer incomplete";
}

void TestE2eCli::downloadFails()
{
    QFETCH(QString, fault);
    QFETCH(QString, message);
    m_sim->setStoredBlock(knownBlock(1000));
    InstrumentSim::Faults &faults = m_sim->faults();
    faults.badCount = fault == QLatin1StringView("badCount");
    if (!faults.badCount) {
        faults.cutAfterBytes = 3000; // 3 handshake + 4 count bytes, then 2993 of the block
        faults.cutVanishes = fault == QLatin1StringView("vanish");
    }
    // An earlier download stays as it was.
    const QString out = m_dir->filePath(QStringLiteral("records.txt"));
    QVERIFY(writeFile(out, "earlier download\r\n"));

    Cli cli;
    cli.start({"download", "--port", port(), "--out", out});
    QVERIFY(cli.finished(2 * 6000));
    QCOMPARE(cli.exitCode(), 4);
    QVERIFY2(oneLine(cli.err(), message), qPrintable(cli.err()));
    QCOMPARE(readFile(out), QByteArray("earlier download\r\n"));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{"records.txt"});
}

void TestE2eCli::unwritableOutput_data()
{
    QTest::addColumn<QString>("target"); // relative to the test folder, or absolute
    QTest::newRow("no such folder") << "/nonexistent/dir/out.txt";
    QTest::newRow("a file as the folder") << "earlier.txt/out.txt";
    QTest::newRow("a folder as the file") << "folder";
}

void TestE2eCli::unwritableOutput()
{
    QFETCH(QString, target);
    m_sim->setPaced(false);
    m_sim->setStoredBlock(knownBlock(12));
    const QString earlier = m_dir->filePath(QStringLiteral("earlier.txt"));
    QVERIFY(writeFile(earlier, "earlier download\r\n"));
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("folder")));
    const QString out = QDir::isAbsolutePath(target) ? target : m_dir->filePath(target);

    Cli cli;
    cli.start({"download", "--port", port(), "--out", out});
    QVERIFY(cli.finished(5000));
    QCOMPARE(cli.exitCode(), 5);
    QVERIFY2(oneLine(cli.err(), QStringLiteral("cannot write ") + out), qPrintable(cli.err()));
    QCOMPARE(readFile(earlier), QByteArray("earlier download\r\n"));
    QCOMPARE(QDir(m_dir->filePath("folder")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             QStringList());
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             (QStringList{"earlier.txt", "folder"}));
}

QTEST_GUILESS_MAIN(TestE2eCli)
#include "tst_e2e_cli.moc"
