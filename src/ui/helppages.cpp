/*
 * Builds the plain text of the help pages from sentences written into the code. HelpPage picks the
 * builder for a topic, and each builder hands its headings and paragraphs to page, which alone
 * decides the blank lines, the indent of headings and the line ends. Nothing is kept between
 * calls, so a page is put together anew each time it is asked for. A paragraph is one long line
 * here, so wrapping is left to whoever shows the text.
 */
#include "ui/helppages.h"

#include <QList>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

// One titled block of a page. Each entry of lines becomes a line of its own, so a paragraph must
// stay a single entry however many source lines it spans.
struct Section {
    QString heading;     // shown as "  " + heading
    QStringList lines;   // an empty text gives an empty line
};

// Lays the sections out as one text. Sections A with line x and B with line y give seven lines:
// empty, "  A", empty, x, empty, "  B", y. An empty list of sections gives an empty text.
QString page(const QList<Section>& sections)
{
    // Starts with one empty entry, which becomes the leading line break once a heading follows it.
    QStringList lines{QString()};
    for (qsizetype i = 0; i < sections.size(); ++i) {
        // The gap goes before a section rather than after it, so the page does not end in an empty
        // line.
        if (i > 0)
            lines.append(QString());
        lines.append(u"  "_s + sections[i].heading);
        if (i == 0)
            lines.append(QString());
        // Appends the entries one by one; an empty QString among them survives as an empty line.
        lines.append(sections[i].lines);
    }
    // The separator goes only between entries, so the last line has no CR LF after it.
    return lines.join(u"\r\n"_s);
}

// page adds no punctuation, so a heading carries its own colon or, like the last one here, its
// dots. The compiler joins neighbouring literals into one string: a piece needs its own space at
// the end to keep words apart, and a comma between two pieces would start a new line of the page.
QString general()
{
    return page({
        {u"Welcome:"_s,
         {u"Songhound is meant to explain itself as you use it, so this help is kept short. "
          u"We are always glad to hear what you think of it - the e-mail address is at the "
          u"bottom of this window."_s}},
        {u"Folders:"_s,
         {u"The first thing to do is to tell Songhound where your songs are. Open the Options "
          u"menu, choose Set Folders and press Browse to pick a folder; press Browse again to "
          u"add more folders. Searching only the folders that hold your songs is much faster "
          u"than searching whole drives."_s}},
        {u"Playing:"_s,
         {u"Songhound finds your songs and hands them to your own default music player, which "
          u"must already be installed on your computer."_s}},
        {u"Tray:"_s,
         {u"Closing the main window does not end Songhound: it keeps running in the system "
          u"tray, ready for your next search. The same happens when you choose Exit in the "
          u"results. To end Songhound, choose Exit in the File menu."_s}},
        {u"Enjoy...."_s, {u"Happy listening!"_s}},
    });
}

// The limit of 3001 is plain text here, not read from a constant, so it does not follow a change
// of the limit made elsewhere.
QString searching()
{
    return page({
        {u"Searching:"_s,
         {u"Type part of a song's title, or part of the artist's name, or both, and press "
          u"Enter or the Search button. To find names that hold two pieces of text, put a + "
          u"between them: qu+bo finds every song whose name holds both \"qu\" and \"bo\". "
          u"Only one + can be used. When an artist's name is only in the name of a folder "
          u"(Queen/Innuendo/01 Innuendo.mp3), tick \"Also match folder names\" in the Options "
          u"dialog and search for queen."_s}},
        {u"Playing Results:"_s,
         {u"The results are listed in the order in which their folders were searched; click a "
          u"column heading to sort them. Double-click a song to play "
          u"it, or right-click it for more choices. Play-All plays every result in order and "
          u"Random plays them all shuffled. You can also drag results into the playlist of "
          u"your player. To always see the details of every song, tick the track info box "
          u"in the Options dialog."_s}},
        {u"Wild Cards:"_s,
         {u"The extension .mp3 is hidden, but it is part of every song's name. Typing any "
          u"one character of it - the dot, m, p or 3 - therefore matches every song."_s}},
        {u"Limit:"_s,
         {u"The number of results shown is preset to a maximum of 3001. When more songs "
          u"match, the first 3001 found are listed, and the count of matches is still exact."_s}},
    });
}

