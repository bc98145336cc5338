#pragma once

// Every character beyond ASCII, for tests that hold a byte-wise fast path
// against the rule it stands for.

#include <QByteArray>
#include <QString>

/** Calls check(c, text, utf8) for every code point from U+0080 on but the surrogates. */
template <class Check>
void ForEveryCharacter(Check check)
{
    for (char32_t c = 0x80; c <= 0x10ffff; ++c) {
        if (c >= 0xd800 && c <= 0xdfff)
            continue;
        const QString text = QStringView(QChar::fromUcs4(c)).toString(); // fromUcs4 would drop U+FEFF
        check(c, text, text.toUtf8());
    }
}
