/*
 * Runs a modal dialog whose title, free text and link come from a package held by reference, which
 * must outlive the window. The constructor calls FormCreate, which keeps the designed title and
 * text as fallbacks before anything overwrites them. Showing passes through setVisible, which
 * centres the window, and then showEvent, where FormShow reads the texts again. A left click on
 * the link arrives in eventFilter and goes through LinkClick to the openUrl callback.
 */
#include "about_window.h"

#include "built_in_pictures.h"
#include "dialog_placement.h"
#include "ui_about_window.h"

#include <QApplication>
#include <QMouseEvent>

#include <algorithm>

namespace configbox {
namespace {

constexpr int kTitlePixelSize = 16;
constexpr int kLinkMaxWidth = 193;

QFont boxFont(int pixelSize, bool bold) {
  QFont font;
  font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans")});
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  return font;
}

}  // namespace

TAboutWindow::TAboutWindow(const package::SaverPackage& package, UrlOpener openUrl, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::AboutWindowForm>()), package_(package), openUrl_(std::move(openUrl)) {
  ui_->setupUi(this);
  FormCreate();
}

// Defined here because the header only declares Ui::AboutWindowForm, and unique_ptr needs the
// complete type to delete it.
TAboutWindow::~TAboutWindow() = default;

void TAboutWindow::FormCreate() {
  // Must come before the link font below, which is copied from font().
  setFont(boxFont(11, false));
  ui_->Title->setFont(boxFont(kTitlePixelSize, true));
  setFixedSize(size());
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setModal(true);
  designTitle_ = ui_->Title->text();
  designText_ = ui_->Text->text();

  // This system gives a program file no icon of its own: the application's
  // icon when one is set, else the program's own picture.
  const QIcon icon = QApplication::windowIcon();
  ui_->imgIcon->setPixmap(icon.isNull() ? QPixmap::fromImage(programIconPicture()) : icon.pixmap(32, 32));

  QPalette linkPalette = ui_->Link->palette();
  linkPalette.setColor(QPalette::WindowText, QColor(0, 0, 255));
  ui_->Link->setPalette(linkPalette);
  QFont linkFont = font();
  linkFont.setUnderline(true);
  ui_->Link->setFont(linkFont);
  ui_->Link->installEventFilter(this);

  setWindowTitle(package_.captions.translate(QStringLiteral("About")));
  ui_->btnClose->setText(package_.captions.translate(QStringLiteral("Close")));
  connect(ui_->btnClose, &QPushButton::clicked, this, &QDialog::accept);
}

void TAboutWindow::FormShow() {
  const QString name = package_.text(package::kSaverNameText);
  const QString about = package_.text(package::kAboutText);
  const QString website = package_.text(package::kWebsiteText);
  ui_->Title->setText(name.isEmpty() ? designTitle_ : name);
  ui_->Text->setText(about.isEmpty() ? designText_ : about);
  ui_->Link->setVisible(!website.isEmpty());
  if (!website.isEmpty()) {
    // At most 193 wide: a longer address is cut with an ellipsis and shown whole as a tip.
    const QFontMetrics metrics(ui_->Link->font());
    ui_->Link->setText(metrics.elidedText(website, Qt::ElideRight, kLinkMaxWidth));
    ui_->Link->setToolTip(website);
    // Two spare pixels, within the same limit: a text 100 wide gives 102, a text 192 wide gives
    // 193, not 194.
    ui_->Link->resize(std::min(kLinkMaxWidth, metrics.horizontalAdvance(ui_->Link->text()) + 2), ui_->Link->height());
  }
}

void TAboutWindow::LinkClick() {
  const QString website = package_.text(package::kWebsiteText);  // as stored
  // Calling an empty std::function throws, so a window made without an opener ignores the click.
  if (!website.isEmpty() && openUrl_) openUrl_(website);
}

QString TAboutWindow::titleText() const { return ui_->Title->text(); }
QString TAboutWindow::aboutText() const { return ui_->Text->text(); }
// The label may hold a shortened text, so the tip, which FormShow sets to the whole address, comes
// first.
QString TAboutWindow::linkText() const { return ui_->Link->toolTip().isEmpty() ? ui_->Link->text() : ui_->Link->toolTip(); }
bool TAboutWindow::linkShown() const { return !ui_->Link->isHidden(); }

void TAboutWindow::setVisible(bool visible) {
  // Centres on the change from hidden to shown; a repeated setVisible(true) leaves an open window
  // where the user moved it.
  if (visible && !isVisible()) sound::DialogPlacement::centreOnScreen(*this);
  QDialog::setVisible(visible);
}

void TAboutWindow::showEvent(QShowEvent* event) {
  FormShow();
  QDialog::showEvent(event);
}

bool TAboutWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ui_->Link && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    LinkClick();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace configbox
