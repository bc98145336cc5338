// The windows read well at any size: pictures as large on a screen of more
// pixels (with those pixels), whole texts where a cell cuts them.

#include "runfolders.h"

#include "results/resultrows.h"
#include "support/uitests.h"
#include "ui/frmbrowse.h"
#include "ui/frmresults.h"
#include "ui/pictures.h"
#include "ui/resultslist.h"

#include <QHeaderView>
#include <QtTest>

using namespace Qt::StringLiterals;

class tst_sizes : public QObject, RunFolders {
    Q_OBJECT

private Q_SLOTS:
    void init() { renewFolders(); }

    void picturesKeepTheirSizeAtEveryRatio_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<qreal>("ratio");
        // The emblem and the magnifier as the main window shows them, the
        // Results window's pictures, and the product icon in a small box.
        for (qreal ratio : {1.0, 1.5, 2.0}) {
            for (const auto& [name, size] : {std::pair{u"emblem"_s, QSize(44, 44)},
                                             std::pair{u"songhound"_s, QSize(24, 24)},
                                             std::pair{u"search"_s, QSize(72, 36)},
                                             std::pair{u"playall"_s, QSize(40, 40)}})
                QTest::addRow("%s at %g", qPrintable(name), ratio) << name << size << ratio;
        }
    }

    void picturesKeepTheirSizeAtEveryRatio()
    {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        QFETCH(qreal, ratio);
        const QPixmap atOne = Picture(name, size, 1.0);
        const QPixmap picture = Picture(name, size, ratio);
        QVERIFY(!atOne.isNull() && !picture.isNull());
        QCOMPARE(picture.devicePixelRatio(), ratio);
        // As large as at a ratio of 1 (to a pixel), within the box, drawn with the screen's pixels.
        const QSizeF shown = picture.deviceIndependentSize();
        QVERIFY2(qAbs(shown.width() - atOne.width()) <= 1 && qAbs(shown.height() - atOne.height()) <= 1,
                 qPrintable(u"%1x%2 against %3x%4"_s.arg(shown.width()).arg(shown.height())
                                .arg(atOne.width()).arg(atOne.height())));
        QVERIFY(shown.width() <= size.width() + 0.5 && shown.height() <= size.height() + 0.5);
        QVERIFY(picture.width() >= qFloor(atOne.width() * ratio) - 1);
    }

    void resultsCellsAndHeadersShowTheirWholeText()
    {
        const QString longName = QString(u"A Very Long Song Title"_s).repeated(8);
        touch(m_music->path() + u"/"_s + longName + u".mp3"_s);
        auto run = welcomedRun(foldersSetting(m_music->path()));
        run->start();
        frmResults* r = searchFor(*run, u"song"_s);
        QVERIFY(r);
        QTreeWidgetItem* row = r->ListView1->topLevelItem(0);
        QCOMPARE(row->data(ResultColumns::Title, Qt::ToolTipRole).toString(), longName);
        QCOMPARE(row->data(ResultColumns::Path, Qt::ToolTipRole).toString(), row->text(ResultColumns::Path));
        // Sorted by any column, each header keeps room for its text beside the arrow.
        QHeaderView* header = r->ListView1->header();
        for (int c : {int(ResultColumns::Play), int(ResultColumns::Length)}) {
            Q_EMIT header->sectionClicked(c);
            QVERIFY(header->isSortIndicatorShown());
            for (int each = 0; each < ResultColumns::Count; ++each)
                QVERIFY2(r->ListView1->columnWidth(each) >= header->sectionSizeHint(each),
                         qPrintable(r->ListView1->headerItem()->text(each)));
        }
    }

    void songBrowserKeepsItsSizeForTheRun()
    {
        auto run = welcomedRun(foldersSetting(m_music->path()));
        run->start();
        run->context.ShowFavorites();
        run->context.ShowBrowse();
        QPointer<frmBrowse> browse = run->context.browse.data();
        QVERIFY(browse);
        const QSize bigger = browse->size() + QSize(120, 90);
        browse->resize(bigger);
        browse->close();
        QTRY_VERIFY(!browse);
        run->context.ShowBrowse();
        QVERIFY(run->context.browse);
        QCOMPARE(run->context.browse->size(), bigger);
    }
};

SH_UI_TEST(tst_sizes)
#include "tst_sizes.moc"
