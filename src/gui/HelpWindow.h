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

private:
    void Follow(const QUrl& link);

    QUrl Index_;
    QTextBrowser* Browser_ = nullptr;
};

} // namespace kestrova::gui
