// Helpers for the window tests: a temporary folder that stands in for the folder of the
// executable, and answering a modal dialog that a command is about to open.
#pragma once

#include "base/AppPaths.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

namespace kestrova::test {

// The temporary folder that stands in for the program's folder while no TGuiTempDir does.
const std::string& TestRunFolder();

class TGuiTempDir {
public:
    TGuiTempDir() { SetExecutableDir(Dir_.path().toStdString()); }
    ~TGuiTempDir() { SetExecutableDir(TestRunFolder()); }
    QString File(const QString& name) const { return Dir_.filePath(name); }
    std::string Path(const QString& name) const { return File(name).toStdString(); }
    QString Read(const QString& name) const {
        QFile f(File(name));
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }

private:
    QTemporaryDir Dir_;
};

// Runs `answer` on the next modal window as soon as it is on show; the answer must close it.
inline void WhenModal(std::function<void(QWidget*)> answer) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, answer = std::move(answer)] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal && ++*tries < 500) return;
        timer->stop();
        timer->deleteLater();
        if (modal) answer(modal);
    });
    timer->start();
}

} // namespace kestrova::test
