// The regsvr tool, run as a separate process on the test control.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "platform/com/registry.h"
#include "platform/com/test_control/probe_identity.h"

namespace kob::com {
namespace {

namespace probe = kob::testing::probe;

// Path of the test control library, taken from the build definition, and passed to the tool as its
// LIBRARY argument.
const QString kControl = QString::fromUtf8(KOB_TEST_CONTROL);

// Result of one tool run; exitCode stays -1 when the process did not exit normally, so a crash
// never reads as success.
struct ToolRun {
    int exitCode = -1;
    QString output;
    QString errors;
};

class RegsvrTest : public ::testing::Test {
protected:
    // Runs the tool with both registry variables pointed into this test's temporary folder, so
    // each run reads and writes only those two files; the working folder defaults to that
    // temporary folder too.
    ToolRun regsvr(const QStringList& arguments, const QString& workingFolder = QString()) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"KOB_DELV_REGISTRY"_qs, registryFile);
        environment.insert(u"KOB_DELV_MACHINE_REGISTRY"_qs, machineFile);
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(workingFolder.isEmpty() ? folder.path() : workingFolder);
        process.start(QString::fromUtf8(KOB_REGSVR), arguments);
        // Waits up to 60 seconds; on timeout the test fails but still collects whatever output the
        // process produced.
        EXPECT_TRUE(process.waitForFinished(60000));
        // A crash maps to -1 rather than exitCode(), whose value is meaningless after an abnormal
        // exit.
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromLocal8Bit(process.readAllStandardOutput()),
                QString::fromLocal8Bit(process.readAllStandardError())};
    }
    // Loads a registry file; a failed load is recorded as a test failure and yields whatever was
    // read so far.
    static Registry registry(const QString& file) {
        Registry read;
        EXPECT_TRUE(Registry::load(QFile::encodeName(file), read).succeeded());
        return read;
    }
    Registry registry() { return registry(registryFile); }

    QTemporaryDir folder;
    // Both paths are built from folder, so they must stay declared after it: members initialise in
    // declaration order.
    QString registryFile = folder.filePath(u"registry"_qs);
    // Nested two folders deep so the tests can check that the tool creates the missing folders
    // itself.
    QString machineFile = folder.filePath(u"var/kob-delv/registry"_qs);
};

// The library is named as "./file" from its own folder, yet the registry must record the absolute
// path kControl.
TEST_F(RegsvrTest, RegistersAndUnregistersARelativeLibraryByItsAbsolutePath) {
    const QFileInfo control(kControl);
    const ToolRun registered = regsvr({u"./"_qs + control.fileName()}, control.path());
    EXPECT_EQ(registered.exitCode, 0) << registered.errors.toStdString();
    EXPECT_EQ(registered.output, u"DllRegisterServer in " + kControl + u" succeeded.\n");
    EXPECT_EQ(registry().stringValue(
                  QString(u"CLSID\\" + probe::kClass.toString() + u"\\InprocServer32"), {}),
              kControl);
    EXPECT_EQ(registry().stringValue(QString(QString::fromUtf16(probe::kProgId) + u"\\CLSID"), {}),
              probe::kClass.toString());

    const ToolRun unregistered = regsvr({u"-u"_qs, kControl});
    EXPECT_EQ(unregistered.exitCode, 0) << unregistered.errors.toStdString();
    EXPECT_EQ(unregistered.output, u"DllUnregisterServer in " + kControl + u" succeeded.\n");
    // After unregistering, the file must load as an empty registry, with no leftover keys.
    EXPECT_EQ(registry(), Registry());
}

