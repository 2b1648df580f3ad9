#pragma once
// The About window: the program's name and notices laid over a picture.
// Clicking the picture swaps it for its counterpart laid out the other way
// round, and the title and notice move across to its calm side; clicking
// again brings the first back.

#include <QDialog>

class QLabel;

namespace kob::platform {
class PictureBox;
}

namespace kob::browser {

class AboutWindow : public QDialog {
    Q_OBJECT
public:
    explicit AboutWindow(QWidget* owner = nullptr);

    // What a click on the first picture does: the second picture, with the
    // title and notice moved to the left edge.
    void showSecondPicture();
    // What a click on the second picture does: the window as designed.
    void showFirstPicture();

private:
    // Children, owned by the window (design names Image1, Image2, Label1, Label3).
    platform::PictureBox* firstPicture_;
    platform::PictureBox* secondPicture_;
    QLabel* titleLabel_;
    QLabel* versionLabel_;
};

// Opens a new About window over `owner` (may be null), modally, and discards
// it once closed, so that every opening starts as designed.
void showAboutWindow(QWidget* owner);

}  // namespace kob::browser
