// Versions of a data file that a sync client left beside it, or that Tavix
// kept aside: when a Topic is opened, or the Topics window shown, the rows
// they hold and the list lacks are offered once each, in name order. Taken,
// they are saved and the version goes to the trash; not taken, nothing
// changes and the question comes again next time. What cannot be taken is
// told of once and left alone.
#include "WindowFixture.h"
#include "WithoutRootPowers.h"

#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <unistd.h>

using namespace tavix;

namespace {

const QByteArray Catalogue = "Doctors\tName\tPhone\t\t\t\nMedicines\tDrug\tDose\t\t\t\n";
const QByteArray Records = "Dr Smith\t555-0100\t\t\t\nDr Jones\t555-0199\t\t\t\n";
// Two rows the Topic lacks, about one it has.
const QByteArray Version = "Dr Who\t555-0001\t\t\t\nDr Smith\t555-0100\t\t\t\n"
                           "Dr Adams\t555-0002\t\t\t\n";
const QByteArray Added = "Dr Who\t555-0001\t\t\t\nDr Adams\t555-0002\t\t\t\n";

QString question(const QString &name, int count)
{
    return QStringLiteral("Another version of \"Doctors\" was found: \"%1\". It holds %2 rows "
                          "that this Topic does not have. Add them?")
        .arg(name)
        .arg(count);
}

QString leftAlone(const QString &name, const QString &reason)
{
    return QStringLiteral("Another version of \"Doctors\" was found: \"%1\", but it was left "
                          "alone. %2")
        .arg(name, reason);
}

// Lets the questions asked once a window shows its rows come.
void settle()
{
    QTest::qWait(10);
}

// "Use" on the first Topic, Doctors; the offer has run when it returns.
Window2 *useDoctors(Window1 *w1)
{
    WindowFixture::select(w1->LB1, 0);
    QTest::mouseClick(w1->UseTopic, Qt::LeftButton);
    settle();
    return Window2::existing();
}

// "Topics", then "Use" on Doctors again.
Window2 *useDoctorsAgain(Window2 *w2)
{
    QTest::mouseClick(w2->ShowTopics, Qt::LeftButton);
    settle();
    Window1 *w1 = Window1::existing();
    return w1 ? useDoctors(w1) : nullptr;
}

} // namespace

class tst_OtherVersions : public QObject
{
    Q_OBJECT

private slots:
    void offered_data();
    void offered();
    void nothingMissingNothingAsked();
    void severalInNameOrder();
    void leftAloneOnce_data();
    void leftAloneOnce();
    void unreadableLeftAloneOnce();
    void unreadableWithoutRootPowers();
    void topicNamedLikeAVersion();
    void catalogueVersion_data();
    void catalogueVersion();
    void realBox_data();
    void realBox();
};

void tst_OtherVersions::offered_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("addRows");
    const std::pair<const char *, const char *> clients[] = {
        {"Syncthing", "Doctors.sync-conflict-20261213-101010-ABCDEFG.txt"},
        {"Nextcloud", "Doctors (conflicted copy 2026-12-13 101010).txt"},
        {"Dropbox", "Doctors (Laptop's conflicted copy 2026-12-13).txt"},
        {"Dropbox, typographic apostrophe", "Doctors (Laptop’s conflicted copy 2026-12-13).txt"},
        {"Tavix", "Doctors (changed elsewhere 2026-12-13 10.10).txt"},
    };
    for (const auto &[client, name] : clients) {
        QTest::addRow("%s, Add Rows", client) << QString::fromUtf8(name) << true;
        QTest::addRow("%s, Not Now", client) << QString::fromUtf8(name) << false;
    }
}

