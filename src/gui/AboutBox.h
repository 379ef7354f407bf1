// The "Copyrights" box: picture, title, version, a few words about the program, its copyright and
// licence, and a button that shows the licence's full text.
#pragma once

#include <QDialog>

namespace kestrova::gui {

// The licence notice the box shows.
extern const char* const LicenceNotice;

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);

    // The full text of the licence, as shipped with the program (LICENSE).
    static QString LicenceText();
    void ShowLicence();
};

} // namespace kestrova::gui
