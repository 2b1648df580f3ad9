// The regsvr tool, run as a separate process on the test control.

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "platform/com/registry.h"
#include "platform/com/test_control/probe_identity.h"

namespace kob::com {
namespace {

namespace probe = kob::testing::probe;

const QString kControl = QString::fromUtf8(KOB_TEST_CONTROL);

struct ToolRun {
    int exitCode = -1;
    QString output;
    QString errors;
};

class RegsvrTest : public ::testing::Test {
protected:
    ToolRun regsvr(const QStringList& arguments, const QString& workingFolder = QString()) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"KOB_DELV_REGISTRY"_qs, registryFile);
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(workingFolder.isEmpty() ? folder.path() : workingFolder);
        process.start(QString::fromUtf8(KOB_REGSVR), arguments);
        EXPECT_TRUE(process.waitForFinished(60000));
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromLocal8Bit(process.readAllStandardOutput()),
                QString::fromLocal8Bit(process.readAllStandardError())};
    }
    Registry registry() {
        Registry read;
        EXPECT_TRUE(Registry::load(QFile::encodeName(registryFile), read).succeeded());
        return read;
    }

    QTemporaryDir folder;
    QString registryFile = folder.filePath(u"registry"_qs);
};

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
    EXPECT_EQ(registry(), Registry());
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
    const Case cases[] = {
        {{}, {u"usage: regsvr [-u] LIBRARY"_qs}},
        {{u"-x"_qs, kControl}, {u"usage"_qs}},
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
        EXPECT_TRUE(run.output.isEmpty()) << run.output.toStdString();
        for (const QString& part : c.says) {
            EXPECT_TRUE(run.errors.contains(part)) << run.errors.toStdString();
        }
    }
}

}  // namespace
}  // namespace kob::com
