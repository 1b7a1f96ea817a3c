/*
 * Converts the package header between its fixed 520-byte block and the PackageHeader struct. One
 * constant table ties struct members to a name, a byte offset and a stored kind, and both
 * directions hand that same table to the generic record functions, so reading and writing share
 * one description of the layout. Bytes that no table row covers travel through the struct's raw
 * copy: decoding stores the whole block there, and encoding starts from it before laying the
 * fields on top.
 */
#include "package_header.h"

#include <array>

namespace package {
namespace {

using H = PackageHeader;

// Offsets are explicit because the block has gaps that a running sum would miss: FlashModuleSize
// takes bytes 60 to 63, yet the next row starts at 68. RssFontName starts at 252 with a capacity
// of 250 and RssItalic follows at 503, which leaves the string 251 bytes, one more than its
// capacity. The two logo sizes stand the other way round from the exit banner and back image
// pairs: LogoSize comes first at 76 and LogoPackedSize follows at 80.
constexpr std::array kHeaderFields = {
    int32Field<H>("PackageSize", 0, &H::PackageSize),
    int32Field<H>("FileSizeSlot", 4, &H::FileSizeSlot),
    int32Field<H>("ItemCount", 8, &H::ItemCount),
    int32Field<H>("MusicCount", 12, &H::MusicCount),
    int32Field<H>("MaskCount", 16, &H::MaskCount),
    int32Field<H>("DefaultSeconds", 20, &H::DefaultSeconds),
    int32Field<H>("DefaultDisplayOrder", 24, &H::DefaultDisplayOrder),
    int32Field<H>("ItemsSectionSize", 28, &H::ItemsSectionSize),
    int32Field<H>("BackImagePackedSize", 32, &H::BackImagePackedSize),
    int32Field<H>("BackImageSize", 36, &H::BackImageSize),
    int32Field<H>("MasksSectionSize", 40, &H::MasksSectionSize),
    int32Field<H>("PreviewSize", 44, &H::PreviewSize),
    int32Field<H>("MusicSectionSize", 48, &H::MusicSectionSize),
    int32Field<H>("StringsSectionSize", 52, &H::StringsSectionSize),
    int32Field<H>("BannerSize", 56, &H::BannerSize),
    int32Field<H>("FlashModuleSize", 60, &H::FlashModuleSize),
    int32Field<H>("ExitBannerPackedSize", 68, &H::ExitBannerPackedSize),
    int32Field<H>("ExitBannerSize", 72, &H::ExitBannerSize),
    int32Field<H>("LogoSize", 76, &H::LogoSize),
    int32Field<H>("LogoPackedSize", 80, &H::LogoPackedSize),
    int32Field<H>("EnterSoundsSectionSize", 84, &H::EnterSoundsSectionSize),
    int32Field<H>("EnterSoundCount", 88, &H::EnterSoundCount),
    int32Field<H>("BackColor", 92, &H::BackColor),
    int32Field<H>("BackColor2", 96, &H::BackColor2),
    int32Field<H>("GradientStyle", 100, &H::GradientStyle),
    int32Field<H>("BackImagePlacement", 104, &H::BackImagePlacement),
    boolField<H>("BackFromDesktop", 108, &H::BackFromDesktop),
    boolField<H>("RandomBackColors", 109, &H::RandomBackColors),
    boolField<H>("RandomGradient", 110, &H::RandomGradient),
    boolField<H>("RebuildBackground", 111, &H::RebuildBackground),
    int32Field<H>("DefaultStretch", 112, &H::DefaultStretch),
    boolField<H>("DefaultLoop", 116, &H::DefaultLoop),
    boolField<H>("DefaultMute", 117, &H::DefaultMute),
    boolField<H>("DefaultShuffleMelody", 118, &H::DefaultShuffleMelody),
    boolField<H>("DefaultDesktopStart", 119, &H::DefaultDesktopStart),
    boolField<H>("IntroItem", 120, &H::IntroItem),
    boolField<H>("MuteVideos", 121, &H::MuteVideos),
    boolField<H>("CustomPlaylistAllowed", 122, &H::CustomPlaylistAllowed),
    boolField<H>("DefaultPlayOneRandom", 123, &H::DefaultPlayOneRandom),
    boolField<H>("DefaultExitMouseMove", 124, &H::DefaultExitMouseMove),
    boolField<H>("DefaultExitMouseButton", 125, &H::DefaultExitMouseButton),
    boolField<H>("DefaultExitKeyboard", 126, &H::DefaultExitKeyboard),
    boolField<H>("DefaultExitESC", 127, &H::DefaultExitESC),
    boolField<H>("DefaultDisableTwoMonitors", 128, &H::DefaultDisableTwoMonitors),
    boolField<H>("WallpaperKey", 129, &H::WallpaperKey),
    boolField<H>("HideGeneralTab", 130, &H::HideGeneralTab),
    boolField<H>("HidePositionTab", 131, &H::HidePositionTab),
    boolField<H>("HideEffectsTab", 132, &H::HideEffectsTab),
    boolField<H>("HideSoundTab", 133, &H::HideSoundTab),
    boolField<H>("HideBehaviorTab", 134, &H::HideBehaviorTab),
    boolField<H>("HideFeaturesTab", 135, &H::HideFeaturesTab),
    int32Field<H>("DefaultEffectSpeed", 136, &H::DefaultEffectSpeed),
    boolField<H>("SlideZoomPan", 140, &H::SlideZoomPan),
    boolField<H>("SlideZoomTilt", 141, &H::SlideZoomTilt),
    charsField<H>("BackImageExt", 142, 5, &H::BackImageExt),
    charsField<H>("ExitBannerExt", 147, 5, &H::ExitBannerExt),
    charsField<H>("LogoExt", 152, 5, &H::LogoExt),
    int32Field<H>("LogoPosition", 208, &H::LogoPosition),
    int32Field<H>("LogoMarginX", 212, &H::LogoMarginX),
    int32Field<H>("LogoMarginY", 216, &H::LogoMarginY),
    boolField<H>("AllowStandAlone", 224, &H::AllowStandAlone),
    boolField<H>("AllowUpdates", 225, &H::AllowUpdates),
    int32Field<H>("RssOrder", 228, &H::RssOrder),
    int32Field<H>("RssBoxClear", 232, &H::RssBoxClear),
    int32Field<H>("RssBoxPosition", 236, &H::RssBoxPosition),
    int32Field<H>("RssMargin", 240, &H::RssMargin),
    boolField<H>("RssAntialiased", 244, &H::RssAntialiased),
    boolField<H>("RssShadow", 245, &H::RssShadow),
    int32Field<H>("RssFontColor", 248, &H::RssFontColor),
    shortStringField<H>("RssFontName", 252, 250, &H::RssFontName),
    boolField<H>("RssItalic", 503, &H::RssItalic),
    boolField<H>("RssBold", 504, &H::RssBold),
    int32Field<H>("RssFontSize", 508, &H::RssFontSize),
    boolField<H>("KeepPreviousFrame", 512, &H::KeepPreviousFrame),
    boolField<H>("DefaultHideClock", 513, &H::DefaultHideClock),
    boolField<H>("DefaultHideCalendar", 514, &H::DefaultHideCalendar),
    boolField<H>("DefaultDisableRSS", 515, &H::DefaultDisableRSS),
    boolField<H>("DefaultDisableAutoupdate", 516, &H::DefaultDisableAutoupdate),
};

}  // namespace

// The span only points at the table, which has static storage, so a caller may keep it for as long
// as the program runs.
std::span<const FieldSpec<PackageHeader>> headerFields() { return kHeaderFields; }

// Takes a block of any length: bytes past 520 are dropped and missing ones become zero, so a short
// block yields zero fields instead of a read past its end.
PackageHeader decodeHeader(const QByteArray& bytes) {
  PackageHeader header;
  // raw is filled before the fields because decodeRecord takes its input from it.
  header.raw = bytes.left(kHeaderSize);
  header.raw.resize(kHeaderSize, '\0');
  decodeRecord(headerFields(), header.raw, header);
  return header;
}

// Works on a copy, so the given header and its raw bytes stay as they were.
QByteArray encodeHeader(const PackageHeader& header) {
  QByteArray bytes = header.raw;
  // raw is a public member and may have been set to another length; this restores the 520 bytes
  // that the table's offsets, up to 516, rely on.
  bytes.resize(kHeaderSize, '\0');
  // The fields go in last so that a member changed since decoding wins over the old bytes in raw.
  encodeRecord(headerFields(), header, bytes);
  return bytes;
}

}  // namespace package
