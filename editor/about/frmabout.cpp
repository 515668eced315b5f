// SPDX-License-Identifier: GPL-3.0-or-later
#include "frmabout.h"

#include "controls.h"
#include "ini.h"
#include "paths.h"
#include "weblinks.h"
#include "windowkit.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace calvex {

namespace {

// The column the texts and separators share, in twips.
constexpr int TextLeft = 1560;
constexpr int TextWidth = 4080;

QUrl defaultHomePage() {
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(QLatin1String(DefaultHomePageHost));
    url.setPath(QStringLiteral("/calvex"));
    return url;
}

}  // namespace

QUrl HomePageUrl(const QString& hostSetting) {
    const QString value = hostSetting.trimmed();
    if (value.isEmpty())
        return defaultHomePage();
    const QString withScheme = value.contains(QLatin1String("://"))
                                   ? value
                                   : QStringLiteral("https://") + value;
    const QUrl given(withScheme, QUrl::StrictMode);
    const QString scheme = given.scheme().toLower();
    if (!given.isValid() || (scheme != QLatin1String("https") && scheme != QLatin1String("http")) ||
        given.host().isEmpty() || !given.userInfo().isEmpty() ||
        (!given.path().isEmpty() && given.path() != QLatin1String("/")) || given.hasQuery() ||
        given.hasFragment())
        return defaultHomePage();
    QUrl url;
    url.setScheme(scheme);
    url.setHost(given.host());
    url.setPort(given.port());
    url.setPath(QStringLiteral("/calvex"));
    return url.isValid() ? url : defaultHomePage();
}

QPixmap ProductPicture(qreal devicePixelRatio) {
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1;
    QPixmap picture(QSize(64, 64) * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);

    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    // A blue tile, as the station's logo.
    QLinearGradient tile(0, 0, 64, 64);
    tile.setColorAt(0, QColor(0x1F, 0x3C, 0x88));
    tile.setColorAt(1, QColor(0x3F, 0x72, 0xAF));
    p.setPen(Qt::NoPen);
    p.setBrush(tile);
    p.drawRoundedRect(QRectF(1, 1, 62, 62), 11, 11);

    // A test sheet with three answers, two of them ticked.
    p.setBrush(QColor(0, 0, 0, 60));
    p.drawRect(QRectF(17, 11, 32, 44));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(15, 9, 32, 44));
    for (int row = 0; row < 3; ++row) {
        const qreal y = 16 + row * 12;
        p.setPen(QPen(QColor(0x1F, 0x3C, 0x88), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(19, y, 7, 7));
        p.setPen(QPen(QColor(150, 160, 175), 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(30, y + 2), QPointF(43, y + 2));
        p.drawLine(QPointF(30, y + 6), QPointF(39, y + 6));
        if (row != 1) {
            QPainterPath tick;
            tick.moveTo(19.5, y + 3.5);
            tick.lineTo(22.5, y + 7);
            tick.lineTo(28.5, y - 2);
            p.setPen(QPen(QColor(0x2E, 0x9E, 0x44), 2.6, Qt::SolidLine, Qt::RoundCap,
                          Qt::RoundJoin));
            p.drawPath(tick);
        }
    }
    return picture;
}

frmAbout::frmAbout(const QString& settingsFile, QWidget* parent)
    : QDialog(parent),
      homePage_(HomePageUrl(GetIniSetting(QStringLiteral("Editor"), QStringLiteral("HomePageHost"),
                                          settingsFile))) {
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About Calvex"));
    // A fixed dialog border: title and close button, no minimise or maximise.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);
    setFixedSize(Px(5880), Px(3945));
    buildPictureAndTitles();
    buildNoticeAndButton();
}

void frmAbout::buildPictureAndTitles() {
    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Picture5"));
    const QPixmap art = ProductPicture(devicePixelRatioF());
    picture->setPixmap(art);
    picture->setGeometry(QRect(QPoint(Px(240), Px(240)), art.deviceIndependentSize().toSize()));
    picture->setAccessibleName(QStringLiteral("Calvex"));

    QLabel* name = MakeLabel(this, QStringLiteral("Label1_0"), TwRect(TextLeft, 240, TextWidth, 480),
                             QStringLiteral("Calvex "));
    QFont big = name->font();
    big.setPointSize(14);
    big.setBold(true);
    name->setFont(big);

    MakeLabel(this, QStringLiteral("Label1_2"), TwRect(TextLeft, 780, TextWidth, 255),
              QStringLiteral("Version 1.2.005"));

    // Dark blue; Tab reaches it, a click does not give it the focus.
    ClickLabel* link = MakeLink(this, QStringLiteral("lblInternet_3"), TwRect(TextLeft, 1080, 1215, 255),
                                QStringLiteral("Home Page"), Qt::TabFocus);
    QPalette linkColours = link->palette();
    linkColours.setColor(QPalette::WindowText, QColor(0, 0, 128));
    link->setPalette(linkColours);
    connect(link, &ClickLabel::clicked, this, [this] { WebLinks::open(homePage_); });
    link->setAccessibleName(QStringLiteral("Home Page"));
    link->setAccessibleDescription(homePage_.toString());
    link->setToolTip(homePage_.toString());

    addEtchedLine(0, 1500, false);
    addEtchedLine(1, 1500 + TwipsPerPixel, true);
}

void frmAbout::buildNoticeAndButton() {
    QLabel* notice = MakeLabel(
        this, QStringLiteral("Label2"), TwRect(TextLeft, 1620, TextWidth, 1380),
        QStringLiteral("Calvex is free software: you may copy, change and pass it on under "
                       "the GNU General Public License, version 3 or later. It comes without "
                       "warranty of any kind. Tests, pictures and results made with it belong "
                       "to those who made them."));
    notice->setWordWrap(true);
    notice->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    addEtchedLine(2, 3105, false);
    addEtchedLine(3, 3105 + TwipsPerPixel, true);

    QPushButton* ok = MakeButton(this, QStringLiteral("Command1"), TwRect(4425, 3345, 1215, 390),
                                 QStringLiteral("&Ok"));
    ok->setDefault(true);
    ok->setFocus();
    // Enter presses the default button; Esc rejects the dialog: both close it.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

void frmAbout::addEtchedLine(int index, int topTwips, bool light) {
    auto* line = new QFrame(this);
    line->setObjectName(QStringLiteral("Line1_%1").arg(index));
    line->setGeometry(Px(TextLeft), Px(topTwips), Px(TextWidth), 1);
    line->setAutoFillBackground(true);
    QPalette p = line->palette();
    p.setColor(QPalette::Window, light ? QColor(Qt::white) : QColor(128, 128, 128));
    line->setPalette(p);
    line->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void frmAbout::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    CentreOnScreen(this);
}

void ShowAboutBox(QWidget* parent) {
    const QString settings = ResolvePath(
        JoinPath(SettingsFolder(QCoreApplication::applicationDirPath()), QStringLiteral("calvex.ini")));
    frmAbout box(settings, parent);
    box.exec();
}

}  // namespace calvex
