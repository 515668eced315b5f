// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QDialog>
#include <QString>
#include <QUrl>

class QPixmap;

namespace calvex {

// Where the home page lives when the settings name no host. The project has
// no server of its own yet, so the default is the domain reserved for
// examples; a school or distributor sets its own in calvex.ini.
inline constexpr char DefaultHomePageHost[] = "www.example.org";

// The home page: "https://" + host + "/calvex". hostSetting is the value of
// HomePageHost in section [Editor] of calvex.ini: a host name, optionally with
// a port ("intranet.school:8080") and an http or https scheme
// ("http://intranet.school"). Anything else (a path, a query, a user name,
// another scheme, characters no host may hold) gives the default host, so a
// setting can change where the link points but never what it opens.
QUrl HomePageUrl(const QString& hostSetting);

// The product picture of the About box, drawn here (64 x 64 pixels).
QPixmap ProductPicture(qreal devicePixelRatio);

// The About box: the suite's name, version, a link to the home page and a
// notice. Fixed size, centred on the screen, modal over its parent; Enter and
// Esc both close it. The link goes through WebLinks.
class frmAbout : public QDialog {
    Q_OBJECT
public:
    // settingsFile: the calvex.ini that names the home page's host.
    explicit frmAbout(const QString& settingsFile, QWidget* parent = nullptr);

    QUrl homePage() const { return homePage_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildPictureAndTitles();
    void buildNoticeAndButton();
    void addEtchedLine(int index, int topTwips, bool light);

    QUrl homePage_;
};

// Shows the About box modally over parent; the host comes from calvex.ini in
// the program folder.
void ShowAboutBox(QWidget* parent);

}  // namespace calvex
