#pragma once

#include "caption_table.h"

#include <QString>

#include <vector>

class QWidget;

namespace configbox {

// One caption of the box: the control's object name, the text looked up in
// the caption table, and a suffix put after the translation.
struct CaptionEntry {
  const char* control;
  const char* key;
  const char* suffix;
};

// Every translated caption of the configuration box. The "Dual Monitor
// Support" group and the effect names are not translated.
const std::vector<CaptionEntry>& configBoxCaptions();

// Sets the caption of every control of the table found below `form`
// (buttons and labels: their text; groups: their title; tab pages: their
// tab's text) to TranslateCaption(key) + suffix.
void RenameFormControls(QWidget& form, const package::CaptionTable& captions);

}  // namespace configbox
