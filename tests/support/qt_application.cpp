// The test programs that show windows create one QApplication (offscreen)
// for all their tests.
#include <gtest/gtest.h>

#include <QApplication>
#include <QThreadPool>
#include <memory>

namespace {

class QtApplicationEnvironment final : public ::testing::Environment {
public:
    void SetUp() override {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "kob-delv-tests";
        static char* argv[] = {name, nullptr};
        application_ = std::make_unique<QApplication>(argc, argv);
        // Qt's raster engine fills large gradients on the global thread pool,
        // whose threads are detached and idle for 30 s before they end. One
        // still ending while the test program exits leaves Qt's per-thread
        // data behind, and the leak checker fails the test at random. Idle
        // pool threads that end at once are long gone before any exit.
        QThreadPool::globalInstance()->setExpiryTimeout(0);
    }
    void TearDown() override { application_.reset(); }

private:
    std::unique_ptr<QApplication> application_;
};

const auto* const registered =
    ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);  // gtest takes ownership

}  // namespace
