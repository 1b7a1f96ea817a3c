/*
 * Puts translated captions on the configuration box in a single pass. A static table names the
 * controls with their lookup keys and suffixes; for each entry the pass finds the control in the
 * form, translates the key, appends the suffix and hands the text to the setter that fits the
 * widget's type. Entries whose control the form lacks are skipped, so the table may name more than
 * the form holds. A control that is no button, label or group is taken for a tab page.
 */
#include "rename_form_controls.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QStackedWidget>
#include <QTabWidget>
#include <QWidget>

namespace configbox {
namespace {

// A tab page sits in the tab widget's stack; its caption is the tab's text.
bool setTabCaption(QWidget& page, const QString& caption) {
  // Inside a QTabWidget a page's direct parent is an internal QStackedWidget, and the tab widget
  // comes above that, so the walk normally takes two steps.
  for (QWidget* parent = page.parentWidget(); parent != nullptr; parent = parent->parentWidget()) {
    if (auto* tabs = qobject_cast<QTabWidget*>(parent)) {
      const int index = tabs->indexOf(&page);
      // A control that is not itself a page of this tab widget gives -1, and no tab is renamed.
      if (index < 0) return false;
      tabs->setTabText(index, caption);
      return true;
    }
    // Any container other than the stack means the control only lies on a page. Stopping here
    // keeps it from renaming the tab around it.
    if (qobject_cast<QStackedWidget*>(parent) == nullptr) return false;
  }
  return false;
}

}  // namespace

const std::vector<CaptionEntry>& configBoxCaptions() {
  // Built once, on the first call. Keys go to the lookup exactly as written, with their & shortcut
  // marks. A suffix stays out of the lookup: btnAbout looks up "About" and then adds "...". The
  // star of rbSizeFill belongs to its key, while rbSizeResize gets its star as a suffix.
  static const std::vector<CaptionEntry> table = {
      {"btnAbout", "About", "..."},
      {"btnClose", "Close", ""},
      {"btnWebsite", "Website", "..."},
      {"Link", "This screen saver was created with Quillmere", ""},
      {"Label12", "&Display each image for", ""},
      {"Label13", "seconds", ""},
      {"rbMixed", "&Shuffle", ""},
      {"rbRandom", "&Random", ""},
      {"rbSequential", "&Sequential", ""},
      {"cbDesktop", "S&tart image painting on Desktop", ""},
      {"GroupBox3", "Image Duration", ""},
      {"gbOrder", "Item Order", ""},
      {"GroupBox2", "Startup", ""},
      {"tsGeneral", "General", ""},
      {"tsPosition", "Position", ""},
      {"gbPosition", "Item Position", ""},
      {"rbPosCenter", "&Center", ""},
      {"rbPosRandom", "R&andom position", ""},
      {"gbSize", "Item Size", ""},
      {"Label37", "* Maintains aspect ratio", ""},
      {"rbSizeNone", "&Do not change size", ""},
      {"rbSizeResize", "&Resize to fit screen", " *"},
      {"rbSizeResizeBig", "Resize &only if too big to fit screen", " *"},
      {"rbSizeStretch", "&Stretch to fit screen", ""},
      {"rbSizeFill", "R&esize to fill screen *", ""},
      {"tsEffects", "Effects", ""},
      {"GroupBox9", "Selection", ""},
      {"btnSelectAll", "Select All", ""},
      {"btnSelectNone", "Select None", ""},
      {"GroupBox6", "Speed", ""},
      {"Label16", "Smooth", ""},
      {"Label26", "Fast", ""},
      {"tsSound", "Sound", ""},
      {"GroupBox10", "General", ""},
      {"cbMute", "&Mute sounds", ""},
      {"gbPlaylist", "Music Playlist", ""},
      {"btnPlaylistEditor", "Edit My Playlist...", ""},
      {"cbLoop", "&Repeat playlist", ""},
      {"cbPlayOneRandom", "S&elect and play just one random playlist item", ""},
      {"cbShuffle", "&Shuffle playlist item order", ""},
      {"rbPlayBuiltIn", "&Use built-in playlist", ""},
      {"rbPlayMyOwn", "Us&e my own playlist", ""},
      {"tsBehavior", "Behavior", ""},
      {"GroupBox12", "Exit Conditions", ""},
      {"cbExitEscape", "&ESC Button", ""},
      {"cbExitKeyboard", "&Keyboard Button", ""},
      {"cbExitMouseButton", "Mouse &Button Click", ""},
      {"cbExitMouseMove", "&Mouse Move", ""},
      {"cbDisableDualMonitor", "&Disable Multi Monitor Support", ""},
      {"cbFeatHideClock", "Hide &Clock", ""},
      {"cbFeatHideCalendar", "Hide C&alendar", ""},
      {"cbFeatHideRss", "Turn Off &RSS", ""},
      {"cbFeatNoAutoUpdates", "&Turn Off Auto Updates", ""},
      {"tsFeatures", "Features", ""},
      {"gbFeatures", "Customize Screensaver Features", ""},
  };
  return table;
}

void RenameFormControls(QWidget& form, const package::CaptionTable& captions) {
  for (const CaptionEntry& entry : configBoxCaptions()) {
    // The search is recursive and goes by object name, so controls nested in groups and tab pages
    // are found too.
    auto* control = form.findChild<QWidget*>(QLatin1String(entry.control));
    if (control == nullptr) continue;
    const QString caption = captions.translate(QString::fromUtf8(entry.key)) + QString::fromUtf8(entry.suffix);
    // QAbstractButton covers push buttons, radio buttons and check boxes alike.
    if (auto* button = qobject_cast<QAbstractButton*>(control)) {
      button->setText(caption);
    } else if (auto* label = qobject_cast<QLabel*>(control)) {
      label->setText(caption);
    } else if (auto* group = qobject_cast<QGroupBox*>(control)) {
      group->setTitle(caption);
    } else {
      setTabCaption(*control, caption);
    }
  }
}

}  // namespace configbox
