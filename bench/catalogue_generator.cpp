/*
 * Generates made-up catalogue volumes for the search benchmarks and writes them to disk.
 * generateCatalogue gives each volume its own PathMaker, seeded with the shape's seed plus the
 * volume index, and joins its paths as UTF-8 lines ended by CR LF. generateVariedVolume instead
 * draws its paths from one seeded generator through local lambdas. Both take folder and file names
 * from the fixed word lists at the top. writeCatalogue stores each volume as Title.kobt under
 * folder/Volumes.
 */
#include "catalogue_generator.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QStringList>

namespace kob::bench {
namespace {

// Plain folder words, used for most levels below the root, sometimes as two words with the second
// lowered.
const QStringList kAsciiFolders = {
    u"Users"_qs,       u"Documents"_qs,  u"Pictures"_qs,
    u"Music"_qs,       u"Videos"_qs,     u"Downloads"_qs,
    u"Desktop"_qs,     u"Projects"_qs,   u"src"_qs,
    u"include"_qs,     u"lib"_qs,        u"bin"_qs,
    u"build"_qs,       u"Backup"_qs,     u"Archive"_qs,
    u"2015"_qs,        u"2016"_qs,       u"2017"_qs,
    u"2018"_qs,        u"2019"_qs,       u"2020"_qs,
    u"2021"_qs,        u"2022"_qs,       u"2023"_qs,
    u"Work"_qs,        u"Invoices"_qs,   u"Reports"_qs,
    u"Travel"_qs,      u"Family"_qs,     u"Games"_qs,
    u"Setup"_qs,       u"Drivers"_qs,    u"Program Files"_qs,
    u"Windows"_qs,     u"System32"_qs,   u"Data"_qs,
    u"Misc"_qs,        u"old"_qs,        u"new"_qs,
    u"tmp"_qs,         u"Scans"_qs,      u"Letters"_qs,
    u"Taxes"_qs,       u"School"_qs,     u"Recipes"_qs,
    u"Camera"_qs,      u"Phone"_qs,      u"Export"_qs,
    u"Raw"_qs,         u"Edited"_qs,     u"Album"_qs,
    u"Podcasts"_qs,    u"Books"_qs,      u"Manuals"_qs,
    u"Fonts"_qs,       u"Templates"_qs,  u"Assets"_qs,
    u"Textures"_qs,    u"Models"_qs,     u"Sounds"_qs,
    u"Logs"_qs,        u"Config"_qs,     u"Shared"_qs,
    u"Public"_qs,      u"Private"_qs,    u"Clients"_qs,
    u"Meetings"_qs,    u"Notes"_qs,      u"Drafts"_qs,
    u"Final"_qs,       u"Website"_qs,    u"css"_qs,
    u"js"_qs,          u"images"_qs,     u"node_modules"_qs,
    u"packages"_qs,    u"vendor"_qs,     u"tests"_qs,
    u"docs"_qs,        u"release"_qs,    u"debug"_qs,
    u"x64"_qs,         u"Resources"_qs,  u"Plugins"_qs,
    u"Samples"_qs,     u"Presets"_qs,    u"Saves"_qs,
    u"Screenshots"_qs, u"Wallpapers"_qs, u"Mods"_qs,
    u"Maps"_qs,        u"Anna"_qs,       u"Peter"_qs,
    u"Maria"_qs,       u"John"_qs,       u"Thomas"_qs,
    u"Laura"_qs,       u"Summer"_qs,     u"Winter"_qs,
    u"Spring"_qs,      u"Autumn"_qs,     u"Wedding"_qs,
    u"Birthday"_qs,    u"Christmas"_qs,  u"Holidays"_qs,
    u"Garden"_qs,      u"House"_qs,      u"Car"_qs,
    u"Bank"_qs,        u"Insurance"_qs,  u"Health"_qs,
    u"Kids"_qs,        u"Sport"_qs,      u"Contracts"_qs,
    u"Slides"_qs,
};

// Used only for the first folder under the drive letter.
const QStringList kRoots = {
    u"Users"_qs, u"Program Files"_qs, u"Program Files (x86)"_qs, u"ProgramData"_qs,
    u"Data"_qs,  u"Backup"_qs,        u"Shared Documents"_qs,    u"Media"_qs,
};

// PathMaker picks these for 2.3 percent of folders below the root; generateVariedVolume picks them
// for about a third of its folders.
const QStringList kOtherFolders = {
    u"Caf\u00E9"_qs,
    u"R\u00E9sum\u00E9s"_qs,
    u"Donn\u00E9es"_qs,
    u"Biblioth\u00E8que"_qs,
    u"Musique fran\u00E7aise"_qs,
    u"M\u00E4dchen"_qs,
    u"\u00DCbersicht"_qs,
    u"Gr\u00F6\u00DFe"_qs,
    u"Stra\u00DFe"_qs,
    u"Fotos M\u00E4rz"_qs,
    u"B\u00FCcher"_qs,
    u"Ni\u00F1o"_qs,
    u"A\u00F1o Nuevo"_qs,
    u"Canci\u00F3n"_qs,
    u"Zdj\u0119cia"_qs,
    u"Krak\u00F3w"_qs,
    u"\u0141\u00F3d\u017A"_qs,
    u"Wroc\u0142aw"_qs,
    u"\u0414\u043E\u043A\u0443\u043C\u0435\u043D\u0442\u044B"_qs,
    u"\u0424\u043E\u0442\u043E\u0433\u0440\u0430\u0444\u0438\u0438"_qs,
    u"\u041C\u0443\u0437\u044B\u043A\u0430"_qs,
    u"\u041F\u0440\u043E\u0435\u043A\u0442\u044B"_qs,
    u"\u041E\u0442\u043F\u0443\u0441\u043A"_qs,
    u"\u0420\u0430\u0431\u043E\u0447\u0438\u0439 \u0441\u0442\u043E\u043B"_qs,
    u"\u03A6\u03C9\u03C4\u03BF\u03B3\u03C1\u03B1\u03C6\u03AF\u03B5\u03C2"_qs,
    u"\u039C\u03BF\u03C5\u03C3\u03B9\u03BA\u03AE"_qs,
    u"\u0388\u03B3\u03B3\u03C1\u03B1\u03C6\u03B1"_qs,
    u"\u5199\u771F"_qs,
    u"\u97F3\u697D"_qs,
    u"\u30C7\u30B9\u30AF\u30C8\u30C3\u30D7"_qs,
    u"\u00D8resund"_qs,
    u"Z\u00FCrich"_qs,
    u"S\u00E3o Paulo"_qs,
};

// Folders that hold the accented search text.
const QStringList kSummerFolders = {
    u"\u00C9t\u00E9 2019"_qs,
    u"\u00C9t\u00E9 2021"_qs,
    u"Soci\u00E9t\u00E9 G\u00E9n\u00E9rale"_qs,
    u"Propri\u00E9t\u00E9s"_qs,
    u"Vid\u00E9os d'\u00E9t\u00E9"_qs,
};

const QStringList kStems = {
    u"holiday"_qs, u"invoice"_qs, u"report"_qs,  u"budget"_qs,   u"letter"_qs,
    u"scan"_qs,    u"notes"_qs,   u"meeting"_qs, u"contract"_qs, u"offer"_qs,
    u"plan"_qs,    u"draft"_qs,   u"summary"_qs, u"photo"_qs,    u"track"_qs,
    u"level"_qs,   u"save"_qs,    u"backup"_qs,  u"export"_qs,   u"chapter"_qs,
};

const QStringList kExtensions = {
    u"jpg"_qs, u"JPG"_qs,  u"png"_qs, u"pdf"_qs, u"docx"_qs, u"xlsx"_qs, u"txt"_qs,
    u"mp3"_qs, u"flac"_qs, u"mp4"_qs, u"exe"_qs, u"dll"_qs,  u"zip"_qs,  u"cpp"_qs,
    u"h"_qs,   u"html"_qs, u"css"_qs, u"js"_qs,  u"json"_qs, u"ini"_qs,  u"log"_qs,
};

const QStringList kPlainNames = {
    u"readme"_qs,  u"setup"_qs,     u"index"_qs, u"main"_qs,   u"config"_qs,  u"license"_qs,
    u"notes"_qs,   u"todo"_qs,      u"cover"_qs, u"thumbs"_qs, u"desktop"_qs, u"changelog"_qs,
    u"install"_qs, u"uninstall"_qs, u"style"_qs, u"app"_qs,    u"data"_qs,    u"settings"_qs,
};

const QStringList kOtherNames = {
    u"R\u00E9sum\u00E9"_qs,
    u"Caf\u00E9 de Flore"_qs,
    u"\u00DCbersicht"_qs,
    u"\u03C3\u03B7\u03BC\u03B5\u03B9\u03CE\u03C3\u03B5\u03B9\u03C2"_qs,
    u"na\u00EFve"_qs,
    u"Ma\u00F1ana"_qs,
    u"Pi\u0119kna piosenka"_qs,
    u"\u0414\u043E\u043A\u0443\u043C\u0435\u043D\u0442"_qs,
    u"\u0424\u043E\u0442\u043E"_qs,
    u"\u5199\u771F"_qs,
    u"Gr\u00FC\u00DFe"_qs,
    u"Pr\u00E9sentation"_qs,
};

const QStringList kTitles = {
    u"Laptop C"_qs,     u"Desktop D"_qs,    u"Backup 1"_qs,     u"Backup 2"_qs,
    u"Backup 3"_qs,     u"Photos DVD 1"_qs, u"Photos DVD 2"_qs, u"USB Stick"_qs,
    u"Work Share"_qs,   u"Music Disk"_qs,   u"Old Laptop"_qs,   u"Games SSD"_qs,
    u"Archive 2015"_qs, u"Archive 2018"_qs, u"Camera Card"_qs,  u"Media Server"_qs,
    u"Travel Disk"_qs,  u"Family NAS"_qs,   u"Projects"_qs,     u"Spare Drive"_qs,
};

// Makes one drive's paths in sequence. The current folder chain stays in folders_ between calls,
// so consecutive entries mostly share a folder. Every choice comes from random_, so the order of
// calls fixes the output.
class PathMaker {
public:
    PathMaker(quint32 seed, QChar drive) : random_(seed), drive_(drive) {}

