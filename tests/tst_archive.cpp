// The archive of downloads on SQLite: records in, the same listing, data file, CSV and JSON out;
// an entry whole or absent when its writer is killed mid-write; a database from a newer program
// refused untouched; two programs writing at once; the window's History and its failures.
#include "app/historydialog.h"
#include "app/listingview.h"
#include "core/datafile.h"
#include "core/export.h"
#include "core/listing.h"
#include "fakes/archivechild.h"
#include "fakes/testwindow.h"
#include "fakes/waitfor.h"
#include "platform/archivestore.h"
#include "platform/archivewriter.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Four records, one of each kind, both values present.
const QByteArray kCycle = QByteArray::fromHex("01007b01002d04"
                                              "02012c0200051e"
                                              "03000c040c1e07"
                                              "04001605000005");

QByteArray file(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

class TestArchive : public QObject
{
    Q_OBJECT

private slots:
    void init() { QVERIFY(m_dir.isValid()); }
    void cleanup() { QFile::remove(path()); }
    void locationText_data();
    void locationText();
    void roundTrip_data();
    void roundTrip();
    void killedMidWrite();
    void newerSchemaRefused();
    void twoWriters();
    void windowHistory();
    void windowArchiveFails();

private:
    QString path() const { return m_dir.filePath(QStringLiteral("archive.sqlite")); }
    ArchiveLocation location() const { return ArchiveLocation::file(path()); }

    QTemporaryDir m_dir;
};

void TestArchive::locationText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("readBack"); // empty: refused
    QTest::newRow("server") << "postgresql://ann@db.example:5433/sites?sslmode=require"
                            << "postgresql://ann@db.example:5433/sites?sslmode=require";
    QTest::newRow("local socket") << "postgres:///archive?host=/run/pg&user=ann"
                                  << "postgresql:///archive?host=/run/pg&user=ann";
    QTest::newRow("password") << "postgresql://ann:secret@db.example/sites"
                              << "";
    QTest::newRow("password option") << "postgresql://db.example/sites?password=secret"
                                     << "";
    QTest::newRow("file") << "/srv/archive.sqlite"
                          << "/srv/archive.sqlite";
    QTest::newRow("nothing: the default file") << "" << ArchiveLocation::defaultLocation().text();
}

void TestArchive::locationText()
{
    QFETCH(QString, text);
    QFETCH(QString, readBack);
    QString why;
    const std::optional<ArchiveLocation> parsed = ArchiveLocation::parse(text, &why);
    QCOMPARE(parsed ? parsed->text() : QString(), readBack);
    if (!parsed) // never kept, and the user is told where a password belongs
        QVERIFY2(why.contains(QStringLiteral("~/.pgpass")) && !why.contains("secret"),
                 qPrintable(why));
}

void TestArchive::roundTrip_data()
{
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("singleValue");
    QTest::newRow("each kind, two values") << kCycle << 4 << 0;
    QTest::newRow("each kind, after a single value") << kCycle << 4 << 1;
    QTest::newRow("255 midway") << QByteArray::fromHex("02012c0200051e"
                                                       "040016000000ff")
                                           + kCycle
                                << 6 << 0;
    QTest::newRow("no records") << QByteArray() << 0 << 0;
    QTest::newRow("ranges out of the tables, nul bytes")
            << QByteArray::fromHex("0100000900000900000000000000"
                                   "05ffffffffffff")
            << 3 << 0;
}

