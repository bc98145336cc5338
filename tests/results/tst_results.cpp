#include "results/songdetails.h"

#include <QtTest>

class tst_results : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void placeholder() {}
};

QTEST_GUILESS_MAIN(tst_results)
#include "tst_results.moc"
