/*
 * Implements the user prompt with Qt. Each call builds a modal dialog on the stack, parents it to
 * DialogParent() and blocks in exec() until it closes, then maps the answer back to the engine's
 * result types. The open, save and folder pickers all finish in RunFileDialog, which forces Qt's
 * own dialog, installs the type list from NameFilters and returns the first selected path. Texts
 * cross with Q() and MessageText(), so CR LF breaks show as single line breaks.
 */
#include "gui/QtUserPrompt.h"

#include "gui/QtText.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QUrl>

namespace kestrova::gui {

namespace {

// Information breaks out to the final return, which also answers any value outside the four
// enumerators, so an icon is always returned.
QMessageBox::Icon BoxIcon(TMsgIcon icon) {
    switch (icon) {
    case TMsgIcon::Error:
        return QMessageBox::Critical;
    case TMsgIcon::Warning:
        return QMessageBox::Warning;
    case TMsgIcon::Question:
        return QMessageBox::Question;
    case TMsgIcon::Information:
        break;
    }
    return QMessageBox::Information;
}

// Returns nothing when the dialog is cancelled or accepted with no selection, else the first
// selected path. With an empty filter list, as for folders, no filter is set and Qt's default
// remains; otherwise the first entry is preselected, matching the pattern DefaultSuffix reads.
std::optional<std::string> RunFileDialog(QFileDialog& dialog, const std::vector<TFileFilter>& filters) {
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    const QStringList list = NameFilters(filters);
    if (!list.isEmpty()) {
        dialog.setNameFilters(list);
        dialog.selectNameFilter(list.front());
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().front().toStdString();
}

} // namespace

// For label "CSV (Metatrader)" and pattern "*.CSV" the variants are "*.CSV", "*.CSV", "*.csv"; the
// duplicate is dropped, giving "CSV (Metatrader) (*.CSV *.csv)". A mixed-case "*.Sav" yields all
// three: "*.Sav *.SAV *.sav".
QStringList NameFilters(const std::vector<TFileFilter>& filters) {
    QStringList out;
    for (const TFileFilter& f : filters) {
        QStringList patterns;
        for (const std::string& p : f.Patterns) {
            for (const QString& variant : {Q(p), Q(p).toUpper(), Q(p).toLower()})
                if (!patterns.contains(variant)) patterns << variant;
        }
        out << QStringLiteral("%1 (%2)").arg(Q(f.Label), patterns.join(QLatin1Char(' ')));
    }
    return out;
}

// Only the first pattern of the first filter counts. "*.tar.gz" gives "tar.gz"; "*.*", "*.?x" and
// a bare "*" give empty, so no suffix is appended.
QString DefaultSuffix(const std::vector<TFileFilter>& filters) {
    if (filters.empty() || filters.front().Patterns.empty()) return {};
    const QString pattern = Q(filters.front().Patterns.front());
    const QString suffix = pattern.mid(2);
    if (!pattern.startsWith(QLatin1String("*.")) || suffix.isEmpty() || suffix.contains(QLatin1Char('*')) ||
        suffix.contains(QLatin1Char('?')))
        return {};
    return suffix;
}

// Only the CR LF pair is replaced; a lone CR or LF passes unchanged.
QString MessageText(const std::string& text) {
    QString s = Q(text);
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return s;
}

// The top modal dialog comes first, so a box opened from inside another dialog stacks over it;
// with no modal and no active window, nullptr makes the dialog a parentless top-level window.
QWidget* DialogParent() {
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    if (QWidget* active = QApplication::activeWindow()) return active;
    return nullptr;
}

TMsgResult TQtUserPrompt::MessageBox(const std::string& caption, const std::string& text, TMsgIcon icon,
                                     TMsgButtons buttons) {
    QMessageBox box(BoxIcon(icon), Q(caption), MessageText(text), QMessageBox::NoButton, DialogParent());
    // Plain text, so angle brackets or ampersands in a message show literally instead of being
    // read as markup.
    box.setTextFormat(Qt::PlainText);
    if (buttons == TMsgButtons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        // Enter picks Yes; Escape or closing the box gives No, as does any answer other than Yes.
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes ? TMsgResult::Yes : TMsgResult::No;
    }
    if (buttons == TMsgButtons::SaveDiscardCancel) {
        box.setStandardButtons(QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Save);
        box.setEscapeButton(QMessageBox::Cancel);
        // Escape or closing the box gives Cancel; any answer that is neither Save nor Discard maps
        // to Cancel.
        const int answer = box.exec();
        return answer == QMessageBox::Save      ? TMsgResult::Save
               : answer == QMessageBox::Discard ? TMsgResult::Discard
                                                : TMsgResult::Cancel;
    }
    // Every other button set gets a single OK, and the result is OK however the box was closed.
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    return TMsgResult::OK;
}

std::optional<std::string> TQtUserPrompt::OpenFile(const std::vector<TFileFilter>& filters) {
    QFileDialog dialog(DialogParent());
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // A typed name need not exist: the reader reports a missing file itself.
    dialog.setFileMode(QFileDialog::AnyFile);
    return RunFileDialog(dialog, filters);
}

std::vector<std::string> TQtUserPrompt::OpenFiles(const std::vector<TFileFilter>& filters) {
    QFileDialog dialog(DialogParent());
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Several files may be picked; RunFileDialog's return only tells acceptance, and the full
    // selection is read from the dialog afterwards.
    dialog.setFileMode(QFileDialog::ExistingFiles);
    if (!RunFileDialog(dialog, filters)) return {};
    std::vector<std::string> files;
    for (const QString& file : dialog.selectedFiles())
        files.push_back(file.toStdString());
    return files;
}

std::optional<std::string> TQtUserPrompt::ChooseFolder(const std::string& caption) {
    QFileDialog dialog(DialogParent(), Q(caption));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    return RunFileDialog(dialog, {});
}

std::optional<std::string> TQtUserPrompt::SaveFile(const std::vector<TFileFilter>& filters,
                                                   bool overwritePrompt) {
    return SaveFileNamed(filters, overwritePrompt, {});
}

std::optional<std::string> TQtUserPrompt::SaveFileNamed(const std::vector<TFileFilter>& filters,
                                                        bool overwritePrompt,
                                                        const std::string& suggestedName) {
    QFileDialog dialog(DialogParent());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Inverted: overwritePrompt true leaves Qt's overwrite confirmation on.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !overwritePrompt);
    dialog.setDefaultSuffix(DefaultSuffix(filters));
    // An empty suggestion leaves the dialog's initial name as Qt sets it.
    if (!suggestedName.empty()) dialog.selectFile(Q(suggestedName));
    return RunFileDialog(dialog, filters);
}

std::optional<std::string> TQtUserPrompt::InputBox(const std::string& caption, const std::string& prompt,
                                                   const std::string& preset) {
    bool ok = false;
    QString text = QInputDialog::getText(DialogParent(), Q(caption), MessageText(prompt), QLineEdit::Normal,
                                         Q(preset), &ok);
    if (!ok) return std::nullopt;
    return text.toStdString();
}

void TQtUserPrompt::OpenWithDesktop(const std::string& target) {
    const QString t = Q(target);
    // Only http and https, in any case, open as URLs; every other text, other schemes included, is
    // handed over as a local path.
    const bool web = t.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
                     t.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
    QDesktopServices::openUrl(web ? QUrl(t) : QUrl::fromLocalFile(t));
}

void TQtUserPrompt::ProcessEvents() {
    // Handles the events already pending and returns without waiting for more.
    QCoreApplication::processEvents();
}

void TQtUserPrompt::ShowError(const std::string& message) {
    // Fixed caption "Error" with a single OK button.
    MessageBox("Error", message, TMsgIcon::Error, TMsgButtons::OK);
}

} // namespace kestrova::gui
