// What the program installs for the desktop, the software centres, the
// manual and the shells, checked with the tools that read it.

#include "core/savefile.h"
#include "support/clirun.h"
#include "support/helpoptions.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Checks the desktop, metainfo, manual and completion files by running real tools on them and
// comparing the answers. runTool is the base: it returns exit code, output and errors in a
// ToolRun, which the helpers turn into rendered pages, offered words or option lists. The option
// lists come from the command line program's own help, so the manual and completion checks follow
// the program rather than a list kept by hand. Paths and the app id arrive as SH_ macros at
// compile time. Where an optional tool is missing a test skips, in several cases only after the
// checks that need no tool.
struct ToolRun {
    // Stays -1 when the program crashes, hangs or cannot be started, so comparing with 0 is enough
    // to detect all of these.
    int code = -1;
    QString out;
    QString err;
};

/** Runs program with args (and extra environment); waits up to two minutes. */
ToolRun runTool(const QString& program, const QStringList& args,
                const QHash<QString, QString>& extraEnv = {})
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // LC_ALL overrides LANG and the other LC_ variables: messages stay untranslated whatever the
    // user's language, and the output is UTF-8, as the decoding below expects. extraEnv is applied
    // afterwards, so a caller can still replace it.
    env.insert(u"LC_ALL"_s, u"C.UTF-8"_s);
    for (auto it = extraEnv.begin(); it != extraEnv.end(); ++it)
        env.insert(it.key(), it.value());
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForFinished(120000)) {
        // A tool that hangs fails the check that called it, saying so.
        p.kill();
        // Waits for the killed process to end, so that the output it left can be read and the
        // QProcess is not destroyed while it runs.
        p.waitForFinished();
        return {-1, QString::fromUtf8(p.readAllStandardOutput()),
                program + u" did not finish within two minutes\n"_s + QString::fromUtf8(p.readAllStandardError())};
    }
    // exitCode() means something only after a normal exit, so a crash is turned into -1.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

/** The path of a tool, or empty (the test then skips, naming the package). */
QString tool(const QString& name)
{
    return QStandardPaths::findExecutable(name);
}

const QString kAppId = QStringLiteral(SH_APP_ID);
// The completion files are tested where they lie in the source tree; only the install test looks
// at installed copies.
const QString kCompletion = QStringLiteral(SH_SOURCE_DIR "/resources/completion");

QString manPage(const QString& name)
{
    return QStringLiteral(SH_MAN_FOLDER "/") + name + u".1"_s;
}

/** A manual page as man shows it (80 columns); fails the test on a warning. */
QString renderedPage(const QString& page)
{
    ToolRun run;
    // man is preferred and groff stands in for it. With -l man reads the given file instead of
    // searching its path, and cat as the pager keeps it from waiting for a key. Callers check
    // beforehand that one of the two exists.
    if (const QString man = tool(u"man"_s); !man.isEmpty())
        run = runTool(man, {u"--warnings"_s, u"-l"_s, u"-P"_s, u"cat"_s, page},
                      {{u"MANWIDTH"_s, u"80"_s}});
    else
        run = runTool(tool(u"groff"_s), {u"-ww"_s, u"-man"_s, u"-Tutf8"_s, page});
    // A formatter can print a warning and still exit with 0, so any text on the error stream
    // counts as failure. The reason goes to the test log, because the caller sees only an empty
    // string.
    if (run.code != 0 || !run.err.isEmpty())
        qWarning("%s: %s", qPrintable(page), qPrintable(run.err));
    return run.code == 0 && run.err.isEmpty() ? run.out : QString();
}

/** The words bash's completion of songhound-cli offers for the words before the cursor and cur. */
QStringList bashOffers(const QStringList& before, const QString& cur)
{
    // Sets up by hand what bash sets before it calls a completion function. After the shift the
    // arguments are the words of the command line, and COMP_CWORD is the index of the last. For
    // before = {"find", "--"} and cur = "-" there are four words, songhound-cli included, so
    // COMP_CWORD is 3 and points at "-".
    const QString script =
        u"source \"$1\"; shift; COMP_WORDS=(\"$@\"); COMP_CWORD=$(($# - 1)); "
        "_songhound_cli; printf '%s\\n' \"${COMPREPLY[@]}\""_s;
    // The first argument after a -c script becomes $0, hence the extra "bash"; the completion file
    // is then $1.
    QStringList args{u"-c"_s, script, u"bash"_s, kCompletion + u"/songhound-cli.bash"_s, u"songhound-cli"_s};
    args += before;
    args.append(cur);
    // With an empty COMPREPLY printf still prints one blank line; skipping empty parts turns that
    // into an empty list.
    QStringList offers = runTool(u"bash"_s, args).out.split(u'\n', Qt::SkipEmptyParts);
    // Sorted so that tests can compare whole lists whatever order the script offers them in.
    offers.sort();
    return offers;
}