void TestArchive::roundTrip()
{
    QFETCH(QByteArray, block);
    QFETCH(int, count);
    QFETCH(int, singleValue);
    std::optional<Archive::Entry> entry = Archive::downloadedNow(block,
                                                                 qint16(count),
                                                                 quint8(singleValue),
                                                                 3,
                                                                 QStringLiteral("/dev/ttyUSB2"),
                                                                 QStringLiteral("test"));
    QVERIFY(entry);
    entry->note = QStringLiteral("site 7, north corner");
    QString why;
    ArchiveStore store(location(), QStringLiteral("test"));
    QVERIFY2(store.open(&why), qPrintable(why));
    const std::optional<qint64> id = store.add(*entry, &why);
    QVERIFY2(id, qPrintable(why));
    const std::optional<Archive::Entry> back = store.entry(*id, &why);
    QVERIFY2(back, qPrintable(why));
    QCOMPARE(back->takenAt.toMSecsSinceEpoch(), entry->takenAt.toMSecsSinceEpoch());
    QCOMPARE(back->takenAt.offsetFromUtc(), entry->takenAt.offsetFromUtc());
    QCOMPARE(QStringList({back->port, back->device, back->note}),
             QStringList({"COM3", "/dev/ttyUSB2", "site 7, north corner"}));

    // What the core makes of the block as it came, against what the entry read back gives.
    const auto *bytes = reinterpret_cast<const std::uint8_t *>(block.constData());
    const QString listing = Listing::build(bytes, block.size(), count, quint8(singleValue)).text;
    const auto records = Export::storedRecords(bytes, block.size(), count, quint8(singleValue));
    QCOMPARE(Archive::listing(*back), listing);
    QCOMPARE(Archive::render(*back, Archive::Format::Listing), DataFile::encode(listing));
    QCOMPARE(Archive::render(*back, Archive::Format::Csv), Export::recordsCsv(records));
    QCOMPARE(Archive::render(*back, Archive::Format::Json), Export::recordsJson(records));
}

void TestArchive::killedMidWrite()
{
    QProcess child;
    ArchiveChild::start(child, path(), QStringLiteral("killed"), 2, true);
    QVERIFY(child.waitForStarted());
    QVERIFY(waitFor([&] { return child.readAllStandardOutput().contains("inside"); }, 30000));
    child.kill(); // SIGKILL: no rollback, no close; the journal is all that is left
    QVERIFY(child.waitForFinished());

    QString why;
    ArchiveStore store(location(), QStringLiteral("test"));
    QVERIFY2(store.open(&why), qPrintable(why));
    const auto entries = store.list(QDate(), QDate(), &why);
    QVERIFY2(entries, qPrintable(why));
    QCOMPARE(entries->size(), 2); // the third is absent, not half there
    for (const Archive::Entry &listed : *entries)
        QVERIFY(ArchiveChild::intact(*store.entry(listed.id, &why)));
    QVERIFY2(store.add(ArchiveChild::entry(QStringLiteral("after"), 1), &why), qPrintable(why));
}

void TestArchive::newerSchemaRefused()
{
    QString why;
    {
        ArchiveStore store(location(), QStringLiteral("test"));
        QVERIFY2(store.open(&why), qPrintable(why));
        QVERIFY(store.add(ArchiveChild::entry(QStringLiteral("old"), 1), &why));
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "raw");
        db.setDatabaseName(path());
        QVERIFY(db.open());
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("UPDATE schema_version SET version = %1")
                                           .arg(ArchiveStore::kSchemaVersion + 1)));
        db.close();
    }
    QSqlDatabase::removeDatabase("raw");
    const QByteArray before = file(path());

    ArchiveStore store(location(), QStringLiteral("test"));
    QVERIFY(!store.open(&why));
    QVERIFY2(why.contains(QStringLiteral("newer version")) && why.contains(path()),
             qPrintable(why));
    QCOMPARE(file(path()), before);
}

void TestArchive::twoWriters()
{
    QProcess a, b;
    ArchiveChild::start(a, path(), QStringLiteral("a"), 30);
    ArchiveChild::start(b, path(), QStringLiteral("b"), 30);
    for (QProcess *p : {&a, &b}) {
        QVERIFY(p->waitForFinished(60000));
        QVERIFY2(p->exitCode() == 0, p->readAllStandardError().constData());
    }
    QString why;
    ArchiveStore store(location(), QStringLiteral("test"));
    QVERIFY2(store.open(&why), qPrintable(why));
    const auto entries = store.list(QDate(), QDate(), &why);
    QVERIFY2(entries, qPrintable(why));
    QSet<QString> notes;
    for (const Archive::Entry &listed : *entries) {
        QVERIFY(ArchiveChild::intact(*store.entry(listed.id, &why)));
        notes.insert(listed.note);
    }
    QCOMPARE(notes.size(), 60);
}