QString lists()
{
    return page({
        {u"Making Lists:"_s,
         {u"The Make List command writes a file to your desktop that lists every MP3 song in "
          u"the folders you have set; the search text is not used. Choose a plain text list "
          u"or an HTML list; either is sorted by name. The HTML list links to each song where "
          u"it lies, so you can open it in your web browser to browse and play your "
          u"collection, or share it with friends."_s}},
    });
}

// One section holds both subjects. Their titles are ordinary lines and so get no indent, and the
// QString() between them makes the gap that page itself puts only between sections.
QString favorites()
{
    return page({
        {u"Favorites:"_s,
         {u"Adding Songs To Favorites..."_s,
          u"Right-click songs in the results and add them to your favourites, browse for "
          u"songs from the Edit Favorites screen, or drag songs and drop them on the Edit "
          u"Favorites screen. A song that was moved to another folder, or whose folder was "
          u"renamed, must be removed and added again."_s,
          QString(),
          u"Removing Songs From Favorites..."_s,
          u"Select songs in the Edit Favorites screen and press the Delete key, or use the "
          u"right-click menu. Clear Favorites in the Favorites menu removes them all. The "
          u"favourites file is updated when the Edit Favorites screen is closed or "
          u"refreshed."_s}},
    });
}

// The ö stands in the source as it is, so the file must stay in the encoding the compiler expects,
// or the page shows a wrong letter.
QString options()
{
    return page({
        {u"Options:"_s,
         {u"The Options menu holds the settings of Songhound: the folders to search, the "
          u"options below and the colour schemes."_s}},
        {u"Colour Schemes and Customising:"_s,
         {u"Choose a colour scheme (skin) with Color Schemes in the Options menu. In the "
          u"Custom scheme, press Custom Settings to choose which items are shown and the "
          u"colours of the labels and buttons. You can also drag a JPEG or bitmap picture "
          u"from your desktop or a folder and drop it onto the main window; it stays your "
          u"background until you drop another one. If the search box sits in the wrong place "
          u"on your picture, double-click the background to move it."_s}},
        {u"Playing Favorites in random order:"_s,
         {u"Random play can also be set in the Edit Favorites screen. The tool tip of the "
          u"Play Favorites button tells you whether the favourites play in order or at "
          u"random."_s}},
        {u"Background Picture:"_s,
         {u"Your background picture can be stretched to fill the whole window, or kept in "
          u"its correct proportions."_s}},
        {u"Remember text:"_s,
         {u"Songhound can remember the text of your last search and show it again when it "
          u"next starts."_s}},
        {u"Matching Names:"_s,
         {u"\"Ignore accents (bjork finds Björk)\", on at first, lets letters typed without "
          u"accents find names whatever their accents; a letter typed with its accent finds "
          u"only that accent. \"Also match folder names\", off at first, also finds a song by "
          u"the names of the folders it lies in below a searched folder."_s}},
        {u"Song Details:"_s,
         {u"Songhound can fill in the length, size and genre of every song as the results "
          u"are listed. This makes listing slower, so it is best left off; the details of "
          u"any song can still be shown from the results."_s}},
    });
}

QString tags()
{
    return page({
        {u"Tags:"_s,
         {u"Right-click a song in the results or in your favourites and choose Tag and File "
          u"Info. The window shows the file, its tag (if it has one) and the MP3 file "
          u"information. Edit the tag and press Save. Setting the genre is recommended, "
          u"because results can be sorted and filtered by genre. Songhound supports the "
          u"ID3v1 tag standard."_s}},
    });
}

} // namespace

QString HelpPage(HelpTopic topic)
{
    // There is no default case, so a compiler that warns about unhandled enumerators can point out
    // a topic added without a page.
    switch (topic) {
    case HelpTopic::General: return general();
    case HelpTopic::Searching: return searching();
    case HelpTopic::Lists: return lists();
    case HelpTopic::Favorites: return favorites();
    case HelpTopic::Options: return options();
    case HelpTopic::Tags: return tags();
    }
    // Reached only by a value outside the enumerators; the caller then gets a null string.
    return {};
}
