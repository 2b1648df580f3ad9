#pragma once
// The catalogue search as the main window runs it ("Go Delving"): each ticked
// volume read whole and scanned, its hits listed as "[title]" and the path
// without its drive letter, two progress bars, a Stop that ends the search
// right after the next hit, and the not-found message.
//
// It yields to the event loop after each volume and after the 100th hit of a
// volume and then every 99th; only there can the user click Stop, tick
// volumes, type or close the window. The search text is read afresh for every
// volume and after every yield.

#include <QString>
#include <QStringList>
#include <QStringView>

#include "browser/result_lines.h"

namespace kob::browser {

// The parts of the main window the search works on.
class SearchWindow {
public:
    virtual ~SearchWindow() = default;

    // The volume list: display titles, ticks, and the file of each item.
    virtual int volumeCount() const = 0;
    virtual bool isVolumeTicked(int index) const = 0;
    virtual QString volumeTitle(int index) const = 0;
    virtual QString volumeFileName(int index) const = 0;
    // Changes whenever the volume list is loaded anew.
    virtual int volumeListGeneration() const = 0;

    virtual QString searchText() const = 0;

    virtual void setGoEnabled(bool enabled) = 0;
    virtual void setGoVisible(bool visible) = 0;
    virtual void setStopEnabled(bool enabled) = 0;
    virtual void setStopVisible(bool visible) = 0;
    virtual void setFoundLabel(const QString& text) = 0;
    virtual void focusSearchText() = 0;

    virtual void clearResults() = 0;
    // The lines of the next appendResults() come from this volume file
    // (listed under this title); firstCharacters holds each one's catalogue
    // line's first character (its drive letter), which the hit line leaves
    // out. The result list's actions find a hit's medium and path through it.
    virtual void noteResultOrigins(const QString& volumeFile, const QString& title,
                                   QStringView firstCharacters) {
        (void)volumeFile;
        (void)title;
        (void)firstCharacters;
    }
    virtual void appendResults(const ResultLines& lines) = 0;
    virtual int resultCount() const = 0;
    // Sets the result list's horizontal extent from its items.
    virtual void updateResultExtent() = 0;

    virtual void setOverallProgress(int maximum, int value) = 0;
    virtual void setVolumeProgress(qint64 maximum, qint64 value) = 0;

    // Set by the Stop button; the search clears it.
    virtual bool stopRequested() const = 0;
    virtual void clearStopRequest() = 0;
    // The window is closing: the search stops where it is.
    virtual bool closing() const = 0;

    // Lets pending window events run once (a Stop click, ticks, typing).
    virtual void serviceWindow() = 0;
    // The search has ended: everything it changed is shown.
    virtual void searchEnded() = 0;
    // Shows a message over the window, with the window drawn as it stands.
    virtual void showMessage(const QString& text, const QString& title);
};

inline constexpr auto kNotFoundMessage = u"The search string was not found on any volumes.";
inline constexpr auto kNotFoundTitle = u"Sorry...";

// "Found 12 Files:"
QString foundLabel(int count);

void runCatalogueSearch(SearchWindow& window);

}  // namespace kob::browser