/** The options fish's completion offers after "songhound-cli COMMAND -". */
QStringList fishOffers(const QString& command)
{
    // complete -C prints what fish would offer for the given line. The command is pasted into a
    // quoted string unescaped, so it must be a plain word, as the names from cliOptions() are.
    const ToolRun run = runTool(tool(u"fish"_s),
                                {u"--no-config"_s, u"-c"_s,
                                 u"source $argv[1]; complete -C 'songhound-cli "_s + command + u" -'"_s,
                                 kCompletion + u"/songhound-cli.fish"_s});
    QStringList offers;
    // fish prints an offer and its description with a tab between them; only the part before the
    // tab is kept.
    for (const QString& line : run.out.split(u'\n', Qt::SkipEmptyParts))
        offers.append(line.section(u'\t', 0, 0));
    return offers;
}

/** Every option of songhound-cli, by command (from each command's help), "" for the program's own. */
QList<std::pair<QString, QStringList>> cliOptions()
{
    // The entry with the empty name comes first, and its two options are written out here. Loops
    // that need a real command must pass over it.
    QList<std::pair<QString, QStringList>> all{{QString(), {u"--help"_s, u"--version"_s}}};
    // A new option shows up by itself through the help text, but a new command has to be added to
    // this list before its options are checked.
    for (const QString& command : {u"find"_s, u"info"_s, u"tag"_s, u"list"_s}) {
        QStringList names;
        for (const HelpOption& option : HelpOptions(runCli({command, u"--help"_s}).out))
            names.append(option.name);
        all.append({command, names});
    }
    return all;
}

} // namespace

