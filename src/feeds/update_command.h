#pragma once

#include <QString>

#include <vector>

namespace feeds {

// One "item" element of the media update feed.
struct TUpdateCommand {
  QString Command;  // lower-cased: "add" or "delete"
  QString FileName;  // the last segment of Url
  QString Url;
  QString Caption;
  QString LabelPosition;
  QString FontColor;
  QString LabelX;
  QString LabelY;
  QString FontBg;
  bool Transparent = true;
  bool Antialiased = true;
  bool Shadow = true;
  QString FontName;
  bool Italic = true;
  bool Bold = true;
  QString FontSize;
  QString ImageSize;
  QString Position;
};

using TUpdateCommands = std::vector<TUpdateCommand>;

}  // namespace feeds
