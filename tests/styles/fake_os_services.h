/*
 * Stands in for the operating system in the start-up tests: fields set before a call decide what
 * each query answers, files live in a map keyed by exact path, and each call touching the library,
 * theme, files or processes appends one entry to log in call order. Queries for version, folder,
 * file name and arguments are not logged.
 */
#pragma once
// OsServices made of fixtures: a system of a chosen version, with or without
// the visual-styles service, files kept in memory, and a log of every
// operation the start-up asks for, in order.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>
#include <set>

#include "platform/os_services.h"

namespace kob::testing {

class FakeOsServices final : public platform::OsServices {
public:
    struct File {
        QByteArray bytes;
        std::uint32_t attributes = 0;
    };

    // These defaults pass the version check, the library load and the theme query, so a default
    // fake reaches the manifest handling.
    platform::SystemVersion systemVersion{6, 2};
    std::set<QString> libraries{QStringLiteral("uxtheme.dll")};
    bool themeActive = true;
    QString folder = QStringLiteral("C:\\Tools");
    QString fileName = QStringLiteral("KOB-DELV");
    QString arguments;
    bool writeFails = false;
    bool startFails = false;

    std::map<QString, File> files;
    // Mutable so that the const queries can record themselves too.
    mutable QStringList
        log;  // "exists PATH", "attributes PATH N", "delete PATH", "write PATH", ...

    platform::SystemVersion version() const override { return systemVersion; }
    bool loadLibrary(QStringView name) const override {
        note(u"load " + name);
        return libraries.count(name.toString()) > 0;
    }
    bool isThemeActive() const override {
        note(QStringLiteral("theme"));
        return themeActive;
    }
    QString programFolder() const override { return folder; }
    QString programFileName() const override { return fileName; }
    QString argumentText() const override { return arguments; }
    bool fileExists(QStringView path) const override {
        note(u"exists " + path);
        return files.count(path.toString()) > 0;
    }
    bool setFileAttributes(QStringView path, std::uint32_t attributes) override {
        note(u"attributes " + path + u' ' + QString::number(attributes));
        // The call is logged even when the file is missing, as after a failed write, and then
        // returns false.
        const auto found = files.find(path.toString());
        if (found == files.end()) {
            return false;
        }
        found->second.attributes = attributes;
        return true;
    }
    bool deleteFile(QStringView path) override {
        note(u"delete " + path);
        return files.erase(path.toString()) > 0;
    }
    bool writeFile(QStringView path, QByteArrayView bytes) override {
        note(u"write " + path);
        if (writeFails) {
            return false;
        }
        // A written file replaces any earlier entry and starts with no attributes, so the caller
        // must set them afterwards.
        files[path.toString()] = File{bytes.toByteArray(), 0};
        return true;
    }
    bool startProcess(QStringView commandLine) override {
        note(u"start " + commandLine);
        return !startFails;
    }
    // Only records the exit code; the caller keeps running and returns normally.
    void exitProcess(int exitCode) override { note(u"exit " + QString::number(exitCode)); }

private:
    void note(const QString& entry) const { log << entry; }
};

}  // namespace kob::testing