// "Add Rows" appends the missing rows in the version's order, saves them and
// moves the version to the trash; "Not Now" changes nothing and the question
// comes again at the next "Use".
void tst_OtherVersions::offered()
{
    QFETCH(QString, name);
    QFETCH(bool, addRows);
    WindowFixture f;
    f.folder.write("tavixtopics.txt", Catalogue);
    f.folder.write("Doctors.txt", Records);
    f.folder.write(name, Version);
    f.fakes.askAnswers = {addRows};

    Window2 *w2 = useDoctors(f.start());
    QVERIFY(w2);
    QCOMPARE(f.fakes.asks, QStringList{question(name, 2)});
    QCOMPARE(f.fakes.askButtons,
             (QList<QStringList>{{QStringLiteral("Add Rows"), QStringLiteral("Not Now")}}));
    QCOMPARE(f.fakes.messages, QStringList());
    if (addRows) {
        QCOMPARE(f.folder.read("Doctors.txt"), Records + Added);
        QCOMPARE(WindowFixture::column(w2->rowModel(), 0),
                 (QStringList{"Dr Smith", "Dr Jones", "Dr Who", "Dr Adams"}));
        QVERIFY2(!f.folder.exists(name), "the version is still in the data folder");
        QFile trashed(f.folder.trashedPath(name));
        QVERIFY2(trashed.open(QIODevice::ReadOnly), "the version is not in the trash");
        QCOMPARE(trashed.readAll(), Version);
        // Nothing is left to offer.
        useDoctorsAgain(w2);
        QCOMPARE(f.fakes.asks.size(), 1);
        QCOMPARE(f.folder.read("Doctors.txt"), Records + Added);
    } else {
        QCOMPARE(f.folder.read("Doctors.txt"), Records);
        QCOMPARE(f.folder.read(name), Version);
        QCOMPARE(w2->rowModel()->rowCount(), 2);
        w2 = useDoctorsAgain(w2);
        QCOMPARE(f.fakes.asks, (QStringList{question(name, 2), question(name, 2)}));
        QCOMPARE(f.folder.read("Doctors.txt"), Records);
        QCOMPARE(f.folder.read(name), Version);
    }
}

// A version whose every row the Topic holds is left where it is, unasked.
void tst_OtherVersions::nothingMissingNothingAsked()
{
    WindowFixture f;
    const QString name = QStringLiteral("Doctors.sync-conflict-20261213-101010-ABCDEFG.txt");
    f.folder.write("tavixtopics.txt", Catalogue);
    f.folder.write("Doctors.txt", Records);
    f.folder.write(name, "Dr Jones\t555-0199\t\t\t\n");

    useDoctors(f.start());
    QCOMPARE(f.fakes.asks, QStringList());
    QCOMPARE(f.fakes.messages, QStringList());
    QCOMPARE(f.folder.read("Doctors.txt"), Records);
    QCOMPARE(f.folder.read(name), QByteArray("Dr Jones\t555-0199\t\t\t\n"));
}

// Asked one after another in the order of their names; a row taken from the
// first does not count again in the second.
void tst_OtherVersions::severalInNameOrder()
{
    WindowFixture f;
    const QString first = QStringLiteral("Doctors (Laptop's conflicted copy 2026-12-13).txt");
    const QString second = QStringLiteral("Doctors.sync-conflict-20261213-101010-ABCDEFG.txt");
    f.folder.write("tavixtopics.txt", Catalogue);
    f.folder.write("Doctors.txt", Records);
    f.folder.write(second, "Dr Who\t555-0001\t\t\t\nDr Lee\t555-0003\t\t\t\n");
    f.folder.write(first, "Dr Who\t555-0001\t\t\t\n");
    f.fakes.askAnswers = {true, true};

    useDoctors(f.start());
    QCOMPARE(f.fakes.asks, (QStringList{question(first, 1), question(second, 1)}));
    QCOMPARE(f.folder.read("Doctors.txt"),
             Records + "Dr Who\t555-0001\t\t\t\nDr Lee\t555-0003\t\t\t\n");
    QVERIFY(!f.folder.exists(first));
    QVERIFY(!f.folder.exists(second));
}

void tst_OtherVersions::leftAloneOnce_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("folder") << "folder"
                            << "It is a folder.";
    QTest::newRow("link out of the data folder")
        << "link outside"
        << "It is a link to a file outside the data folder.";
    QTest::newRow("far larger than the Topic")
        << "huge"
        << "It is far larger than the file it would be a version of.";
}

