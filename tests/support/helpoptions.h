#pragma once

// Reads the options out of a program's help, as a user reads them.

#include <QRegularExpression>
#include <QString>
#include <QStringList>

/** One option as the help's "Options:" block names it: "--out", "-0"; takesValue for "--out DIR". */
struct HelpOption {
    QString name;
    bool takesValue = false;
};

/**
 * The options of a help text's "Options:" block, every spelling apart
 * ("-h, --help" gives "-h" and "--help"). Options that are Qt's own (their
 * help starts with "Qt:") are left out when withQt is false.
 */
inline QList<HelpOption> HelpOptions(const QString& help, bool withQt = true)
{
    QList<HelpOption> options;
    const qsizetype start = help.indexOf(QStringLiteral("\nOptions:\n"));
    if (start < 0)
        return options;
    static const QRegularExpression line(
        QStringLiteral("^  (-[^ ,]+(?:, -[^ ,]+)*)( [A-Z|]+)?  +(.*)$"));
    for (const QString& text : help.mid(start + 10).split(u'\n')) {
        if (text.isEmpty())
            break;
        const QRegularExpressionMatch m = line.match(text);
        if (!m.hasMatch() || (!withQt && m.captured(3).startsWith(QStringLiteral("Qt:"))))
            continue;
        for (const QString& name : m.captured(1).split(QStringLiteral(", ")))
            options.append({name, m.hasCaptured(2) && !m.captured(2).isEmpty()});
    }
    return options;
}
