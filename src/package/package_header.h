/*
 * Describes the fixed trailer of a saver package: a 520-byte header followed by a 10-byte
 * signature, with the header unpacked into named members. Decoding fills the members and keeps the
 * source block in raw; encoding merges the members back over raw. Code that changes a setting
 * therefore edits the member, since an edit to raw under a known field is overwritten on encoding.
 * Stored positions come from the table behind headerFields, not from the order of the members
 * here.
 */
#pragma once

#include "record_fields.h"

#include <QByteArray>

#include <cstdint>
#include <span>

namespace package {

inline constexpr int kHeaderSize = 520;
// Counts the characters of kSignature without its terminating null; sizeof(kSignature) would give
// 11.
inline constexpr int kSignatureSize = 10;
// 520 + 10 = 530 bytes, which is also the smallest PackageSize the reader accepts.
inline constexpr int kTrailerSize = kHeaderSize + kSignatureSize;
inline constexpr char kSignature[] = "SCRBui.sig";

// The 520-byte block before the signature: counts, section sizes, the defaults
// of every user setting and the package's interface flags. After start-up the
// in-memory copy also holds the effective settings.
struct PackageHeader {
  int32_t PackageSize = 0;
  // PackageReader replaces the decoded value with the real file size before it checks the layout.
  int32_t FileSizeSlot = 0;
  int32_t ItemCount = 0;
  int32_t MusicCount = 0;
  int32_t MaskCount = 0;
  int32_t DefaultSeconds = 0;
  int32_t DefaultDisplayOrder = 0;
  // May be larger than ItemCount times the record size; the reader only requires that the records
  // fit inside.
  int32_t ItemsSectionSize = 0;
  // For compressed blocks the packed size is the room taken in the file.
  int32_t BackImagePackedSize = 0;
  int32_t BackImageSize = 0;
  int32_t MasksSectionSize = 0;
  int32_t PreviewSize = 0;
  int32_t MusicSectionSize = 0;
  int32_t StringsSectionSize = 0;
  int32_t BannerSize = 0;
  int32_t FlashModuleSize = 0;
  int32_t ExitBannerPackedSize = 0;
  int32_t ExitBannerSize = 0;
  int32_t LogoSize = 0;
  int32_t LogoPackedSize = 0;
  int32_t EnterSoundsSectionSize = 0;
  int32_t EnterSoundCount = 0;
  int32_t BackColor = 0;
  int32_t BackColor2 = 0;
  int32_t GradientStyle = 0;
  int32_t BackImagePlacement = 0;
  bool BackFromDesktop = false;
  bool RandomBackColors = false;
  bool RandomGradient = false;
  bool RebuildBackground = false;
  int32_t DefaultStretch = 0;
  bool DefaultLoop = false;
  bool DefaultMute = false;
  bool DefaultShuffleMelody = false;
  bool DefaultDesktopStart = false;
  bool IntroItem = false;
  bool MuteVideos = false;
  bool CustomPlaylistAllowed = false;
  bool DefaultPlayOneRandom = false;
  bool DefaultExitMouseMove = false;
  bool DefaultExitMouseButton = false;
  bool DefaultExitKeyboard = false;
  bool DefaultExitESC = false;
  bool DefaultDisableTwoMonitors = false;
  bool WallpaperKey = false;
  bool HideGeneralTab = false;
  bool HidePositionTab = false;
  bool HideEffectsTab = false;
  bool HideSoundTab = false;
  bool HideBehaviorTab = false;
  bool HideFeaturesTab = false;
  int32_t DefaultEffectSpeed = 0;
  bool SlideZoomPan = false;
  bool SlideZoomTilt = false;
  // The three extensions have slots of five bytes each in the stored header.
  QByteArray BackImageExt;
  QByteArray ExitBannerExt;
  QByteArray LogoExt;
  int32_t LogoPosition = 0;
  int32_t LogoMarginX = 0;
  int32_t LogoMarginY = 0;
  bool AllowStandAlone = false;
  bool AllowUpdates = false;
  int32_t RssOrder = 0;
  int32_t RssBoxClear = 0;
  int32_t RssBoxPosition = 0;
  int32_t RssMargin = 0;
  bool RssAntialiased = false;
  bool RssShadow = false;
  int32_t RssFontColor = 0;
  QByteArray RssFontName;
  bool RssItalic = false;
  bool RssBold = false;
  int32_t RssFontSize = 0;
  bool KeepPreviousFrame = false;
  bool DefaultHideClock = false;
  bool DefaultHideCalendar = false;
  bool DefaultDisableRSS = false;
  bool DefaultDisableAutoupdate = false;

  // Bytes the runtime does not interpret (offsets 64, 157..207, 220, ...) are
  // kept so that a header read and written again is the same to the byte.
  QByteArray raw = QByteArray(kHeaderSize, '\0');
};

std::span<const FieldSpec<PackageHeader>> headerFields();

PackageHeader decodeHeader(const QByteArray& bytes);  // bytes: kHeaderSize
QByteArray encodeHeader(const PackageHeader& header);

}  // namespace package
