#include "core/appstate.h"
#include "support/fakeseams.h"
#include "ui/frmmain.h"
#include "ui/uicontext.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

class tst_ui : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void mainWindowCaption()
    {
        QTemporaryDir data;
        AppState state;
        state.DataFolder = data.path() + u'/';
        FakeSeams fakes;
        UiContext context(state, fakes.seams);
        frmMain main(context);
        QCOMPARE(main.objectName(), u"frmMain"_s);
        QCOMPARE(main.windowTitle(), u"Songhound"_s);
    }
};

QTEST_MAIN(tst_ui)
#include "tst_ui.moc"
