#pragma once

#include <QLocale>
#include <QStringList>
#include <QtTest>

/**
 * The cases of the one sorting rule that every sorted list follows (Results
 * columns, favourites, text and HTML lists): numbers by value, digit groups
 * included, letter case ignored. Each text is also usable as a song title.
 * Columns: "texts" (in the order found) and "sorted" (ascending).
 */
inline void AddSortCases()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("sorted");
    QTest::addRow("numbers by value") << QStringList{QStringLiteral("Track 10"), QStringLiteral("Track 2"),
                                                     QStringLiteral("Track 1")}
                                      << QStringList{QStringLiteral("Track 1"), QStringLiteral("Track 2"),
                                                     QStringLiteral("Track 10")};
    QTest::addRow("letter case ignored") << QStringList{QStringLiteral("track 10"), QStringLiteral("Track 9"),
                                                        QStringLiteral("b2"), QStringLiteral("TRACK 1"),
                                                        QStringLiteral("B10"), QStringLiteral("a10")}
                                         << QStringList{QStringLiteral("a10"), QStringLiteral("b2"),
                                                        QStringLiteral("B10"), QStringLiteral("TRACK 1"),
                                                        QStringLiteral("Track 9"), QStringLiteral("track 10")};
    QTest::addRow("numbers first") << QStringList{QStringLiteral("10 Years"), QStringLiteral("9 Lives"),
                                                  QStringLiteral("100 Days")}
                                   << QStringList{QStringLiteral("9 Lives"), QStringLiteral("10 Years"),
                                                  QStringLiteral("100 Days")};
    // Sizes as the Results list shows them, grouped as in the user's locale.
    const QLocale locale;
    const auto kb = [&](qint64 n) { return locale.toString(n) + QStringLiteral(" KB"); };
    QTest::addRow("sizes") << QStringList{kb(1234), kb(57), kb(12345), kb(999), kb(193)}
                           << QStringList{kb(57), kb(193), kb(999), kb(1234), kb(12345)};
}