// Told of by name once a run, never asked about, and left where it is.
void tst_OtherVersions::leftAloneOnce()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    WindowFixture f;
    QTemporaryDir outside;
    const QString name = QStringLiteral("Doctors (conflicted copy 2026-12-13 101010).txt");
    f.folder.write("tavixtopics.txt", Catalogue);
    f.folder.write("Doctors.txt", Records);
    const QString path = f.folder.filePath(name);
    if (kind == QStringLiteral("folder")) {
        QVERIFY(QDir().mkpath(path));
    } else if (kind == QStringLiteral("link outside")) {
        QFile rows(outside.filePath(QStringLiteral("rows.txt")));
        QVERIFY(rows.open(QIODevice::WriteOnly));
        rows.write(Version);
        rows.close();
        QVERIFY(QFile::link(rows.fileName(), path));
    } else {
        f.folder.write(name, Version + QByteArray(2 * 1024 * 1024, 'x'));
    }

    Window2 *w2 = useDoctors(f.start());
    QCOMPARE(f.fakes.messages, QStringList{leftAlone(name, reason)});
    QCOMPARE(f.fakes.asks, QStringList());
    useDoctorsAgain(w2);
    QCOMPARE(f.fakes.messages.size(), 1);
    QCOMPARE(f.fakes.asks, QStringList());
    QCOMPARE(f.folder.read("Doctors.txt"), Records);
    QVERIFY(QFileInfo(path).isSymLink() || QFileInfo::exists(path));
}

// Needs a reader whose permissions are checked: not root's powers.
void tst_OtherVersions::unreadableLeftAloneOnce()
{
    WindowFixture f;
    const QString name = QStringLiteral("Doctors (conflicted copy 2026-12-13 101010).txt");
    f.folder.write("tavixtopics.txt", Catalogue);
    f.folder.write("Doctors.txt", Records);
    f.folder.write(name, Version);
    QVERIFY(QFile::setPermissions(f.folder.filePath(name), QFileDevice::WriteOwner));
    if (QFile probe(f.folder.filePath(name)); probe.open(QIODevice::ReadOnly))
        QSKIP("this user reads any file; unreadableWithoutRootPowers tries without");

    Window2 *w2 = useDoctors(f.start());
    QCOMPARE(f.fakes.messages, QStringList{leftAlone(name, QStringLiteral("It cannot be read."))});
    QCOMPARE(f.fakes.asks, QStringList());
    useDoctorsAgain(w2);
    QCOMPARE(f.fakes.messages.size(), 1);
    QVERIFY(QFileInfo::exists(f.folder.filePath(name)));
    QCOMPARE(f.folder.read("Doctors.txt"), Records);
}

void tst_OtherVersions::unreadableWithoutRootPowers()
{
    rerunWithoutRootPowers(QStringLiteral("unreadableLeftAloneOnce"), QStringLiteral("-all"), true);
}

// A Topic whose name looks like a sync client's version of another is a Topic:
// its file is never offered to the other, nor taken away.
void tst_OtherVersions::topicNamedLikeAVersion()
{
    WindowFixture f;
    const QString lookAlike = QStringLiteral("Doctors (conflicted copy 2026-12-13 101010)");
    f.folder.write("tavixtopics.txt", Catalogue + lookAlike.toUtf8() + "\tName\t\t\t\t\n");
    f.folder.write("Doctors.txt", Records);
    f.folder.write(lookAlike + QStringLiteral(".txt"), Version);

    Window2 *w2 = useDoctors(f.start());
    QCOMPARE(f.fakes.asks, QStringList());
    QCOMPARE(f.fakes.messages, QStringList());
    QCOMPARE(w2->rowModel()->rowCount(), 2);
    QCOMPARE(f.folder.read("Doctors.txt"), Records);
    QCOMPARE(f.folder.read(lookAlike + QStringLiteral(".txt")), Version);

    // Opened itself, it shows its own rows.
    QTest::mouseClick(w2->ShowTopics, Qt::LeftButton);
    settle();
    Window1 *w1 = Window1::existing();
    QVERIFY(w1);
    WindowFixture::select(w1->LB1, 2);
    QTest::mouseClick(w1->UseTopic, Qt::LeftButton);
    settle();
    QCOMPARE(Window2::existing()->windowTitle(), lookAlike);
    QCOMPARE(Window2::existing()->rowModel()->rowCount(), 3);
    QCOMPARE(f.fakes.asks, QStringList());
}

void tst_OtherVersions::catalogueVersion_data()
{
    QTest::addColumn<bool>("addRows");
    QTest::newRow("Add Rows") << true;
    QTest::newRow("Not Now") << false;
}

