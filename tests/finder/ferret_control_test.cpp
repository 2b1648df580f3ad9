// The Ferret control library end to end: registered by the build into a
// registry file, created by its ProgID and called only by dispatch
// identifier through Invoke, as the program calls it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <QtEndian>

#include "finder/artwork.h"
#include "finder/ferret_identity.h"
#include "finder_fixture.h"
#include "platform/com/host.h"
#include "platform/com/library_loader.h"
#include "platform/com/property_bag.h"
#include "platform/com/registry.h"
#include "platform/com/type_library.h"
#include "platform/com/type_library_export.h"
#include "support/recording_site.h"
#include "support/scripted_message_boxes.h"

namespace kob::finder {
namespace {

using namespace kob::com;
namespace id = ferret::dispid;
using testing::FinderTest;

// KOB_FERRET_LIBRARY is the path of the built library, given by the build. The registration and
// location checks below compare against it.
const QString kLibrary = QString::fromUtf8(KOB_FERRET_LIBRARY);
const QString kProgId = QString::fromUtf16(ferret::kProgId);

using kob::testing::RecordingSite;

class FerretControlTest : public FinderTest {
protected:
    void SetUp() override {
        // A copy of the registry the build wrote, so no test changes it.
        const QString registry = QFile::decodeName(test.posix("registry"));
        ASSERT_TRUE(QFile::copy(QString::fromUtf8(KOB_FERRET_TEST_REGISTRY), registry));
        // The host reads the registry named by KOB_DELV_REGISTRY in the test environment, so it
        // resolves the ProgID through the copy.
        test.source().environmentValues["KOB_DELV_REGISTRY"] = QFile::encodeName(registry);
    }
    // Releases the control at the end of each test, before the site and the test system go.
    void TearDown() override { control.reset(); }

    void create(const PropertyBag* saved = nullptr) {
        // Creates the control named by the ProgID with the recording site, restoring its
        // properties from saved when a bag is given.
        const Outcome outcome = HostedControl::create(kProgId, site.get(), saved, control);
        ASSERT_TRUE(outcome.succeeded()) << outcome.message.toStdString();
    }
    // get and call record a failed Invoke as a test failure but still return. put hands its
    // Outcome back so tests can check refusals.
    Variant get(DISPID member, std::vector<Variant> arguments = {}) {
        Variant value;
        const Outcome outcome = control->invoke(member, DISPATCH_PROPERTYGET, arguments, &value);
        EXPECT_TRUE(outcome.succeeded()) << outcome.message.toStdString();
        return value;
    }
    Outcome put(DISPID member, std::vector<Variant> arguments) {
        return control->invoke(member, DISPATCH_PROPERTYPUT, arguments);
    }
    Variant call(DISPID member, std::vector<Variant> arguments = {}) {
        Variant result;
        const Outcome outcome = control->invoke(member, DISPATCH_METHOD, arguments, &result);
        EXPECT_TRUE(outcome.succeeded()) << outcome.message.toStdString();
        return result;
    }
    static Variant text(const QString& value) { return Variant::fromString(value); }

