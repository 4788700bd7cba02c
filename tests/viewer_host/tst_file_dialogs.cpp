/*
 * Drives QtFileDialogs through real, non-native QFileDialog widgets. Each test starts a request
 * with an Outcome's completion, finds the visible dialog with openDialog, types into fileNameEdit
 * or calls selectFile, then invokes accept or reject and checks what the completion got. Requests
 * return before any answer, so results are polled with QTRY_VERIFY. Outcome keeps its state in a
 * shared_ptr because a completion may run after the test that made it has returned. Dialog
 * settings live in their own temporary folder, so a new QtFileDialogs can read back the last
 * chosen folder as a later run would.
 */
#include "file_dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include "support/posted_events.h"

using namespace qvn::host;

namespace {

// How a dialog ended; it may outlive the test that opened it.
struct Outcome {
    // calls lets a test tell an answer of nullopt apart from no answer yet; path holds the latest
    // answer.
    struct State {
        int calls = 0;
        std::optional<QString> path;
    };
    std::shared_ptr<State> state = std::make_shared<State>();
    bool done() const { return state->calls > 0; }
    int calls() const { return state->calls; }
    std::optional<QString> path() const { return state->path; }
    FileDialogs::Completion completion() const {
        // The lambda holds its own copy of the shared_ptr, so State lives as long as the
        // completion does; each call counts and overwrites the path.
        return [state = state](std::optional<QString> chosen) {
            ++state->calls;
            state->path = chosen;
        };
    }
};

// Returns the last visible QFileDialog among the top-level widgets, or nullptr when none is shown;
// oneDialogAtATime checks there is at most one.
QFileDialog *openDialog() {
    QFileDialog *found = nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<QFileDialog *>(widget); dialog && dialog->isVisible())
            found = dialog;
    }
    return found;
}

// Lists the entries the dialog's file system model holds for its current folder, sorted so the
// result does not depend on load order; the model fills in the background, so callers poll.
QStringList shownNames(QFileDialog *dialog) {
    auto *model = dialog->findChild<QFileSystemModel *>();
    const QModelIndex root = model->index(dialog->directory().absolutePath());
    QStringList names;
    for (int row = 0; row < model->rowCount(root); ++row)
        names << model->index(row, 0, root).data().toString();
    names.sort();
    return names;
}

// Makes an empty file; a failing QVERIFY here returns only from this helper, so the caller goes on
// after the failure is recorded.
void touch(const QString &path) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

} // namespace

class TestFileDialogs : public QObject {
    Q_OBJECT
private slots:
    // One test object runs every test function, so m_dir and whatever earlier tests put in it stay
    // for the later ones.
    void init() { QVERIFY(m_dir.isValid()); }
    // Rejecting a dialog hides it, so openDialog moves on to the next visible one until none is
    // left.
    void cleanup() {
        while (QFileDialog *dialog = openDialog())
            dialog->reject();
    }

