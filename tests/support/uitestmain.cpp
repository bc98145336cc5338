// Runs every test class of a window test program. Test function names on the command line
// run only the classes that have them (each class gets the names it has);
// "Class::function" names one function of one class, "Class" a whole class.

#include "support/uitests.h"

#include <QApplication>
#include <QMetaMethod>
#include <QtTest>

#include <memory>

namespace {

bool hasFunction(const QObject& test, const QString& name)
{
    const QMetaObject* meta = test.metaObject();
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        if (QString::fromLatin1(meta->method(i).name()) == name.section(u':', 0, 0))
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QStringList options;
    QStringList functions;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (a.startsWith(u'-')) {
            options.append(a);
            // Options that take a value (-o file,format; -maxwarnings n; ...).
            static const QStringList withValue = {QStringLiteral("-o"), QStringLiteral("-maxwarnings"),
                                                  QStringLiteral("-eventdelay"),
                                                  QStringLiteral("-keydelay"),
                                                  QStringLiteral("-mousedelay")};
            if (withValue.contains(a) && i + 1 < args.size())
                options.append(args.at(++i));
        } else {
            functions.append(a);
        }
    }
    int failed = 0;
    for (const auto& [name, make] : UiTestClasses()) {
        const std::unique_ptr<QObject> test(make());
        QStringList mine;
        bool wholeClass = functions.isEmpty();
        for (const QString& f : functions) {
            const QString className = QString::fromLatin1(name);
            if (f == className)
                wholeClass = true;
            else if (f.startsWith(className + QStringLiteral("::")))
                mine.append(f.mid(className.size() + 2));
            else if (!f.contains(QStringLiteral("::")) && hasFunction(*test, f))
                mine.append(f);
        }
        if (!wholeClass && mine.isEmpty())
            continue;
        QStringList runArgs{args.first()};
        runArgs += options;
        if (!wholeClass)
            runArgs += mine;
        failed += QTest::qExec(test.get(), runArgs);
    }
    return failed;
}
