// The user manual in a window of the program: its HTML pages with their pictures and links in a
// text browser, Back, Forward and Contents, and a button that hands the page on show to the
// desktop's browser. Links that lead out of the manual go to the desktop too. One help window for
// the run; asking again brings it to the front.
#pragma once

#include <QDialog>
#include <QString>
#include <QUrl>

class QTextBrowser;

namespace kestrova::gui {

class THelpWindow : public QDialog {
    Q_OBJECT
public:
    // `index` is the manual's first page, a local HTML file.
    explicit THelpWindow(const QString& index, QWidget* parent = nullptr);

    QTextBrowser* Browser() const { return Browser_; }
    // The page on show, as a local file path (without the part after #).
    QString CurrentPage() const;

    void OpenInBrowser();

    // Pictures wider than the page on show shrink to its width, their proportions kept; the others
    // keep their own size. Runs on every page and every change of the window's width.
    void FitImages();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Follow(const QUrl& link);

    QUrl Index_;
    QTextBrowser* Browser_ = nullptr;
    int FittedWidth_ = -1; // the page width the pictures were last fitted to
};

} // namespace kestrova::gui
