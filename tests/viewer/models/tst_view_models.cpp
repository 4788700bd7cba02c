// The window's view models on their own: what each announces, their list
// roles, and that typing a password touches none of them.

#include "viewer_home_fixture.h"

#include "support/coro_wait.h"
#include "viewer/models/check_lines_model.h"
#include "viewer/models/record_details_model.h"

#include <QMetaMethod>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest>

using namespace qvn;
using namespace qvn::test;

class TestViewModels : public QObject {
    Q_OBJECT
private slots:
    void typingAPasswordAnnouncesNothing();
    void checkLinesHaveTypedRolesAndLeaveOutThePublicRecord();
    void recordDetailsSplitByCoverage();
};

// Each slot builds its own ViewerHarness, so no window, session or package carries over from one
// test to the next.
void TestViewModels::typingAPasswordAnnouncesNothing() {
    ViewerHarness h;
    QVERIFY(h.start());
    QVERIFY(h.choose(pngPackage(h, QStringLiteral("a.qvnproof")).path));
    ViewerController *controller = h.controller();
    // Every signal of the controller and of the models it holds.
    QList<QSignalSpy *> spies;
    // The controller and the four objects it hands out are spied on together, so a signal from any
    // of them while keys are typed fails the test.
    const QList<QObject *> models{controller, controller->unlock(), controller->media(),
                                  controller->save(), controller->comparison()};
    for (QObject *model : models) {
        const QMetaObject *meta = model->metaObject();
        // Counting from QObject's own method count skips QObject's signals such as destroyed and
        // objectNameChanged, leaving only the signals declared by each model's own classes.
        for (int i = QObject::staticMetaObject.methodCount(); i < meta->methodCount(); ++i)
            if (meta->method(i).methodType() == QMetaMethod::Signal)
                spies << new QSignalSpy(model, meta->method(i));
    }
    QQuickItem *field = h.item("passwordField");
    field->forceActiveFocus();
    // Focus moves through the event loop, so it is polled; keys sent before the field holds focus
    // would land on another item.
    QTRY_VERIFY(field->hasActiveFocus());
    for (const QChar c : QStringLiteral("typed"))
        QTest::keyClick(h.window(), c.toLatin1());
    QCOMPARE(h.password(), QStringLiteral("typed"));
    for (QSignalSpy *spy : spies) {
        // The failure message is the signal's signature, naming which announcement fired; each spy
        // is deleted after its check because the list holds raw pointers.
        QVERIFY2(spy->isEmpty(), spy->signal().constData());
        delete spy;
    }
}

void TestViewModels::checkLinesHaveTypedRolesAndLeaveOutThePublicRecord() {
    ViewerHarness h;
    QVERIFY(h.start());
    // The extra false gives a package whose signature line reads absent, as the checks below
    // expect.
    QVERIFY(h.choose(pngPackage(h, QStringLiteral("a.qvnproof"), false).path));
    QVERIFY(h.unlockWith(password));
    CheckLinesModel lines;
    // The spy is connected before setSession so that the single announcement setSession makes is
    // counted.
    QSignalSpy changes(&lines, &CheckLinesModel::linesChanged);
    lines.setSession(h.session.get());
    QCOMPARE(changes.size(), 1);
    // Two rows, file then signature; no row is given to the public record.
    QCOMPARE(lines.rowCount(), 2);
    const QHash<int, QByteArray> roles = lines.roleNames();
    QCOMPARE(roles.value(CheckLinesModel::NameRole), QByteArray("name"));
    QCOMPARE(lines.data(lines.index(0), CheckLinesModel::NameRole).toString(),
             QStringLiteral("File"));
    QCOMPARE(lines.data(lines.index(0), CheckLinesModel::StatusRole).toString(),
             QStringLiteral("confirmed"));
    QCOMPARE(lines.data(lines.index(0), CheckLinesModel::ColorRole).value<QColor>().rgba(),
             0xFF39FF14u);
    QCOMPARE(lines.data(lines.index(1), CheckLinesModel::NameRole).toString(),
             QStringLiteral("Signature"));
    QCOMPARE(lines.data(lines.index(1), CheckLinesModel::StatusRole).toString(),
             QStringLiteral("absent"));
    QCOMPARE(lines.summary(),
             QStringLiteral("The file matches its recorded fingerprint; this package has no owner "
                            "signature to confirm who recorded it."));
    // Done: no lines, announced once more.
    QVERIFY(h.click("doneButton"));
    // Done is sent to the controller, not the model; the model, holding the same session, must
    // empty itself without another setSession call.
    QTRY_COMPARE(h.controller()->verdict(), ProofVerdict::nothingOpen);
    QTRY_COMPARE(lines.rowCount(), 0);
}

void TestViewModels::recordDetailsSplitByCoverage() {
    ViewerHarness h;
    QVERIFY(h.start());
    QVERIFY(h.choose(pngPackage(h, QStringLiteral("a.qvnproof")).path));
    QVERIFY(h.unlockWith(password));
    RecordDetailsModel all;
    RecordDetailsModel covered;
    RecordDetailsModel other;
    covered.setCoverage(RecordDetailsModel::Coverage::Covered);
    other.setCoverage(RecordDetailsModel::Coverage::NotCovered);
    // The three models share one session and differ only in their coverage filter; all keeps its
    // default, which the sum check treats as unfiltered.
    for (RecordDetailsModel *model : {&all, &covered, &other})
        model->setSession(h.session.get());
    QVERIFY(covered.count() > 0);
    QVERIFY(other.count() > 0);
    // The two filters split the rows: with both counts positive and their sum equal to all, no row
    // is dropped or counted on both sides.
    QCOMPARE(covered.count() + other.count(), all.count());
    for (int row = 0; row < covered.count(); ++row)
        QVERIFY(covered.data(covered.index(row), RecordDetailsModel::CoveredRole).toBool());
    for (int row = 0; row < other.count(); ++row)
        QVERIFY(!other.data(other.index(row), RecordDetailsModel::CoveredRole).toBool());
    QStringList otherKeys;
    for (int row = 0; row < other.count(); ++row)
        otherKeys << other.data(other.index(row), RecordDetailsModel::KeyRole).toString();
    // Pins particular keys to a side: title must be among the rows not covered, fingerprint must
    // not be.
    QVERIFY(otherKeys.contains(QStringLiteral("title")));
    QVERIFY(!otherKeys.contains(QStringLiteral("fingerprint")));
}

QTEST_MAIN(TestViewModels)
#include "tst_view_models.moc"