// Qt Test calls the private slots in the order they are declared, and a slot ending in _data
// supplies the rows for the one it is named after. No slot uses results of another, so each can be
// run alone.
class tst_packaging : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Collects the few elements of interest in one pass and compares them with the app id and the
    // licence file. The validator comes last, so these checks run even without it.
    void metainfoIsValid()
    {
        const QString file = QStringLiteral(SH_METAINFO_FILE);
        QCOMPARE(QFileInfo(file).fileName(), kAppId + u".metainfo.xml"_s);

        QXmlStreamReader xml(ReadWholeFile(file));
        QHash<QString, QString> texts;
        QStringList screenshots;
        // readElementText() moves on to the element's end tag and reports an error if it meets a
        // child element. If a name occurs twice, the later text replaces the earlier one in texts.
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            const QString name = xml.name().toString();
            if (name == u"image"_s)
                screenshots.append(xml.readElementText());
            else if (name == u"id"_s || name == u"project_license"_s || name == u"launchable"_s
                     || name == u"icon"_s)
                texts.insert(name, xml.readElementText());
        }
        // atEnd() is also true after a parse error, so the loop ends on broken XML too; only this
        // check tells the two apart.
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        QCOMPARE(texts.value(u"id"_s), kAppId);
        QCOMPARE(texts.value(u"launchable"_s), kAppId + u".desktop"_s);
        QCOMPARE(texts.value(u"icon"_s), u"songhound"_s);
        QCOMPARE(texts.value(u"project_license"_s), u"GPL-3.0-or-later"_s);
        QCOMPARE(screenshots.size(), 1);
        QVERIFY(screenshots.first().startsWith(u"https://"_s));
        // simplified() turns line breaks and runs of spaces into single spaces, so the centred
        // heading lines of the licence compare as one string.
        const QByteArray license = ReadWholeFile(QStringLiteral(SH_SOURCE_DIR "/LICENSE"));
        QVERIFY(license.simplified().startsWith("GNU GENERAL PUBLIC LICENSE Version 3, 29 June 2007"));

        const QString validator = tool(u"appstreamcli"_s);
        if (validator.isEmpty())
            QSKIP("appstreamcli is not installed (package appstream)");
        // It fails on warnings as well as on errors.
        const ToolRun run = runTool(validator, {u"validate"_s, u"--no-net"_s, file});
        QVERIFY2(run.code == 0, qPrintable(run.out + run.err));
    }

    void idIsMadeFromTheHomePage_data()
    {
        QTest::addColumn<QString>("homePage");
        QTest::addColumn<QString>("id");
        QTest::addRow("default") << u"https://songhound.example.org/"_s << u"org.example.songhound.Songhound"_s;
        QTest::addRow("www, path, hyphen")
            << u"https://www.Wexmoor-Software.co.uk/songhound/"_s << u"uk.co.wexmoor_software.Songhound"_s;
        // The port is dropped, and a part that starts with a digit gets an underscore in front:
        // "3d" becomes "_3d".
        QTest::addRow("port, digit first") << u"http://3d.example.com:8080"_s << u"com.example._3d.Songhound"_s;
    }
    // Runs the project's own CMake module in script mode through a small generated script, so the
    // function used is tested itself and not a copy of its rules.
    void idIsMadeFromTheHomePage()
    {
        QFETCH(QString, homePage);
        QFETCH(QString, id);
        QTemporaryDir tmp;
        const QString script = tmp.filePath(u"id.cmake"_s);
        QFile file(script);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // ${HOME_PAGE} is filled in by CMake from the -D argument, not by this program.
        file.write("include(\"" SH_SOURCE_DIR "/cmake/SonghoundAppId.cmake\")\n"
                   "sh_app_id(id \"${HOME_PAGE}\")\n"
                   "message(\"${id}\")\n");
        // Closing writes the buffered text to disk before cmake reads the script.
        file.close();
        // The -D definition must stand before -P, or the script does not see it.
        const ToolRun run = runTool(QStringLiteral(SH_CMAKE_COMMAND),
                                    {u"-DHOME_PAGE="_s + homePage, u"-P"_s, script});
        QCOMPARE(run.code, 0);
        // message() without a mode writes to the error stream, so the id is found in err.
        QCOMPARE(run.err.trimmed(), id);
    }

    void desktopFileCarriesTheId()
    {
        const QString file = QStringLiteral(SH_DESKTOP_FILE);
        QCOMPARE(QFileInfo(file).fileName(), kAppId + u".desktop"_s);
        const QString text = QString::fromUtf8(ReadWholeFile(file));
        // The line breaks on both sides make each entry match as a whole line: "TryExec=songhound"
        // or "Exec=songhound %F" would not count as "Exec=songhound".
        for (const QString& line : {u"\nExec=songhound\n"_s, u"\nIcon=songhound\n"_s,
                                    u"\nStartupWMClass=songhound\n"_s})
            QVERIFY2(text.contains(line), qPrintable(line.trimmed()));
        const QString validator = tool(u"desktop-file-validate"_s);
        if (validator.isEmpty())
            QSKIP("desktop-file-validate is not installed (package desktop-file-utils)");
        const ToolRun run = runTool(validator, {file});
        QCOMPARE(run.code, 0);
        // The validator may exit with 0 and still print warnings or hints, so any output fails the
        // test.
        QVERIFY2((run.out + run.err).trimmed().isEmpty(), qPrintable(run.out + run.err));
    }

    void manPagesRenderWithoutWarnings_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("name");
        QTest::addRow("songhound") << u"songhound"_s << u"songhound - find MP3 songs"_s;
        QTest::addRow("songhound-cli") << u"songhound-cli"_s << u"songhound-cli - find MP3 songs"_s;
    }
    void manPagesRenderWithoutWarnings()
    {
        QFETCH(QString, page);
        QFETCH(QString, name);
        if (tool(u"man"_s).isEmpty() && tool(u"groff"_s).isEmpty())
            QSKIP("neither man nor groff is installed (packages man-db, groff-base)");
        const QString text = renderedPage(manPage(page));
        QVERIFY2(!text.isEmpty(), "warnings or no output");
        // simplified() removes the page's indentation and line wraps, so the phrase is found even
        // if it is broken over two lines.
        QVERIFY2(text.simplified().contains(name), qPrintable(text.left(400)));
        QVERIFY(text.contains(u"SEE ALSO"_s));
    }

    void manPagesNameEveryOption()
    {
        if (tool(u"man"_s).isEmpty() && tool(u"groff"_s).isEmpty())
            QSKIP("neither man nor groff is installed (packages man-db, groff-base)");
        const QString cliPage = renderedPage(manPage(u"songhound-cli"_s));
        QVERIFY(!cliPage.isEmpty());
        for (const auto& [command, options] : cliOptions()) {
            if (!command.isEmpty())
                QVERIFY2(cliPage.contains(u"songhound-cli "_s + command), qPrintable(command));
            // The option as a word of its own ("-0" is no part of "-0x").
            for (const QString& option : options) {
                // The expression has no multiline option, so ^ and $ match only at the ends of the
                // page; an option at the start or end of a line is matched through \s, which
                // includes the line break. The "=" lets "--title=TEXT" count as naming "--title".
                const QRegularExpression word(u"(^|[\\s\\[(|,])"_s + QRegularExpression::escape(option)
                                              + u"([\\s\\]|),=]|$)"_s);
                QVERIFY2(cliPage.contains(word), qPrintable(command + u' ' + option));
            }
        }
        const QString appPage = renderedPage(manPage(u"songhound"_s));
        QVERIFY(!appPage.isEmpty());
        QTemporaryDir home;
        QProcess app;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Set for this process only, to a folder that is deleted when the test ends.
        env.insert(u"SONGHOUND_HOME"_s, home.path());
        app.setProcessEnvironment(env);
        app.start(QStringLiteral(SH_APP_PATH), {u"--help"_s});
        QVERIFY(app.waitForFinished(30000));
        const QList<HelpOption> appOptions = HelpOptions(QString::fromUtf8(app.readAllStandardOutput()), false);
        // With an empty list the loop below would pass without checking anything.
        QVERIFY(!appOptions.isEmpty());
        for (const HelpOption& option : appOptions)
            QVERIFY2(appPage.contains(option.name), qPrintable(option.name));
    }

    void bashCompletionLoadsAndOffersEveryOption()
    {
        // complete -p fails if sourcing the file registered nothing for songhound-cli, so the exit
        // code covers both steps.
        const ToolRun loaded = runTool(u"bash"_s, {u"-c"_s, u"source \"$1\" && complete -p songhound-cli"_s,
                                                   u"bash"_s, kCompletion + u"/songhound-cli.bash"_s});
        QCOMPARE(loaded.code, 0);
        QVERIFY2(loaded.err.isEmpty(), qPrintable(loaded.err));
        // "-o default" makes bash fall back to file names when the function offers nothing.
        QCOMPARE(loaded.out.trimmed(), u"complete -o default -F _songhound_cli songhound-cli"_s);

        QCOMPARE(bashOffers({}, QString()),
                 (QStringList{u"--help"_s, u"--version"_s, u"find"_s, u"info"_s, u"list"_s, u"tag"_s}));
        // Taken by value, because options is changed below before it is compared.
        for (auto [command, options] : cliOptions()) {
            if (command.isEmpty())
                continue;
            options.removeAll(u"-h"_s); // the short spelling is not offered
            options.sort();
            // Compares whole lists, so an offered option that the help does not name fails as well
            // as a missing one.
            QCOMPARE(bashOffers({command}, u"-"_s), options);
        }
        // After an option's value is asked for, or after "--", no option is offered.
        QCOMPARE(bashOffers({u"tag"_s, u"song.mp3"_s, u"--title"_s}, u"-"_s), QStringList());
        QCOMPARE(bashOffers({u"find"_s, u"--"_s}, u"-"_s), QStringList());
    }

    // The zsh file is checked for syntax and searched as text, while fish is asked for its real
    // offers. A missing zsh skips only the syntax check; the fish skip ends the test, so it comes
    // after everything that works without fish.
    void zshAndFishCompletionsOfferEveryOption()
    {
        if (const QString zsh = tool(u"zsh"_s); !zsh.isEmpty()) {
            // With -n zsh parses the file without running it.
            const ToolRun parsed = runTool(zsh, {u"-n"_s, kCompletion + u"/_songhound-cli"_s});
            QVERIFY2(parsed.code == 0 && parsed.err.isEmpty(), qPrintable(parsed.err));
        }
        const QString zshText = QString::fromUtf8(ReadWholeFile(kCompletion + u"/_songhound-cli"_s));
        for (const auto& [command, options] : cliOptions()) {
            for (const QString& option : options) {
                // Neither a letter, digit, underscore nor hyphen may touch the option, so "-h" is
                // not found inside "--help", nor "--title" inside a longer name that begins with
                // it.
                const QRegularExpression word(u"(^|[^\\w-])"_s + QRegularExpression::escape(option)
                                              + u"([^\\w-]|$)"_s);
                QVERIFY2(zshText.contains(word), qPrintable(u"zsh: "_s + command + u' ' + option));
            }
        }
        if (tool(u"fish"_s).isEmpty())
            QSKIP("fish is not installed (package fish)");
        for (const auto& [command, options] : cliOptions()) {
            if (command.isEmpty())
                continue;
            const QStringList offers = fishOffers(command);
            // Only missing options fail here; further offers from fish are accepted, unlike in the
            // bash test.
            for (const QString& option : options)
                QVERIFY2(offers.contains(option), qPrintable(u"fish: "_s + command + u' ' + option
                                                             + u": "_s + offers.join(u' ')));
        }
    }

    void installPutsEachFileInItsStandardPlace()
    {
        QTemporaryDir tmp;
        const QString prefix = tmp.filePath(u"usr"_s);
        // Installs from the existing build folder; --prefix replaces the configured prefix, so
        // nothing outside the temporary folder is meant to be written.
        const ToolRun install = runTool(QStringLiteral(SH_CMAKE_COMMAND),
                                        {u"--install"_s, QStringLiteral(SH_BUILD_DIR), u"--prefix"_s, prefix});
        QVERIFY2(install.code == 0, qPrintable(install.err));
        const QStringList expected = {
            u"bin/songhound"_s,
            u"bin/songhound-cli"_s,
            u"share/applications/"_s + kAppId + u".desktop"_s,
            u"share/metainfo/"_s + kAppId + u".metainfo.xml"_s,
            u"share/icons/hicolor/48x48/apps/songhound.png"_s,
            u"share/man/man1/songhound.1"_s,
            u"share/man/man1/songhound-cli.1"_s,
            u"share/bash-completion/completions/songhound-cli"_s,
            u"share/zsh/vendor-completions/_songhound-cli"_s,
            u"share/fish/vendor_completions.d/songhound-cli.fish"_s,
            u"share/doc/songhound/LICENSE"_s,
        };
        for (const QString& file : expected)
            QVERIFY2(QFileInfo(prefix + u'/' + file).isFile(), qPrintable(file));
        // The menu file must be installed under the app id only; a second one under the plain name
        // would be another menu entry.
        QVERIFY(!QFileInfo::exists(prefix + u"/share/applications/songhound.desktop"_s));

        // The entry, its menu file and its icon as a software centre finds them together.
        const QString validator = tool(u"appstreamcli"_s);
        if (validator.isEmpty())
            QSKIP("appstreamcli is not installed (package appstream)");
        // validate-tree expects the root of a file system and looks for usr/share below it, so it
        // gets the folder above the prefix.
        const ToolRun tree = runTool(validator, {u"validate-tree"_s, u"--no-net"_s, tmp.path()});
        QVERIFY2(tree.code == 0, qPrintable(tree.out + tree.err));
    }

    void debianPackageDependsOnWhatTheProgramsLink()
    {
        const QString cpack = QStringLiteral(SH_CPACK_COMMAND);
        if (tool(u"dpkg-shlibdeps"_s).isEmpty() || !QFileInfo(cpack).isExecutable())
            QSKIP("dpkg-shlibdeps or cpack is missing (packages dpkg-dev, cmake)");
        QTemporaryDir tmp;
        // Builds a real package from the build folder's CPack settings; -B sends the result to the
        // temporary folder.
        const ToolRun made = runTool(cpack, {u"-G"_s, u"DEB"_s, u"--config"_s,
                                             QStringLiteral(SH_BUILD_DIR "/CPackConfig.cmake"), u"-B"_s,
                                             tmp.path()});
        QVERIFY2(made.code == 0, qPrintable(made.out + made.err));
        const QStringList debs = QDir(tmp.path()).entryList({u"songhound_*.deb"_s}, QDir::Files);
        // Also guards first() below, which must not be called on an empty list.
        QCOMPARE(debs.size(), 1);
        const QString deb = tmp.filePath(debs.first());
        const ToolRun depends = runTool(u"dpkg-deb"_s, {u"--field"_s, deb, u"Depends"_s});
        QCOMPARE(depends.code, 0);
        // Searches for part of the text because the field also carries version limits, and a
        // package name may have a suffix: "libqt6core6" is found in "libqt6core6t64 (>= 6.4)" too.
        for (const QString& library : {u"libqt6widgets6"_s, u"libqt6gui6"_s, u"libqt6core6"_s, u"libc6"_s})
            QVERIFY2(depends.out.contains(library), qPrintable(depends.out));
        const ToolRun contents = runTool(u"dpkg-deb"_s, {u"--contents"_s, deb});
        for (const QString& file :
             {u"./usr/bin/songhound-cli"_s, u"./usr/share/metainfo/"_s + kAppId + u".metainfo.xml"_s,
              u"./usr/share/man/man1/songhound.1"_s})
            QVERIFY2(contents.out.contains(file), qPrintable(file));
    }
};

// Creates a QCoreApplication rather than a GUI one, so the tests need no display.
QTEST_GUILESS_MAIN(tst_packaging)
#include "tst_packaging.moc"