    QString next() {
        // Drives are walked folder by folder: most entries share their
        // folder with the entry before.
        if (folders_.isEmpty() || chance(15)) {
            // Keeps a random prefix of the old chain, from none of it to all of it, then grows or
            // trims the chain to a new depth of 3 to 10. Example: with 6 folders, below(7) may
            // keep 2, and a depth of 4 then appends new folders for levels 2 and 3. Keeping none
            // lets level 0 pick a new root.
            folders_.resize(below(int(folders_.size()) + 1));
            const int depth = 3 + below(8);
            while (folders_.size() < depth) {
                folders_ << folder(int(folders_.size()));
            }
            while (folders_.size() > depth) {
                folders_.removeLast();
            }
        }
        QString path = drive_ + u":\\"_qs;
        for (const QString& name : folders_) {
            path += name + u'\\';
        }
        return path + fileName();
    }

private:
    int below(int bound) { return random_.bounded(bound); }
    // bounded(bound) returns 0 to bound - 1, so chance(15) holds for rolls 0 to 14, which is 15
    // percent.
    bool chance(int percent) { return below(100) < percent; }
    const QString& pick(const QStringList& words) { return words[below(int(words.size()))]; }

    QString folder(int level) {
        if (level == 0) {
            return pick(kRoots);
        }
        // One roll from 0 to 999 picks the kind of name. Rolls 0 to 20 give Photos (2.1 percent),
        // 21 to 40 an accented summer folder (2 percent), and 41 to 63 a non-ASCII name (2.3
        // percent). Of the rest, 45 percent become two plain words such as "Work reports" and the
        // others one plain word.
        const int roll = below(1000);
        if (roll < 21) {
            return u"Photos"_qs;
        }
        if (roll < 41) {
            return pick(kSummerFolders);
        }
        if (roll < 64) {
            return pick(kOtherFolders);
        }
        if (chance(45)) {
            return pick(kAsciiFolders) + u' ' + pick(kAsciiFolders).toLower();
        }
        return pick(kAsciiFolders);
    }

