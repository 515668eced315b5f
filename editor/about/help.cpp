// SPDX-License-Identifier: GPL-3.0-or-later
#include "help.h"

#include "paths.h"
#include "prompts.h"
#include "weblinks.h"
#include "windowkit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QShortcut>
#include <QStringDecoder>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace calvex {

// Shows the one help document it was given and fetches nothing else, so a
// link in the file can never pull in another file or a web page.
class HelpBrowser : public QTextBrowser {
public:
    explicit HelpBrowser(QWidget* parent) : QTextBrowser(parent) {}

    void setDocumentText(const QUrl& file, const QString& html) {
        file_ = file;
        html_ = html;
    }

    QVariant loadResource(int type, const QUrl& name) override {
        if (type == QTextDocument::HtmlResource &&
            name.adjusted(QUrl::RemoveFragment) == file_.adjusted(QUrl::RemoveFragment))
            return html_;
        return QVariant();
    }

private:
    QUrl file_;
    QString html_;
};

QString HelpFileAtStartup(const QString& programFolder) {
    if (programFolder.isEmpty())
        return QString();
    const QString path = ResolvePath(JoinPath(programFolder, QLatin1String(HelpFileName)));
    return QFileInfo(path).isFile() ? path : QString();
}

bool ReadHelpFile(const QString& path, QString* html, QString* error) {
    const auto fail = [&](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    QFile file(path);
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return fail(QStringLiteral("The file does not exist."));
    if (file.size() > MaxHelpFileBytes)
        return fail(QStringLiteral("The file is larger than %1 MB.").arg(MaxHelpFileBytes >> 20));
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.errorString());
    // Read no more than the limit even if the file grew since its size was taken.
    const QByteArray bytes = file.read(MaxHelpFileBytes + 1);
    if (bytes.size() > MaxHelpFileBytes)
        return fail(QStringLiteral("The file is larger than %1 MB.").arg(MaxHelpFileBytes >> 20));
    QStringDecoder decoder = QStringDecoder::decoderForHtml(bytes);
    if (!decoder.isValid())
        decoder = QStringDecoder(QStringDecoder::Utf8);
    if (html)
        *html = decoder.decode(bytes);
    if (error)
        error->clear();
    return true;
}

frmHelp::frmHelp(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("frmHelp"));
    setWindowTitle(QStringLiteral("Calvex Help"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(640, 560);

    auto* contents = new QPushButton(QStringLiteral("&Contents"), this);
    contents->setObjectName(QStringLiteral("cmdContents"));
    back_ = new QPushButton(QStringLiteral("&Back"), this);
    back_->setObjectName(QStringLiteral("cmdBack"));
    back_->setEnabled(false);
    auto* close = new QPushButton(QStringLiteral("C&lose"), this);
    close->setObjectName(QStringLiteral("cmdClose"));

    browser_ = new HelpBrowser(this);
    browser_->setObjectName(QStringLiteral("txtHelp"));
    browser_->setAccessibleName(QStringLiteral("Help text"));
    browser_->setOpenLinks(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(contents);
    buttons->addWidget(back_);
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(browser_, 1);

    connect(contents, &QPushButton::clicked, this, [this] {
        QUrl start = file_;
        start.setFragment(QStringLiteral("contents"));
        browser_->setSource(start, QTextDocument::HtmlResource);
    });
    connect(back_, &QPushButton::clicked, browser_, &QTextBrowser::backward);
    connect(browser_, &QTextBrowser::backwardAvailable, back_, &QPushButton::setEnabled);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this,
            &QWidget::close);
    connect(browser_, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) {
        const QUrl target = browser_->source().resolved(link);
        if (target.adjusted(QUrl::RemoveFragment) == file_.adjusted(QUrl::RemoveFragment))
            browser_->setSource(target, QTextDocument::HtmlResource);
        else if (target.scheme() == QLatin1String("https") || target.scheme() == QLatin1String("http"))
            WebLinks::open(target);
    });
}

void frmHelp::showTopic(const QString& helpFile, const QString& html, const QString& topic) {
    file_ = QUrl::fromLocalFile(QFileInfo(helpFile).absoluteFilePath());
    browser_->setDocumentText(file_, html);
    QUrl at = file_;
    if (!topic.isEmpty())
        at.setFragment(topic);
    // A fresh load of the file, so a changed file shows as it is now.
    browser_->setSource(QUrl(), QTextDocument::HtmlResource);
    browser_->setSource(at, QTextDocument::HtmlResource);
    browser_->clearHistory();
}

void ShowHelp(QWidget* parent, const QString& helpFile, const QString& topic) {
    QString html, error;
    if (helpFile.isEmpty()) {
        Prompts::exclamation(parent, QStringLiteral("Calvedit"),
                             QStringLiteral("No help file was found: %1 belongs in the "
                                            "program folder.")
                                 .arg(QLatin1String(HelpFileName)));
        return;
    }
    if (!ReadHelpFile(helpFile, &html, &error)) {
        Prompts::exclamation(parent, QStringLiteral("Calvedit"),
                             QStringLiteral("The help file %1 cannot be shown. %2")
                                 .arg(QDir::toNativeSeparators(helpFile), error));
        return;
    }
    QWidget* owner = parent ? parent->window() : nullptr;
    frmHelp* window = owner ? owner->findChild<frmHelp*>(QString(), Qt::FindDirectChildrenOnly)
                            : nullptr;
    const bool fresh = !window;
    if (fresh)
        window = new frmHelp(owner);
    window->showTopic(helpFile, html, topic);
    window->show();
    if (fresh)
        CentreOnScreen(window);
    window->raise();
    window->activateWindow();
}

}  // namespace calvex