// The catalogue's versions are offered when the Topics window shows, at start
// and back from a Topic. Only Topics of names the list does not hold (letter
// case aside) count: a second "Doctors" would share the first one's rows.
void tst_OtherVersions::catalogueVersion()
{
    QFETCH(bool, addRows);
    WindowFixture f;
    const QString name = QStringLiteral("tavixtopics.sync-conflict-20261213-101010-ABCDEFG.txt");
    const QByteArray version = "Doctors\tName\tPhone\tAddress\t\t\nPets\tName\tAge\t\t\t\n"
                               "medicines\tDrug\t\t\t\t\nPets\tName\tKind\t\t\t\n";
    f.folder.write("tavixtopics.txt", Catalogue);
    f.folder.write(name, version);
    f.fakes.askAnswers = {addRows};
    const QString asked =
        QStringLiteral("Another version of the Topics list was found: \"%1\". It holds 1 Topics "
                       "that this list does not have. Add them?")
            .arg(name);

    Window1 *w1 = f.start();
    settle();
    QCOMPARE(f.fakes.asks, QStringList{asked});
    QCOMPARE(f.fakes.askButtons,
             (QList<QStringList>{{QStringLiteral("Add Rows"), QStringLiteral("Not Now")}}));
    if (addRows) {
        QCOMPARE(f.folder.read("tavixtopics.txt"), Catalogue + "Pets\tName\tAge\t\t\t\n");
        QCOMPARE(WindowFixture::column(qobject_cast<const RowTableModel *>(w1->LB1->model()), 0),
                 (QStringList{"Doctors", "Medicines", "Pets"}));
        QVERIFY(!f.folder.exists(name));
        QVERIFY(QFileInfo::exists(f.folder.trashedPath(name)));
    } else {
        QCOMPARE(f.folder.read("tavixtopics.txt"), Catalogue);
        QCOMPARE(f.folder.read(name), version);
    }

    // Back from a Topic, the window shows again.
    Window2 *w2 = useDoctors(w1);
    QTest::mouseClick(w2->ShowTopics, Qt::LeftButton);
    settle();
    QCOMPARE(f.fakes.asks.size(), addRows ? 1 : 2);
    QCOMPARE(f.folder.read("tavixtopics.txt"),
             addRows ? Catalogue + "Pets\tName\tAge\t\t\t\n" : Catalogue);
}

void tst_OtherVersions::realBox_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("added");
    QTest::newRow("Return: Add Rows") << int(Qt::Key_Return) << true;
    QTest::newRow("Escape: Not Now") << int(Qt::Key_Escape) << false;
}

// Qt's own box: "Add Rows" is the default, Escape means "Not Now".
void tst_OtherVersions::realBox()
{
    QFETCH(int, key);
    QFETCH(bool, added);
    WindowFixture f;
    const QString name = QStringLiteral("Doctors.sync-conflict-20261213-101010-ABCDEFG.txt");
    f.folder.write("tavixtopics.txt", Catalogue);
    f.folder.write("Doctors.txt", Records);
    f.folder.write(name, Version);
    Window1 *w1 = f.start();
    settle();

    seams::setMessageBoxes(nullptr);
    const auto backToFake = qScopeGuard([&] { seams::setMessageBoxes(&f.fakes); });
    QStringList seen;
    QTimer answer;
    connect(&answer, &QTimer::timeout, &answer, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        const auto caption = [](const QAbstractButton *button) {
            return button ? button->text() : QStringLiteral("(none)");
        };
        seen.append(box->text() + u'|' + caption(box->defaultButton()) + u'|' +
                    caption(box->escapeButton()));
        QTest::keyClick(box, Qt::Key(key));
    });
    answer.start(20);
    useDoctors(w1);
    QTRY_COMPARE(seen.size(), 1);
    answer.stop();
    settle();
    QCOMPARE(seen.first(), question(name, 2) + QStringLiteral("|Add Rows|Not Now"));
    QCOMPARE(f.folder.read("Doctors.txt"), added ? Records + Added : Records);
    QCOMPARE(f.folder.exists(name), !added);
}

QTEST_MAIN(tst_OtherVersions)
#include "tst_otherversions.moc"