    QString fileName() {
        const int roll = below(100);
        // The extension is drawn on every call, even for the IMG_ and DSC names that ignore it.
        const QString& extension = pick(kExtensions);
        // Shares by roll: 0 to 17 give IMG names (18 percent), 18 to 47 stem names (30), 48 to 59
        // DSC names (12), 60 to 85 plain names (26), and 86 to 99 non-ASCII names with a number
        // (14).
        if (roll < 18) {
            // Pads with zeros to four digits, so 7 becomes IMG_0007.JPG.
            return u"IMG_"_qs + QString::number(below(10'000)).rightJustified(4, u'0') + u".JPG";
        }
        if (roll < 48) {
            return pick(kStems) + u'_' + QString::number(below(100)) + u'.' + extension;
        }
        if (roll < 60) {
            return u"DSC"_qs + QString::number(below(100'000)).rightJustified(5, u'0') + u".jpg";
        }
        if (roll < 86) {
            return pick(kPlainNames) + u'.' + extension;
        }
        return pick(kOtherNames) + u' ' + QString::number(below(500)) + u'.' + extension;
    }

    QRandomGenerator random_;
    QChar drive_;
    QStringList folders_;
};

}  // namespace

std::vector<GeneratedVolume> generateCatalogue(const CatalogueShape& shape) {
    std::vector<GeneratedVolume> volumes;
    for (int v = 0; v < shape.volumes; ++v) {
        // Each volume gets its own seed and a drive letter counted from C, wrapping after 24
        // letters: volume 0 is C, volume 23 is Z, volume 24 is C again.
        PathMaker paths(shape.seed + quint32(v), QChar(u'C' + v % 24));
        GeneratedVolume volume;
        // The first 20 volumes take the fixed titles; later ones are numbered from one, so index
        // 20 becomes "Volume 21".
        volume.title = v < kTitles.size() ? kTitles[v] : u"Volume "_qs + QString::number(v + 1);
        volume.content.reserve(qsizetype(shape.entriesPerVolume) * 96);
        for (int i = 0; i < shape.entriesPerVolume; ++i) {
            volume.content += paths.next().toUtf8();
            volume.content += "\r\n";
        }
        volumes.push_back(std::move(volume));
    }
    return volumes;
}

GeneratedVolume generateVariedVolume(int entries, quint32 seed) {
    QRandomGenerator random(seed);
    const auto below = [&](int bound) { return random.bounded(bound); };
    const auto pick = [&](const QStringList& words) -> const QString& {
        return words[below(int(words.size()))];
    };
    // Appends whole words, each with a trailing space, until length is reached, then cuts to
    // length and trims. A word may be cut through, and the name can end a character short of
    // length; length counts UTF-16 units.
    const auto longName = [&](int length) {
        QString name;
        while (name.size() < length) {
            name += pick(below(3) == 0 ? kOtherFolders : kAsciiFolders) + u' ';
        }
        return name.left(length).trimmed();
    };
    GeneratedVolume volume;
    volume.title = u"Varied"_qs;
    volume.content.reserve(qsizetype(entries) * 110);
    for (int i = 0; i < entries; ++i) {
        QString path = u"V:\\"_qs;
        const int depth = 1 + below(10);
        // Only even entries get a Harbour folder, at a level from 0 to depth - 1. Odd entries take
        // -1, which no level matches, so half the paths hold exactly one such folder.
        const int harbour = i % 2 == 0 ? below(depth) : -1;
        for (int level = 0; level < depth; ++level) {
            if (level == harbour) {
                path += u"Harbour "_qs + QString::number(below(100));
            } else if (below(3) == 0) {
                path += pick(kOtherFolders);
            } else {
                path += pick(kAsciiFolders);
            }
            path += u'\\';
        }
        // Out of 10,000 rolls, 0 gives a name of 1,000 to 3,999 characters, 1 to 99 give one of
        // 100 to 249, and the rest give a stem or a non-ASCII name plus a number below 1000.
        const int roll = below(10'000);
        if (roll == 0) {
            path += longName(1000 + below(3000));
        } else if (roll < 100) {
            path += longName(100 + below(150));
        } else {
            path += (below(3) == 0 ? pick(kOtherNames) : pick(kStems)) + u'_' +
                    QString::number(below(1000));
        }
        path += u'.' + pick(kExtensions);
        volume.content += path.toUtf8();
        volume.content += "\r\n";
    }
    return volume;
}

QString writeCatalogue(const QString& folder, const std::vector<GeneratedVolume>& volumes) {
    const QString volumesFolder = folder + u"/Volumes";
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(volumesFolder)) {
        return u"cannot create "_qs + volumesFolder;
    }
    for (const GeneratedVolume& volume : volumes) {
        // The title becomes the file name, so two volumes with the same title write the same file
        // and the later one replaces the earlier.
        QFile file(volumesFolder + u'/' + volume.title + u".kobt");
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(volume.content) != volume.content.size()) {
            // Returns at the first failure; volumes written before it stay on disk.
            return u"cannot write "_qs + file.fileName();
        }
    }
    // An empty string means every volume was written.
    return {};
}

}  // namespace kob::bench