    // The site collects in changed the names the control reports as changed, and its answer field
    // sets what it returns to those reports.
    ComPtr<RecordingSite> site = RecordingSite::make();
    std::unique_ptr<HostedControl> control;
};

// This is the sequence the index window uses: reset, select a drive by its list entry, take its
// root from DriveLatterOnly, then search the whole drive.
TEST_F(FerretControlTest, IndexesADriveAsTheIndexWindowCallsIt) {
    standardTree();
    create();
    EXPECT_EQ(control->location().clsid, ferret::kClass);
    EXPECT_EQ(control->location().libraryPath, kLibrary);

    call(id::kResetSearch);
    ASSERT_TRUE(put(id::kDrive, {text(u"c: [SYSTEM]"_qs)}).succeeded());
    const Variant drive = get(id::kDrive);
    // The drive reads back as letter and colon, with the label dropped.
    EXPECT_EQ(drive, text(u"c:"_qs));
    QString entry = drive.string().value_or(QString());
    // DriveLatterOnly takes its argument by reference, so it is passed a pointer to a local
    // string.
    const Variant root = call(id::kDriveLatterOnly, {Variant::byRef(&entry)});
    EXPECT_EQ(root, text(u"c:\\"_qs));
    ASSERT_TRUE(put(id::kFolderPath, {root}).succeeded());
    QString pattern = u"*.*"_qs;
    // Search takes the pattern by reference and returns an empty string.
    EXPECT_EQ(call(id::kSearch, {Variant::byRef(&pattern)}), text(QString()));
    // SearchFlag reads -1 after a search and 0 after ResetSearch, as a 16-bit value.
    EXPECT_EQ(get(id::kSearchFlag), Variant::fromInt16(-1));
    EXPECT_EQ(get(id::kSearchingInDir), text(u"C:\\A"_qs));

    const Variant count = get(id::kListCount);
    ASSERT_EQ(count, Variant::fromInt32(5));
    QStringList entries;
    for (std::int16_t index = 0; index < 5; ++index) {
        // The program passes its 16-bit index by reference; the runtime converts it.
        entries.append(get(id::kList, {Variant::byRef(&index)}).string().value_or(QString()));
    }
    // Results come deepest first. The subfolders go in reverse name order, each one's subfolders
    // before its own files, and the root's own files come last.
    EXPECT_EQ(entries, (QStringList{u"C:\\b\\sub\\s1.txt"_qs, u"C:\\b\\b1"_qs, u"C:\\A\\a1"_qs,
                                    u"C:\\r1.txt"_qs, u"C:\\R2.TXT"_qs}));
    EXPECT_EQ(call(id::kResetSearch), Variant());
    EXPECT_EQ(get(id::kListCount), Variant::fromInt32(0));
    EXPECT_EQ(get(id::kSearchFlag), Variant::fromInt16(0));
    // Only the two property writes notified the site; Search and ResetSearch reported no change.
    EXPECT_EQ(site->changed, (QStringList{u"Drive"_qs, u"FolderPath"_qs}));
}

TEST_F(FerretControlTest, AccessorsPassComponentValuesAndNotifyUnderTheirNames) {
    standardTree();
    create();
    struct Write {
        DISPID member;
        Variant value;
        const char16_t* notified;
    };
    // Each write names the member, the value, and the one name the site must hear. Filename
    // notifies as FileName.
    for (const Write& write :
         {Write{id::kFilePattern, text(u"*.txt"_qs), u"FilePattern"},
          Write{id::kFilename, text(u"r1.txt"_qs), u"FileName"},
          Write{id::kFileListIndex, Variant::fromInt16(1), u"FileListIndex"},
          Write{id::kFilePath, text(u"C:\\b"_qs), u"FilePath"},
          Write{id::kFolderPath, text(u"C:\\b"_qs), u"FolderPath"},
          Write{id::kFolderListIndex, Variant::fromInt32(0), u"FolderListIndex"},
          Write{id::kDriveListIndex, Variant::fromInt32(1), u"DriveListIndex"}}) {
        site->changed.clear();
        const Outcome outcome = put(write.member, {write.value});
        ASSERT_TRUE(outcome.succeeded()) << outcome.message.toStdString();
        EXPECT_EQ(site->changed, QStringList{QString::fromUtf16(write.notified)});
        // Filename and FileListIndex are not read back right after the write. Any 16-bit value
        // written reads back as a 32-bit one.
        if (write.member != id::kFilename && write.member != id::kFileListIndex) {
            EXPECT_EQ(get(write.member),
                      write.value.int16() ? Variant::fromInt32(*write.value.int16()) : write.value);
        }
    }
    EXPECT_EQ(get(id::kFilePattern), text(u"*.txt"_qs));
    EXPECT_EQ(get(id::kFolderListIndex), Variant::fromInt32(-1));  // D:\ opened by the drive
    EXPECT_EQ(get(id::kFolderPath), text(u"D:\\"_qs));
    EXPECT_EQ(get(id::kSorted), Variant::fromBool(false));
    // Two drives are mapped here, and entry 1 is d: with no label.
    EXPECT_EQ(get(id::kDriveListCount), Variant::fromInt32(2));
    EXPECT_EQ(get(id::kDriveList, {Variant::fromInt32(1)}), text(u"d:"_qs));

    ASSERT_TRUE(put(id::kFolderPath, {text(u"C:\\b"_qs)}).succeeded());
    // C:\b has one subfolder, sub, and index -2 reaches its parent, C:\.
    EXPECT_EQ(get(id::kFolderListCount), Variant::fromInt32(1));
    EXPECT_EQ(get(id::kFolderList, {Variant::fromInt32(0)}), text(u"C:\\b\\sub"_qs));
    EXPECT_EQ(get(id::kFolderList, {Variant::fromInt32(-2)}), text(u"C:\\"_qs));
    ASSERT_TRUE(put(id::kFilePattern, {text(u"*.*"_qs)}).succeeded());
    // With *.* the file list, which follows the folder, holds only b1.
    EXPECT_EQ(get(id::kFileListCount), Variant::fromInt32(1));
    EXPECT_EQ(get(id::kFileList, {Variant::fromInt32(0)}), text(u"b1"_qs));
    ASSERT_TRUE(put(id::kFilename, {text(u"B1"_qs)}).succeeded());
    // A name given in another case reads back in its listed case.
    EXPECT_EQ(get(id::kFilename), text(u"b1"_qs));
}

TEST_F(FerretControlTest, RefusedWritesFailAndNotifyNobodyButDriveNeverFails) {
    standardTree();
    create();
    struct Refused {
        DISPID member;
        std::vector<Variant> arguments;
    };
    // The refusals are: a missing folder, a drive that does not exist, a folder index past the
    // list, any ListIndex on the still empty result list, and -1 for the drive list.
    for (const Refused& refused : {Refused{id::kFolderPath, {text(u"C:\\missing"_qs)}},
                                   Refused{id::kFilePath, {text(u"Q:\\"_qs)}},
                                   Refused{id::kFolderListIndex, {Variant::fromInt32(7)}},
                                   Refused{id::kListIndex, {Variant::fromInt32(0)}},
                                   Refused{id::kDriveListIndex, {Variant::fromInt32(-1)}}}) {
        EXPECT_TRUE(put(refused.member, refused.arguments).failed());
    }
    Variant value;
    std::vector<Variant> beyond{Variant::fromInt32(9)};
    // A read past the file list's end fails with this result rather than giving an empty string.
    EXPECT_EQ(control->invoke(id::kFileList, DISPATCH_PROPERTYGET, beyond, &value).result,
              makeResult(0x800A017D));  // invalid property array index
    // No refused write notified the site.
    EXPECT_TRUE(site->changed.isEmpty());

    // An unknown drive is accepted without effect: the drive stays c: and nothing is notified.
    EXPECT_TRUE(put(id::kDrive, {text(u"q: [NOWHERE]"_qs)}).succeeded());
    EXPECT_EQ(get(id::kDrive), text(u"c:"_qs));
    EXPECT_TRUE(site->changed.isEmpty());
    site->answer = E_FAIL;  // a failing site is not reported either
    // The drive still changes to d: despite the failing site.
    EXPECT_TRUE(put(id::kDrive, {text(u"d"_qs)}).succeeded());
    EXPECT_EQ(get(id::kDrive), text(u"d:"_qs));
    // The folder change is made, as the read shows, yet the site's failure makes the write fail.
    EXPECT_TRUE(put(id::kFolderPath, {text(u"C:\\"_qs)}).failed());  // here it is
    EXPECT_EQ(get(id::kFolderPath), text(u"C:\\"_qs));
}

TEST_F(FerretControlTest, ListAndClearWorkOnTheResultList) {
    standardTree();
    create();
    ASSERT_TRUE(put(id::kFolderPath, {text(u"C:\\A"_qs)}).succeeded());
    QString pattern = u"*.*"_qs;
    call(id::kSearch, {Variant::byRef(&pattern)});
    // The search in C:\A found only a1, so index 3 reads as an empty string.
    EXPECT_EQ(get(id::kList, {Variant::fromInt32(3)}), text(QString()));
    site->changed.clear();
    // A write to List takes the index, then the value, and notifies List.
    ASSERT_TRUE(put(id::kList, {Variant::fromInt32(0), text(u"changed"_qs)}).succeeded());
    EXPECT_EQ(get(id::kList, {Variant::fromInt32(0)}), text(u"changed"_qs));
    EXPECT_EQ(site->changed, QStringList{u"List"_qs});
    site->changed.clear();
    // Clear empties the results without any notice.
    call(id::kClear);
    EXPECT_EQ(get(id::kListCount), Variant::fromInt32(0));
    EXPECT_TRUE(site->changed.isEmpty());
    // The variables read and write like properties.
    ASSERT_TRUE(put(id::kSearchingInDir, {text(u"somewhere"_qs)}).succeeded());
    EXPECT_EQ(get(id::kSearchingInDir), text(u"somewhere"_qs));
}

TEST_F(FerretControlTest, CountsAndIndicesCrossAsThirtyTwoBitNumbers) {
    // 40,000 files: beyond what a 16-bit count holds.
    constexpr int kFolders = 40;
    constexpr int kPerFolder = 1000;
    // c/big gets 40 folders of 1000 files each.
    ASSERT_EQ(::mkdir(test.posix("c/big").constData(), 0777), 0);
    for (int f = 0; f < kFolders; ++f) {
        const QByteArray folderPath = test.posix("c/big/" + QByteArray::number(f));
        ASSERT_EQ(::mkdir(folderPath.constData(), 0777), 0);
        for (int n = 0; n < kPerFolder; ++n) {
            const QByteArray file = folderPath + "/file" + QByteArray::number(n);
            const int fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
            ASSERT_GE(fd, 0);
            ::close(fd);
        }
    }
    create();
    ASSERT_TRUE(put(id::kFolderPath, {text(u"C:\\big"_qs)}).succeeded());
    QString pattern = u"*.*"_qs;
    call(id::kSearch, {Variant::byRef(&pattern)});
    // The count of 40,000 crosses as a 32-bit number.
    EXPECT_EQ(get(id::kListCount), Variant::fromInt32(kFolders * kPerFolder));
    // The last entry: folder "0" is walked last, its files in name order.
    EXPECT_EQ(get(id::kList, {Variant::fromInt32(39999)}), text(u"C:\\big\\0\\file999"_qs));
    // An index beyond what 16 bits hold is taken and read back unchanged.
    ASSERT_TRUE(put(id::kListIndex, {Variant::fromInt32(35000)}).succeeded());
    EXPECT_EQ(get(id::kListIndex), Variant::fromInt32(35000));
}

TEST_F(FerretControlTest, SavedPropertiesRoundTripThroughTheHost) {
    standardTree();
    create();
    ASSERT_TRUE(put(id::kFilePattern, {text(u"*.txt"_qs)}).succeeded());
    ASSERT_TRUE(put(id::kFolderPath, {text(u"C:\\b"_qs)}).succeeded());
    PropertyBag bag;
    // save writes the properties into the bag under their names.
    ASSERT_TRUE(control->save(bag).succeeded());
    EXPECT_EQ(bag.value(u"FilePattern"), text(u"*.txt"_qs));
    EXPECT_EQ(bag.value(u"FolderPath"), text(u"C:\\b"_qs));
    control.reset();

    create(&bag);
    // The drive (C:, the current one) is restored last and selects no other drive.
    EXPECT_EQ(get(id::kFolderPath), text(u"C:\\b"_qs));
    EXPECT_EQ(get(id::kFilePath), text(u"C:\\b"_qs));
    EXPECT_EQ(get(id::kFilePattern), text(u"*.txt"_qs));
    // C:\b holds no .txt file, so the restored pattern leaves the file list empty.
    EXPECT_EQ(get(id::kFileListCount), Variant::fromInt32(0));
}

TEST_F(FerretControlTest, KeepsItsSizeWhateverTheHostAsks) {
    create();
    for (const QSize asked : {QSize(100, 50), QSize(0, 0), QSize(23, 24)}) {
        QSize granted;
        ASSERT_TRUE(control->resize(asked, granted).succeeded());
        // The size is fixed in twips, and 15 twips make a pixel at 96 pixels an inch.
        EXPECT_EQ(granted, QSize(ferret::kWidthTwips / 15, ferret::kHeightTwips / 15));
    }
    QSize granted;
    // A negative size is refused outright.
    EXPECT_TRUE(control->resize(QSize(-1, 5), granted).failed());
}

TEST_F(FerretControlTest, ShowAboutOpensAFreshBoxEachTimeAndCloseEndsIt) {
    create();
    for (int round = 0; round < 2; ++round) {
        QString seenTitle;
        QString seenLabel;
        // call blocks while the box runs its own event loop, so this zero-delay timer fires inside
        // that loop and drives the box.
        QTimer::singleShot(0, [&] {
            QWidget* const box = QApplication::activeModalWidget();
            ASSERT_NE(box, nullptr);
            seenTitle = box->windowTitle();
            seenLabel = box->findChild<QLabel*>(u"Label1"_qs)->text();
            // Esc does nothing: the box has no cancel button.
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(box, &escape);
            EXPECT_TRUE(box->isVisible());
            // Command1 is the button that closes the box.
            box->findChild<QPushButton*>(u"Command1"_qs)->click();
        });
        call(id::kShowAbout);
        EXPECT_EQ(seenTitle, u"About Author");
        EXPECT_EQ(seenLabel, u"Ferret ActiveX Control");
        // The box is gone once ShowAbout returns, and the next round gets a new one.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

TEST_F(FerretControlTest, ShowAboutFailsWhenTheBoxModuleIsNotBesideTheLibrary) {
    // A copy of the library alone in a folder, registered there.
    const QString alone = QFile::decodeName(test.posix("alone"));
    ASSERT_TRUE(QDir().mkpath(alone));
    ASSERT_TRUE(QFile::copy(kLibrary, alone + u"/libFerret.so"));
    QFile registry(QFile::decodeName(test.posix("registry")));
    ASSERT_TRUE(registry.open(QIODevice::ReadOnly));
    QByteArray text = registry.readAll();
    registry.close();
    // Points the registration at the copy, so the control loads from a folder that holds nothing
    // else.
    text.replace(kLibrary.toUtf8(), QString(alone + u"/libFerret.so").toUtf8());
    ASSERT_TRUE(registry.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(registry.write(text), text.size());
    registry.close();

    create();
    Variant result;
    // Creating the control still works. Only ShowAbout fails, with CO_E_DLLNOTFOUND, and no box
    // opens.
    EXPECT_EQ(control->invoke(id::kShowAbout, DISPATCH_METHOD, {}, &result).result,
              CO_E_DLLNOTFOUND);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(FerretControlTest, DescribesItselfInItsTypeLibrary) {
    std::shared_ptr<Library> library;
    // The type library is fetched straight from the library through the entry point named
    // kDllGetTypeLibraryName, not through the host.
    ASSERT_TRUE(LoadedLibraries::instance().acquire(kLibrary, library).succeeded());
    DllGetTypeLibraryFunction serve = nullptr;
    ASSERT_TRUE(library->entryPoint(kDllGetTypeLibraryName, serve).succeeded());
    const char* data = nullptr;
    std::size_t size = 0;
    ASSERT_EQ(serve(&data, &size), S_OK);
    QString problem;
    const auto types =
        TypeLibrary::fromBytes(QByteArrayView(data, static_cast<qsizetype>(size)), &problem);
    ASSERT_TRUE(types) << problem.toStdString();
    EXPECT_EQ(types->name, u"Project1");
    EXPECT_EQ(types->helpText, u"Project1");
    EXPECT_EQ(types->majorVersion, 2);
    EXPECT_EQ(types->minorVersion, 0);
    EXPECT_EQ(types->locale, 1033U);
    EXPECT_EQ(types->flags, library_flags::kControl);
    // There are three types: the dual interface, the class, and the events interface, which has no
    // functions.
    ASSERT_EQ(types->types.size(), 3U);
    const TypeDescription& ferretInterface = types->types[0];
    EXPECT_EQ(ferretInterface.name, u"_Ferret");
    EXPECT_EQ(ferretInterface.guid, ferret::kInterface);
    EXPECT_EQ(ferretInterface.flags, type_flags::kDual | type_flags::kHidden |
                                         type_flags::kNonExtensible | type_flags::kAutomation);
    EXPECT_EQ(types->types[1].name, u"Ferret");
    EXPECT_EQ(types->types[1].kind, TypeKind::Class);
    EXPECT_EQ(types->types[1].defaultInterface, ferret::kInterface);
    EXPECT_EQ(types->types[1].defaultSource, ferret::kEvents);
    EXPECT_EQ(types->types[2].name, u"__Ferret");
    EXPECT_TRUE(types->types[2].functions.empty());

    // The function table, in order: name, identifier, kind, parameters, result.
    struct Row {
        const char16_t* name;
        DISPID id;
        FunctionKind kind;
        const char16_t* parameter;  // the first parameter's name, or null for none
        VARTYPE result;
    };
    using enum FunctionKind;
    // Rows follow the interface's own function order. A property put's value parameter has an
    // empty name, and List's put takes Index first.
    const Row rows[] = {
        {u"SearchFlag", 0x40030000, PropertyGet, nullptr, VT_I2},
        {u"SearchFlag", 0x40030000, PropertyPut, u"", VT_EMPTY},
        {u"SearchingInDir", 0x40030001, PropertyGet, nullptr, VT_BSTR},
        {u"SearchingInDir", 0x40030001, PropertyPut, u"", VT_EMPTY},
        {u"Filename", 0x68030011, PropertyGet, nullptr, VT_BSTR},
        {u"Filename", 0x68030011, PropertyPut, u"", VT_EMPTY},
        {u"FileList", 0x68030010, PropertyGet, u"Index", VT_BSTR},
        {u"FileListCount", 0x6803000F, PropertyGet, nullptr, VT_I4},
        {u"FileListIndex", 0x6803000E, PropertyGet, nullptr, VT_I4},
        {u"FileListIndex", 0x6803000E, PropertyPut, u"", VT_EMPTY},
        {u"FilePath", 0x6803000D, PropertyGet, nullptr, VT_BSTR},
        {u"FilePath", 0x6803000D, PropertyPut, u"", VT_EMPTY},
        {u"FilePattern", 0x6803000C, PropertyGet, nullptr, VT_BSTR},
        {u"FilePattern", 0x6803000C, PropertyPut, u"", VT_EMPTY},
        {u"DriveList", 0x6803000B, PropertyGet, u"Index", VT_BSTR},
        {u"FolderList", 0x6803000A, PropertyGet, u"Index", VT_BSTR},
        {u"FolderListCount", 0x68030009, PropertyGet, nullptr, VT_I4},
        {u"FolderListIndex", 0x68030008, PropertyGet, nullptr, VT_I4},
        {u"FolderListIndex", 0x68030008, PropertyPut, u"", VT_EMPTY},
        {u"FolderPath", 0x68030007, PropertyGet, nullptr, VT_BSTR},
        {u"FolderPath", 0x68030007, PropertyPut, u"", VT_EMPTY},
        {u"List", 0x68030006, PropertyGet, u"Index", VT_BSTR},
        {u"List", 0x68030006, PropertyPut, u"Index", VT_EMPTY},
        {u"ListCount", 0x68030005, PropertyGet, nullptr, VT_I4},
        {u"ListIndex", 0x68030004, PropertyGet, nullptr, VT_I4},
        {u"ListIndex", 0x68030004, PropertyPut, u"", VT_EMPTY},
        {u"Sorted", 0x68030003, PropertyGet, nullptr, VT_BOOL},
        {u"Clear", 0x60030012, Method, nullptr, VT_EMPTY},
        {u"DriveListCount", 0x68030002, PropertyGet, nullptr, VT_I4},
        {u"DriveListIndex", 0x68030001, PropertyGet, nullptr, VT_I4},
        {u"DriveListIndex", 0x68030001, PropertyPut, u"", VT_EMPTY},
        {u"Search", 0x60030016, Method, u"Filename", VT_BSTR},
        {u"ResetSearch", 0x60030018, Method, nullptr, VT_VARIANT},
        {u"Drive", 0x68030000, PropertyGet, nullptr, VT_BSTR},
        {u"Drive", 0x68030000, PropertyPut, u"", VT_EMPTY},
        {u"DriveLatterOnly", 0x6003001B, Method, u"DriveLatterWithLabelName", VT_BSTR},
        {u"ShowAbout", -552, Method, nullptr, VT_EMPTY},
    };
    // The counts must match before the rows are compared one by one.
    ASSERT_EQ(ferretInterface.functions.size(), std::size(rows));
    for (std::size_t index = 0; index < std::size(rows); ++index) {
        const FunctionDescription& function = ferretInterface.functions[index];
        const Row& row = rows[index];
        SCOPED_TRACE(QString::fromUtf16(row.name).toStdString());
        EXPECT_EQ(function.name, QString::fromUtf16(row.name));
        EXPECT_EQ(function.id, row.id);
        EXPECT_EQ(function.kind, row.kind);
        EXPECT_EQ(function.result, row.result);
        if (row.parameter == nullptr) {
            EXPECT_TRUE(function.parameters.empty());
        } else {
            ASSERT_FALSE(function.parameters.empty());
            EXPECT_EQ(function.parameters[0].name, QString::fromUtf16(row.parameter));
        }
    }
    const FunctionDescription* search = ferretInterface.findFunction(0x60030016, Method);
    ASSERT_NE(search, nullptr);
    // Search takes its string by reference, which is why the tests pass Variant::byRef.
    EXPECT_EQ(search->parameters[0].type, VT_BSTR);
    EXPECT_TRUE(search->parameters[0].byReference);
    EXPECT_EQ(ferretInterface.findFunction(-552, Method)->helpText, u"About The Author");
    EXPECT_EQ(ferretInterface.findFunction(0x68030011, PropertyGet)->helpText,
              u"Returns/sets the path and filename of a selected file.");
    EXPECT_EQ(ferretInterface.findFunction(0x68030003, PropertyGet)->helpText,
              u"Indicates whether the elements of a control are automatically sorted "
              u"alphabetically.");
}

TEST_F(FerretControlTest, RegistersAsAnApartmentControlWithItsToolboxBitmap) {
    Registry registry;
    ASSERT_TRUE(loadRegistry(registry).succeeded());
    // All class entries sit under CLSID followed by the class identifier in text form.
    const QString classKey = u"CLSID\\" + ferret::kClass.toString();
    EXPECT_EQ(registry.stringValue(QString(classKey + u"\\InprocServer32"), {}), kLibrary);
    // The in-process server declares Apartment threading.
    EXPECT_EQ(registry.stringValue(QString(classKey + u"\\InprocServer32"), u"ThreadingModel"),
              u"Apartment"_qs);
    EXPECT_EQ(registry.stringValue(QString(classKey + u"\\ProgID"), {}), kProgId);
    EXPECT_TRUE(registry.keyExists(QString(classKey + u"\\Control")));
    EXPECT_EQ(registry.stringValue(QString(classKey + u"\\MiscStatus\\1"), {}),
              QString::number(0x20591));
    EXPECT_EQ(registry.stringValue(QString(classKey + u"\\ToolboxBitmap32"), {}),
              QString(kLibrary + u", 30000"));
    EXPECT_EQ(registry.stringValue(
                  QString(u"TypeLib\\" + ferret::kTypeLibrary.toString() + u"\\2.0"), {}),
              u"Project1"_qs);
    EXPECT_EQ(registry.stringValue(QString(u"Interface\\" + ferret::kInterface.toString()), {}),
              u"_Ferret"_qs);
    EXPECT_EQ(registry.stringValue(QString(u"Interface\\" + ferret::kEvents.toString()), {}),
              u"__Ferret"_qs);

    const QString typeLibraryKey = u"TypeLib\\" + ferret::kTypeLibrary.toString() + u"\\2.0";
    EXPECT_EQ(registry.stringValue(QString(typeLibraryKey + u"\\FLAGS"), {}), u"2"_qs);

    // Bitmap resource 30000: the picture without its top row, 16 x 15 pixels
    // in 24-bit colour.
    std::shared_ptr<Library> library;
    ASSERT_TRUE(LoadedLibraries::instance().acquire(kLibrary, library).succeeded());
    using BitmapFunction = int (*)(std::uint32_t, const char**, std::size_t*);
    BitmapFunction bitmap = nullptr;
    // DllGetBitmapResource hands back a resource's bytes by number, and an unknown number gives
    // E_INVALIDARG.
    ASSERT_TRUE(library->entryPoint("DllGetBitmapResource", bitmap).succeeded());
    const char* data = nullptr;
    std::size_t size = 0;
    EXPECT_EQ(bitmap(1, &data, &size), E_INVALIDARG);
    ASSERT_EQ(bitmap(30000, &data, &size), S_OK);
    const QByteArrayView file(data, static_cast<qsizetype>(size));
    // The first 54 bytes hold the BMP file header and info header, and offset 28 is the
    // bits-per-pixel field.
    ASSERT_GE(file.size(), 54);
    EXPECT_EQ(qFromLittleEndian<quint16>(file.data() + 28), 24) << "bits a pixel";
    const QImage image = QImage::fromData(file, "BMP");
    ASSERT_FALSE(image.isNull());
    ASSERT_EQ(image.size(), QSize(16, 15));
    for (int y = 0; y < 15; ++y) {
        for (int x = 0; x < 16; ++x) {
            // Image row y is artwork row y + 1, since the top artwork row is left out.
            const auto index =
                artworkPixels()[static_cast<std::size_t>(y + 1)][static_cast<std::size_t>(x)];
            // The alpha byte is masked off before comparing with the palette colour.
            EXPECT_EQ(image.pixel(x, y) & 0xFFFFFF, artworkPalette()[index]) << x << "," << y;
        }
    }
}

}  // namespace
}  // namespace kob::finder