void TestArchive::windowHistory()
{
    TestWindow w;
    w.stopTimers();
    w.connectOn(2);
    w->Option2_Click();
    QSignalSpy written(&w->archive(), &ArchiveWriter::written);
    const QByteArray older = kCycle.left(14), newer = kCycle;
    w->DecodeStoredRecords(older, 2);
    const QString olderListing = w->ui().RichTextBox1->toPlainText();
    w->DecodeStoredRecords(newer, 4);
    QVERIFY(waitFor([&] { return written.size() == 2; }, 20000));

    w->ui().mnuhistory->trigger();
    auto *history = w->findChild<HistoryDialog *>();
    QVERIFY(history && history->isVisible());
    auto *list = history->findChild<QTableWidget *>(QStringLiteral("historyList"));
    QCOMPARE(list->rowCount(), 2);
    QCOMPARE(list->item(0, 3)->text(), QStringLiteral("4")); // newest first
    QCOMPARE(list->item(1, 2)->text(), QStringLiteral("COM2"));

    // A note typed in the list is kept in the archive.
    list->item(1, 4)->setText(QStringLiteral("substation 4"));
    QString why;
    ArchiveStore store(ArchiveLocation::file(w.archiveFolder.filePath("archive.sqlite")), "test");
    QVERIFY(store.open(&why));
    QCOMPARE(store.entry(list->item(1, 0)->text().toLongLong(), &why)->note, "substation 4");

    // Only yesterday: nothing; up to today: both.
    history->findChild<QDateEdit *>(QStringLiteral("fromDate"))
            ->setDate(QDate::currentDate().addDays(-1));
    auto *to = history->findChild<QDateEdit *>(QStringLiteral("toDate"));
    to->setDate(QDate::currentDate().addDays(-1));
    history->findChild<QCheckBox *>(QStringLiteral("byDate"))->setChecked(true);
    QCOMPARE(list->rowCount(), 0);
    to->setDate(QDate::currentDate());
    QCOMPARE(list->rowCount(), 2);

    // The older one, opened from realtime mode, is back exactly, and Save writes it.
    w->Option1_Click();
    list->selectRow(1);
    history->findChild<QPushButton *>(QStringLiteral("openEntry"))->click();
    QCOMPARE(w->operatingMode(), qint16(2));
    QCOMPARE(w->ui().RichTextBox1->toPlainText(), olderListing);
    const QString saved = m_dir.filePath(QStringLiteral("saved.txt"));
    w.dialog->saveAnswers = {{CommonDialog::Accepted, saved, 0}};
    w->Command5_Click();
    QCOMPARE(file(saved),
             DataFile::encode(Archive::listing(*Archive::completedDownload(older, 2, 0))));

    // The command line exports the window's download as the window saved it.
    QProcess cli;
    cli.start(QStringLiteral(QUILLO_CLI_PATH),
              {"export", list->item(1, 0)->text(), "--archive", store.location().text()});
    QVERIFY(cli.waitForFinished(20000));
    QCOMPARE(cli.readAllStandardOutput(), file(saved));
}

void TestArchive::windowArchiveFails()
{
    TestWindow w;
    w.stopTimers();
    w->Option2_Click();
    QSignalSpy failed(&w->archive(), &ArchiveWriter::failed);
    QSignalSpy written(&w->archive(), &ArchiveWriter::written);
    w->archive().setLocation(ArchiveLocation::file("/proc/nonexistent/archive.sqlite"));
    w->DecodeStoredRecords(kCycle, 4);
    QVERIFY(waitFor([&] { return failed.size() == 1; }, 20000));
    QCOMPARE(w.messages->shown.size(), 1);
    QCOMPARE(w.messages->shown.first().title, QStringLiteral("Archive Error!"));
    QVERIFY(w.messages->shown.first().text.contains(QStringLiteral("/proc/nonexistent")));
    QCOMPARE(ListingView::text(*w->ui().RichTextBox1),
             Archive::listing(*Archive::completedDownload(kCycle, 4, 0)));

    // Reachable again: the next download is kept.
    w->archive().setLocation(location());
    w->DecodeStoredRecords(kCycle, 4);
    QVERIFY(waitFor([&] { return written.size() == 1; }, 20000));
    QCOMPARE(w.messages->shown.size(), 1);
}

int main(int argc, char *argv[])
{
    if (const std::optional<int> code = ArchiveChild::run(argc, argv))
        return *code;
    QApplication app(argc, argv);
    TestArchive test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_archive.moc"