TEST_F(RegsvrTest, MachineRegistersForEveryoneAndUnregistersLeavingNoFile) {
    const QString server = u"CLSID\\" + probe::kClass.toString() + u"\\InprocServer32";
    // A restrictive mask makes default file modes private, so the permission checks below only
    // pass if the tool sets readable modes itself. The mask is restored right after so later runs
    // are unaffected.
    const mode_t formerMask = ::umask(077);  // as a careful administrator's shell
    const ToolRun registered = regsvr({u"--machine"_qs, kControl});
    ::umask(formerMask);
    EXPECT_EQ(registered.exitCode, 0) << registered.errors.toStdString();
    EXPECT_EQ(registry(machineFile).stringValue(server, {}), kControl);
    // A machine registration must not create the per-user registry file.
    EXPECT_FALSE(QFileInfo::exists(registryFile));
    // Readable by every user, and so is each folder made for it.
    const auto everyoneReads = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    EXPECT_EQ(QFile::permissions(machineFile) & everyoneReads, everyoneReads);
    for (const QString& made : {folder.filePath(u"var"_qs), folder.filePath(u"var/kob-delv"_qs)}) {
        // Folders need execute for others as well as read, or other users cannot reach the file
        // inside.
        EXPECT_EQ(QFile::permissions(made) & (everyoneReads | QFile::ExeOther),
                  everyoneReads | QFile::ExeOther)
            << made.toStdString();
    }

    // The user's own registration is a separate layer: removing it leaves the machine's.
    ASSERT_EQ(regsvr({kControl}).exitCode, 0);
    // Per-user register then unregister must leave the machine entry intact.
    ASSERT_EQ(regsvr({u"-u"_qs, kControl}).exitCode, 0);
    EXPECT_EQ(registry(machineFile).stringValue(server, {}), kControl);

    const ToolRun unregistered = regsvr({u"-u"_qs, u"--machine"_qs, kControl});
    EXPECT_EQ(unregistered.exitCode, 0) << unregistered.errors.toStdString();
    EXPECT_EQ(unregistered.output, u"DllUnregisterServer in " + kControl + u" succeeded.\n");
    EXPECT_FALSE(QFileInfo::exists(machineFile));
    // Unregistering again, with the options in the other order, still exits 0 and does not
    // recreate the file.
    EXPECT_EQ(regsvr({u"--machine"_qs, u"-u"_qs, kControl}).exitCode, 0);
    EXPECT_FALSE(QFileInfo::exists(machineFile));
}

TEST_F(RegsvrTest, VersionInfoPrintsTheLibrarysEntriesAndRegistersNothing) {
    const ToolRun run = regsvr({u"--version-info"_qs, kControl});
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(run.output,
              u"OLESelfRegister=\nFileVersion=3.25\nComments=probe, \u00E9t\u00E9\n"_qs);
    EXPECT_FALSE(QFileInfo::exists(registryFile));

    // A path with no readable library behind it fails with exit code 2.
    const ToolRun text = regsvr({u"--version-info"_qs, registryFile + u".txt"});
    EXPECT_EQ(text.exitCode, 2);
    EXPECT_TRUE(text.errors.contains(u"cannot be read"_qs)) << text.errors.toStdString();
}

TEST_F(RegsvrTest, FailuresExitWithTwoAndSayWhy) {
    QFile damaged(registryFile);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("KOB-DELV-REGISTRY 1\nkey A\nnumber \"\" x\n");
    damaged.close();
    struct Case {
        QStringList arguments;
        QStringList says;
    };
    // Usage errors: no arguments, an unknown option, a repeated option, --version-info without a
    // library, --version-info combined with --machine, and two libraries. The remaining cases
    // cover a missing library and the damaged registry on both register and unregister.
    const Case cases[] = {
        {{}, {u"usage: regsvr [--machine] [-u] LIBRARY"_qs}},
        {{u"-x"_qs, kControl}, {u"usage"_qs}},
        {{u"--machine"_qs, u"--machine"_qs, kControl}, {u"usage"_qs}},
        {{u"--version-info"_qs}, {u"usage"_qs}},
        {{u"--machine"_qs, u"--version-info"_qs, kControl}, {u"usage"_qs}},
        {{kControl, kControl}, {u"usage"_qs}},
        {{folder.filePath(u"gone.so"_qs)},
         {u"regsvr: The library " + folder.filePath(u"gone.so"_qs) + u" is missing."}},
        {{kControl},
         {u"regsvr: DllRegisterServer in " + kControl + u" failed: cannot read the registry"_qs,
          u"is damaged at line 3"_qs}},
        {{u"-u"_qs, kControl}, {u"DllUnregisterServer in "_qs, u"is damaged at line 3"_qs}},
    };
    for (const Case& c : cases) {
        const ToolRun run = regsvr(c.arguments);
        EXPECT_EQ(run.exitCode, 2) << c.arguments.join(u' ').toStdString();
        // On failure nothing goes to standard output; the reason goes only to standard error.
        EXPECT_TRUE(run.output.isEmpty()) << run.output.toStdString();
        for (const QString& part : c.says) {
            EXPECT_TRUE(run.errors.contains(part)) << run.errors.toStdString();
        }
    }
}

}  // namespace
}  // namespace kob::com