    void pickShowsPackagesInAnyLetterCaseAndOneFileOnly() {
        for (const char *name :
             {"a.qvnproof", "B.QVNPROOF", "c.QvnProof", "d.txt", "e.qvnproof.zip"})
            touch(m_dir.filePath(name));
        // The subfolder must be listed even though its name matches no filter.
        QVERIFY(QDir(m_dir.path()).mkdir("folder"));
        QDir::setCurrent(m_dir.path());

        // A second file dialog here would make openDialog ambiguous; cleanup of the previous test
        // has closed them all.
        QtFileDialogs dialogs(false, settingsFile());
        Outcome outcome;
        dialogs.pickPackage(outcome.completion());
        QFileDialog *dialog = openDialog();
        QVERIFY(dialog);
        QVERIFY(!outcome.done()); // shown without blocking
        QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog));
        QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFile);
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptOpen);
        // The package filter is listed ahead of the all-files filter.
        QCOMPARE(dialog->nameFilters(), (QStringList{QtFileDialogs::packageNameFilter(),
                                                     QtFileDialogs::allFilesFilter()}));
        dialog->setDirectory(m_dir.path());
        // All three packages show whatever their letter case, while d.txt and the .qvnproof.zip do
        // not; the case-sensitive sort puts "B.QVNPROOF" before "a.qvnproof".
        QTRY_COMPARE(shownNames(dialog),
                     (QStringList{"B.QVNPROOF", "a.qvnproof", "c.QvnProof", "folder"}));

        QLineEdit *name = dialog->findChild<QLineEdit *>("fileNameEdit");
        name->setText("folder"); // a folder is opened in the dialog, never chosen
        // Invoked by name because accept is a slot on the dialog.
        QMetaObject::invokeMethod(dialog, "accept");
        // Runs anything queued first, so a completion posted by accept would have run before the
        // check.
        qvn::test::deliverPostedEvents();
        QVERIFY(!outcome.done());
        QVERIFY(dialog->isVisible());
        // Accepting the folder name moved the dialog into that folder instead of ending the
        // request.
        QCOMPARE(dialog->directory().absolutePath(), m_dir.filePath("folder"));

        // Back to the parent folder so the typed name is looked up there.
        dialog->setDirectory(m_dir.path());
        name->setText("B.QVNPROOF");                 // as typed
        QMetaObject::invokeMethod(dialog, "accept"); // as the Open or Save button does
        QTRY_VERIFY(outcome.done());
        // The answer is the full path in the folder shown, with the letter case as typed.
        QCOMPARE(outcome.path(), std::optional<QString>(m_dir.filePath("B.QVNPROOF")));
    }

    // The file to compare with a package may be of any kind and name.
    void compareShowsEveryFileAndAnswersTheChosenOne() {
        QVERIFY(QDir(m_dir.path()).mkdir("loose"));
        const QDir folder(m_dir.filePath("loose"));
        for (const char *name : {"a.qvnproof", "photo.JPG", "no-extension"})
            touch(folder.filePath(name));
        QtFileDialogs dialogs(false, settingsFile());
        Outcome outcome;
        dialogs.pickFile(outcome.completion());
        QFileDialog *dialog = openDialog();
        QVERIFY(dialog);
        QVERIFY(!outcome.done());
        // The pick-file request has its own title, unlike the package request.
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Choose a file to compare"));
        QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFile);
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptOpen);
        // Only the all-files filter, so a file without extension and an upper-case extension show
        // up alongside a package.
        QCOMPARE(dialog->nameFilters(), QStringList{QtFileDialogs::allFilesFilter()});
        dialog->setDirectory(folder.path());
        QTRY_COMPARE(shownNames(dialog), (QStringList{"a.qvnproof", "no-extension", "photo.JPG"}));
        dialog->findChild<QLineEdit *>("fileNameEdit")->setText("no-extension");
        QMetaObject::invokeMethod(dialog, "accept");
        QTRY_VERIFY(outcome.done());
        QCOMPARE(outcome.path(), std::optional<QString>(folder.filePath("no-extension")));
    }

    // Rejecting answers nullopt for an open and for a save request alike; the same instance serves
    // the second request after the first one ended.
    void cancellingAnswersNone() {
        QtFileDialogs dialogs(false, settingsFile());
        Outcome pick;
        dialogs.pickPackage(pick.completion());
        QVERIFY(openDialog());
        openDialog()->reject();
        QTRY_VERIFY(pick.done());
        QCOMPARE(pick.path(), std::nullopt);

        Outcome save;
        dialogs.chooseSavePath(QStringLiteral("clip.mp4"), QString(), save.completion());
        QVERIFY(openDialog());
        openDialog()->reject();
        QTRY_VERIFY(save.done());
        QCOMPARE(save.path(), std::nullopt);
    }

    // A second request while a dialog is open brings that one to the front.
    void oneDialogAtATime() {
        QtFileDialogs dialogs(false, settingsFile());
        Outcome first, second, third;
        dialogs.pickPackage(first.completion());
        QFileDialog *dialog = openDialog();
        QVERIFY(dialog);
        dialogs.pickPackage(second.completion());
        dialogs.chooseSavePath(QStringLiteral("clip.mp4"), QString(), third.completion());
        // The extra requests are answered nullopt at once, before this function goes on, while the
        // first dialog stays open.
        QVERIFY(second.done() && third.done());
        QCOMPARE(second.path(), std::nullopt);
        QCOMPARE(third.path(), std::nullopt);
        const QWidgetList windows = QApplication::topLevelWidgets();
        QCOMPARE(std::count_if(
                     windows.cbegin(), windows.cend(),
                     [](QWidget *w) { return qobject_cast<QFileDialog *>(w) && w->isVisible(); }),
                 1);
        // The first request is still waiting; only rejecting its dialog answers it.
        QVERIFY(!first.done());
        dialog->reject();
        QTRY_VERIFY(first.done());
    }

    void saveStartsWithTheSuggestedNameAndMayMakeFolders() {
        QtFileDialogs dialogs(false, settingsFile());
        Outcome outcome;
        dialogs.chooseSavePath(QStringLiteral("harbour_at_dawn.jpg"), QStringLiteral("image/jpeg"),
                               outcome.completion());
        QFileDialog *dialog = openDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
        QVERIFY(!dialog->testOption(QFileDialog::ReadOnly)); // "New Folder" is offered
        QCOMPARE(dialog->findChild<QLineEdit *>("fileNameEdit")->text(),
                 QStringLiteral("harbour_at_dawn.jpg"));
        // In the folder the dialog shows.
        const QString suggested = dialog->directory().filePath("harbour_at_dawn.jpg");
        // The suggested name is placed in whatever folder the dialog opened in, not in a fixed
        // one.
        QCOMPARE(dialog->selectedFiles(), QStringList{suggested});
        QMetaObject::invokeMethod(dialog, "accept"); // as the Open or Save button does
        QTRY_VERIFY(outcome.done());
        QCOMPARE(outcome.path(), std::optional<QString>(suggested));
    }

    // The folder of the last chosen file is where the next dialog starts,
    // in a later run as well.
    void theLastFolderIsOfferedFirst() {
        QVERIFY(QDir(m_dir.path()).mkdir("later"));
        const QString chosen = m_dir.filePath("later/copy.jpg");
        {
            QtFileDialogs dialogs(false, settingsFile());
            Outcome save;
            dialogs.chooseSavePath(QStringLiteral("copy.jpg"), QString(), save.completion());
            QFileDialog *dialog = openDialog();
            QVERIFY(dialog);
            // A full path switches the dialog to the "later" folder as well as naming the file.
            dialog->selectFile(chosen);
            QMetaObject::invokeMethod(dialog, "accept");
            QTRY_VERIFY(save.done());
            QCOMPARE(save.path(), std::optional<QString>(chosen));
        }
        QtFileDialogs later(false, settingsFile()); // as in the next run
        Outcome pick;
        later.pickPackage(pick.completion());
        QFileDialog *dialog = openDialog();
        QVERIFY(dialog);
        // A package pick starts where the last save ended, even though the two are different kinds
        // of request.
        QCOMPARE(dialog->directory().absolutePath(), m_dir.filePath("later"));
        dialog->reject();
        QTRY_VERIFY(pick.done());

        Outcome save; // ahead of the folder for the kind of media
        later.chooseSavePath(QStringLiteral("copy.jpg"), QStringLiteral("image/jpeg"),
                             save.completion());
        QVERIFY(openDialog());
        // With a last folder known, an image save starts there and not in Pictures.
        QCOMPARE(openDialog()->directory().absolutePath(), m_dir.filePath("later"));
    }

    // Without a last folder the save dialog starts in the user's folder for
    // the media, never in the working folder (where a launcher starts the
    // program: the home folder, whose dotfiles the shell runs).
    void saveStartsInTheUsersFolderForTheMedia_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("mime");
        QTest::addColumn<QStringList>("folders"); // made in the home folder
        QTest::addColumn<QString>("expected");    // relative to the home folder
        const QStringList all = {"Pictures", "Videos", "Music", "Documents"};
        QTest::newRow("image") << "harbour.jpg"
                               << "image/jpeg" << all << "Pictures";
        QTest::newRow("video") << "clip.mp4"
                               << "video/mp4" << all << "Videos";
        QTest::newRow("audio") << "memo.m4a"
                               << "audio/mp4" << all << "Music";
        QTest::newRow("document") << "contract.pdf"
                                  << "application/pdf" << all << "Documents";
        // A shell script gets Documents, the same as any type that is not image, video or audio.
        QTest::newRow("shell script") << "bash_aliases.sh"
                                      << "application/x-shellscript" << all << "Documents";
        // With no mime given, the .jpg name alone leads to Pictures.
        QTest::newRow("type from the name") << "harbour.jpg" << QString() << all << "Pictures";
        QTest::newRow("report, type from the name")
            << "harbour-report.pdf" << QString() << all << "Documents";
        QTest::newRow("no Pictures folder")
            << "harbour.jpg"
            << "image/jpeg" << QStringList{"Videos", "Documents"} << "Documents";
        QTest::newRow("no folders at all") << "harbour.jpg"
                                           << "image/jpeg" << QStringList() << ".";
    }
    void saveStartsInTheUsersFolderForTheMedia() {
        QFETCH(QString, name);
        QFETCH(QString, mime);
        QFETCH(QStringList, folders);
        QFETCH(QString, expected);
        QTemporaryDir home;
        QTemporaryDir working;
        const QDir homeDir(home.path());
        for (const QString &folder : folders)
            QVERIFY(homeDir.mkdir(folder));
        const QByteArray oldHome = qgetenv("HOME");
        const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
        // The guard puts both variables back when the function returns, including after an early
        // return from a failed QVERIFY or QCOMPARE.
        const auto restore = qScopeGuard([&] {
            qputenv("HOME", oldHome);
            qputenv("XDG_CONFIG_HOME", oldConfig);
        });
        qputenv("HOME", QFile::encodeName(home.path()));
        // No user-dirs.dirs: the folders have their usual names.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(homeDir.filePath(".config")));
        // The working folder is a separate temporary folder, so a dialog starting there fails the
        // folder comparison.
        QDir::setCurrent(working.path());

        // A fresh settings file has no last folder, so the media folder decides.
        QtFileDialogs dialogs(false, working.filePath("dialogs.ini")); // no last folder yet
        Outcome save;
        dialogs.chooseSavePath(name, mime, save.completion());
        QFileDialog *dialog = openDialog();
        QVERIFY(dialog);
        // cleanPath drops a trailing "/.", so the "." row compares against the home folder path
        // itself.
        const QString folder = QDir::cleanPath(homeDir.filePath(expected));
        // The static helper and the open dialog must agree on the folder.
        QCOMPARE(QtFileDialogs::saveFolderFor(name, mime), folder);
        QCOMPARE(dialog->directory().absolutePath(), folder);
        // The suggested name is selected inside that folder, not in the working folder.
        QCOMPARE(dialog->selectedFiles(), QStringList{QDir(folder).filePath(name)});
        QCOMPARE(dialog->findChild<QLineEdit *>("fileNameEdit")->text(), name);
        dialog->reject();
        QTRY_VERIFY(save.done());
    }

    void dialogsStayAboveTheGivenWindow() {
        QWindow window;
        QtFileDialogs dialogs(false, settingsFile());
        // Set before the request, so the dialog opened next is tied to this window.
        dialogs.setTransientParent(&window);
        Outcome outcome;
        dialogs.pickPackage(outcome.completion());
        QVERIFY(openDialog());
        // windowHandle is not null here because the dialog is already shown.
        QCOMPARE(openDialog()->windowHandle()->transientParent(), &window);
    }

private:
    // The dialogs' own settings, apart from the user's.
    QString settingsFile() const { return m_settings.filePath(QStringLiteral("dialogs.ini")); }

    // Holds the files and folders the dialogs list; it persists across test functions.
    QTemporaryDir m_dir;
    // Kept apart from m_dir, so dialogs.ini never shows up among the names the dialogs list.
    QTemporaryDir m_settings;
};

// Builds a QApplication, which QFileDialog widgets need.
QTEST_MAIN(TestFileDialogs)
#include "tst_file_dialogs.moc"
