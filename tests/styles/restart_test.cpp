// The real program, started with the visual-styles service switched on
// (KOB_DELV_VISUAL_STYLES=1): the first copy writes the manifest beside
// itself, starts a second copy with the same arguments and ends; the second
// finds the manifest, deletes it and runs on, without restarting again.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <optional>
#include <string>
#include <vector>

extern char** environ;  // the process environment (POSIX)

namespace {

constexpr int kPollMilliseconds = 50;
constexpr int kPollAttempts = 1200;  // a minute at most, for slow sanitizer builds

// The exit status of a child, once it has ended; nothing while it runs on.
std::optional<int> awaitExit(pid_t child) {
    for (int attempt = 0; attempt < kPollAttempts; ++attempt) {
        int status = 0;
        if (::waitpid(child, &status, WNOHANG) == child) {
            return status;
        }
        QThread::msleep(kPollMilliseconds);
    }
    return std::nullopt;
}

bool sameFile(const QByteArray& a, const QByteArray& b) {
    struct stat first {};
    struct stat second {};
    return ::stat(a.constData(), &first) == 0 && ::stat(b.constData(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// The running copies of the program whose parent is this process (orphans
// of our children come here: this process is their subreaper).
std::vector<pid_t> programCopies(const QByteArray& program) {
    std::vector<pid_t> copies;
    const QByteArray self = QByteArray::number(::getpid());
    for (const QString& entry : QDir(u"/proc"_qs).entryList(QDir::Dirs)) {
        bool isNumber = false;
        const int pid = entry.toInt(&isNumber);
        QFile status(u"/proc/"_qs + entry + u"/status"_qs);
        if (!isNumber || !status.open(QIODevice::ReadOnly)) {
            continue;
        }
        bool ours = false;
        bool running = true;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("PPid:")) {
                ours = line.mid(5).trimmed() == self;
            } else if (line.startsWith("State:")) {
                running = !line.mid(6).trimmed().startsWith('Z');
            }
        }
        if (ours && running &&
            sameFile(QFile::encodeName(QFile::symLinkTarget(u"/proc/"_qs + entry + u"/exe"_qs)),
                     program)) {
            copies.push_back(pid);
        }
    }
    return copies;
}

// Ends the copies of the program a test left running, whatever it checked.
class CopiesEnder {
public:
    explicit CopiesEnder(QByteArray program) : program_(std::move(program)) {}
    ~CopiesEnder() {
        for (const pid_t pid : programCopies(program_)) {
            ::kill(pid, SIGKILL);
            awaitExit(pid);
        }
    }
    CopiesEnder(const CopiesEnder&) = delete;
    CopiesEnder& operator=(const CopiesEnder&) = delete;

private:
    QByteArray program_;
};

QList<QByteArray> commandLineOf(pid_t pid) {
    QFile file(u"/proc/"_qs + QString::number(pid) + u"/cmdline"_qs);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QList<QByteArray> arguments = file.readAll().split('\0');
    arguments.removeLast();  // every argument ends in a zero byte
    return arguments;
}

TEST(VisualStylesRestart, TheProgramRestartsOnceWithTheSameArgumentsAndLeavesNoManifest) {
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    const QByteArray program = KOB_DELV_PROGRAM;
    const CopiesEnder ender(program);
    const QByteArray manifest =
        QFile::encodeName(QFileInfo(QFile::decodeName(program)).absolutePath()) +
        "/KOB-DELV.exe.manifest";
    ASSERT_FALSE(QFile::exists(QFile::decodeName(manifest)));

    QTemporaryDir home;
    QTemporaryDir runtime;
    ASSERT_TRUE(home.isValid() && runtime.isValid());
    {
        // An old shifted password line: the window opens and the second copy stays.
        QFile settings(home.filePath(u"Kob-Delv.ini"_qs));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write("abc\r\n7815\r\n5685\r\n");
    }

    std::vector<QByteArray> environment;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        const QByteArray entry(*variable);
        if (!entry.startsWith("KOB_DELV_") && !entry.startsWith("QT_QPA_PLATFORM=") &&
            !entry.startsWith("XDG_RUNTIME_DIR=")) {
            environment.push_back(entry);
        }
    }
    environment.push_back("KOB_DELV_VISUAL_STYLES=1");
    environment.push_back("KOB_DELV_HOME=" + QFile::encodeName(home.path()));
    environment.push_back("QT_QPA_PLATFORM=offscreen");
    environment.push_back("XDG_RUNTIME_DIR=" + QFile::encodeName(runtime.path()));
    std::vector<char*> envp;
    for (QByteArray& entry : environment) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);

    std::vector<QByteArray> arguments = {program, "first argument", "say \"hi\"",
                                         "",      "back\\slash\\",  "\xc3\xbc\xff"};
    std::vector<char*> argv;
    for (QByteArray& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);

    pid_t first = 0;
    ASSERT_EQ(
        ::posix_spawn(&first, program.constData(), nullptr, nullptr, argv.data(), envp.data()), 0);
    const std::optional<int> firstStatus = awaitExit(first);
    ASSERT_TRUE(firstStatus) << "the first copy did not end";
    EXPECT_TRUE(WIFEXITED(*firstStatus) && WEXITSTATUS(*firstStatus) == 0) << *firstStatus;

    // The second copy: the one child left, once it has deleted the manifest.
    std::vector<pid_t> second;
    for (int attempt = 0; attempt < kPollAttempts; ++attempt) {
        second = programCopies(program);
        if (!second.empty() && !QFile::exists(QFile::decodeName(manifest))) {
            break;
        }
        QThread::msleep(kPollMilliseconds);
    }
    ASSERT_EQ(second.size(), 1u) << "no second copy, or more than one";
    const QList<QByteArray> received = commandLineOf(second.front());
    ASSERT_EQ(received.size(), static_cast<qsizetype>(arguments.size()));
    EXPECT_TRUE(sameFile(received.first(), program)) << received.first().toStdString();
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        EXPECT_EQ(received[static_cast<qsizetype>(i)], arguments[i]) << i;
    }
    EXPECT_FALSE(QFile::exists(QFile::decodeName(manifest)));

    // It runs on: no third copy follows, and it ends when told.
    QThread::msleep(500);
    EXPECT_EQ(programCopies(program), second);
    ASSERT_EQ(::kill(second.front(), SIGTERM), 0);
    std::optional<int> secondStatus = awaitExit(second.front());
    if (!secondStatus) {
        ::kill(second.front(), SIGKILL);
        secondStatus = awaitExit(second.front());
    }
    EXPECT_TRUE(secondStatus);
    EXPECT_FALSE(QFile::exists(QFile::decodeName(manifest)));
    // The first copy wrote nothing else beside the settings file.
    EXPECT_EQ(QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{u"Kob-Delv.ini"_qs});
}

}  // namespace
